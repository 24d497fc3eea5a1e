// What the views' mouse tools ask of the cursor: a zoom or zone rectangle ended by the button,
// the anchor put on a data point or back on the moving end, a model variable drawn with the
// mouse, and a caption carried, sized and placed.
#include "engine/analysis/CjeCursor.h"

#include "engine/analysis/CjeGraph.h"
#include "engine/analysis/CjeMonitor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "framework/graph/CaaToolMode.h"

#include <algorithm>
#include <array>
#include <cmath>

// --- mouse tools ----------------------------------------------------------------------------

namespace {

// A zone rectangle whose height is below this share of the left axis is taken as drawn
// along the x axis: a few pixels of a hand that meant a straight drag.
constexpr double kFlatZoneShare = 0.01;

} // namespace

void CjeCursor::Release() {
    if (toolMode != kToolZoom && toolMode != kToolZone)
        return;
    auto* graph = m_doc ? dynamic_cast<CjeGraph*>(&m_doc->GetGraph()) : nullptr;
    CjeGraphParam* params = graph ? &graph->GetParams() : nullptr;
    if (!position.rectStarted) {
        CjeCursorPosition next = position;
        next.rectStarted = 1;
        const int layout = params ? params->paneLayout : 0;
        if (layout >= 1 && layout <= 3)
            next.rectPane = next.pane;
        next.anchorItem = next.item;
        next.anchorValue = next.y;
        SetPosition(next);
        return;
    }
    const int mode = toolMode;
    const CjeCursorPosition at = position;
    CjeChannel* x = GetAxisChannel();
    CjeChannel* left = GetReferenceChannel();
    CjeChannel* right = nullptr;
    if (params && at.rectPane >= 0 && at.rectPane < CjeGraphParam::kPanes) {
        const auto pane = static_cast<std::size_t>(at.rectPane);
        x = params->x[pane];
        left = params->left[pane];
        right = params->IsStyle2Or4() ? params->right[pane] : nullptr;
    }
    Hide();
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (sys && at.anchorItem != at.item && x && left) {
        CjeChannelList& channels = sys->GetChannels();
        if (mode == kToolZoom) {
            channels.ZoomToItems(x, left, right, at.anchorItem, at.anchorValue, at.item, at.y);
            channels.ApplyRanges(true);
            if (params)
                params->zoomView = true;
            Send(CjeHint::ZoomSet);
        } else {
            // A rectangle without height (a drag along the x axis) marks a zone of x alone:
            // its y channels keep every value rather than the one the drag ran along.
            const CjeMinMaxReal& shown = left->GetScale().GetShownRange();
            const bool flat =
                std::fabs(at.y - at.anchorValue) < std::fabs(shown.max - shown.min) * kFlatZoneShare ||
                IsMissing(at.y) || IsMissing(at.anchorValue);
            sys->SetDrawnZone(x, flat ? nullptr : left, flat ? nullptr : right, at.anchorItem, at.anchorValue,
                              at.item, at.y);
            Send(CjeHint::ZoneSet);
        }
    }
    Restore();
}

void CjeCursor::MoveTo(CjeChannel* channel, int item) {
    SetIntervalFixed(false);
    CjeCursorPosition next = position;
    next.secondChannel = channel;
    next.anchorItem = item;
    CjeOrder* order = GetAxisChannelOrder();
    if (order && channel) {
        int found = item;
        double value = kMissingValue;
        if (order->FindNearestValid(channel, found, value)) {
            next.anchorItem = found;
            next.anchorValue = value;
        }
    }
    TakeAnchor(next, CjeHint::CursorAnchorMoved);
}

void CjeCursor::ResetPosition() {
    CjeCursorPosition next = position;
    next.anchorItem = next.item;
    TakeAnchor(next, CjeHint::CursorReset);
}

void CjeCursor::TakeAnchor(const CjeCursorPosition& next, CjeHint anchorHint) {
    CjeCursorMove move{&position, &next};
    Send(CjeHint::CursorMoved, &move);
    position = next;
    SetCursorText(CxxTString());
    if (!MonitorIsLive()) {
        if (CjeMonitor* monitor = Monitor())
            monitor->Restart();
        Send(CjeHint::CursorEmptied);
    }
    SetupMonitor();
    Send(anchorHint);
    if (!dragging)
        BeginDrag();
}

void CjeCursor::DrawVariable(bool final, bool announceAdjusted) {
    CjeChannel* target = variable;
    const int item = position.item;
    if (!target || item == -1) {
        SetPosition(position);
        return;
    }
    CjeChannel* source = position.readChannel ? position.readChannel : GetReferenceChannel();
    const double value =
        source
            ? target->GetScale().GetShownRange().MapFrom(position.value, source->GetScale().GetShownRange())
            : position.value;
    const int anchor = position.anchorItem;
    if (!position.ctrlKey && position.drawCount > 0 && anchor != item) {
        const double from = target->GetValueAt(anchor);
        const int step = item > anchor ? 1 : -1;
        for (int i = anchor + step; i != item; i += step) {
            const double share = static_cast<double>(i - anchor) / (item - anchor);
            target->SetValue(i, IsMissing(from) || IsMissing(value) ? value : from + (value - from) * share);
        }
    }
    target->SetValue(item, value);
    // The drawn values change the variable's order; the model is recalculated from them
    // when the document's system part takes the hint below.
    target->m_changed = true;
    target->ResetOrder();
    if (m_doc)
        m_doc->m_modified = true;
    CjeVariableDrawn drawn{target, anchor, item};
    // The hint comes back here and re-shows the tool: nothing of the position is held
    // across it.
    Send(announceAdjusted ? CjeHint::VariableAdjusted : CjeHint::ValueEdited, &drawn);
    CjeCursorPosition next = position;
    next.anchorItem = next.item;
    next.drawCount = 1;
    TakePosition(true, next);
    if (final) {
        Hide();
        Clear();
    }
}

