/*
 * Builds the menu all or nothing: a failed append clears what was already added.
 */
#include "media/CaaDirMenu.h"

CaaDirMenu::~CaaDirMenu() = default;

int CaaDirMenu::Fill(const std::vector<CxxTString>& items, int checked) {
    // Both end ids count, so 10 to 14 would hold five items.
    const auto capacity = static_cast<std::size_t>(m_nLastId - m_nFirstId + 1);
    if (items.empty() || items.size() > capacity || !Create()) {
        Clear();
        return 0;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The count before appending equals i, so ids follow list order.
        const UINT id = static_cast<UINT>(m_nFirstId) + static_cast<UINT>(GetMenuItemCount());
        if (!AppendItem(id, items[i].c_str())) {
            Clear();
            return 0;
        }
        if (static_cast<int>(i) == checked)
            CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
    }
    return GetCount();
}
