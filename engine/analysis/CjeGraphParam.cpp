#include "engine/analysis/CjeGraphParam.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxSentinel.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "resources/resource.h"

#include <algorithm>
#include <utility>

namespace {

// A pane index from a caller or a file that names no pane changes nothing.
bool IsPane(int pane) {
    return pane >= 0 && pane < CjeGraphParam::kPanes;
}

bool IsShownChannel(const CjeChannel* c) {
    return c && c->m_shown;
}

// Present, shown and taken by the logger's mode.
bool IsAvailable(const CjeChannel* c) {
    return c && c->m_shown && c->m_inUse;
}

bool IsItemOrTimeChannel(const CjeChannel* c) {
    return c && c->IsItemOrTimeChannel();
}

// Some item of the channel holds a value, not a mark for a missing or failed one.
bool HoldsAnyValue(CjeChannel* c) {
    for (int item = c->GetFirstItem(); item < c->GetItemCount(); ++item)
        if (!IsMissingOrNonFinite(c->GetValue(item)))
            return true;
    return false;
}

void WriteChannelReference(CxxArchive& ar, CjeChannel* channel) {
    ArchiveWriteObjectPtr(ar, channel);
}

} // namespace

CjeGraphParam::CjeGraphParam() : title(CxxMessages().GetText(IDS_GRAPH_TITLE)) {}

CxxDynamic& CjeGraphParam::Creator() {
    return CxxDynamicCreator<CjeGraphParam>::Instance("CjeGraphParam");
}

int& CjeGraphParam::RotationCounter() {
    static int counter = 0;
    return counter;
}

int CjeGraphParam::GetLayoutCount() const {
    switch (paneLayout) {
    case 1:
    case 3:
        return 2;
    case 2:
        return 3;
    default:
        return 1;
    }
}

// --- slot operations --------------------------------------------------------------------------

bool CjeGraphParam::SetPane(int pane, CjeChannel* l, CjeChannel* r, CjeChannel* xc, ChartFormat newFormat) {
    if (!IsPane(pane))
        return false;
    auto i = static_cast<std::size_t>(pane);
    if (left[i] == l && right[i] == r && x[i] == xc && format == newFormat)
        return false;
    left[i] = l;
    right[i] = r;
    x[i] = xc;
    format = newFormat;
    return true;
}

bool CjeGraphParam::SetLeftSlot(int pane, CjeChannel* channel) {
    if (!IsPane(pane))
        return false;
    auto i = static_cast<std::size_t>(pane);
    CjeChannel* oldLeft = left[i];
    if (channel == oldLeft)
        return false;
    if (channel == right[i])
        right[i] = oldLeft;
    if (channel == x[i])
        x[i] = oldLeft;
    left[i] = channel;
    return true;
}

bool CjeGraphParam::SetXSlot(int pane, CjeChannel* channel) {
    if (!IsPane(pane))
        return false;
    auto i = static_cast<std::size_t>(pane);
    CjeChannel* oldX = x[i];
    if (channel == oldX)
        return false;
    if (IsItemOrTimeChannel(oldX)) {
        // Time or item numbers do not go onto a y axis: the pane's other y channel fills in.
        CjeChannel* oldLeft = left[i];
        if (channel == oldLeft)
            left[i] = right[i];
        else if (channel == right[i])
            right[i] = oldLeft;
    } else if (channel == left[i]) {
        left[i] = oldX;
    } else if (channel == right[i]) {
        right[i] = oldX;
    }
    x[i] = channel;
    if (left[i] == right[i])
        format = WithoutSecondAxis(format);
    return true;
}

bool CjeGraphParam::SetRightSlot(int pane, CjeChannel* channel) {
    if (!IsPane(pane))
        return false;
    auto i = static_cast<std::size_t>(pane);
    CjeChannel* oldRight = right[i];
    if (channel == oldRight) {
        if (channel == x[i])
            return CxxGlobal::ErrorBoxById(IDS_GRAPH_Y_X_SAME);
        if (channel == left[i])
            return CxxGlobal::ErrorBoxById(IDS_GRAPH_LEFT_RIGHT_SAME);
    } else {
        if (channel == x[i]) {
            if (oldRight == left[i])
                return CxxGlobal::ErrorBoxById(IDS_GRAPH_Y_X_SAME);
            x[i] = oldRight;
        } else if (channel == left[i]) {
            if (oldRight == x[i])
                return CxxGlobal::ErrorBoxById(IDS_GRAPH_LEFT_RIGHT_SAME);
            left[i] = oldRight;
        }
        right[i] = channel;
    }
    const ChartFormat oldFormat = format;
    format = WithSecondAxis(format);
    return channel != oldRight || format != oldFormat;
}

