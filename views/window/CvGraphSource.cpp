/*
 * Lets the graph picture read the engine document through adapters, one for each wrapped channel
 * and caption, so that the drawing side holds no engine types. Refresh copies the graph's settings
 * and scale figures into one part and carries existing adapters over by engine pointer; values,
 * names, orders and lines are still read from the engine at the moment they are asked for. The
 * cursor queries at the end translate the engine cursor's state and look channels up among the
 * adapters already made. After channels or captions come or go, Refresh has to run before those
 * lookups can answer for the new ones.
 */
#include "views/window/CvGraphSource.h"

#include "framework/graph/CaaToolMode.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/channels/CjeLine.h"
#include "engine/document/channels/CjeOrder.h"
#include "engine/document/channels/CjeScale.h"
#include "core/CxxSentinel.h"
#include "engine/document/objects/CjeSys.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The channel's order of display; the rebuild happens here, when the picture reads it.
class OrderAdapter : public CdwOrder {
public:
    explicit OrderAdapter(CjeChannel* channel) : m_channel(channel) {}
    CjeOrder& Order() const { return m_channel->GetValidOrder(); }
    int GetSize() const override { return Order().GetVisibleCount(); }
    int ItemAtPosition(int position) const override { return Order().ItemAtPosition(position); }
    int PositionOfItem(int item) const override { return Order().VisiblePositionOf(item); }
    bool IsRecordingOrder() const override { return Order().IsIdentity(); }
    // Equal counts mean no sorted item is hidden: with 100 sorted and 80 visible the answer is
    // false.
    bool HoldsEveryItem() const override {
        const CjeOrder& order = Order();
        return order.GetVisibleCount() == order.GetSortedCount();
    }
    bool IsRecordingOrderWithGapsLast() const override {
        const CjeOrder& order = Order();
        return order.IsValuedInItemOrder() && order.GetVisibleCount() == order.GetSortedCount();
    }

private:
    CjeChannel* m_channel;
};

// Keeps the channel and an index rather than a reference to the engine's line, so each call looks
// the line up afresh.
class LineAdapter : public CdwLine {
public:
    LineAdapter(CjeChannel* channel, int index) : m_channel(channel), m_index(index) {}
    // Call this before GetKind and GetSamples, which just read what the engine's line holds. An x
    // channel that is null or not one of this source's adapters reaches the engine as null.
    bool Prepare(CdwChannel* xChannel, bool lineFollow) override {
        return Line().Prepare(CvGraphSource::Unwrap(xChannel), lineFollow);
    }
    int GetKind() const override { return Line().preparedKind; }
    const std::vector<double>& GetSamples() const override { return Line().points; }

private:
    CjeLine& Line() const { return m_channel->GetLine(m_index); }
    CjeChannel* m_channel;
    int m_index;
};

} // namespace

// Two kinds of answer live here: the scale is a snapshot that changes only through CopyScale,
// while the rest is asked of the engine channel on each call. The engine channel is borrowed, so
// the adapter must not be used after it is gone.
class CvGraphSource::Channel : public CdwChannel {
public:
    // Whether the values are item numbers is asked once, here, and holds for the adapter's life.
    // The cast leaves m_real null for a channel of another class, which then gives no block
    // summaries unless its values are item numbers.
    explicit Channel(CjeChannel* channel)
        : m_channel(channel), m_real(dynamic_cast<CjeChannelReal*>(channel)),
          m_itemNumbers(channel->ValuesAreItemNumbers()),
          m_order(channel), m_lines{{channel, 0}, {channel, 1}, {channel, 2}} {}

    CjeChannel* Engine() const { return m_channel; }

