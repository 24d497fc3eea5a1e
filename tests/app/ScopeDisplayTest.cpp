// The scope's full-frame display on the program's main frame: the scope's start puts the
// Scope view with both scope bars in place of the document windows, its stop gives them
// back, and closing the main window while the display is up stops the scope instead.
#include "app/CMainFrame.h"
#include "app/CMainFrameScope.h"
#include "app/CbarStatus.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/windows/WindowCapture.h"
#include "tests/common/TestSupport.h"
#include "views/scope/CdwScope.h"
#include "views/window/CcfScope.h"
#include "engine/acquisition/CjeScope.h"
#include "platform/windows/CMenu.h"
#include "tests/app/CommandTestSupport.h"
#include "tests/engine/acquisition/ScopeTestSupport.h"
#include "views/window/CvScope.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

class ScopeDisplay : public CommandTest {
protected:
    ScopeDisplay() : doc(NewDocument(CjeDocMode::Sensing)) { app.scopeLink = &link; }
    ~ScopeDisplay() override {
        link.Join();
        app.scopeLink = nullptr;
    }
    CjeScope& Scope() { return dynamic_cast<CjeScope&>(doc->GetEngineDoc().GetScope()); }
    CMainFrameScope& Display() { return frame->GetScopeFrame(); }
    // A sine wave with a harmonic on input A and a slower cosine on B, streamed as one sweep
    // by the interface's thread and taken by the view's timer.
    void StreamSweep(CvScope* view) {
        constexpr int kPoints = 512;
        std::unique_ptr<ScopeFrameRecord> sweep = ScopeSweep(0, kPoints, kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const double t = i / static_cast<double>(kPoints);
            sweep->values0[i] = 6 * std::sin(2 * 3.14159265 * 8 * t) + 2 * std::sin(2 * 3.14159265 * 24 * t);
            sweep->values1[i] = 4 * std::cos(2 * 3.14159265 * 4 * t);
        }
        std::vector<std::unique_ptr<ScopeFrameRecord>> sweeps;
        sweeps.push_back(std::move(sweep));
        link.Stream(std::move(sweeps));
        link.Join();
        view->TimerStep();
        Scope().m_spectrum.Refresh();
        view->Rebind();
        view->UpdateWindow();
        AfxPumpWaitingMessages();
    }
    // A window as the screen shows it, frame and all; written to UPEX_SCREENSHOT_DIR when set.
    std::vector<std::uint32_t> Picture(CWnd* window, const std::string& name, CRect& size) {
        window->GetWindowRect(&size);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateBitmap(size.Width(), size.Height(), 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        dc.PatBlt(0, 0, size.Width(), size.Height(), WHITENESS);
        PrintWindow(window->m_hWnd, dc.GetSafeHdc(), 0);
        std::vector<std::uint32_t> bits(static_cast<std::size_t>(size.Width()) * size.Height());
        bitmap.GetBitmapBits(static_cast<DWORD>(bits.size() * 4), bits.data());
        if (const char* dir = std::getenv("UPEX_SCREENSHOT_DIR")) {
            DibPixels image;
            image.width = size.Width();
            image.height = size.Height();
            image.pixels = bits;
            for (auto& p : image.pixels)
                p |= 0xFF000000u;
            std::vector<unsigned char> png;
            if (ImageCodecEncodePng(image, png))
                WriteBytes(std::string(dir) + "/" + name + ".png", png);
        }
        for (auto& p : bits)
            p &= 0xFFFFFF;
        return bits;
    }
    // Pixels of a clear colour (a trace, not the grey of the grid and the bars) in a box of
    // the picture.
    static int Coloured(const std::vector<std::uint32_t>& bits, int width, const CRect& box) {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const std::uint32_t p = bits[static_cast<std::size_t>(y) * width + x];
                const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
                n += std::max({red, green, blue}) - std::min({red, green, blue}) > 80;
            }
        return n;
    }
    // A box of a view's client area in the picture of a window holding it.
    static CRect InPicture(CWnd* view, const RECT& box, const CRect& window) {
        CRect r(box);
        view->ClientToScreen(&r);
        r.OffsetRect(-window.left, -window.top);
        return r;
    }

    FakeScopeLink link;
    CVexloraDoc* doc;
};