bool CjeGraphParam::SetLeft(int pane, CjeChannel* channel) {
    if (!SetLeftSlot(pane, channel))
        return false;
    ShareXChannel(pane);
    return true;
}

bool CjeGraphParam::SetX(int pane, CjeChannel* channel) {
    if (!SetXSlot(pane, channel))
        return false;
    ShareXChannel(pane);
    return true;
}

bool CjeGraphParam::SetRight(int pane, CjeChannel* channel) {
    if (!SetRightSlot(pane, channel))
        return false;
    ShareXChannel(pane);
    return true;
}

void CjeGraphParam::ShareXChannel(int pane) {
    if (paneLayout == 3 || !IsPane(pane))
        return;
    CjeChannel* shared = x[static_cast<std::size_t>(pane)];
    for (int k = 0; k < kPanes; ++k)
        if (k != pane)
            SetXSlot(k, shared);
}

bool CjeGraphParam::PutOnRightAxisOfPane(int pane, CjeChannel* channel) {
    if (!IsPane(pane))
        return false;
    auto i = static_cast<std::size_t>(pane);
    if (channel == left[i] || channel == x[i])
        return false;
    if (IsStyle2Or4() && channel == right[i])
        return true;
    return SetPane(pane, left[i], channel, x[i], WithSecondAxis(format));
}

bool CjeGraphParam::PutOnRightAxis(CjeChannel* channel) {
    bool changed = false;
    for (int k = 0; k < GetLayoutCount(); ++k) {
        auto i = static_cast<std::size_t>(k);
        if (channel == left[i] || (IsStyle2Or4() && channel == right[i]))
            continue;
        changed |= PutOnRightAxisOfPane(k, channel);
    }
    return changed;
}

bool CjeGraphParam::AddRightOfPartner(CjeChannel* shown, CjeChannel* channel) {
    if (ShowsChannel(channel))
        return false;
    return PutOnRightAxisOfPane(PaneOf(shown), channel);
}

bool CjeGraphParam::HideRightAxis() {
    const ChartFormat oldFormat = format;
    // A stored number above every format's is read as a format from zero.
    format = format > ChartFormat::TwoAxesFromZero ? ChartFormat::OneAxisFromZero : WithoutSecondAxis(format);
    return format != oldFormat;
}

bool CjeGraphParam::CheckAxes(CjeChannel* l, CjeChannel* r, CjeChannel* xc) const {
    bool withRight = IsStyle2Or4();
    if (withRight && l == r)
        return CxxGlobal::ErrorBoxById(IDS_GRAPH_LEFT_RIGHT_SAME);
    if (l == xc || (withRight && r == xc))
        return CxxGlobal::ErrorBoxById(IDS_GRAPH_Y_X_SAME);
    return true;
}

void CjeGraphParam::CopyPaneZero() {
    for (std::size_t k = 1; k < kPanes; ++k) {
        if (!left[k])
            left[k] = left[0];
        if (!right[k])
            right[k] = right[0];
        if (!x[k])
            x[k] = x[0];
    }
}

void CjeGraphParam::ClearPanesAfterZero() {
    for (std::size_t k = 1; k < kPanes; ++k)
        left[k] = right[k] = x[k] = nullptr;
}

// --- queries ----------------------------------------------------------------------------------

bool CjeGraphParam::ShowsChannel(const CjeChannel* channel) const {
    if (!channel)
        return false;
    for (std::size_t k = 0; k < static_cast<std::size_t>(GetLayoutCount()); ++k)
        if (left[k] == channel || (IsStyle2Or4() && right[k] == channel))
            return true;
    return false;
}

bool CjeGraphParam::IsXChannel(const CjeChannel* channel) const {
    if (!channel)
        return false;
    for (std::size_t k = 0; k < static_cast<std::size_t>(GetLayoutCount()); ++k)
        if (x[k] == channel)
            return true;
    return false;
}

void CjeGraphParam::GetAxes(CjeGraphAxes& axes) const {
    const int count = GetLayoutCount();
    axes.xChannels.clear();
    for (int k = 0; k < count; ++k)
        if (CjeChannel* channel = x[static_cast<std::size_t>(k)])
            axes.xChannels.push_back(channel);
    axes.firstY = left[0];
    axes.referenceY =
        (activePane >= 0 && activePane < count) ? left[static_cast<std::size_t>(activePane)] : left[0];
}

