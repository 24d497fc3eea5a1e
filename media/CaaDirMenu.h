// The online tab's folder menu: "All files" and the folders of the online index, the one
// shown checked. It opens where the user clicked the tab.
#pragma once

#include "core/CxxTString.h"
#include "platform/CMenu.h"

#include <vector>

class CWnd;

class CaaDirMenu : public CMenu {
public:
    // Items are numbered from here on, as every menu built from a list is.
    static constexpr UINT kFirstId = 57000;
    static constexpr UINT kLastId = 57499;

    CaaDirMenu() = default;
    ~CaaDirMenu() override;

    // "All files" and the folder names; item `checked` gets the check mark. The number of
    // items; 0 (and no menu) for an empty list or when the menu cannot be made.
    int Fill(const std::vector<CxxTString>& items, int checked);
    void Clear();
    int GetCount() const { return m_count; }
    // The item's position for a command of this menu; -1 for other commands.
    int FindItem(UINT id) const;

    void SetScreenPosition(POINT where, CWnd* owner);
    bool HasPlace() const { return m_owner != nullptr; }
    // Shows the menu at the remembered place; the choice reaches the owner as a command.
    void Track();

private:
    int m_count = 0;
    POINT m_where{0, 0};
    CWnd* m_owner = nullptr;
};
