// Dialog bars: control bars whose controls come from a dialog template, laid out in dialog
// units of the template's font. The controls are the bar's own children; what they report
// (commands, notifications, owner drawing) goes to the frame unless the bar's own command
// table takes it, and the idle update enables each control as the command route says.
#pragma once

#include "platform/docview/CControlBar.h"

#include <memory>
#include <vector>

struct ResDialog;

class CDialogBar : public CControlBar {
public:
    CDialogBar();
    ~CDialogBar() override;

    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    BOOL CreateIndirect(CWnd* pParentWnd, const ResDialog* pTemplate, UINT nStyle, UINT nID);

    // The template's size in pixels; the bar keeps it as its size across the side it stands on.
    CSize m_sizeDefault;
    // Makes the bar this size (its width along a top or bottom side, its height across).
    void SetDefaultSize(CSize size);

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<std::unique_ptr<CWnd>> m_items;
    HFONT m_font = nullptr;
};
