/*
 * Keeps a channel's names, its live value and the span of items that hold data, from m_firstItem
 * up to but not including m_itemCount. Methods that add, cut or thin out items adjust that span
 * and then tell m_order, either by refreshing one item or by marking the order out of date.
 * GetValidOrder does the rebuild on demand, so several edits in a row cost one rebuild. The
 * comparisons further down rank items within a channel and channels among each other.
 */
#include "engine/document/CjeChannel.h"

#include "core/CxxGlobal.h"
#include "engine/document/CjeDoc.h"
#include "engine/document/CjeSys.h"
#include "resources/resource.h"

#include <algorithm>

CjeChannel::CjeChannel() {
    m_order.SetChannel(this);
}

bool CjeChannel::AcceptsKind(int kind) const {
    return (kind >= 2 && kind <= 13) || kind == 16 || kind == 17 || kind == 21 || kind == 22;
}

bool CjeChannel::IsLiveValid() const {
    return m_liveValue != kCjeMissing && m_liveValue != -999999.9;
}

// The return value speaks for this call alone, while m_changed stays set once a call has changed
// the value. SetLive in the header leaves m_changed as it is.
bool CjeChannel::SetLiveValue(double value) {
    const bool changed = value != m_liveValue;
    m_liveValue = value;
    m_changed = m_changed || changed;
    return changed;
}

void CjeChannel::InitNew() {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (!sys)
        return;
    CxxMsg& messages = CxxMessages();
    sys->GetAll().PickFreeSymbol(m_symbol, messages.GetText(IDS_CHANNEL_SYMBOLS));
    m_name = messages.GetText(IDS_NEW_CHANNEL_NAME);
    sys->GetAll().MakeUniqueName(m_name);
    m_colour = static_cast<std::int32_t>(sys->LeastUsedColour(this));
    Reserve(m_doc->GetCapacity());
    Truncate(m_doc->GetItemCount());
}

void CjeChannel::ClearItems() {
    m_itemCount = 0;
    m_order.Clear();
}

void CjeChannel::Reserve(int count) {
    m_order.Reserve(count);
}

void CjeChannel::AddItem(int item) {
    // Without a valid live value the span does not grow, but the order is still told about the
    // item.
    if (IsLiveValid())
        ExtendTo(item);
    m_order.Refresh(item);
}

void CjeChannel::AddItemAlways(int item) {
    ExtendTo(item);
    m_order.Refresh(item);
}

void CjeChannel::ExtendTo(int item) {
    if (item < 0)
        return;
    // With a count of 5, item 7 raises it to 8, so the gap at 5 and 6 falls inside the span.
    if (m_itemCount <= item)
        m_itemCount = item + 1;
    if (m_firstItem > item)
        m_firstItem = item;
}

void CjeChannel::DeleteItem(int item) {
    if (item >= 0 && item < m_itemCount)
        --m_itemCount;
    m_order.Invalidate();
}

void CjeChannel::Truncate(int count) {
    // The document sizes every channel before each recorded item: only a cut changes the
    // order, and growing must not cost the incremental path its validity.
    if (count < m_itemCount) {
        m_itemCount = std::max(count, 0);
        m_order.Invalidate();
    }
}

void CjeChannel::Compact() {
    // The stores keep every second item, so the first item halves with them.
    m_itemCount = (m_itemCount + 1) / 2;
    // Rounding up fits the even items being the ones kept: a first item of 3 becomes 2, the new
    // place of old item 4.
    m_firstItem = (m_firstItem + 1) / 2;
    m_order.Invalidate();
}

void CjeChannel::DeleteFirst(int count) {
    if (count > 0) {
        // The stores move the remaining items down, the first item with them.
        m_itemCount = std::max(m_itemCount - count, 0);
        m_firstItem = std::max(m_firstItem - count, 0);
    }
    m_order.Invalidate();
}

// Items from this one on leave the span: item 3 cuts a count of 10 to 3, and a negative item cuts
// it to 0.
bool CjeChannel::EraseFrom(int item) {
    if (item < m_itemCount)
        m_itemCount = std::max(item, 0);
    m_order.Invalidate();
    return false;
}

void CjeChannel::ResetOrder() {
    m_order.Invalidate();
}

CjeOrder& CjeChannel::GetValidOrder() {
    if (!m_order.IsValid())
        m_order.Rebuild();
    return m_order;
}

void CjeChannel::GetDisplayedRange(double& minimum, double& maximum) {
    minimum = kCjeMissing;
    maximum = kCjeMissing;
}

int CjeChannel::CompareItems(int a, int b, bool ascending) {
    const double va = GetValue(a);
    const double vb = GetValue(b);
    const bool sa = CjeIsSentinel(va);
    const bool sb = CjeIsSentinel(vb);
    // Sentinels are settled before the direction is looked at, so they come last in a descending
    // sort too.
    if (sa && !sb)
        return 1;
    if (!sa && sb)
        return -1;
    if (!sa) {
        const double d = va - vb;
        if (d > 0)
            return ascending ? 1 : -1;
        if (d < 0)
            return ascending ? -1 : 1;
    }
    // Reached by equal values, by two sentinels and by a NaN difference, as from two infinities of
    // the same sign. The direction plays no part here.
    return a > b ? 1 : -1;
}

int CjeChannel::DisplayGroup(int kind) {
    if (kind == 2)
        return 0;
    if (kind == 3 || kind == 4)
        return 1;
    if (kind == 5 || kind == 12 || kind == 13)
        return 2;
    if ((kind >= 6 && kind <= 11) || kind == 16 || kind == 17 || (kind >= 20 && kind <= 23))
        return 3;
    return 4;
}

int CjeChannel::CompareOrder(CjeChannel* other) {
    if (other == this)
        return 0;
    const int difference = DisplayGroup(m_kind) - DisplayGroup(other->GetKind());
    if (difference != 0)
        return difference;
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    return sys ? sys->GetAll().ComparePositions(this, other) : 0;
}

int CjeChannel::CompareEvaluationOrder(CjeChannel* other) {
    if (other == this)
        return 0;
    int flags = 0;
    if (References(other, 5, flags) != 0)
        return 1;
    flags = 0;
    if (other->References(this, 5, flags) != 0)
        return -1;
    return CompareOrder(other);
}

int CjeChannel::CompareListOrder(CjeChannel* other) {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    return sys ? sys->GetChannels().ComparePositions(this, other) : 0;
}
