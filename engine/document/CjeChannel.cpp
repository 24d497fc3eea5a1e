#include "engine/document/CjeChannel.h"

#include "core/CxxGlobal.h"
#include "engine/document/CjeDoc.h"
#include "engine/document/CjeSys.h"
#include "resources/resource.h"

bool CjeChannel::AcceptsKind(int kind) const {
    return (kind >= 2 && kind <= 13) || kind == 16 || kind == 17 || kind == 21 || kind == 22;
}

bool CjeChannel::IsLiveValid() const {
    return m_liveValue != kCjeMissing && m_liveValue != -999999.9;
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
}

void CjeChannel::Reserve(int) {}

void CjeChannel::AddItem(int item) {
    if (!IsLiveValid())
        return;
    AddItemAlways(item);
}

void CjeChannel::AddItemAlways(int item) {
    if (m_itemCount <= item)
        m_itemCount = item + 1;
    if (m_firstItem > item)
        m_firstItem = item;
}

void CjeChannel::DeleteItem(int item) {
    if (item >= 0 && item < m_itemCount)
        --m_itemCount;
}

void CjeChannel::Truncate(int count) {
    if (count < m_itemCount)
        m_itemCount = count;
}

void CjeChannel::Compact() {
    m_itemCount = (m_itemCount + 1) / 2;
}

void CjeChannel::DeleteFirst(int count) {
    m_itemCount -= count;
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

int CjeChannel::CompareListOrder(CjeChannel* other) {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    return sys ? sys->GetChannels().ComparePositions(this, other) : 0;
}
