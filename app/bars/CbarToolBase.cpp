/*
 * Supplies the shared steps by which a tool bar fills its buttons from image numbers. A derived
 * bar gives the command table and either a button list, which BuildButtons passes to
 * ApplyButtonList, or its own BuildButtons. Relayout drives the reload and the rebuild under one
 * layout hold.
 */
#include "app/bars/CbarToolBase.h"

#include "platform/windows/CWinApp.h"

#include <vector>

CbarToolBase::CbarToolBase() = default;

CbarToolBase::~CbarToolBase() = default;

const CbarButtonEntry* CbarToolBase::GetButtonList(int) const {
    return nullptr;
}

BOOL CbarToolBase::Create(CWnd*) {
    return FALSE;
}

bool CbarToolBase::CanLayout() const {
    return m_hWnd != nullptr && !(m_pDockSite && m_pDockSite->m_bPreviewMode);
}

void CbarToolBase::Relayout() {
    if (!m_hWnd)
        return;
    // The toolkit's bar sizes itself to its new buttons. It is made once, with the new
    // pictures and buttons together: the new sizes alone would make every button and its tip
    // for nothing.
    HoldButtonLayout(true);
    // Pictures come before buttons since ApplyButtonList measures with the button size, which
    // loading may change.
    LoadImages();
    BuildButtons();
    HoldButtonLayout(false);
}

void CbarToolBase::SetImageButton(int index, int image) {
    const UINT* commands = GetImageCommands();
    // An image outside the table still gets its button, with command 0.
    const UINT command = commands && image >= 0 && image < GetImageCount() ? commands[image] : 0;
    SetButtonInfo(index, command, TBBS_BUTTON, image);
}

void CbarToolBase::SetSeparator(int index, int width) {
    // For a separator the toolkit takes the last argument as a width in pixels instead of an image
    // number.
    SetButtonInfo(index, ID_SEPARATOR, TBBS_SEPARATOR, width);
}

void CbarToolBase::SetControlSeparator(int index, UINT id, int width) {
    SetButtonInfo(index, id, TBBS_SEPARATOR, width);
}

bool CbarToolBase::ApplyButtonList(const CbarButtonEntry* list, bool centre) {
    std::vector<int> values;
    int total = 0;
    // The end mark is tested before the shown flag, so a hidden entry of -1 also ends the list. A
    // null list gives no buttons.
    for (const CbarButtonEntry* e = list; e && e->value != -1; ++e) {
        if (!e->shown)
            continue;
        values.push_back(e->value);
        total += e->value >= 0 ? GetButtonSize().cx : -e->value;
    }
    int gap = 0;
    if (centre && m_hWnd) {
        CRect client;
        GetClientRect(&client);
        // In a client width of 400, five buttons of 30 and a separator of 12 make 162, so each gap
        // is 119 and the count 6 + 2 = 8. Content as wide as the bar or wider gets no gaps.
        gap = (client.Width() - total) / 2;
    }
    const int count = static_cast<int>(values.size()) + (gap > 0 ? 2 : 0);
    HoldButtonLayout(true);
    if (!SetButtons(nullptr, count)) {
        HoldButtonLayout(false);
        return false;
    }
    int index = 0;
    if (gap > 0)
        SetSeparator(index++, gap);
    for (int value : values) {
        if (value >= 0)
            SetImageButton(index++, value);
        else
            SetSeparator(index++, -value);
    }
    if (gap > 0)
        SetSeparator(index++, gap);
    HoldButtonLayout(false);
    Invalidate();
    return true;
}

bool CbarToolBase::BuildButtons() {
    return ApplyButtonList(GetButtonList(0), false);
}

int CbarToolBase::ImageOfCommand(UINT command) const {
    const UINT* commands = GetImageCommands();
    // The first match wins when several images share a command, so the order of the table matters.
    for (int i = 0; commands && i < GetImageCount(); ++i)
        if (commands[i] == command)
            return i;
    return -1;
}
