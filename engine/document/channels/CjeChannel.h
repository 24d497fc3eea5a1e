// The base of every channel: a named data column with units, symbol, decimals and colour,
// its axis scale, item order, three graph lines, live (monitor) values during a run, and
// the range of items that hold data. The base holds no values of its own: its value at an
// item is the item number; the real stores live in the channel classes.
#pragma once

#include "engine/document/channels/CjeLine.h"
#include "engine/document/channels/CjeMonitorSlot.h"
#include "engine/document/channels/CjeOrder.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/channels/CjeSceneSource.h"
#include "engine/document/parts/CjeTableColumn.h"

#include <array>
#include <cstdint>
#include <vector>

class CjeChannel;

// A channel's linear map from item numbers to values: item i has the value
// origin + ScaleByRatio(i x step, numerator, denominator).
class CjeSpan {
public:
    CjeSpan() = default;
    virtual ~CjeSpan() = default;
    CjeSpan(const CjeSpan&) = default;
    CjeSpan& operator=(const CjeSpan&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    bool operator==(const CjeSpan& other) const;
    double ValueAt(int item) const;

    std::int32_t numerator = 1;
    std::int32_t denominator = 1;
    double origin = 0.0;
    double step = 1.0;
    // The items the span covers: a model run's length when this is the stepping channel.
    std::int32_t itemCount = 101;
    CxxTString originText = u"0";
    CxxTString stepText = u"1";
};

// The document's monitor's first (1) or second (2) slot text; empty without a document.
CxxTString CjeMonitorSlotText(CjeDoc* doc, int slot);

// The two cursor ends as the analysis read-outs see them: items, and positions in the
// visible order of the x channel.
struct CjeCursorPair {
    CjeOrder* order = nullptr;
    int firstItem = -1;
    int secondItem = -1;
    int firstPosition = -1;
    int secondPosition = -1;
};

// A stretch of the x channel's visible order, from first up to (not including) end, over
// which an analysis plot asks a channel for the range of a read-out; the reference is the
// fixed end of two-ended read-outs. The channel fills low and high.
struct CjeAnalysisRange {
    CjeOrder* order = nullptr;
    int reference = 0;
    int first = 0;
    int end = 0;
    double low = kMissingValue;
    double high = kMissingValue;
    // Which range a monitor slot asks for.
    int type = 0;
};

// What the analysis monitor asks of every channel: the kind of read-out (0 and 1 none, 2
// reading, 3 change, 4 gradient, 5 ratio, 6 area, 7 rate, 8 average, 9 steps), the x
// channel's order, the anchor, the stretch of valid positions and the pair of ends. The
// range operations leave their bounds in result and result2.
struct CjeAnalysisRecord {
    int kind = 0;
    CjeOrder* order = nullptr;
    int anchorItem = -1;
    int anchorPosition = -1;
    int firstValid = 0;
    int endValid = 0;
    int firstItem = -1;
    int secondItem = -1;
    int firstPosition = -1;
    int secondPosition = -1;
    double result = kMissingValue;
    double result2 = kMissingValue;
};

// One unit of the last decimal place added (direction -1) or taken off (+1), rounded to
// that many places; a sentinel counts as 0.
double RoundForDisplay(double value, int direction, int decimals);

class CjeChannel : public CjeSOB {
public:
    CjeChannel();
    ~CjeChannel() override;

    static CxxDynamic& Creator();
    // The version of the channel layout read last; the channel classes' readers ask it.
    static int GetReadVersion();

