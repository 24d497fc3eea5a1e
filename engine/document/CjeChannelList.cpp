#include "engine/document/CjeChannelList.h"

#include "core/CxxArchive.h"
#include "engine/document/CjeChannel.h"

#include <vector>

namespace {

std::vector<CjeChannel*> Channels(const CjeChannelList& list) {
    std::vector<CjeChannel*> out;
    for (CjeSOB* object : list)
        out.push_back(static_cast<CjeChannel*>(object));
    return out;
}

} // namespace

CjeChannelList::~CjeChannelList() = default;

CxxDynamic& CjeChannelList::Creator() {
    return CxxDynamicCreator<CjeChannelList>::Instance("CjeChannelList");
}

void CjeChannelList::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeSOBList::Serialize(ar);
}

bool CjeChannelList::Accepts(const CjeSOB* object) const {
    return dynamic_cast<const CjeChannel*>(object) != nullptr;
}

CjeChannel* CjeChannelList::ChannelAt(int position) const {
    return static_cast<CjeChannel*>(GetAt(position));
}

void CjeChannelList::ClearAllItems() {
    for (CjeChannel* c : Channels(*this))
        c->ClearItems();
}

void CjeChannelList::ReserveAll(int count) {
    for (CjeChannel* c : Channels(*this))
        c->Reserve(count);
}

void CjeChannelList::DeleteItemAll(int item) {
    for (CjeChannel* c : Channels(*this))
        c->DeleteItem(item);
}

void CjeChannelList::TruncateAll(int count) {
    for (CjeChannel* c : Channels(*this))
        c->Truncate(count);
}

void CjeChannelList::PrepareJoinLines(CjeChannel* xChannel1, CjeChannel* xChannel2, bool smooth) {
    for (CjeChannel* c : Channels(*this))
        c->PrepareJoinLines(xChannel1, xChannel2, smooth);
}

void CjeChannelList::ResetToAutomatic() {
    for (CjeChannel* c : Channels(*this))
        c->ResetScaleToAutomatic();
}

void CjeChannelList::SetLimitsFromItems(CjeChannel* channelA, CjeChannel* channelB, int itemA, double valueA,
                                        int itemB, double valueB) {
    for (CjeChannel* c : Channels(*this))
        if (c != channelA && c != channelB)
            c->SetScaleLimitsFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
    if (channelB)
        channelB->SetScaleLimitsFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
    if (channelA && channelA != channelB)
        channelA->SetScaleLimitsFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
}

bool CjeChannelList::FitFlaggedScales() {
    bool fitted = false;
    for (CjeChannel* c : Channels(*this))
        fitted = c->FitScaleIfFlagged() || fitted;
    return fitted;
}

void CjeChannelList::InsertSorted(CjeChannel* channel) {
    if (!channel || Contains(channel))
        return;
    for (CjeChannel* c : Channels(*this))
        if (c->CompareOrder(channel) > 0) {
            InsertBefore(channel, c);
            return;
        }
    Append(channel);
}

void CjeChannelList::SortByDisplayList() {
    // A merge sort that only ever moves an element when the comparison says so, so equal
    // channels (and those outside the display list) keep their relative order.
    std::vector<CjeChannel*> items = Channels(*this);
    std::vector<CjeChannel*> buffer(items.size());
    for (std::size_t width = 1; width < items.size(); width *= 2) {
        for (std::size_t lo = 0; lo < items.size(); lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, items.size());
            const std::size_t hi = std::min(lo + 2 * width, items.size());
            std::size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi)
                buffer[out++] = (items[b]->CompareListOrder(items[a]) < 0) ? items[b++] : items[a++];
            while (a < mid)
                buffer[out++] = items[a++];
            while (b < hi)
                buffer[out++] = items[b++];
        }
        items.swap(buffer);
    }
    RemoveAll();
    for (CjeChannel* c : items)
        Append(c);
}
