// What the Graph window's picture reads of the engine: channels with their scales, orders
// and line objects, the graph part's parameters and live-update state, the captions, the
// cursor and the document fields the picture needs. They are narrow interfaces and plain
// records so that the drawing does not wait for the engine and can be tested with tables
// of values; the engine's objects are handed to the picture through adapters of these.
#pragma once

#include "framework/graph/CaaToolMode.h"
#include "core/CxxSentinel.h"
#include "core/CxxTString.h"
#include "engine/analysis/CjeChartFormat.h"
#include "engine/document/objects/CjeSOBKind.h"
#include "platform/base/WinDef.h"

#include <cmath>
#include <vector>

class CxxFontSpec;

// The whole item range of a drawing pass.
inline constexpr int kdwAllItems = 2147483647;

// A channel's scale as the axes read it: the shown range, the factor by which tick values
// are divided, up to 31 ticks in factor units with the first labelled tick and the label
// step, and the zone range.
struct CdwScale {
    static constexpr int kMaxTicks = 31;
    double shownMin = 0.0;
    double shownMax = 1.0;
    double factor = 1.0;
    int tickCount = 0;
    double ticks[kMaxTicks] = {};
    int firstLabelled = 0;
    int labelStep = 1;
    bool zoneSet = false;
    double zoneMin = 0.0;
    double zoneMax = 0.0;
};

// Positions of a channel's items in display order. The order of recording is the identity.
class CdwOrder {
public:
    virtual ~CdwOrder() = default;
    virtual int GetSize() const = 0;
    // -1 when the position lies outside the order.
    virtual int ItemAtPosition(int position) const = 0;
    virtual int PositionOfItem(int item) const = 0;
    // True when position and item are one, so a walk over some items can start near them.
    virtual bool IsRecordingOrder() const { return false; }
    // True when the positions hold every item below the size once, in whatever order (no
    // row hidden): a pass whose picture does not depend on the order may walk them as
    // recorded.
    virtual bool HoldsEveryItem() const { return IsRecordingOrder(); }
    // True when the positions hold every item, those whose owner value has a place first in
    // their own order and those without one (a missing value or NaN) after them in theirs: a
    // recorded time with gaps.
    virtual bool IsRecordingOrderWithGapsLast() const { return IsRecordingOrder(); }
};

// A channel's fitted or smoothed line, prepared by the analysis for the pane's x channel.
// Kinds: 0 nothing, 1 and 2 a curve of samples, 3 a value per order position, 4 samples
// merged with the data points.
class CdwLine {
public:
    virtual ~CdwLine() = default;
    virtual bool Prepare(class CdwChannel* xChannel, bool lineFollow) = 0;
    virtual int GetKind() const = 0;
    virtual const std::vector<double>& GetSamples() const = 0;
};

// Extremes of the valid values of a block of consecutive items, kept by a channel as its
// data arrive, so that a long trace can be drawn without visiting every item.
struct CdwBlockSummary {
    double min = 0.0;
    double max = 0.0;
    // Items of the block without a graph value.
    int invalid = 0;
};

class CdwChannel {
public:
    // Items per block of CdwBlockSummary.
    static constexpr int kBlockItems = 256;

    virtual ~CdwChannel() = default;
    virtual double GetValue(int item) const = 0;
    // Items first ... first + count - 1 into `out`, for loops over whole blocks of a long
    // recording; channels that keep their values in one array answer with one copy.
    virtual void GetValues(int first, int count, double* out) const {
        for (int i = 0; i < count; ++i)
            out[i] = GetValue(first + i);
    }
    // Items first ... first + count - 1 where the channel keeps them, read in place; null
    // when it keeps them in no one array, or not all of them are its own (GetValues then).
    virtual const double* ValuesInPlace(int, int) const { return nullptr; }
    // Past its items a channel has no values: GetValue answers them missing.
    virtual int GetItemCount() const = 0;
    // The summary of items [block * kBlockItems, (block + 1) * kBlockItems); false when the
    // channel keeps none for that block (a block not yet complete, or no summaries at all).
    virtual bool GetBlockSummary(int, CdwBlockSummary&) const { return false; }
    virtual bool IsShown() const = 0;
    // Item numbers or times: the abscissa of a recording, drawn only from a y axis slot.
    virtual bool IsItemOrTime() const = 0;
    virtual COLORREF GetColour() const = 0;
    virtual CxxTString GetName() const = 0;
    virtual CxxTString GetUnits() const = 0;
    virtual CdwScale& GetScale() = 0;
    // Lets the scale recompute its factor and ticks for its shown range.
    virtual void UpdateScaleFigures() {}
    // The tick number text of a tick value (in factor units).
    virtual CxxTString FormatTick(double tick) const = 0;
    // "x1000", "x0.001", "x10^n" or empty for a factor of 1.
    virtual CxxTString GetFactorText() const = 0;
    // Items sorted by this channel's values; null when it cannot be built.
    virtual CdwOrder* GetOrder() = 0;
    // Line objects 0 to 2; null when the channel has none.
    virtual CdwLine* GetLine(int) { return nullptr; }
};

// Where a caption stands in one pane, as fractions of the pane's axes (y upwards).
struct CdwCaptionPlace {
    double anchorX = 0, anchorY = 0;
    double cornerX = 0, cornerY = 0;
    double sizeX = 0, sizeY = 0;
};