    // --- shared slots the channel answers ---
    void Serialize(CxxArchive& ar) override;
    // Media item and comment of channels stored before version 7 (the legacy trailer).
    void SerializeLegacy(CxxArchive& ar, int subversion) override;
    const CxxTString& GetName() override { return m_name; }
    const CxxTString& GetUnits() override { return m_units; }
    const CxxTString& GetSymbol() override { return m_symbol; }
    bool UsesObject(CjeSOB* object) override;
    void DropReference(CjeSOB* object) override;
    CxxTString& GetValueLabel(CxxTString& text) override;
    // While a logger runs the live value (with the factor text), otherwise the span's origin.
    CxxTString& GetValueText(CxxTString& text) override;
    using CjeSOB::GetValueText;
    bool HasValue() override { return true; }
    // Symbol, name and colour of a new channel, and room for the document's items.
    void InitNew() override;
    double StepValue(int direction, int decimals, bool scaled) override;
    double SetValueFromSlider(int position, int low, int high) override;
    int GetSliderRange(int& low, int& high, int& position) override;
    bool CanStepDecimals() override;
    bool StepDecimals(bool up) override;
    void ResetOrder() override;
    bool UsesMedia(CaaMedia* media) override;
    void DropMedia(CaaMedia* media) override;
    bool AcceptsKind(CjeSOBKind kind) const override;
    // The first line (the channel's own fit on its grid) is computed again when drawn; the
    // join lines are prepared against the graph's two x channels.
    void PrepareJoinLines(CjeChannel* xChannel1, CjeChannel* xChannel2, bool smooth) override;
    void ResetScaleToAutomatic() override;
    void SetScaleLimitsFromItems(CjeChannel* channelA, CjeChannel* channelB, int itemA, double valueA,
                                 int itemB, double valueB) override;

    // --- run events ---
    void PrepareItem(int item) override;
    // Inline: the item loop and a recorded block save them for every channel at every tick.
    void SaveMonitorValues() override {
        m_monitor.fourthValue.AssignWithinChannel(m_monitor.reading);
        m_monitor.thirdValue.AssignWithinChannel(m_monitor.firstValue);
    }
    void RestoreMonitorValues() override;
    // Inline, as the live-value functions below: a channel that senses alone calls them for
    // every item recorded, and its own kind can then have them inlined.
    void BeginSample() override { m_sampleValue = GetLiveValue(); }
    int EndSample() override {
        if (GetLiveValue() == m_sampleValue)
            return 0;
        m_changed = true;
        return 1;
    }
    void BeginRecalculate(int count) override;
    void BeginRun(int item) override;
    void StepItem(int item) override;

    // --- item operations ---
    void ClearItems() override;
    void Reserve(int count) override;
    void AddItem(int item) override;
    void AddItemAlways(int item) override;
    void DeleteItem(int item) override;
    void Truncate(int count) override;
    void Compact() override;
    void DeleteFirst(int count) override;
    // The item count up to which the channel's last sensed block left its stores grown,
    // forgotten as it is asked: the document then sizes only the channels that did not.
    int TakeSensedTo() {
        const int to = m_sensedTo;
        m_sensedTo = -1;
        return to;
    }

    // --- the channel's own slots ---
    virtual CxxTString& GetMonitorLabel(CxxTString& text);
    virtual CxxTString& GetMonitorLabel2(CxxTString& text);
    virtual bool GetAxisLabels(CxxTString& label, CxxTString& labelWithoutUnits, CxxTString& units,
                               CxxTString& factorText);
    virtual bool GetMonitorAxisLabels(CxxTString& label, CxxTString& labelWithoutUnits, CxxTString& units,
                                      CxxTString& factorText);
    virtual void SetSpan(const CjeSpan& span, bool apply);
    virtual bool SpanEquals(const CjeSpan& span) { return m_span == span; }
    // The scale's automatic and shown ranges from this span over the source's item count.
    virtual void SetScaleFromTimespan(CjeChannel* source);
    virtual void SetFirstItem(int item) { m_firstItem = item; }
    virtual void SetItemCount(int count) { m_itemCount = count; }
    virtual double GetValue(int item) { return static_cast<double>(item); }
    virtual void SetValue(int, double) {}
    virtual CxxTString& GetValueText(int item, CxxTString& text);
    virtual CxxTString& GetValueTextOrEmpty(int item, CxxTString& text);
    // Whether an item's text is FormatValueOrEmpty's of its value, and the texts of the
    // values on one side of zero grow with their magnitude for as long as they keep the
    // decimals that zero shows: then the widest text of many items follows from a few of
    // their values, and a Table column is fitted without wording every cell.
    virtual bool WordsValuesByMagnitude() { return true; }
    virtual bool CanBeSteppingChannel() { return false; }
    virtual bool GetUsesStoredValues() { return false; }
    virtual void SetUsesStoredValues(bool) {}
    virtual CxxTString& GetFactorText(CxxTString& text);
    // The value in display units, as the scale writes axis numbers.
    virtual CxxTString& FormatScaled(CxxTString& text, double value);
    virtual CxxTString& GetNameUnitsLabel(CxxTString& text);
    virtual CxxTString& GetNameUnitsLabelStyle(CxxTString& text, bool parentheses);
    // A value in a field of 10 with the channel's decimals and the shown separator, divided
    // by the display factor when scaled; the sentinels give "no data" and "invalid", false.
    bool FormatValue(CxxTString& text, double value, bool scaled) {
        return FormatValueAs(text, value, scaled, GetWording());
    }
    // The settings FormatValue reads, and FormatValue with those settings as they were
    // taken: a kind of channel words its values by overriding FormatValueAs (and
    // WordingFigures), so that a live value's text can be made later exactly as it would
    // have been made when it was set. Not virtual, and inline: every live value set takes
    // it, and only the timing channels read anything beyond the channel's own fields.
    CjeValueWording GetWording() const {
        return {m_scale.GetFactor(), m_decimals, m_wordsFigures ? WordingFigures() : 0};
    }
    virtual bool FormatValueAs(CxxTString& text, double value, bool scaled, const CjeValueWording& wording);
    // What FormatValue answers for a value: whether it shows it as a number. Inline, with
    // the one comparison every usual value settles first: each live value set asks it.
    bool IsWordedAsNumber(double value) const {
        return !(value <= kMissingValue && value >= kFailedValue && IsMissing(value));
    }
    // The same with an empty text for the sentinels.
    virtual bool FormatValueOrEmpty(CxxTString& text, double value, bool scaled);
    virtual int MaxValueTextLength(double a, double b, bool scaled);
    // Display order: item channel, time channel, sensors and timing, calculated and the
    // rest; within a group the order of creation (the master list).
    virtual int CompareOrder(CjeChannel* other);
    // A channel that refers to the other comes after it; otherwise the display order.
    virtual int CompareEvaluationOrder(CjeChannel* other);
    // Positions in the system part's display-ordered channel list.
    virtual int CompareListOrder(CjeChannel* other);

