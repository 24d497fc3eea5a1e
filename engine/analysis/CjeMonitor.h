// The analysis monitor: the document's board of current values, one slot per monitored
// channel plus an x and a y slot, fed by a logging run, by the cursor's analysis tools or
// by nobody. The Digits and Bars displays, the control panel and the channel labels read it.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/channels/CjeMonitorSlot.h"

#include <cstdint>
#include <vector>

class CjeChannel;
class CjeDoc;
class CjeCursorPosition;
class CjeOrder;
struct CjeAnalysisRecord;

class CjeMonitor : public CjeMonitorPart {
public:
    CjeMonitor();
    ~CjeMonitor() override;

    void Serialize(CxxArchive& ar) override;
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }
    static CxxDynamic& Creator();

    // --- what the document asks ---
    bool ResetRate() override;
    int GetSource() override { return source; }
    bool GetDisplayFlag() override { return displayFlag; }
    int GetFlag() override { return displayFlag ? 1 : 0; }

    // --- set-up ---
    bool SetAnalysis(int newSource, int newDisplayFlag, int newPeriod) override;
    void Restart() override;
    bool CollectSlots();
    void SetDefaultHeadings();

    // --- values ---
    void SetY(double value);
    void SetX(double value);
    void SetXAtItem(CjeOrder* order, int item);
    void SetXInterval(CjeOrder* order, int firstItem, int secondItem);
    void SetFirstSlot(double value);
    void ComputeAll(const CjeAnalysisRecord& record);
    void ComputeAllRaw(const CjeAnalysisRecord& record);
    void ResetValues();
    void ResetAll();

    // --- ranges ---
    void ClearRanges();
    void SetShownRanges();
    void SetSymmetricRanges();
    void GetCommonRange(CjeAnalysisRecord& record);
    void SetCommonRange(CjeAnalysisRecord& record);
    void SetCursorRanges(int mode, CjeOrder* order, int anchorItem, int anchorPosition);

    // --- slots ---
    int CountShownSlots() const;
    // Whether a collected slot has a readout of its own in the Digits and Bars displays: it is
    // shown, and it is not the x reading's channel while the x reading, which comes first,
    // already stands for that channel.
    bool ShowsInDisplays(const CjeMonitorSlot& slot) const;
    int CountDisplayedSlots() const;
    void ToggleSlotShown(CjeMonitorSlot* slot);
    bool IsXTime() const;
    bool IsXItem() const;
    bool IsScaledReading();
    void DropChannel(CjeChannel* channel);

    // --- read-outs of the cursor's tools ---
    void CalculateCursor(int mode, CjeOrder* order, const CjeCursorPosition& at, bool laterOverEarlier);
    void SetDifference(const CjeCursorPosition& at);
    void FormatSlotTexts(CxxTString& prefix, CxxTString& label);
    // The channels' labels and units follow the monitor's tool.
    CxxTString SlotText(int slot) override;
    CxxTString SlotUnits(CjeChannel* channel) override;
    bool ShowsFactorTexts() override { return IsScaledReading(); }
    void GetSlotText(CxxTString& text, CjeMonitorSlot* slot);
    void GetChannelUnits(CxxTString& text, CjeChannel* channel);

    const std::vector<CjeMonitorSlot*>& GetSlots() const { return slots; }
    CjeMonitorSlot& GetOwnY() { return m_ownY; }
    CjeMonitorSlot& GetOwnX() { return m_ownX; }

    bool xTailShown = true;
    bool twoEnded = false;
    CxxTString title;
    CxxTString yHeading;
    CxxTString xHeading;
    std::int32_t source = 0;
    bool displayFlag = true;
    std::int32_t period = 99000;
    std::vector<CjeMonitorSlot*> slots;
    CjeMonitorSlot* ySlot = nullptr;
    CjeMonitorSlot* xSlot = nullptr;
    bool onlyListed = true;

private:
    int CursorMode();
    void ComputeAllWith(const CjeAnalysisRecord& record, bool raw);

    CjeMonitorSlot m_ownY;
    CjeMonitorSlot m_ownX;
    // The room the slot list was made with, as files record it; never reserved on reading.
    std::int32_t m_capacity = 0;
};

// A document's monitor part as the monitor it is, kept by the caller in `part` and
// `monitor`: cast again only when the document's part is another one, as the running tick
// asks for it several times a tick. Null without a document.
CjeMonitor* CjeMonitorOf(CjeDoc* doc, const CjeMonitorPart*& part, CjeMonitor*& monitor);

// The singular of a units text: a time unit's or one of the listed words' plural becomes
// its singular, anything else stays.
CxxTString CjeSingularUnits(const CxxTString& units);