    // The scale's figures as the engine holds them now.
    void CopyScale(bool zoneSet) {
        // Remembered so that UpdateScaleFigures can repeat the copy with the same flag.
        m_zone = zoneSet;
        CjeScale& s = m_channel->GetScale();
        m_scale.shownMin = s.GetShownRange().min;
        m_scale.shownMax = s.GetShownRange().max;
        // A factor of 0 is copied as 1, so the drawing never meets a zero factor.
        m_scale.factor = s.GetFactor() != 0 ? s.GetFactor() : 1.0;
        const CjeScaleFigs& ticks = s.GetTicks();
        // The clamp bounds the copy below: a negative count copies nothing, and ticks beyond
        // kMaxTicks are dropped.
        m_scale.tickCount = std::clamp<int>(ticks.count, 0, CdwScale::kMaxTicks);
        for (int i = 0; i < m_scale.tickCount; ++i)
            m_scale.ticks[i] = ticks.values[static_cast<std::size_t>(i)];
        m_scale.firstLabelled = ticks.firstLabel;
        // A label step of 0 or less becomes 1, so stepping from label to label always advances.
        m_scale.labelStep = ticks.ticksPerLabel > 0 ? ticks.ticksPerLabel : 1;
        // Only the channels the zone was drawn on narrow its band.
        m_scale.zoneSet = zoneSet && s.HasItemRange();
        m_scale.zoneMin = s.GetValueLimits().min;
        m_scale.zoneMax = s.GetValueLimits().max;
    }

    double GetValue(int item) const override { return m_channel->GetValueAt(item); }
    // A real channel's store in one copy; outside the channel's items the values are missing,
    // as GetValue answers them.
    void GetValues(int first, int count, double* out) const override {
        // The range is half open and count must not be negative, since clamp needs ordered bounds.
        // For first 5 and count 10 on a channel with first item 8 and item count 12, end is 15, lo
        // 8 and hi 12: out[0..2] is missing, out[3..6] holds items 8 to 11, and out[7..9] is
        // missing. A range wholly outside the channel gives lo equal to hi.
        const int end = first + count;
        const int lo = std::clamp(m_channel->GetFirstItem(), first, end);
        const int hi = std::clamp(m_channel->GetItemCount(), lo, end);
        // The values are computed from the item index, so no stored column is needed.
        if (m_itemNumbers) {
            std::fill(out, out + (lo - first), kMissingValue);
            for (int item = lo; item < hi; ++item)
                out[item - first] = static_cast<double>(item);
            std::fill(out + (hi - first), out + count, kMissingValue);
            return;
        }
        // The column's first element is item lo, not item first, which is why the copy below
        // starts at out + (lo - first). An empty overlap asks for no column and takes the same
        // fallback as a channel that has none.
        const double* column = hi > lo ? m_channel->GetValueColumn(lo, hi) : nullptr;
        if (!column) {
            CdwChannel::GetValues(first, count, out);
            return;
        }
        std::fill(out, out + (lo - first), kMissingValue);
        std::copy(column, column + (hi - lo), out + (lo - first));
        std::fill(out + (hi - first), out + count, kMissingValue);
    }
    const double* ValuesInPlace(int first, int count) const override {
        // The whole range must lie inside the channel; a partial overlap answers null, as there is
        // no room for missing values in place. Subtracting count from the item count avoids
        // overflow in first + count: with 100 items and count 10, first 90 passes and first 91
        // does not.
        if (m_itemNumbers || count <= 0 || first < m_channel->GetFirstItem() ||
            first > m_channel->GetItemCount() - count)
            return nullptr;
        return m_channel->GetValueColumn(first, first + count);
    }
    int GetItemCount() const override { return m_channel->GetItemCount(); }
    // A real channel keeps the extremes of its store's blocks as its values change; a block
    // is answered when all of its items are the channel's own and stored.
    bool GetBlockSummary(int block, CdwBlockSummary& out) const override {
        // The block index is used on both sides, so the two block sizes must agree or the extremes
        // would belong to other items.
        static_assert(kBlockItems == static_cast<int>(CjeBlockExtremes::kBlock));
        if (block < 0)
            return false;
        // Widened before multiplying, because a large block index times the block size could
        // overflow an int.
        const long long first = static_cast<long long>(block) * kBlockItems, end = first + kBlockItems;
        // Item numbers rise through the block: its ends are its extremes.
        if (m_itemNumbers) {
            // A block that is only partly inside the channel, such as an unfilled last one, is
            // refused and out stays untouched.
            if (first < m_channel->GetFirstItem() || end > m_channel->GetItemCount())
                return false;
            out.min = static_cast<double>(first);
            // end is one past the block, so its last item number is end - 1.
            out.max = static_cast<double>(end - 1);
            out.invalid = 0;
            return true;
        }
        if (!m_real)
            return false;
        // The stored values are checked besides the item count, since a block can only be summed
        // up from values that are really there. The as_const picks the read-only overload of
        // GetValues.
        if (first < m_channel->GetFirstItem() || end > m_channel->GetItemCount() ||
            end > static_cast<long long>(std::as_const(*m_real).GetValues().size()))
            return false;
        const std::vector<CjeValueSpan>& spans = m_real->GetBlockExtremes();
        // The extremes are bounds-checked on their own, as their vector has its own length.
        if (static_cast<std::size_t>(block) >= spans.size())
            return false;
        const CjeValueSpan& span = spans[static_cast<std::size_t>(block)];
        out.min = span.low;
        out.max = span.high;
        // Missing, failed, NaN or infinite values have no place on the graph; the drawing
        // only needs to know that there are some.
        out.invalid = span.sentinel || span.nan || !std::isfinite(span.low) || !std::isfinite(span.high);
        return true;
    }
    bool IsShown() const override { return m_channel->m_shown; }
    bool IsItemOrTime() const override { return m_channel->IsItemOrTimeChannel(); }
    COLORREF GetColour() const override { return static_cast<COLORREF>(m_channel->m_colour); }
    CxxTString GetName() const override { return m_channel->GetName(); }
    CxxTString GetUnits() const override { return m_channel->GetUnits(); }
    CdwScale& GetScale() override { return m_scale; }
    void UpdateScaleFigures() override {
        // The engine recomputes first; copying before that would keep the old figures in m_scale.
        m_channel->GetScale().Recompute();
        CopyScale(m_zone);
    }
    CxxTString FormatTick(double tick) const override {
        CxxTString text;
        CjeScale::FormatNumber(text, tick);
        return text;
    }
    CxxTString GetFactorText() const override {
        CxxTString text;
        m_channel->GetScale().GetFactorText(text);
        return text;
    }
    // The order and the lines are members of the adapter, so these pointers end with it.
    CdwOrder* GetOrder() override { return &m_order; }
    CdwLine* GetLine(int i) override { return i >= 0 && i < 3 ? &m_lines[i] : nullptr; }

private:
    CjeChannel* m_channel;
    CjeChannelReal* m_real;
    bool m_itemNumbers;
    CdwScale m_scale;
    bool m_zone = false; // the document's zone flag as the scale was last copied
    OrderAdapter m_order;
    LineAdapter m_lines[3];
};