    // --- analysis read-outs: differences, gradients, areas and rates between items or
    // positions of an x channel's order; -999999 for a missing input or a place outside ---
    virtual double GetValueAt(int item);
    virtual double GetValueAtPosition(CjeOrder& order, int position);
    virtual double GetSecondValue(const CjeCursorPair& pair);
    virtual double GetChange(int a, int b);
    virtual double GetChangeByPosition(CjeOrder& order, int p, int q);
    virtual double GetChangeOfPair(const CjeCursorPair& pair);
    // value(b) / value(a); 1 for equal values (0 and 0 included), -999999.9 over a zero.
    virtual double GetRatio(int a, int b);
    virtual double GetRatioByPosition(CjeOrder& order, int p, int q);
    virtual double GetRatioOfPair(const CjeCursorPair& pair);
    virtual double GetGradient(int a, int b, CjeChannel* xChannel);
    virtual double GetGradientByPosition(CjeOrder& order, int p, int q);
    virtual double GetGradientOfPair(const CjeCursorPair& pair);
    // The chord across a window around the position: the gradient span on either side for
    // item axes and regular time axes, the snap width for any other x channel.
    virtual double GetLocalGradientAtPosition(CjeOrder& order, int position);
    virtual double GetLocalGradientOfPair(const CjeCursorPair& pair);
    // Trapezoids against the x channel; the same whichever end comes first.
    virtual double GetAreaByPosition(CjeOrder& order, int p, int q);
    virtual double GetAreaOfPair(const CjeCursorPair& pair);
    virtual double GetAverageByPosition(CjeOrder& order, int p, int q);
    virtual double GetAverageOfPair(const CjeCursorPair& pair);
    // The change over the last step of at least the steps distance on the way from p to q.
    virtual double GetStepsByPosition(CjeOrder& order, int p, int q);
    virtual double GetStepsOfPair(const CjeCursorPair& pair);
    // The area against the x channel up to the item a run is computing, the live point
    // taking its place among the recorded ones.
    virtual double GetRunningArea(CjeChannel* xChannel, int item);
    virtual double GetSlopePerItem(int item);
    // Rates against the document's time channel, by a window of items or of time.
    virtual double GetRateByItems(int item);
    virtual double GetRateByTime(int item);
    virtual double GetTimeRate(int item);
    virtual double GetSecondRateByItems(int item);
    virtual double GetSecondRateByTime(int item);
    virtual double GetSecondTimeRate(int item);
    virtual void FillLocalGradients(const CjeAnalysisRange& range, std::vector<double>& values);