int CjeGraphParam::PaneOf(const CjeChannel* channel) const {
    int count = GetLayoutCount();
    bool activeValid = activePane >= 0 && activePane < count;
    if (activeValid) {
        auto a = static_cast<std::size_t>(activePane);
        if (left[a] == channel || (IsStyle2Or4() && right[a] == channel))
            return activePane;
    }
    for (int k = 0; k < count; ++k)
        if (left[static_cast<std::size_t>(k)] == channel)
            return k;
    if (IsStyle2Or4())
        for (int k = 0; k < count; ++k)
            if (right[static_cast<std::size_t>(k)] == channel)
                return k;
    return activeValid ? activePane : 0;
}

CjeChannel* CjeGraphParam::GetPartner(const CjeChannel* channel) const {
    return x[static_cast<std::size_t>(PaneOf(channel))];
}

bool CjeGraphParam::SameQuantity(CjeChannel* a, CjeChannel* b) {
    if (!a || !b)
        return !a && !b;
    return a->GetName() == b->GetName() && a->GetUnits() == b->GetUnits() &&
           a->GetScale().GetDefaultRange().Equals(b->GetScale().GetDefaultRange());
}

bool CjeGraphParam::RepeatsEarlierLeft(int pane, const CjeChannel* channel) const {
    if (!channel)
        return false;
    for (std::size_t k = 0; k < static_cast<std::size_t>(pane); ++k)
        if (left[k] == channel)
            return true;
    return false;
}

bool CjeGraphParam::RepeatsEarlierLeftOrRight(int pane, const CjeChannel* channel) const {
    if (!channel)
        return false;
    for (std::size_t k = 0; k < static_cast<std::size_t>(pane); ++k)
        if (left[k] == channel || right[k] == channel)
            return true;
    return false;
}

// --- choosing ---------------------------------------------------------------------------------

bool CjeGraphParam::AutoChoose(int pane, const CjeChannelVector& channels) {
    if (!IsPane(pane))
        return false;
    auto i = static_cast<std::size_t>(pane);
    CjeChannel* l = left[i];
    CjeChannel* r = right[i];
    CjeChannel* xc = x[i];
    ChartFormat newFormat = format;
    // Once the document holds data, a channel without any value gets no axis of its own: an
    // empty column would stand on an axis with nothing to show while the data lie elsewhere.
    // Before a run, when every channel is empty, they take their places as ever. Item numbers
    // and times have values by their making and count for neither.
    int anyData = -1;
    auto passedOver = [&](CjeChannel* c) {
        if (IsItemOrTimeChannel(c) || HoldsAnyValue(c))
            return false;
        if (anyData < 0)
            anyData = std::any_of(channels.begin(), channels.end(), [](CjeChannel* o) {
                return o && !IsItemOrTimeChannel(o) && HoldsAnyValue(o);
            });
        return anyData == 1;
    };
    for (CjeChannel* c : channels) {
        if (!IsAvailable(c) || c == l || c == r || c == xc || passedOver(c))
            continue;
        if (IsItemOrTimeChannel(c)) {
            if (!xc || (!IsItemOrTimeChannel(xc) && !IsShownChannel(xc)))
                xc = c;
            else if (!l || !IsShownChannel(l))
                l = c;
            else if (!r || !IsShownChannel(r))
                r = c;
        } else if (xc) {
            bool replaceLeft = !l || IsItemOrTimeChannel(l) || !IsShownChannel(l) ||
                               (RepeatsEarlierLeft(pane, l) && !RepeatsEarlierLeft(pane, c));
            bool replaceRight = !r || IsItemOrTimeChannel(r) || r == l ||
                                (paneLayout == 0 && SameQuantity(r, l) && !SameQuantity(c, l)) ||
                                (RepeatsEarlierLeftOrRight(pane, r) && !RepeatsEarlierLeftOrRight(pane, c));
            if (!IsItemOrTimeChannel(xc) && !IsShownChannel(xc))
                xc = c;
            else if (replaceLeft)
                l = c;
            else if (replaceRight)
                r = c;
        } else {
            xc = c;
        }
    }
    if (IsShownChannel(r) && !IsItemOrTimeChannel(r) && (!l || IsItemOrTimeChannel(l) || !IsShownChannel(l)))
        std::swap(l, r);
    if (pane == 0 && paneLayout == 0) {
        bool twoAxes =
            IsShownChannel(l) && IsShownChannel(r) && !IsItemOrTimeChannel(r) && !SameQuantity(l, r);
        // The plain formats and those from zero keep their kind, both from zero stays, and a
        // number no format names becomes a format from zero.
        if (newFormat == ChartFormat::OneAxis || newFormat == ChartFormat::TwoAxes)
            newFormat = twoAxes ? ChartFormat::TwoAxes : ChartFormat::OneAxis;
        else if (newFormat != ChartFormat::BothFromZero)
            newFormat = twoAxes ? ChartFormat::TwoAxesFromZero : ChartFormat::OneAxisFromZero;
    }
    if (!channels.empty()) {
        CjeChannel* first = channels.front();
        if (!l)
            l = first;
        if (!xc)
            xc = first;
        if (!r)
            r = first;
    }
    return SetPane(pane, l, r, xc, newFormat);
}