TEST_F(ScopeDisplay, TheScopesStartTakesTheMainWindowOverAndItsStopGivesItBack) {
    ASSERT_TRUE(doc->ShowWindowKind(WindowKind::Graph, true, false));
    CView* before = frame->GetActiveFrame() ? frame->GetActiveFrame()->GetActiveView() : nullptr;
    ASSERT_NE(before, nullptr);
    CWnd* client = frame->GetMDIClient();
    ASSERT_TRUE(client->IsWindowVisible());

    Scope().Restart();
    ASSERT_EQ(Scope().m_state, kScopeReady);
    CvScope* view = Display().GetScopeView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->m_hWnd && view->IsWindowVisible());
    EXPECT_FALSE(client->IsWindowVisible()) << "the document windows wait behind the display";
    EXPECT_NE(Display().ScopeBar().m_hWnd, nullptr);
    EXPECT_NE(Display().WaveBar().m_hWnd, nullptr);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(Display().GetDocument(), doc);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_TRUE(frame->InPreview);
    EXPECT_TRUE(view->Timer().IsRunning());

    Scope().Stop();
    EXPECT_EQ(Display().GetView(), nullptr);
    EXPECT_FALSE(frame->InPreview);
    EXPECT_TRUE(client->IsWindowVisible());
    EXPECT_EQ(Display().ScopeBar().m_hWnd, nullptr);
    CFrameWnd* active = frame->GetActiveFrame();
    EXPECT_EQ(active ? active->GetActiveView() : nullptr, before);
    // The idle prompt of the windows shown again, no longer the scope's.
    const std::u16string prompt = frame->m_wndStatusBar.GetPaneText(0);
    EXPECT_NE(prompt.find(u"For Help"), std::u16string::npos);
    EXPECT_EQ(prompt.find(u"Right click for menu"), std::u16string::npos);

    // Started again, the display comes back.
    Scope().Restart();
    EXPECT_NE(Display().GetScopeView(), nullptr);
    Scope().Stop();
    EXPECT_EQ(Display().GetView(), nullptr);
}