    // The read-out of the record's kind between its ends; -999999 for kinds without one.
    double ComputeAnalysis(const CjeAnalysisRecord& record);
    // The range of the kind's read-out over the record's valid positions, into result
    // (low) and result2 (high).
    void ComputeAnalysisRange(CjeAnalysisRecord& record);

    // --- ranges of the analysis plots ---
    virtual void GetMinMax(CjeAnalysisRange& range);
    virtual void GetValueRange(CjeAnalysisRange& range);
    virtual void GetChangeRange(CjeAnalysisRange& range);
    virtual void GetLocalGradientRange(CjeAnalysisRange& range);
    // The range of every ratio between two values of the range.
    virtual void GetRatioRange(CjeAnalysisRange& range);
    virtual void GetAreaRange(CjeAnalysisRange& range);
    // The areas of runs of consecutive same-signed lobes.
    virtual void GetLobeAreaRange(CjeAnalysisRange& range);
    virtual void GetGradientRange(CjeAnalysisRange& range);
    virtual void GetValueRange2(CjeAnalysisRange& range);
    virtual void GetChangeRange2(CjeAnalysisRange& range);
    // Narrows lo and hi (starting items) to the outermost items whose real values lie
    // between low and high; false when the ends found hold none.
    bool FindItemRange(double low, double high, int& lo, int& hi);

    // --- live values ---
    // Not virtual: compiled formulas read the live value in place (LiveValueSlot).
    double GetLiveValue() const { return m_monitor.reading.value; }
    const double* LiveValueSlot() const { return &m_monitor.reading.value; }
    virtual bool GetLiveFlag() { return m_monitor.reading.extraFlag; }
    virtual double GetReferenceValue() { return m_monitor.firstValue.value; }
    // Live minus reference; a sentinel on either side is passed on, an overflow fails.
    virtual double GetLiveChange();
    // Not virtual, and inline: a recording sets every channel's live value at every item,
    // and a formula channel reads it in place (LiveValueSlot) right after.
    bool SetLiveValue(double value) {
        CjeMonitorValue& live = m_monitor.reading;
        const bool changed = value != live.value;
        live.changed = changed;
        live.value = value;
        bool worded = true;
        if (value <= kMissingValue) [[unlikely]]
            worded = IsWordedAsNumber(value);
        live.textValid = worded;
        WordLater(live, value);
        // Once set, the flag stays set until it is cleared: written only until then.
        if (!m_changed) [[unlikely]]
            m_changed = changed;
        return changed;
    }
    virtual void SetLiveFlag(bool flag) { m_monitor.reading.extraFlag = flag; }
    virtual bool SetReferenceValue(double value);
    virtual void SetReferenceFlag(bool flag) { m_monitor.firstValue.extraFlag = flag; }
    virtual void SetLiveAndReference(double live, double reference);
    virtual void StepLiveValue(double value) {
        m_monitor.firstValue.AssignWithinChannel(m_monitor.fourthValue);
        SetLiveValue(value);
    }
    virtual void StepLiveValueFlagged(double value);

    // The values GetValue gives for items first to end - 1, read in place, or null when the
    // channel does not keep them so.
    virtual const double* GetValueColumn(int, int) { return nullptr; }
    // Whether GetValue answers every item with its own number, so that a block of items
    // needs no reading to be drawn or measured.
    virtual bool ValuesAreItemNumbers() const { return false; }

