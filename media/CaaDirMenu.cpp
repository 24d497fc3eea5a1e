#include "media/CaaDirMenu.h"

#include "platform/CWnd.h"

CaaDirMenu::~CaaDirMenu() {
    Clear();
}

void CaaDirMenu::Clear() {
    if (m_hMenu)
        DestroyMenu();
    m_count = 0;
}

int CaaDirMenu::Fill(const std::vector<CxxTString>& items, int checked) {
    Clear();
    if (items.empty() || items.size() > kLastId - kFirstId + 1 || !CreatePopupMenu())
        return 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        UINT flags = MF_STRING | (static_cast<int>(i) == checked ? MF_CHECKED : MF_UNCHECKED);
        if (!AppendMenu(flags, kFirstId + static_cast<UINT>(i), items[i].c_str())) {
            Clear();
            return 0;
        }
    }
    m_count = static_cast<int>(items.size());
    return m_count;
}

int CaaDirMenu::FindItem(UINT id) const {
    if (id < kFirstId || id >= kFirstId + static_cast<UINT>(m_count))
        return -1;
    return static_cast<int>(id - kFirstId);
}

void CaaDirMenu::SetScreenPosition(POINT where, CWnd* owner) {
    m_where = where;
    m_owner = owner;
}

void CaaDirMenu::Track() {
    if (m_count > 0 && m_hMenu && m_owner)
        TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, m_where.x, m_where.y, m_owner);
}