class CdwCaption {
public:
    virtual ~CdwCaption() = default;
    // A model, graph or chart caption.
    virtual CjeSOBKind GetKind() const = 0;
    // Whether the caption is shown in the pane described, and where.
    virtual bool PlaceInPane(int paneCount, bool hasRightAxis, int paneIndex, CdwChannel* left,
                             CdwChannel* right, CdwChannel* x, CdwCaptionPlace& place) const = 0;
    virtual bool HasPointer() const = 0;
    virtual CxxTString GetText() const = 0;
    // The font height the drawing chose last time, kept by the caption.
    virtual int GetFontHeight() const = 0;
    virtual void SetFontHeight(int height) = 0;
};

// The graph's parameters. Slots: left y 0-2, right y 3-5, x 6-8, one per pane.
struct CdwGraphParam {
    CxxTString title;
    ChartFormat format = ChartFormat::OneAxisFromZero;
    bool joinPoints = true;
    int joinStyle = 0;
    int pointSize = 0;
    bool joinByTime = false;
    bool showLabels = true;
    bool showScales = true;
    bool showGrid = false;
    bool lineFollow = false;
    int layout = 0;
    CdwChannel* slots[9] = {};
    int activePane = 0;

    CdwChannel* LeftChannel(int pane) const { return slots[pane]; }
    CdwChannel* RightChannel(int pane) const { return slots[3 + pane]; }
    CdwChannel* XChannel(int pane) const { return slots[6 + pane]; }
    bool HasRightAxis() const { return ShowsSecondChannel(format); }
    // The pane layout drawn: 0 one pane, 1 two stacked, 2 three stacked, 3 two side by
    // side; any other stored code draws as 0.
    int LayoutCode() const { return layout >= 0 && layout <= 3 ? layout : 0; }
    int PaneCount() const {
        switch (LayoutCode()) {
        case 1:
        case 3:
            return 2;
        case 2:
            return 3;
        default:
            return 1;
        }
    }
};

// The document fields the picture reads.
class CdwGraphDoc {
public:
    virtual ~CdwGraphDoc() = default;
    // The system's channel list, in list order.
    virtual const std::vector<CdwChannel*>& GetChannels() const = 0;
    // The item channel; its order is the order of recording.
    virtual CdwChannel* GetItemChannel() const = 0;
    virtual bool GetZoneFlag() const = 0;
    virtual std::vector<CdwCaption*> GetCaptions() const = 0;
    virtual CxxTString GetFooterText() const = 0;
    // 0 "name unit", 1 "name (unit)", 2 "name / unit".
    virtual int GetUnitLabelStyle() const = 0;
    virtual const CxxFontSpec& GetGraphFont() const = 0;
};

// The graph part: parameters, live-update state and its document. A live update that is
// active draws new items directly (item mode) unless its mode flag asks for invalidated
// regions (region mode).
struct CdwGraphPart {
    CdwGraphParam param;
    bool updateActive = false;
    bool updateRegionMode = false;
    CdwGraphDoc* doc = nullptr;

    bool IsItemMode() const { return updateActive && !updateRegionMode; }
};

// One state of the cursor pair as its figure reads it.
struct CdwCursorPos {
    // Negative: any pane.
    int pane = -1;
    int firstItem = -1;
    int secondItem = -1;
    double x = kMissingValue;
    // The y value at the point where the position was placed.
    double placingY = kMissingValue;
    // The position's own y value (the channel's value at the item once read).
    double y = kMissingValue;
    // The second corner of the zoom and zone tools, the reference of the difference tools.
    double secondY = kMissingValue;
    bool referenceValid = false;
    bool secondCorner = false;
    int stepCount = 0;
    bool ctrl = false;
    // The caption being placed: anchor x and y, box left, top, right and bottom, as
    // fractions of the pane's axes.
    double caption[6] = {};
    // The channel the position was read on, or null.
    CdwChannel* readChannel = nullptr;
};

// The document's cursor as the picture sees it: its tool and the figure the tool draws.
// The caption being placed is not drawn with the others.
class CdwCursor {
public:
    virtual ~CdwCursor() = default;
    virtual const CdwCaption* GetPlacingCaption() const { return nullptr; }
    virtual bool IsShown() const { return false; }
    virtual int GetToolMode() const { return kToolOff; }
    virtual CdwCursorPos GetPosition() const { return CdwCursorPos{}; }
    // The channel the cursor follows on its own; null when the mode has none.
    virtual CdwChannel* GetOwnChannel() const { return nullptr; }
    virtual CdwChannel* GetReferenceChannel() const { return nullptr; }
    virtual int GetGradientHalfWidth() const { return 4; }
    // True when the gradient's span on this x channel is counted in items.
    virtual bool IsItemBased(CdwChannel*) const { return true; }
    virtual double GetSnapDistance(CdwChannel*) const { return 0.0; }
    virtual int GetStepsDistance() const { return 1; }
    virtual CdwChannel* GetVariableChannel() const { return nullptr; }
    // The channel's slope at a position of the x channel's order; a mark when none.
    virtual double GetGradientAt(CdwChannel*, CdwChannel*, int) const { return kMissingValue; }
    // The channel's average between two positions of the x channel's order.
    virtual double GetAverageBetween(CdwChannel*, CdwChannel*, int, int) const { return kMissingValue; }
};