// The display's panels and screen take room from the bars standing beside them for as long
// as it is up; once it is gone, every bar stands as wide and as high as it stood before, so
// the Bars bar's caption is whole again.
TEST_F(ScopeDisplay, TheBarsStandAsBeforeOnceTheDisplayIsGone) {
    frame->SetWindowPos(nullptr, 0, 0, 1280, 990, SWP_NOZORDER | SWP_NOMOVE);
    frame->ShowControlBar(&frame->m_wndBars, TRUE, FALSE);
    frame->ShowControlBar(&frame->m_wndDigits, TRUE, FALSE);
    frame->RecalcLayout();
    AfxPumpWaitingMessages();
    auto size = [](CWnd& bar) {
        RECT r{};
        bar.GetWindowRect(&r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    const SIZE bars = size(frame->m_wndBars), digits = size(frame->m_wndDigits);
    ASSERT_GT(bars.cx, 60);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Scope().Restart();
        ASSERT_NE(Display().GetScopeView(), nullptr);
        AfxPumpWaitingMessages();
        Scope().Stop();
        AfxPumpWaitingMessages();
        EXPECT_EQ(size(frame->m_wndBars).cx, bars.cx);
        EXPECT_EQ(size(frame->m_wndDigits).cy, digits.cy);
    }
}

// The display's panels take room from the Bars bar beside them while it is up; the toolkit
// would squeeze the bar down to "B..." on a screen of the usual size, where its caption must
// still read in full, with and without the wave panel.
TEST_F(ScopeDisplay, TheBarsCaptionReadsInFullWhileTheDisplayIsUp) {
    frame->SetWindowPos(nullptr, 0, 0, 1280, 990, SWP_NOZORDER | SWP_NOMOVE);
    frame->ShowControlBar(&frame->m_wndBars, TRUE, FALSE);
    frame->ShowControlBar(&frame->m_wndDigits, TRUE, FALSE);
    frame->RecalcLayout();
    AfxPumpWaitingMessages();
    auto expectWhole = [this](const char* when) {
        int room = 0, text = 0;
        frame->m_wndBars.GetCaptionWidths(room, text);
        EXPECT_GT(text, 0) << when;
        EXPECT_GE(room, text) << when << ": the caption is cut to fit " << room << " pixels";
    };
    expectWhole("before the display");
    Scope().Restart();
    ASSERT_NE(Display().GetScopeView(), nullptr);
    AfxPumpWaitingMessages();
    expectWhole("with the display up");
    frame->ShowControlBar(&Display().WaveBar(), TRUE, FALSE);
    AfxPumpWaitingMessages();
    expectWhole("with the wave panel up");
    Scope().Stop();
    AfxPumpWaitingMessages();
    expectWhole("after the display");
}

TEST_F(ScopeDisplay, ClosingTheMainWindowWhileTheDisplayIsUpStopsTheScope) {
    Scope().Restart();
    ASSERT_NE(Display().GetScopeView(), nullptr);
    frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(frame->m_hWnd) << "the main window stays";
    EXPECT_FALSE(Scope().IsActive());
    EXPECT_EQ(Display().GetView(), nullptr);
}

TEST_F(ScopeDisplay, ClosingTheDocumentTakesTheDisplayDown) {
    Scope().Restart();
    ASSERT_NE(Display().GetScopeView(), nullptr);
    boxAnswers = {IDNO};
    doc->OnCloseDocument();
    EXPECT_EQ(Display().GetView(), nullptr);
    EXPECT_FALSE(frame->InPreview);
}

// The full-frame display as a user sees it while a sweep streams in: the sweep above, its
// spectrum below with the readings cursor on it, both bars, and the readout in the status
// bar's Cursor pane. With UPEX_SCREENSHOT_DIR set the picture is written there.
TEST_F(ScopeDisplay, ScreenshotOfTheFullFrameDisplayWithASweepItsSpectrumAndTheReadout) {
    frame->SetWindowPos(nullptr, 0, 0, 1000, 720, SWP_NOZORDER | SWP_NOMOVE);
    Scope().m_spectrum.enabled = true;
    Scope().m_triggerMode = kTriggerRepeatRising;
    Scope().Restart();
    ASSERT_TRUE(Scope().BeginCapture());
    CvScope* view = Display().GetScopeView();
    ASSERT_NE(view, nullptr);
    frame->RecalcLayout();
    StreamSweep(view);
    ASSERT_TRUE(view->EnsureMeasured());
    const RECT& spectrum = view->Panes().SpectrumPane().GetPlotRect();
    const CPoint at(spectrum.left + (spectrum.right - spectrum.left) / 5,
                    (spectrum.top + spectrum.bottom) / 2);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(view->Tools().CursorTool().IsShown());
    // The idle update writes the readout into the Cursor pane and keeps it there.
    for (int i = 0; i < 2; ++i)
        frame->m_wndStatusBar.OnUpdateCmdUI(frame, FALSE);
    const int pane = frame->m_wndStatusBar.CommandToIndex(CbarStatus::kCursorPane);
    ASSERT_GE(pane, 0);
    const std::u16string readout = frame->m_wndStatusBar.GetPaneText(pane);
    EXPECT_FALSE(readout.empty()) << "the readings cursor's values in the status bar";
    EXPECT_EQ(readout, Scope().m_spectrum.cursorText);
    view->UpdateWindow();
    frame->UpdateWindow();
    AfxPumpWaitingMessages();

    CRect window;
    const std::vector<std::uint32_t> bits = Picture(frame, "scope-display-full-frame", window);
    EXPECT_GT(
        Coloured(bits, window.Width(), InPicture(view, view->Panes().SignalPane().GetPlotRect(), window)),
        200)
        << "the sweep's traces";
    for (CControlBar* bar : {static_cast<CControlBar*>(&Display().ScopeBar()),
                             static_cast<CControlBar*>(&Display().WaveBar())}) {
        ASSERT_TRUE(bar->m_hWnd);
        EXPECT_TRUE(bar->IsWindowVisible());
    }
    Scope().Stop();
}

// While a print preview holds the main window the scope's start does not take the window
// over: the scope shows in a Scope window of its own among the document's windows, with the
// scope's panel in it. Its close box stops the scope and leaves the window open.
TEST_F(ScopeDisplay, WhileAPrintPreviewHoldsTheMainWindowTheScopeShowsInItsOwnWindow) {
    ASSERT_TRUE(doc->ShowWindowKind(WindowKind::Graph, true, false));
    frame->SetWindowPos(nullptr, 0, 0, 1000, 720, SWP_NOZORDER | SWP_NOMOVE);
    frame->OnSetPreviewMode(TRUE);
    ASSERT_TRUE(frame->InPreview);
    Scope().m_spectrum.enabled = true;
    Scope().m_triggerMode = kTriggerRepeatRising;
    Scope().Restart();
    ASSERT_EQ(Scope().m_state, kScopeReady);
    EXPECT_EQ(Display().GetView(), nullptr) << "the preview keeps the main window";
    EXPECT_EQ(Display().ScopeBar().m_hWnd, nullptr);
    auto* view = dynamic_cast<CvScope*>(doc->FindViewOfKind(WindowKind::Scope));
    ASSERT_NE(view, nullptr);
    auto* child = dynamic_cast<CcfScope*>(view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(view->Timer().IsRunning());
    ASSERT_NE(child->GetBar(), nullptr);
    EXPECT_EQ(child->GetBar()->GetDocument(), &doc->GetEngineDoc());

    // The preview closes: the Scope window stands among the document's windows.
    frame->OnSetPreviewMode(FALSE);
    child->MDIActivate();
    child->SetWindowPos(nullptr, 0, 0, 760, 560, SWP_NOZORDER | SWP_NOMOVE);
    ASSERT_TRUE(Scope().BeginCapture());
    StreamSweep(view);
    // The program's idle pass, which reaches the frame and its panel.
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    child->UpdateWindow();
    AfxPumpWaitingMessages();
    EXPECT_TRUE(child->GetBar()->GetControlBar().IsWindowVisible()) << "the panel shows while attached";
    CRect window;
    const std::vector<std::uint32_t> bits = Picture(child, "scope-child-frame", window);
    EXPECT_GT(
        Coloured(bits, window.Width(), InPicture(view, view->Panes().SignalPane().GetPlotRect(), window)),
        200)
        << "the sweep's traces";

    child->SendMessage(WM_CLOSE);
    EXPECT_FALSE(Scope().IsActive()) << "the close box stops the scope";
    EXPECT_TRUE(child->m_hWnd && child->IsWindowVisible()) << "and the window stays";
    EXPECT_EQ(doc->FindViewOfKind(WindowKind::Scope), view);
}

// The right-click menu of the Scope view: only while the scope is ready or capturing, six
// items in order, each handled by the document.
TEST_F(ScopeDisplay, TheScopeMenuIsOfferedOnlyWhileReadyOrCapturing) {
    Scope().Restart();
    ASSERT_NE(Display().GetScopeView(), nullptr);
    std::vector<std::vector<std::pair<UINT, std::u16string>>> shown;
    MenuTrackHook previous = SetMenuTrackHook([&](HMENU menu, UINT, POINT, HWND) -> UINT {
        std::vector<std::pair<UINT, std::u16string>> items;
        CMenu* m = CMenu::FromHandle(menu);
        for (UINT i = 0; i < m->GetMenuItemCount(); ++i)
            items.emplace_back(m->GetMenuItemID(static_cast<int>(i)), m->GetMenuString(i, MF_BYPOSITION));
        shown.push_back(items);
        return 0;
    });
    for (int state : {0, 1, 2, 3}) {
        SCOPED_TRACE(state);
        shown.clear();
        Scope().m_state = state;
        doc->ShowScopeMenu(POINT{30, 40});
        EXPECT_EQ(shown.size(), state >= 2 ? 1u : 0u);
    }
    ASSERT_EQ(shown.size(), 1u);
    const std::vector<std::pair<UINT, std::u16string>> expected{
        {35396, u"&Print...\tCtrl+P"},  {35397, u"Copy picture\tCtrl+C"},       {35401, u"Save picture"},
        {35399, u"Copy spectrum data"}, {35400, u"Save spectrum data\tCtrl+S"}, {35402, u"Save wave sound"}};
    EXPECT_EQ(shown[0], expected);
    SetMenuTrackHook(std::move(previous));
    Scope().m_state = kScopeReady;
}

} // namespace