// Passes questions on to the engine caption and stores just one thing itself, the font height
// chosen by the drawing.
class CvGraphSource::Caption : public CdwCaption {
public:
    Caption(CvGraphSource* source, CjeCaption* caption) : m_source(source), m_caption(caption) {}
    CjeCaption* Engine() const { return m_caption; }

    CjeSOBKind GetKind() const override { return m_caption->GetKind(); }
    bool PlaceInPane(int paneCount, bool hasRightAxis, int paneIndex, CdwChannel* left, CdwChannel* right,
                     CdwChannel* x, CdwCaptionPlace& place) const override {
        // The engine compares its own channels, so the adapters are unwrapped first. When the
        // caption does not belong in this pane, place is left unwritten.
        if (!m_caption->IsShownInPane(paneCount == 1, hasRightAxis, paneIndex, Unwrap(left), Unwrap(right),
                                      Unwrap(x)))
            return false;
        // Without target channels the caption answers fractions of the pane's axes.
        CjeCaptionPoint anchor, box, size;
        m_caption->GetPosition(anchor, box, size, nullptr, nullptr);
        place.anchorX = anchor.x;
        place.anchorY = anchor.y;
        place.cornerX = box.x;
        place.cornerY = box.y;
        place.sizeX = size.x;
        place.sizeY = size.y;
        (void)m_source;
        return true;
    }
    bool HasPointer() const override { return m_caption->HasPointer(); }
    CxxTString GetText() const override { return m_caption->m_text; }
    int GetFontHeight() const override { return m_fontHeight; }
    void SetFontHeight(int height) override { m_fontHeight = height; }

private:
    CvGraphSource* m_source;
    CjeCaption* m_caption;
    // 0 until the drawing sets a height.
    int m_fontHeight = 0;
};