bool CjeGraphParam::AutoChooseAll(const CjeChannelVector& channels) {
    bool changed = false;
    for (int k = 0; k < kPanes; ++k)
        changed |= AutoChoose(k, channels);
    return changed;
}

bool CjeGraphParam::ChooseDefaults(int pane, const CjeChannelVector& channels) {
    if (!IsPane(pane))
        return false;
    CjeChannel* l = nullptr;
    CjeChannel* r = nullptr;
    CjeChannel* xc = nullptr;
    for (CjeChannel* c : channels) {
        if (!c)
            continue;
        if (c->IsItemChannel() || c->IsTimeChannel()) {
            bool takesX = c->IsItemChannel() ? !IsItemOrTimeChannel(xc) : !(xc && xc->IsTimeChannel());
            if (takesX)
                xc = c;
            if (!l)
                l = c;
            if (!r)
                r = c;
            continue;
        }
        if (!xc)
            xc = c;
        if (!l || IsItemOrTimeChannel(l) || RepeatsEarlierLeft(pane, l))
            l = c;
        if (!r || IsItemOrTimeChannel(r) || r == l || RepeatsEarlierLeftOrRight(pane, r))
            r = c;
    }
    return SetPane(pane, l, r, xc, format);
}

bool CjeGraphParam::ChooseDefaultsAll(const CjeChannelVector& channels) {
    bool changed = false;
    for (int k = 0; k < kPanes; ++k)
        changed |= ChooseDefaults(k, channels);
    return changed;
}

bool CjeGraphParam::AssignNewChannel(CjeChannel* channel, const CjeChannelVector& channels) {
    CjeGraphParam work(*this);
    const bool withRight = IsStyle2Or4();
    auto inUsedSlot = [&](const CjeChannel* c, int count) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k)
            if (work.x[k] == c || work.left[k] == c || (withRight && work.right[k] == c))
                return true;
        return false;
    };
    // The rules of placement; the pane found, or -1 when none fits.
    auto place = [&](CjeChannel* c, int count) {
        for (int k = 0; k < count; ++k)
            if (!IsAvailable(work.left[static_cast<std::size_t>(k)])) {
                work.left[static_cast<std::size_t>(k)] = c;
                return k;
            }
        for (int k = 1; k < count; ++k)
            if (work.RepeatsEarlierLeft(k, work.left[static_cast<std::size_t>(k)])) {
                work.left[static_cast<std::size_t>(k)] = c;
                return k;
            }
        if (withRight) {
            for (int k = 0; k < count; ++k)
                if (!IsAvailable(work.right[static_cast<std::size_t>(k)])) {
                    work.right[static_cast<std::size_t>(k)] = c;
                    return k;
                }
            for (int k = 1; k < count; ++k)
                if (work.RepeatsEarlierLeftOrRight(k, work.right[static_cast<std::size_t>(k)])) {
                    work.right[static_cast<std::size_t>(k)] = c;
                    return k;
                }
            for (int k = 1; k < count; ++k)
                if (work.RepeatsEarlierLeftOrRight(k, work.left[static_cast<std::size_t>(k)])) {
                    work.right[static_cast<std::size_t>(k)] = c;
                    return k;
                }
        }
        return -1;
    };
    const int count = GetLayoutCount();

    CjeChannel* firstX = nullptr;
    for (CjeChannel* c : channels)
        if (IsAvailable(c) && c->IsTimeChannel()) {
            firstX = c;
            break;
        }
    if (!firstX)
        for (CjeChannel* c : channels)
            if (IsAvailable(c) && c->IsItemChannel()) {
                firstX = c;
                break;
            }
    if (firstX)
        for (CjeChannel*& xc : work.x)
            if (!IsAvailable(xc))
                xc = firstX;

    if (IsAvailable(channel) && !IsItemOrTimeChannel(channel) && !inUsedSlot(channel, count)) {
        int found = place(channel, count);
        int& counter = RotationCounter();
        if (found < 0) {
            found = counter;
            work.left[static_cast<std::size_t>(counter % count)] = channel;
        }
        counter = (found + 1) % 24;
    }

    auto placeOthers = [&](int panes) {
        for (CjeChannel* c : channels)
            if (IsAvailable(c) && !IsItemOrTimeChannel(c) && !inUsedSlot(c, panes))
                place(c, panes);
    };
    placeOthers(count);

    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
        CjeChannel* r = work.right[k];
        if (IsAvailable(r) && !IsItemOrTimeChannel(r) && !inUsedSlot(r, count) && !IsAvailable(work.left[k]))
            std::swap(work.left[k], work.right[k]);
    }

    if (count < kPanes)
        placeOthers(kPanes);

    if (!channels.empty()) {
        CjeChannel* first = channels.front();
        for (std::size_t k = 0; k < kPanes; ++k) {
            if (!work.left[k])
                work.left[k] = first;
            if (!work.right[k])
                work.right[k] = first;
            if (!work.x[k])
                work.x[k] = first;
        }
    }

    bool changed = false;
    for (int k = 0; k < kPanes; ++k) {
        auto i = static_cast<std::size_t>(k);
        changed |= SetPane(k, work.left[i], work.right[i], work.x[i], work.format);
    }
    return changed;
}

