#include "app/bars/CbarToolBase.h"

#include "platform/windows/CWinApp.h"

#include <cstdlib>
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
    // The toolkit's bar sizes itself to its new buttons.
    LoadImages();
    BuildButtons();
}

void CbarToolBase::SetImageButton(int index, int image) {
    const UINT* commands = GetImageCommands();
    const UINT command = commands && image >= 0 && image < GetImageCount() ? commands[image] : 0;
    SetButtonInfo(index, command, TBBS_BUTTON, image);
}

void CbarToolBase::SetSeparator(int index, int width) {
    SetButtonInfo(index, ID_SEPARATOR, TBBS_SEPARATOR, width);
}

void CbarToolBase::SetControlSeparator(int index, UINT id, int width) {
    SetButtonInfo(index, id, TBBS_SEPARATOR, width);
}

bool CbarToolBase::ApplyButtonList(const CbarButtonEntry* list, bool centre) {
    std::vector<int> values;
    int total = 0;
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

UINT CbarToolBase::GetDragCommand(UINT) const {
    return 0;
}

int CbarToolBase::ImageOfCommand(UINT command) const {
    const UINT* commands = GetImageCommands();
    for (int i = 0; commands && i < GetImageCount(); ++i)
        if (commands[i] == command)
            return i;
    return -1;
}

UINT CbarToolBase::CommandAt(CPoint point) const {
    const int index = HitTest(point);
    if (index < 0 || (GetButtonStyle(index) & TBBS_SEPARATOR))
        return 0;
    return GetItemID(index);
}

void CbarToolBase::OnLButtonDown(UINT nFlags, CPoint point) {
    const UINT command = CommandAt(point);
    m_dragCommand = command ? GetDragCommand(command) : 0;
    m_dragStart = point;
    CToolBar::OnLButtonDown(nFlags, point);
}

void CbarToolBase::OnMouseMove(UINT nFlags, CPoint point) {
    CToolBar::OnMouseMove(nFlags, point);
    if (!m_dragCommand)
        return;
    if (std::abs(point.x - m_dragStart.x) > GetSystemMetrics(SM_CXDRAG) ||
        std::abs(point.y - m_dragStart.y) > GetSystemMetrics(SM_CYDRAG)) {
        const UINT command = m_dragCommand;
        m_dragCommand = 0;
        CancelModesAndSend(command);
    }
}

void CbarToolBase::OnLButtonUp(UINT nFlags, CPoint point) {
    m_dragCommand = 0;
    CToolBar::OnLButtonUp(nFlags, point);
}

void CbarToolBase::CancelModesAndSend(UINT command) {
    SendMessage(WM_CANCELMODE);
    if (CWnd* top = GetTopLevelParent(); top && top != this)
        top->SendMessage(WM_CANCELMODE);
    if (CWnd* capture = CWnd::GetCapture(); capture && capture != this)
        capture->SendMessage(WM_CANCELMODE);
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_COMMAND, command, 0);
}

void CbarToolBase::DeleteImages() {
    for (int list : {ToolbarImages::kNormal, ToolbarImages::kDisabled, ToolbarImages::kHot}) {
        m_images.Detach(list, this);
        m_images.Delete(list);
    }
}

void CbarToolBase::OnDestroy() {
    DeleteImages();
    CToolBar::OnDestroy();
}