CvGraphSource::CvGraphSource(CjeDoc& doc) : m_doc(doc) {
    // The part holds this object's address for its questions back, so the source has to stay where
    // it was built.
    m_part.doc = this;
}

// Defined here because Channel and Caption are complete only in this file, and destroying the
// maps' unique_ptrs needs complete types.
CvGraphSource::~CvGraphSource() = default;

// Null when the document's graph is of another class; GetCursor answers in the same way.
CjeGraph* CvGraphSource::GetGraph() {
    return dynamic_cast<CjeGraph*>(&m_doc.GetGraph());
}

CjeCursor* CvGraphSource::GetCursor() {
    return dynamic_cast<CjeCursor*>(&m_doc.GetCursor());
}

// Makes the adapter on first request, but without CopyScale: its scale figures stay at their
// defaults until Refresh or UpdateScaleFigures fills them. The next Refresh drops it again if
// neither the document's channels nor the graph's slots name the channel.
CdwChannel* CvGraphSource::Wrap(CjeChannel* channel) {
    if (!channel)
        return nullptr;
    auto& slot = m_wrapped[channel];
    if (!slot)
        slot = std::make_unique<Channel>(channel);
    return slot.get();
}

// Null for a null pointer as well as for a channel that is not an adapter of this class.
CjeChannel* CvGraphSource::Unwrap(CdwChannel* channel) {
    auto* adapter = dynamic_cast<Channel*>(channel);
    return adapter ? adapter->Engine() : nullptr;
}

CdwCaption* CvGraphSource::WrapCaption(CjeCaption* caption) {
    if (!caption)
        return nullptr;
    auto& slot = m_captions[caption];
    if (!slot)
        slot = std::make_unique<Caption>(this, caption);
    return slot.get();
}

CjeCaption* CvGraphSource::UnwrapCaption(const CdwCaption* caption) {
    auto* adapter = dynamic_cast<const Caption*>(caption);
    return adapter ? adapter->Engine() : nullptr;
}

// Adapters move from the old map into a new one, and whatever was not moved is destroyed when the
// new map takes over. Channels that stay keep the same adapter address; pointers to adapters of
// departed channels are invalid afterwards. The returned part is a member, overwritten by the next
// call.
CdwGraphPart& CvGraphSource::Refresh() {
    CjeSys* sys = m_doc.GetSys();
    const bool zone = GetZoneFlag();
    // Adapters of channels that left the list go: their engine objects may be gone.
    std::map<CjeChannel*, std::unique_ptr<Channel>> kept;
    m_channels.clear();
    // A channel can be both in the list and in several slots, so kept is searched first. This
    // gives it one adapter and one scale copy, and it is needed for correctness: after the first
    // move the old map's entry is an empty pointer, which a second lookup there would then use.
    auto keep = [&](CjeChannel* channel) -> CdwChannel* {
        if (!channel)
            return nullptr;
        auto found = kept.find(channel);
        if (found == kept.end()) {
            auto old = m_wrapped.find(channel);
            std::unique_ptr<Channel> adapter =
                old != m_wrapped.end() ? std::move(old->second) : std::make_unique<Channel>(channel);
            adapter->CopyScale(zone);
            found = kept.emplace(channel, std::move(adapter)).first;
        }
        return found->second.get();
    };
    if (sys) {
        for (CjeSOB* object : sys->GetChannels())
            if (auto* channel = dynamic_cast<CjeChannel*>(object))
                m_channels.push_back(keep(channel));
        m_itemChannel = keep(sys->GetItemChannel());
        // The result is not needed here; the call keeps the time channel's adapter in the map so
        // that Find can answer for it.
        keep(sys->GetTimeChannel());
    } else {
        m_itemChannel = nullptr;
    }

    CdwGraphParam& p = m_part.param;
    if (CjeGraph* graph = GetGraph()) {
        const CjeGraphParam& g = graph->GetParams();
        p.title = g.title;
        p.format = g.format;
        p.joinPoints = g.joinPoints;
        p.joinStyle = g.joinStyle;
        p.pointSize = g.pointSize;
        p.joinByTime = g.joinInTimeOrder;
        p.showLabels = g.labels;
        p.showScales = g.scales;
        p.showGrid = g.grid;
        p.lineFollow = g.smoothJoin;
        p.layout = g.paneLayout;
        for (int pane = 0; pane < CjeGraphParam::kPanes; ++pane) {
            // Nine slots in three groups: 0 to 2 are the left channels, 3 to 5 the right and 6 to
            // 8 the x channels. Pane 1 therefore uses slots 1, 4 and 7.
            p.slots[pane] = keep(g.left[static_cast<std::size_t>(pane)]);
            p.slots[3 + pane] = keep(g.right[static_cast<std::size_t>(pane)]);
            p.slots[6 + pane] = keep(g.x[static_cast<std::size_t>(pane)]);
        }
        p.activePane = g.activePane;
        CjeUpdate& update = graph->GetThrottle();
        m_part.updateActive = update.m_active;
        // The forced flag the live update started with asks for invalidated regions.
        m_part.updateRegionMode = update.m_force;
    }
    // This has to follow the last keep call, as it destroys the adapters still left in the old
    // map.
    m_wrapped = std::move(kept);

    // Captions: the adapters keep the font height the drawing chose, so they stay while
    // their captions do.
    std::map<CjeCaption*, std::unique_ptr<Caption>> captions;
    if (sys)
        for (CjeSOB* object : sys->GetAll())
            if (IsCaptionKind(object->GetKind()))
                if (auto* caption = dynamic_cast<CjeCaption*>(object)) {
                    auto old = m_captions.find(caption);
                    captions[caption] = old != m_captions.end() ? std::move(old->second)
                                                                : std::make_unique<Caption>(this, caption);
                }
    m_captions = std::move(captions);
    return m_part;
}