// --- archive ----------------------------------------------------------------------------------

void CjeGraphParam::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.Exchange(title);
        ar.Exchange(secondText);
        std::int32_t storedFormat = StoredChartFormat(format);
        ar.Exchange(optionWord, storedFormat, joinPoints, smoothJoin, joinStyle, pointSize);
        ar.Exchange(joinInTimeOrder, optionC, labels, optionD, scales, grid, optionE, zoomView);
        ar.Exchange(paneLayout);
        for (std::size_t k = 0; k < kPanes; ++k) {
            WriteChannelReference(ar, left[k]);
            WriteChannelReference(ar, right[k]);
            WriteChannelReference(ar, x[k]);
        }
        ar.Exchange(activePane, autoScaleWhileLogging);
        return;
    }

    ar.Exchange(title);
    ar.Exchange(secondText);
    std::int32_t storedFormat = 0;
    ar.Exchange(optionWord, storedFormat, joinPoints);
    format = ChartFormatOfStored(storedFormat);
    smoothJoin = false;
    if (version >= 2)
        ar.Exchange(smoothJoin);
    ar.Exchange(joinStyle, pointSize);
    optionD = true;
    activePane = 0;
    autoScaleWhileLogging = false;

    if (version >= 4) {
        ar.Exchange(joinInTimeOrder, optionC, labels);
        if (version >= 7)
            ar.Exchange(optionD);
        ar.Exchange(scales, grid, optionE, zoomView, paneLayout);
        for (std::size_t k = 0; k < kPanes; ++k) {
            left[k] = CjeReadChannelReference(ar);
            right[k] = CjeReadChannelReference(ar);
            x[k] = CjeReadChannelReference(ar);
        }
        if (version == 4) {
            for (int k = 0; k < 3; ++k)
                CjeReadChannelReference(ar);
        } else {
            ar.Exchange(activePane);
        }
        if (version >= 6)
            ar.Exchange(autoScaleWhileLogging);
        ShareXChannel(0);
        return;
    }

    bool olderClass = version == 3 && GetVersionClass() == kOlderVersionClass;
    ar.Exchange(joinInTimeOrder, optionC, labels);
    if (olderClass)
        ar.Exchange(optionD);
    ar.Exchange(scales, grid, optionE);
    CjeChannel* paneLeft = nullptr;
    CjeChannel* paneRight = nullptr;
    CjeChannel* paneX = nullptr;
    paneLeft = CjeReadChannelReference(ar);
    paneRight = CjeReadChannelReference(ar);
    paneX = CjeReadChannelReference(ar);
    ar.Exchange(zoomView);
    paneLayout = 0;
    if (version == 3 && !olderClass) {
        for (std::size_t k = 0; k < kPanes; ++k) {
            left[k] = CjeReadChannelReference(ar);
            right[k] = CjeReadChannelReference(ar);
            x[k] = CjeReadChannelReference(ar);
        }
        for (int k = 0; k < 3; ++k)
            CjeReadChannelReference(ar);
    } else {
        ClearPanesAfterZero();
    }
    left[0] = paneLeft;
    right[0] = paneRight;
    x[0] = paneX;
    CopyPaneZero();
    ShareXChannel(0);
}
