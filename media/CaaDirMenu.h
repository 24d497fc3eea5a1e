// The online tab's folder menu: "All files" and the folders of the online index, the one
// shown checked. It opens where the user clicked the tab.
#pragma once

#include "core/CxxTString.h"
#include "framework/CaaPopupMenu.h"

#include <vector>

class CaaDirMenu : public CaaPopupMenu {
public:
    // Items are numbered from here on, as every menu built from a list is.
    static constexpr UINT kFirstId = 57000;
    static constexpr UINT kLastId = 57499;

    CaaDirMenu() = default;
    ~CaaDirMenu() override;

    // "All files" and the folder names; item `checked` gets the check mark. The number of
    // items; 0 (and no menu) for an empty list or when the menu cannot be made.
    int Fill(const std::vector<CxxTString>& items, int checked);
    int GetCount() const { return m_hMenu ? static_cast<int>(GetMenuItemCount()) : 0; }
    bool HasPlace() const { return m_pOwner != nullptr; }
};
