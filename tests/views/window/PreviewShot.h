// The print preview of a data window as a user sees it: opened through the window's own
// preview class, its frame drawn as the screen shows it and its first page as rendered, then
// closed again.
#pragma once

#include "platform/docview/CFrameWnd.h"
#include "platform/docview/CPreviewView.h"
#include "platform/docview/CView.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/WindowCapture.h"
#include "tests/views/common/ViewsTestSupport.h"

#include <memory>

struct PreviewShot {
    std::unique_ptr<Surface> window; // the preview frame with its tool bar and status line
    std::unique_ptr<Surface> page;   // the first page shown
    UINT lastPage = 0;
};

// Null pictures when the preview does not open. The preview belongs to the view afterwards.
inline PreviewShot ShootPreview(CView& view, CPreviewView* preview, int width = 720, int height = 860) {
    PreviewShot shot;
    if (!view.DoPrintPreview(preview))
        return shot;
    CFrameWnd* frame = preview->GetPreviewFrame();
    frame->MoveWindow(0, 0, width, height);
    frame->RecalcLayout();
    for (int i = 0; i < 5; ++i)
        AfxPumpWaitingMessages();
    frame->UpdateWindow();
    CRect outer;
    frame->GetWindowRect(&outer);
    shot.window = std::make_unique<Surface>(outer.Width(), outer.Height());
    PrintWindow(frame->m_hWnd, shot.window->dc.GetSafeHdc(), 0);
    if (const CBitmap* rendered = preview->GetPageBitmap(0)) {
        BITMAP bm{};
        if (rendered->GetBitmap(&bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
            shot.page = std::make_unique<Surface>(bm.bmWidth, bm.bmHeight);
            CDC source;
            source.CreateCompatibleDC(nullptr);
            CBitmap* old = source.SelectObject(const_cast<CBitmap*>(rendered));
            shot.page->dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &source, 0, 0, SRCCOPY);
            source.SelectObject(old);
        }
    }
    shot.lastPage = preview->GetLastPage();
    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    for (int i = 0; i < 5; ++i)
        AfxPumpWaitingMessages();
    return shot;
}
