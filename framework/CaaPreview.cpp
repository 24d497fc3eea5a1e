/*
 * Sends the page text to the surrounding frame and turns the Print button into an ordinary print
 * command for the previewed view's frame. Both fall back to the main window when there is no
 * frame. Commands other than Print go on to the base preview's map.
 */
#include "framework/CaaPreview.h"

#include "core/CxxTString.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/windows/CWinApp.h"

const CCommandMap& CaaPreview::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CPreviewView::ClassCommandMap());
        m.On(AFX_ID_PREVIEW_PRINT, &CaaPreview::OnPreviewPrintInFrame);
        return m;
    }();
    return map;
}

void CaaPreview::OnUpdate(CView*, LPARAM, CObject*) {}

void CaaPreview::OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed) {
    if (!m_pPreviewInfo)
        return;
    const std::u16string& desc = m_pPreviewInfo->m_strPageDesc;
    // The description holds the one-page format, a line break and the format for several pages.
    // From "Page %u\nPages %u-%u", two pages starting at 3 give "Pages 3-4"; without a line break,
    // several pages show no text.
    const std::size_t nl = desc.find(u'\n');
    std::u16string format;
    if (nPagesDisplayed == 1)
        format = desc.substr(0, nl);
    else if (nl != std::u16string::npos)
        format = desc.substr(nl + 1);
    format = format.substr(0, format.find(u'\n'));
    if (format.empty())
        return;
    CxxTString text = nPagesDisplayed == 1 ? CxxFormat(format.c_str(), nPage)
                                           : CxxFormat(format.c_str(), nPage, nPage + nPagesDisplayed - 1);
    if (text.size() > kMaxPageText)
        text.resize(kMaxPageText);
    CWnd* target = GetParentFrame();
    if (!target)
        target = AfxGetMainWnd();
    // Sending returns only after the message is handled, so the pointer into the local text stays
    // valid long enough.
    if (target)
        target->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CaaPreview::OnPreviewPrintInFrame() {
    // Looked up before the preview closes: the preview's own window goes with it.
    CView* view = GetPrintView();
    CWnd* target = view ? view->GetParentFrame() : nullptr;
    if (!target)
        target = AfxGetMainWnd();
    ClosePreview();
    if (target)
        target->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}