bool CvGraphSource::GetZoneFlag() const {
    const CjeSys* sys = m_doc.GetSys();
    return sys && sys->m_zoneActive;
}

// The caption now being placed is left out; GetPlacingCaption answers it separately. The order
// follows the map's pointer keys, not the document's order.
std::vector<CdwCaption*> CvGraphSource::GetCaptions() const {
    std::vector<CdwCaption*> out;
    const CdwCaption* placing = GetPlacingCaption();
    for (const auto& [engine, adapter] : m_captions)
        if (adapter.get() != placing)
            out.push_back(adapter.get());
    return out;
}

int CvGraphSource::GetUnitLabelStyle() const {
    return m_doc.Services().LabelStyle();
}

const CxxFontSpec& CvGraphSource::GetGraphFont() const {
    // The font is fetched again on each call into m_font, and the returned reference is to that
    // member. Without the global object the last font fetched is answered.
    if (CjeGlobal* global = CjeGlobal::Get())
        m_font = global->GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kGraph);
    return m_font;
}

const CdwCaption* CvGraphSource::GetPlacingCaption() const {
    auto* self = const_cast<CvGraphSource*>(this);
    CjeCursor* cursor = self->GetCursor();
    if (!cursor || !cursor->IsGraphCaptionMode() || !cursor->caption)
        return nullptr;
    // A cursor object that is not a caption casts to null, which is never a key in the map, so the
    // answer is null.
    auto found = m_captions.find(dynamic_cast<CjeCaption*>(cursor->caption));
    return found != m_captions.end() ? found->second.get() : nullptr;
}

// --- the cursor ------------------------------------------------------------------------------

namespace {

// The modes whose figure reads no channel of the cursor's own.
bool HasNoOwnChannel(int mode) {
    // The first test takes a run of modes by number, so it depends on the order of the tool
    // constants from kToolZoom to kToolZone.
    return (mode >= kToolZoom && mode <= kToolZone) || mode == kToolVariable || mode == kToolChartCaption;
}

} // namespace

CjeCursor* CvGraphSource::Cursor() const {
    return dynamic_cast<CjeCursor*>(&m_doc.GetCursor());
}

// Unlike Wrap, this never makes an adapter: a channel not yet wrapped gives null.
CdwChannel* CvGraphSource::Find(CjeChannel* channel) const {
    auto found = channel ? m_wrapped.find(channel) : m_wrapped.end();
    return found != m_wrapped.end() ? found->second.get() : nullptr;
}