// --- captions -------------------------------------------------------------------------------

CjeCaption* CjeCursor::PlacingCaption() const {
    return dynamic_cast<CjeCaption*>(caption);
}

// Points are fractions of the shown x and y spans: 0 the anchor the pointer indicates, 1
// the box's top left corner, 2 its bottom right corner, 3 (chart) the active point.
void CjeCursor::FillCaptionPoints(CjeCursorPosition& at) {
    at.points.fill(0.0);
    at.activePoint = 0;
    CjeCaption* placing = PlacingCaption();
    if (!placing)
        return;
    CjeCaptionPoint anchor;
    CjeCaptionPoint box;
    CjeCaptionPoint size;
    placing->GetPosition(anchor, box, size, nullptr, nullptr);
    at.points = {anchor.x, anchor.y, box.x, box.y, box.x + size.x, box.y - size.y, 0.0, 0.0};
    // With a pointer the anchor stays put at first and the box follows the mouse.
    at.activePoint = placing->HasPointer() ? 1 : 0;
    if (toolMode == kToolChartCaption) {
        const auto active = static_cast<std::size_t>(2 * at.activePoint);
        at.points[6] = at.points[active];
        at.points[7] = at.points[active + 1];
    }
}

// The active point and those after it come to the mouse; the ones before stay.
void CjeCursor::FollowCaption(CjeCursorPosition& at) {
    CjeCaption* placing = PlacingCaption();
    if (!placing || !IsCaptionMode())
        return;
    CjeChannel* xAxis = at.xChannel ? at.xChannel : GetAxisChannel();
    CjeChannel* yAxis = at.readChannel ? at.readChannel : GetReferenceChannel();
    if (CjeChannel* follows = placing->GetYChannel(); follows && yAxis)
        at.anchorY = CjeCaption::Convert(at.anchorY, yAxis, follows);
    const double fx = xAxis ? CjeCaption::Convert(at.x, xAxis, nullptr) : kMissingValue;
    const double fy = yAxis ? CjeCaption::Convert(at.y, yAxis, nullptr) : kMissingValue;
    const int active = std::clamp(at.activePoint, 0, 3);
    const auto first = static_cast<std::size_t>(2 * active);
    if (!IsMissing(fx) && std::isfinite(fx)) {
        const double dx = fx - at.points[first];
        for (std::size_t i = first; i < at.points.size(); i += 2)
            at.points[i] += dx;
    }
    if (!IsMissing(fy) && std::isfinite(fy)) {
        const double dy = fy - at.points[first + 1];
        for (std::size_t i = first + 1; i < at.points.size(); i += 2)
            at.points[i] += dy;
    }
}

bool CjeCursor::TrackChartCaption(bool force, const CjeCursorPosition* at) {
    CjeCursorPosition next = at ? *at : position;
    FollowCaption(next);
    return TakePosition(force, next);
}

void CjeCursor::Track(const CjeCaptionLimits& limits, bool final, bool force) {
    if (!shown || !IsCaptionMode())
        return;
    if (!force && position.activePoint <= 0)
        final = false;
    if (!final) {
        if (position.activePoint >= 2) {
            FinishCaption();
            return;
        }
        CjeCursorPosition next = position;
        ++next.activePoint;
        if (next.rectPane == -1)
            next.rectPane = next.pane;
        TakePosition(true, next);
        return;
    }
    std::array<double, 8>& p = position.points;
    // A box still being carried keeps the caption's size; one the mouse has sized keeps
    // that.
    if (position.activePoint < 2) {
        if (CjeCaption* placing = PlacingCaption()) {
            CjeCaptionPoint anchor;
            CjeCaptionPoint box;
            CjeCaptionPoint size;
            placing->GetPosition(anchor, box, size, nullptr, nullptr);
            p[4] = p[2] + size.x;
            p[5] = p[3] - size.y;
        }
    }
    auto keepInside = [](double& a, double& b, double from, double to) {
        const double over = std::max(a, b) - std::max(from, to);
        if (over > 0) {
            a -= over;
            b -= over;
        }
        const double under = std::min(from, to) - std::min(a, b);
        if (under > 0) {
            a += under;
            b += under;
        }
    };
    keepInside(p[2], p[4], limits.xFrom, limits.xTo);
    keepInside(p[3], p[5], limits.yFrom, limits.yTo);
    FinishCaption();
}

void CjeCursor::FinishCaption() {
    if (position.rectPane == -1)
        position.rectPane = position.pane;
    const CjeCursorPosition at = position;
    CjeCaption* placed = PlacingCaption();
    CjeChannel* xAxis = at.xChannel ? at.xChannel : GetAxisChannel();
    Hide();
    if (placed) {
        const std::array<double, 8>& p = at.points;
        const double left = std::min(p[2], p[4]);
        const double right = std::max(p[2], p[4]);
        const double bottom = std::min(p[3], p[5]);
        const double top = std::max(p[3], p[5]);
        placed->m_pane = at.rectPane;
        if (placed->GetXChannel() && xAxis)
            placed->SetXChannel(xAxis);
        placed->SetPosition({p[0], p[1]}, {left, top}, {right - left, top - bottom}, nullptr, nullptr);
        // The caption is stored with the document.
        if (m_doc)
            m_doc->m_modified = true;
    }
    Clear();
    if (placed)
        Send(CjeHint::CursorTracking, placed);
}
