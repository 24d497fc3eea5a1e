// The print loop of views: pages asked of the view one by one through the printer DC, with
// the page count, a chosen range, and the one-page rule of views that give no count. The
// PDF the job writes is read back by poppler's tools.
#include "platform/gdi/CDC.h"
#include "platform/docview/CDocument.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/docview/CPreviewView.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/windows/CWinApp.h"
#include "platform/qt/QtWindow.h"
#include "platform/docview/CView.h"
#include "platform/system/Utf.h"
#include "platform/windows/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/support/PrintDialogScript.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// Drives a view's printing from start to finish and checks it from two sides: the calls the view
// recorded and the PDF that came out. PagedView logs begin, page numbers and end in m_calls and
// inks a block whose place tells the page; Job points the output at a temporary folder, and
// PdfPages and InkedTenth read it back through programs started by RunTool. The tests with dialogs
// or message boxes also replace process-wide settings and hooks, which they put back at their end.
// The last test looks at the same view in a preview frame instead of a PDF.
bool RunTool(const QString& program, const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.start(program, args);
    // A program that cannot be started also ends here, because waitForFinished then returns false.
    // The exit status is looked at before the exit code, since the code means nothing after a
    // crash.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

// Takes the number from pdfinfo's "Pages:" line. A failed run or a missing line gives -1, which
// can equal no expected page count.
int PdfPages(const std::string& pdf) {
    QString info;
    if (!RunTool("pdfinfo", {QString::fromStdString(pdf)}, &info))
        return -1;
    auto m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page n draws a black block in the n-th tenth of the page's width, so each page of the
// PDF shows which page of the view it is.
class PagedView : public CView {
public:
    explicit PagedView(UINT pages) : m_pages(pages) {}
    BOOL OnPreparePrinting(CPrintInfo* info) override {
        // A view built with 0 leaves the maximum page unset, which makes it a view without a
        // count. Otherwise the count has to be in place before DoPreparePrinting runs.
        if (m_pages)
            info->SetMaxPage(m_pages);
        return DoPreparePrinting(info);
    }
    // Pages count from 1, so 0 for begin and -1 for end cannot be mistaken for a page in m_calls.
    void OnBeginPrinting(CDC*, CPrintInfo*) override { m_calls.push_back(0); }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        m_calls.push_back(info->m_nCurPage);
        const CRect& r = info->m_rectDraw;
        const int w = r.Width() / 10;
        CBrush black(RGB(0, 0, 0));
        // With a drawing area 1000 wide starting at 0, page 3 gives w = 100 and a block from 200
        // to 300. The right edge is filled in afterwards because it depends on the left one.
        // Beyond page 10 the block would leave the area.
        CRect block(r.left + w * static_cast<int>(info->m_nCurPage - 1), r.top, 0, r.top + w);
        block.right = block.left + w;
        dc->FillRect(&block, &black);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { m_calls.push_back(-1); }

    UINT m_pages;
    std::vector<int> m_calls;
};

class PrintJob : public testing::Test {
protected:
    void SetUp() override {
        UPEX_REQUIRE_PROGRAM(pdfinfo, "pdfinfo");
        UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    }
    // Settings for a job that goes to a file in the test's own folder. m_bDirect asks for no
    // dialog, so PrintJob can run unattended.
    CPrintInfo Job(const char* name) {
        CPrintInfo info;
        info.m_bDirect = TRUE;
        info.m_printer.outputFile = Utf8ToUtf16(m_dir.file(name));
        info.m_printer.resolution = 150;
        return info;
    }
    // Which tenth of the page's width is inked on page `page` of the PDF (-1: none).
    int InkedTenth(const char* name, int page) {
        const QString pdf = QString::fromStdString(m_dir.file(name));
        const QString prefix = QString::fromStdString(m_dir.file("render"));
        const QString n = QString::number(page);
        // With -singlefile the picture is named exactly prefix.png, without a page number, so each
        // call overwrites the last rendering. A failed run gives -2, apart from the -1 of a page
        // without ink.
        if (!RunTool("pdftoppm", {"-r", "30", "-png", "-singlefile", "-f", n, "-l", n, pdf, prefix}))
            return -2;
        QImage img(prefix + ".png");
        for (int tenth = 0; tenth < 10; ++tenth) {
            // Samples the middle of each tenth: in a picture 250 wide, tenth 1 is read at 25 + 12
            // = 37. This leaves slack on both sides if the drawing area and the whole sheet do not
            // quite coincide.
            const int x = img.width() * tenth / 10 + img.width() / 20;
            // The block sits at the top and is a tenth of the width high, so the top eighth of the
            // page is enough. An image that failed to load has height 0, so no pixel is read and
            // the result is -1.
            for (int y = 0; y < img.height() / 8; ++y)
                if (qGray(img.pixel(x, y)) < 100)
                    return tenth;
        }
        return -1;
    }
    TempDir m_dir;
};

TEST_F(PrintJob, EveryPageOfTheViewBecomesAPdfPage) {
    PagedView view(2);
    CPrintInfo info = Job("two.pdf");
    ASSERT_TRUE(view.PrintJob(info));
    EXPECT_EQ(view.m_calls, (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(PdfPages(m_dir.file("two.pdf")), 2);
    EXPECT_EQ(InkedTenth("two.pdf", 1), 0);
    EXPECT_EQ(InkedTenth("two.pdf", 2), 1);
}

TEST_F(PrintJob, ChosenRangeAndViewsWithoutAPageCount) {
    PagedView four(4);
    CPrintInfo range = Job("range.pdf");
    range.SetPageRange(2, 3);
    ASSERT_TRUE(four.PrintJob(range));
    EXPECT_EQ(four.m_calls, (std::vector<int>{0, 2, 3, -1}));
    EXPECT_EQ(PdfPages(m_dir.file("range.pdf")), 2);
    // The first page of the PDF is page 2 of the view, so its block lies in the second tenth,
    // index 1.
    EXPECT_EQ(InkedTenth("range.pdf", 1), 1);

    PagedView beyond(3);
    CPrintInfo past = Job("past.pdf");
    past.SetPageRange(2, 9); // more than the document has
    ASSERT_TRUE(beyond.PrintJob(past));
    // The end of the range, 9, is cut to the view's last page, 3, and the job still succeeds.
    EXPECT_EQ(beyond.m_calls, (std::vector<int>{0, 2, 3, -1}));

    PagedView uncounted(0);
    CPrintInfo one = Job("one.pdf");
    ASSERT_TRUE(uncounted.PrintJob(one));
    EXPECT_EQ(uncounted.m_calls, (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(PdfPages(m_dir.file("one.pdf")), 1);
}

// Printing as the print command does: the toolkit's print dialog shows, offers the PDF file,
// the page range and the copies, and OK prints what was chosen there; Cancel prints nothing
// and says nothing.
TEST_F(PrintJob, ThePrintCommandShowsTheToolkitsDialog) {
    const PrinterSettings before = GetDefaultPrinterSettings();
    // Replaces the question for the system's printer, so the result does not depend on the machine
    // the test runs on.
    const SystemPrinterQuery previousQuery = SetSystemPrinterQuery([] { return std::u16string(); });
    std::vector<std::u16string> boxes;
    // Collects the texts in place of showing boxes, and answers OK so that nothing waits for a
    // user. The hook holds a reference to boxes, so it must be taken out before this function
    // returns.
    MessageBoxHook previousBoxes = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    const std::string pdf = m_dir.file("chosen.pdf");
    {
        PagedView view(3);
        // The answers are used in order: the first print is cancelled, the second chooses the PDF,
        // pages 2 to 3 and two copies.
        PrintDialogScript script({PrintDialogAnswer::Cancel(), PrintDialogAnswer::Pdf(pdf, 2, 3, 2)});
        view.OnFilePrint();
        EXPECT_TRUE(view.m_calls.empty()) << "cancelled: nothing printed";
        view.OnFilePrint();
        ASSERT_EQ(script.Seen().size(), 2u);
        const PrintDialogSeen& shown = script.Seen()[1];
        EXPECT_NE(std::find(shown.printers.begin(), shown.printers.end(), "Print to File (PDF)"),
                  shown.printers.end());
        EXPECT_TRUE(shown.rangeOffered);
        EXPECT_EQ(shown.maxPage, 3u);
        // Pages 2 and 3, twice: the PDF file cannot make copies itself.
        EXPECT_EQ(view.m_calls, (std::vector<int>{0, 2, 3, 2, 3, -1}));
        EXPECT_EQ(PdfPages(pdf), 4);
        // The copies come as whole sets, 2, 3, 2, 3, so PDF pages 1 and 3 show view page 2 (tenth
        // 1) and PDF page 4 shows view page 3 (tenth 2).
        EXPECT_EQ(InkedTenth("chosen.pdf", 1), 1);
        EXPECT_EQ(InkedTenth("chosen.pdf", 3), 1);
        EXPECT_EQ(InkedTenth("chosen.pdf", 4), 2);
    }
    {
        // The file stays chosen for the next print; a direct print with nowhere to go asks.
        PagedView view(1);
        {
            PrintDialogScript script({PrintDialogAnswer::AsShown()});
            view.OnFilePrint();
            ASSERT_EQ(script.Seen().size(), 1u);
            EXPECT_EQ(script.Seen()[0].printer, "Print to File (PDF)");
            EXPECT_EQ(script.Seen()[0].file, pdf);
            EXPECT_EQ(script.Seen()[0].questions.size(), 1u) << "the file is there: overwrite it?";
        }
        // The file held four pages before, so a count of one shows that it was replaced and not
        // added to.
        EXPECT_EQ(PdfPages(pdf), 1);
        // Clears the file remembered from the print above. With a destination still set, the
        // direct print would have no reason to ask.
        SetDefaultPrinterSettings(PrinterSettings{});
        PagedView direct(1);
        PrintDialogScript asked({PrintDialogAnswer::Cancel()});
        direct.OnFilePrintDirect();
        EXPECT_EQ(asked.Seen().size(), 1u);
        EXPECT_TRUE(direct.m_calls.empty());
    }
    EXPECT_TRUE(boxes.empty()) << "printed or cancelled: nothing to tell";
    SetMessageBoxHook(std::move(previousBoxes));
    SetSystemPrinterQuery(previousQuery);
    SetDefaultPrinterSettings(before);
}

// A print that fails tells the user where it went and why, in a message box.
TEST_F(PrintJob, AFailedPrintSaysWhichPrinterOrFileAndWhy) {
    const PrinterSettings before = GetDefaultPrinterSettings();
    std::vector<std::u16string> boxes;
    MessageBoxHook previousBoxes = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    struct Case {
        PrinterSettings printer;
        std::vector<std::u16string> words;
    };
    PrinterSettings noFolder, folder, noQueue;
    // This subfolder is never made, so the file cannot be created. The next case names an existing
    // folder as the output file.
    noFolder.outputFile = Utf8ToUtf16(m_dir.file("no such folder/out.pdf"));
    folder.outputFile = Utf8ToUtf16(m_dir.path());
    noQueue.printerName = u"A printer that is not there";
    // Every word listed must appear in the message. The first one names the destination and also
    // labels a failed check.
    const Case cases[] = {
        {noFolder, {noFolder.outputFile, u"could not be written", u"No such file or directory"}},
        {folder, {folder.outputFile, u"could not be written", u"folder"}},
        {noQueue, {u"A printer that is not there", u"could not be opened"}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the check for exactly one box counts this print alone.
        boxes.clear();
        SetDefaultPrinterSettings(c.printer);
        PagedView view(2);
        view.OnFilePrintDirect();
        ASSERT_EQ(boxes.size(), 1u) << Utf16ToUtf8(c.words[0]);
        for (const std::u16string& w : c.words)
            EXPECT_NE(boxes[0].find(w), std::u16string::npos)
                << Utf16ToUtf8(boxes[0]) << " lacks " << Utf16ToUtf8(w);
        // The two file cases get as far as begin and end, which logs 0 and -1. The missing printer
        // fails before the view is told to begin, so nothing is logged.
        EXPECT_EQ(view.m_calls.size(), c.printer.outputFile.empty() ? 0u : 2u) << "begun and ended, no page";
    }
    SetMessageBoxHook(std::move(previousBoxes));
    SetDefaultPrinterSettings(before);
}

} // namespace

namespace {

TEST_F(PrintJob, SystemPrintDialogGivesItsChoicesToTheJob) {
    // The dialog is answered by the test as soon as it shows.
    auto answer = [](bool accept) {
        // The timer is queued before the dialog exists and fires once the dialog runs its event
        // loop. So answer must be called before ToolkitPrintDialog, which does not return until
        // the dialog is closed.
        QTimer::singleShot(0, [accept] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QPrintDialog*>(w); dialog && dialog->isVisible()) {
                    if (accept)
                        dialog->accept();
                    else
                        dialog->reject();
                }
        });
    };
    const PrinterSettings before = GetDefaultPrinterSettings();
    CPrintInfo info = Job("dialog.pdf");
    info.SetMaxPage(4);
    answer(false);
    EXPECT_FALSE(ToolkitPrintDialog(info));

    answer(true);
    ASSERT_TRUE(ToolkitPrintDialog(info));
    EXPECT_EQ(info.m_printer.outputFile, Utf8ToUtf16(m_dir.file("dialog.pdf")))
        << "the job's file stays chosen";
    // No range was chosen in the dialog, so the job covers the whole document, 1 up to the maximum
    // of 4 set above.
    EXPECT_EQ(info.GetFromPage(), 1u);
    EXPECT_EQ(info.GetToPage(), 4u);
    SetDefaultPrinterSettings(before);
}

} // namespace

namespace {

TEST_F(PrintJob, PreviewFrameShowsThePagesOnGrey) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, u"Data", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 500)));
    PagedView view(2);
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame,
                            AFX_IDW_PANE_FIRST));
    frame.SetActiveView(&view);
    // The test never deletes this object, and does not touch it again after ClosePreview.
    auto* preview = new CPreviewView;
    ASSERT_TRUE(view.DoPrintPreview(preview));
    CFrameWnd* previewFrame = preview->GetPreviewFrame();
    // Switches the preview to two pages at once; the sample points further down rely on it.
    previewFrame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
    previewFrame->MoveWindow(0, 0, 800, 600);
    // Lets the new size reach the widgets before the picture is taken.
    QApplication::processEvents();
    preview->UpdateWindow();

    QWidget* widget = winqt::WidgetOf(preview->m_hWnd);
    ASSERT_NE(widget, nullptr);
    const QImage shot = widget->grab().toImage();
    // Saves a picture of the whole preview frame only when the variable names a folder; the checks
    // do not depend on it.
    if (const char* folder = std::getenv("UPEX_SCREENSHOT_DIR"))
        winqt::WidgetOf(previewFrame->m_hWnd)->grab().save(QDir(folder).filePath("upex-preview.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(128, 128, 128)) << "the desk around the pages";
    // Two white pages side by side, each with its page's block near its top-left.
    const int y = shot.height() / 2;
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 4, y)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(shot.pixel(shot.width() * 3 / 4, y)), QColor(255, 255, 255));
    int dark = 0;
    for (int x = 0; x < shot.width(); ++x)
        for (int yy = 0; yy < shot.height() / 3; ++yy)
            dark += qGray(shot.pixel(x, yy)) < 40;
    EXPECT_GT(dark, 20) << "the pages' blocks";

    // Zoomed in, the pages outgrow the view, which then scrolls over them.
    previewFrame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
    previewFrame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
    CRect client;
    preview->GetClientRect(&client);
    // More than three views of height leaves room for the page-down that follows to move the
    // position.
    EXPECT_GT(preview->GetTotalSize().cy, client.Height() * 3);
    preview->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_GT(preview->GetScrollPosition().y, 0);
    // Two steps out undo the two steps in, which brings back the size at which whole pages fit.
    previewFrame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT);
    previewFrame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT);
    EXPECT_EQ(preview->GetScrollPosition().y, 0) << "whole pages again: nothing to scroll";
    preview->ClosePreview();
    // Handles messages still queued after the preview closes, while the view and its frame still
    // exist.
    for (int i = 0; i < 5; ++i)
        AfxPumpWaitingMessages();
    view.DestroyWindow();
    frame.DestroyWindow();
}

} // namespace