    virtual int GetMaxItems() { return 2147483647; }
    virtual bool EraseFrom(int item);
    virtual bool HasItems() { return m_itemCount != m_firstItem; }
    // 0 without items; 2 when the values follow from the item numbers, a regular time grid
    // or a model variable's definition (a replay can make them again), else 1.
    virtual int GetItemsState() { return HasItems() ? 1 : 0; }
    // Whether some item holds a reading that was recorded or typed: a value the channel
    // keeps for itself that is not a sentinel. Nothing the document makes again counts (the
    // item numbers, a regular time grid, a defined variable), nor a channel computed from
    // others: its sources answer for it. A channel that stores no values holds none.
    virtual bool HoldsReadings() { return false; }
    // Sorting items: by value in the direction asked, the sentinels after every real value,
    // equal values by item number. Never a strict weak order (an item against itself gives
    // -1): sort with it only through CjeOrder.
    virtual int CompareItems(int a, int b, bool ascending);
    virtual double GetDefaultValue() { return kMissingValue; }
    virtual void GetEmptyRange(CjeMinMaxReal& range) { range.Set(kMissingValue, kMissingValue); }
    virtual bool CheckRangeLimits(CjeMinMaxReal&) { return true; }
    virtual void ApplyFiguresToScale(CjeScale& scale);
    virtual void RefreshShownRange();
    // The step the spin buttons move a value to: one significant digit, from 10^-decimals
    // to 10^(10 - decimals).
    virtual double RoundToFigures(double value, int direction, int decimals);
    virtual double RoundValue(double value, int direction, int decimals, bool scaled);
    virtual CxxTString& GetExportName(CxxTString& text);
    virtual CxxTString& GetExportUnits(CxxTString& text);
    virtual CxxTString& GetExportMaximum(CxxTString& text);
    virtual CxxTString& GetExportMinimum(CxxTString& text);
    virtual CxxTString& GetExportValue(int item, CxxTString& text);
    // For files: '.' always, never divided by the factor; a sentinel gives an empty text.
    virtual bool FormatValueFull(CxxTString& text, double value);

    // --- beyond the slots ---
    // Whether CompareItems orders by GetValue alone, as the base does; a class that compares
    // otherwise answers false so that the order sorts through its comparison.
    virtual bool OrdersByValue() { return true; }
    // The item channel answers whether the Table hides an item's row.
    virtual bool IsRowHidden(int) { return false; }
    // A time channel whose items carry their own times rather than a regular grid.
    virtual bool HasIrregularTimes() { return false; }
    // The unit of a time channel's values (TimeUnit); 0 for channels that hold no times.
    virtual int GetTimeUnit() { return 0; }
    virtual void ApplyTimeUnit(int) {}
    // The items a time channel's timespan covers (its no-limit count when that is set).
    virtual int GetTimespanItemCount() { return 0; }
    // The time channel takes the interface's timespan nearest its own; false when the
    // interface offers none.
    virtual bool LoadDefaultTimespan() { return false; }
    // The item channel refreshes the picture the Model window shows of it.
    virtual void UpdateModelPicture() {}
    // The item and time channels take their scale from the modeller's stepping channel.
    virtual void ApplyModellerScale() {}
    // Runs the channel editor on the channel (the channel menu's and the channel list's
    // Edit...); false when it was cancelled or could not run. A delete the user asked for is
    // carried out here.
    virtual bool Edit();

    // The monitor slot's range and its texts, as a run shows them.
    void SetMonitorRange(CjeMonitorSlot& slot, double low, double high, bool scaled);
    // The slot's range unset (both bounds missing), or symmetric about 0 with the width of
    // the shown range.
    void SetMonitorRangeMissing(CjeMonitorSlot& slot, bool scaled);
    void SetMonitorRangeSymmetric(CjeMonitorSlot& slot, bool scaled);
    // Value at b minus value at a; -999999 when either is a sentinel.
    double ValueDifference(int a, int b);
    // The range the channel's axis draws (its scale's shown range).
    void GetDisplayedRange(double& minimum, double& maximum);
    CjeOrder& GetOrder() { return m_order; }
    // The order, rebuilt first when it is out of date.
    CjeOrder& GetValidOrder();
    CjeScale& GetScale() { return m_scale; }
    CjeMonitorSlot& GetMonitorSlot() { return m_monitor; }
    CjeLine& GetLine(int index) { return m_lines[static_cast<std::size_t>(index)]; }
    const CjeSpan& GetSpan() const { return m_span; }
    CjeSceneSource& GetSceneSource() { return m_sceneSource; }
    CjeTableColumn& GetTableColumn() { return m_tableColumn; }

    int GetFirstItem() const { return m_firstItem; }
    int GetItemCount() const { return m_itemCount; }
    void SetName(const CxxTString& name) { m_name = name; }
    void SetUnits(const CxxTString& units) { m_units = units; }
    void SetSymbol(const CxxTString& symbol) { m_symbol = symbol; }
    // The live value during a run; an item is added only while it is a number.
    void SetLive(double value) { SetLiveValue(value); }
    bool IsLiveValid() const { return m_monitor.reading.textValid; }