bool CvGraphSource::IsShown() const {
    CjeCursor* cursor = Cursor();
    return cursor && cursor->shown;
}

int CvGraphSource::GetToolMode() const {
    CjeCursor* cursor = Cursor();
    return cursor ? cursor->toolMode : kToolOff;
}

// The names shift between the two sides: the engine's value becomes y, while its y becomes
// placingY. The anchor's item and value become the second item and secondY.
CdwCursorPos CvGraphSource::Convert(const CjeCursorPosition& at) const {
    CdwCursorPos pos;
    pos.pane = at.pane;
    pos.firstItem = at.item;
    pos.secondItem = at.anchorItem;
    pos.x = at.x;
    pos.placingY = at.y;
    pos.y = at.value;
    pos.secondY = at.anchorValue;
    // A missing, NaN or infinite anchor value makes the reference invalid, though secondY still
    // carries it.
    pos.referenceValid = at.anchorValue != kMissingValue && std::isfinite(at.anchorValue);
    pos.secondCorner = at.rectStarted != 0;
    pos.stepCount = at.drawCount;
    pos.ctrl = at.ctrlKey;
    for (int i = 0; i < 6; ++i)
        pos.caption[i] = at.points[static_cast<std::size_t>(i)];
    pos.readChannel = Find(at.readChannel);
    return pos;
}

CdwCursorPos CvGraphSource::GetPosition() const {
    CjeCursor* cursor = Cursor();
    return cursor ? Convert(cursor->position) : CdwCursorPos{};
}

// Null in the modes that read no channel of their own; GetReferenceChannel gives the same channel
// without that filter.
CdwChannel* CvGraphSource::GetOwnChannel() const {
    CjeCursor* cursor = Cursor();
    if (!cursor || HasNoOwnChannel(cursor->toolMode))
        return nullptr;
    return Find(cursor->GetReferenceChannel());
}

CdwChannel* CvGraphSource::GetReferenceChannel() const {
    CjeCursor* cursor = Cursor();
    return cursor ? Find(cursor->GetReferenceChannel()) : nullptr;
}

int CvGraphSource::GetGradientHalfWidth() const {
    CjeCursor* cursor = Cursor();
    return cursor ? cursor->gradientHalfWidth : 4;
}

// A time channel counts only while its times are regular; with irregular times it is treated like
// any other x channel.
bool CvGraphSource::IsItemBased(CdwChannel* x) const {
    CjeChannel* channel = Unwrap(x);
    return channel &&
           (channel->IsItemChannel() || (channel->IsTimeChannel() && !channel->HasIrregularTimes()));
}

double CvGraphSource::GetSnapDistance(CdwChannel* x) const {
    CjeCursor* cursor = Cursor();
    return cursor ? cursor->GetSnapDistance(Unwrap(x)) : 0.0;
}

int CvGraphSource::GetStepsDistance() const {
    CjeCursor* cursor = Cursor();
    return cursor ? cursor->stepSpacing : 1;
}

CdwChannel* CvGraphSource::GetVariableChannel() const {
    CjeCursor* cursor = Cursor();
    return cursor ? Find(cursor->variable) : nullptr;
}

// position counts along the x channel's order, not in recorded items, so x supplies the order and
// the other channel the values. If either cannot be unwrapped the answer is the missing value.
double CvGraphSource::GetGradientAt(CdwChannel* channel, CdwChannel* x, int position) const {
    CjeChannel* c = Unwrap(channel);
    CjeChannel* xc = Unwrap(x);
    if (!c || !xc)
        return kMissingValue;
    return c->GetLocalGradientAtPosition(xc->GetValidOrder(), position);
}

// p and q are positions in the x channel's order, as in GetGradientAt.
double CvGraphSource::GetAverageBetween(CdwChannel* channel, CdwChannel* x, int p, int q) const {
    CjeChannel* c = Unwrap(channel);
    CjeChannel* xc = Unwrap(x);
    if (!c || !xc)
        return kMissingValue;
    return c->GetAverageByPosition(xc->GetValidOrder(), p, q);
}
