// The print preview of a paged view: the page text on the preview's status line, stepping
// through the pages, two pages at a time, the pages' pictures, and Print handing the job to
// the frame of the view being previewed.
#include "framework/CaaPreview.h"

#include "platform/docview/CControlBar.h"
#include "platform/docview/CDocument.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/windows/CWinApp.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/support/PrintDialogScript.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Page n draws a black block in the n-th tenth of the page's width.
class PagedView : public CView {
public:
    BOOL OnPreparePrinting(CPrintInfo* info) override {
        // The page count is set before DoPreparePrinting so that the job starts with a known last
        // page; the "Pages 2-3" limit and the three printed pages checked below both rest on it.
        info->SetMaxPage(3);
        return DoPreparePrinting(info);
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        // Counts page renderings for preview and printing alike, so the tests compare it before
        // and after a step.
        ++m_printed;
        const CRect& r = info->m_rectDraw;
        const int w = r.Width() / 10;
        CBrush black(RGB(0, 0, 0));
        // Pages count from 1, so page 1 starts at the left edge and page 3 two tenths in. The
        // right edge is a placeholder until the next line sets it from the finished left edge.
        CRect block(r.left + w * static_cast<int>(info->m_nCurPage - 1), r.top, 0, r.top + w);
        block.right = block.left + w;
        dc->FillRect(&block, &black);
    }
    int m_printed = 0;
};

struct Window {
    Window() {
        EXPECT_TRUE(frame.Create(nullptr, u"Data", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
        view.SetDocument(&doc);
        EXPECT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame,
                                AFX_IDW_PANE_FIRST));
        frame.SetActiveView(&view);
    }
    ~Window() {
        // The child window goes before its parent, while the frame, view and document objects all
        // still exist: members are destructed only after this body has run.
        view.DestroyWindow();
        frame.DestroyWindow();
    }
    CFrameWnd frame;
    PagedView view;
    CDocument doc;
};

std::u16string StatusText(CFrameWnd* frame) {
    // The cast gives null both for a missing bar and for a bar of another type; the fallback text
    // then shows up in the failed comparison.
    auto* status = dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR));
    return status ? status->GetPaneText(0) : u"(no status bar)";
}

BOOL Enabled(CFrameWnd* frame, UINT id) {
    CTestCmdUI state;
    state.m_nID = id;
    // TRUE asks for a command without a handler to be disabled, so a false result can mean either
    // no handler or a handler that turned the command off.
    state.DoUpdate(frame, TRUE);
    return state.m_bEnabled;
}

// Which tenth of the page's width is black in the rendered page (-1: none).
int InkedTenth(const CBitmap* page) {
    BITMAP bm{};
    // -2 keeps a missing or unreadable bitmap apart from a page without ink.
    if (!page || !page->GetBitmap(&bm))
        return -2;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(const_cast<CBitmap*>(page));
    int found = -1;
    for (int tenth = 0; tenth < 10 && found < 0; ++tenth)
        if (dc.GetPixel(bm.bmWidth * tenth / 10 + bm.bmWidth / 20, 5) == RGB(0, 0, 0))
            found = tenth;
    dc.SelectObject(old);
    return found;
}

void Pump() {
    // Several rounds, so that messages posted while one round runs can be handled in a later one.
    for (int i = 0; i < 5; ++i)
        AfxPumpWaitingMessages();
}

TEST(CaaPreview, ShowsThePageTextAndStepsThroughThePages) {
    Window w;
    auto* preview = new CaaPreview;
    ASSERT_TRUE(w.view.DoPrintPreview(preview));
    CFrameWnd* frame = preview->GetPreviewFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(StatusText(frame), u"Page 1");
    EXPECT_EQ(InkedTenth(preview->GetPageBitmap(0)), 0);
    EXPECT_FALSE(Enabled(frame, AFX_ID_PREVIEW_PREV));
    EXPECT_TRUE(Enabled(frame, AFX_ID_PREVIEW_NEXT));

    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
    EXPECT_EQ(StatusText(frame), u"Page 2");
    EXPECT_EQ(InkedTenth(preview->GetPageBitmap(0)), 1);
    EXPECT_TRUE(Enabled(frame, AFX_ID_PREVIEW_PREV));

    // Page 2 stays first when the second page joins it, so picture 1 is page 3, with its block in
    // tenth 2.
    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
    EXPECT_EQ(StatusText(frame), u"Pages 2-3");
    EXPECT_EQ(InkedTenth(preview->GetPageBitmap(1)), 2);
    EXPECT_FALSE(Enabled(frame, AFX_ID_PREVIEW_NEXT)) << "the last page is shown";

    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT); // nothing beyond the end
    EXPECT_EQ(StatusText(frame), u"Pages 2-3");
    // A step moves by one page even while two are shown: 2-3 goes back to 1-2.
    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PREV);
    EXPECT_EQ(StatusText(frame), u"Pages 1-2");

    // Document changes leave the snapshot alone.
    const int printed = w.view.m_printed;
    w.doc.UpdateAllViews(nullptr);
    EXPECT_EQ(w.view.m_printed, printed);

    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
    EXPECT_EQ(preview->GetZoomState(), 1);
    EXPECT_TRUE(Enabled(frame, AFX_ID_PREVIEW_ZOOMOUT));

    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    Pump();
    EXPECT_FALSE(w.frame.m_bPreviewMode);
}

TEST(CaaPreview, PrintClosesThePreviewAndPrintsThroughTheViewsFrame) {
    TempDir dir;
    PrinterSettings settings;
    settings.outputFile = Utf8ToUtf16(dir.file("from-preview.pdf"));
    settings.resolution = 72;
    // Set before the preview starts, because the print command later offers this output file in
    // its dialog.
    SetDefaultPrinterSettings(settings);
    Window w;
    auto* preview = new CaaPreview;
    ASSERT_TRUE(w.view.DoPrintPreview(preview));
    EXPECT_TRUE(w.frame.m_bPreviewMode) << "the view's frame knows a preview runs";
    // The preview has already rendered pages by now; only the difference from this count belongs
    // to the print job.
    const int before = w.view.m_printed;
    {
        // The print dialog shows as for File > Print, on the file chosen before.
        PrintDialogScript script({PrintDialogAnswer::AsShown()});
        // Sent rather than posted, so the dialog is answered and the pages are printed before the
        // checks below run.
        preview->GetPreviewFrame()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT);
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].file, dir.file("from-preview.pdf"));
    }
    EXPECT_EQ(w.view.m_printed - before, 3) << "every page printed";
    EXPECT_GT(std::filesystem::file_size(dir.file("from-preview.pdf")), 0u);
    Pump();
    EXPECT_FALSE(w.frame.m_bPreviewMode);
    // The default settings outlive the test, so they are put back for the tests that follow.
    SetDefaultPrinterSettings(PrinterSettings{});
}

} // namespace