    // The display group of a kind code (lower groups come first).
    static int DisplayGroup(CjeSOBKind kind);

    bool m_shown = true;
    bool m_displayed = true;
    CxxTString m_comment;
    std::int32_t m_decimals = 1;
    std::int32_t m_colour = 0x2000000;
    std::int32_t m_style = 1;
    std::int32_t m_state = 0;
    CaaMedia* m_media = nullptr;

protected:
    // Takes the item into the range of items that hold data. Inline, as the next one: both
    // run for every channel at every item recorded.
    void ExtendTo(int item) { ExtendTo(item, GetMaxItems()); }
    // The same with the channel's GetMaxItems asked by the caller: a block asks once.
    void ExtendTo(int item, int maxItems) {
        // One past the item must still be a count.
        if (item < 0 || item >= maxItems)
            return;
        if (m_itemCount <= item)
            m_itemCount = item + 1;
        if (m_firstItem > item)
            m_firstItem = item;
    }
    // The lines that fit the channel's data must be computed again.
    void InvalidateDataLines() {
        for (CjeLine& line : m_lines)
            if (line.function.lineKind == 4)
                line.Invalidate();
    }
    // Steps the live value through the block's values and stores each item, as the item
    // loop does for a channel whose AddItem stores its live value, but formats only what
    // the last two items leave in the monitor.
    void StoreBlock(int first, int end, const double* values);
    // Stores the values of items first to end - 1 as SetValue would, one by one.
    virtual void StoreQuietValues(int first, int end, const double* values) {
        for (int i = first; i < end; ++i)
            SetValue(i, values[i - first]);
    }
    void InvalidateLines();
    // The channel's fields after its lines (the last step of every layout).
    void SerializeFields(CxxArchive& ar, bool withMedia, bool withState);
    void ReadMedia(CxxArchive& ar);
    // The third line takes the settings of the second (layouts that stored one line).
    void CopySecondLineToThird();
    // The parts the Table and the movie scenes read; stored at their places in the layout.
    void SerializeTableColumn(CxxArchive& ar) { m_tableColumn.Serialize(ar); }
    void SerializeSceneSource(CxxArchive& ar) { m_sceneSource.Serialize(ar); }
    // The significant figures a kind that sets m_wordsFigures rounds its value texts to.
    virtual int WordingFigures() const { return 0; }
    // The monitor value's text becomes `number`'s, made when first read with the wording in
    // force now. Every live value set runs it.
    void WordLater(CjeMonitorValue& target, double number) {
        if (m_wordsFigures) [[unlikely]]
            target.SetTextLater(this, number, GetWording());
        else
            target.SetTextLater(this, number, {m_scale.GetFactor(), m_decimals, 0});
    }

    CxxTString m_name;
    CxxTString m_units;
    CxxTString m_symbol;
    CjeSpan m_span;
    CjeMonitorSlot m_monitor;
    CjeScale m_scale;
    // Whether the value texts depend on WordingFigures as well as on the channel's fields.
    bool m_wordsFigures = false;
    std::int32_t m_firstItem = 0;
    std::int32_t m_itemCount = 0;
    CjeOrder m_order;
    std::array<CjeLine, 3> m_lines;
    CjeSceneSource m_sceneSource;
    CjeTableColumn m_tableColumn;
    // The version this channel was read with (legacy trailer), and the live value that
    // BeginSample remembered.
    int m_storedVersion = 10;
    double m_sampleValue = kMissingValue;
    // Set by a sensed block that grew every store of the channel up to its end itself.
    int m_sensedTo = -1;

private:
    // The running area of a recalculation, carried from one item to the next while the x
    // channel's values rise with the items: the sum is the walk's, in the walk's order, so
    // it stays bit for bit what a fresh walk gives, without walking all earlier items again.
    struct RunningAreaCarry {
        unsigned pass = 0;
        CjeChannel* xChannel = nullptr;
        int item = 0;
        bool inOrder = true;
        bool any = false;
        double area = 0.0;
        double lastX = 0.0;
        double lastY = 0.0;
    };
    RunningAreaCarry m_runningArea;
};

// A channel reference that must name an object read earlier: a channel first met here
// would belong to nobody, so it is dropped and the read fails as damaged.
CjeChannel* CjeReadChannelReference(CxxArchive& ar);
