// The Scope view over a real scope part fed by a fake interface: the sweep timer's repaints
// with the clock injected, the readings cursor and its readout, the panes' layout and
// binding, the right-click menu and the picture's size.
#include "engine/acquisition/CjeAcquisition.h"
#include "platform/metafile/MetaFileDC.h"
#include "tests/engine/acquisition/ScopeTestSupport.h"
#include "tests/views/window/GraphViewFixture.h"

#include "core/CxxSentinel.h"
#include "framework/graph/CaaGraphScale.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/system/Utf.h"
#include "platform/metafile/MetaFile.h"
#include "platform/windows/WindowCapture.h"
#include "tests/common/OpaquePng.h"
#include "tests/common/TestSupport.h"
#include "platform/system/Clock.h"
#include "views/scope/CdwScope.h"
#include "views/window/CvScope.h"

#include <cmath>
#include <cstdlib>

namespace {

// The injected time in milliseconds, one variable for the whole process. It is never set back
// between tests, so a test may rely on differences between two moments but not on the value
// itself.
DWORD g_scopeViewNow = 100000;
// Installed by its address, which leaves no room for a captured fixture; that is why the time
// lives beside it in the namespace and not in ScopeViewTest.
DWORD ScopeViewClock() {
    return g_scopeViewNow;
}

// A unique_ptr cannot be copied out of an initializer list, so the vector is filled by moves. A
// null `b` is left out, so the result holds one or two sweeps and no null second entry.
std::vector<std::unique_ptr<ScopeFrameRecord>>
ScopeViewSweeps(std::unique_ptr<ScopeFrameRecord> a, std::unique_ptr<ScopeFrameRecord> b = nullptr) {
    std::vector<std::unique_ptr<ScopeFrameRecord>> v;
    v.push_back(std::move(a));
    if (b)
        v.push_back(std::move(b));
    return v;
}

// Gives each test a live Scope view in a hidden-toolkit setting of its own: a frame, a document
// with fake link and screen, and the injected clock. Tests drive it by hand: Capture(), then
// Stream() to deliver data, then the view's TimerStep() to take it up, so nothing depends on real
// time passing.
class ScopeViewTest : public testing::Test {
protected:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 400;

    ScopeViewTest() {
        // The clock is replaced before the view exists, so creating and first painting it already
        // run on the injected time. The returned clock is kept for the destructor.
        m_previousClock = SetMillisecondClock(&ScopeViewClock);
        doc.seams.services.scopeLink = &link;
        doc.seams.services.scopeScreen = &screen;
        main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, kWidth + 40, kHeight + 60));
        app.m_pMainWnd = &main;
        view = std::make_unique<CvScope>();
        doc.AddView(view.get());
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &main,
                     AFX_IDW_PANE_FIRST);
        // The initial update follows Create() because the view needs its window by then. The
        // Repaint() after it uses up the first paint, so a test starts from a view that has been
        // painted once.
        view->OnInitialUpdate();
        Repaint();
    }
    // Takes things down in the reverse order of their use: the link is joined before the view and
    // document it may still feed go away, and the view's window is destroyed before its parent
    // frame.
    ~ScopeViewTest() override {
        link.Join();
        app.m_pMainWnd = nullptr;
        if (view->m_hWnd)
            view->DestroyWindow();
        // The document was handed a bare pointer by AddView(), while the fixture owns the view. It
        // must be told to drop that pointer before reset() deletes the object.
        doc.RemoveView(view.get());
        view.reset();
        main.DestroyWindow();
        // Without this, tests of other fixtures in the same process would go on reading a time
        // that stands still.
        SetMillisecondClock(m_previousClock);
    }

    // The cast is unchecked: it holds because the document's engine is built from ScopeCreators().
    // Another set of creators in `doc` must still supply a CjeScope.
    CjeScope& Scope() { return static_cast<CjeScope&>(doc.engine.GetScope()); }
    // Ready, then capturing, in a triggered mode so that a partial sweep shows as it came.
    void Capture() {
        // The mode is set before Restart(), so the scope gets ready in the triggered mode. A
        // failed ASSERT below leaves only this helper; the calling test itself runs on.
        Scope().m_triggerMode = kTriggerRepeatRising;
        Scope().Restart();
        ASSERT_EQ(Scope().m_state, kScopeReady);
        ASSERT_TRUE(Scope().BeginCapture());
    }
    // Returns only after the link is joined, so the sweeps have been handed over by then. The view
    // is not touched: a test calls TimerStep() next to have them shown.
    void Stream(std::unique_ptr<ScopeFrameRecord> a, std::unique_ptr<ScopeFrameRecord> b = nullptr) {
        link.Stream(ScopeViewSweeps(std::move(a), std::move(b)));
        link.Join();
    }
    void Repaint() {
        view->UpdateWindow();
        AfxPumpWaitingMessages();
    }
    // What is waiting to be painted: empty when nothing.
    CRect Invalid() {
        CRect r(0, 0, 0, 0);
        // Asking does not validate the region, so a test may call this repeatedly, and FALSE keeps
        // the query from erasing the background.
        if (!view->GetUpdateRect(&r, FALSE))
            return CRect(0, 0, 0, 0);
        return r;
    }
    CRect Client() {
        CRect r;
        view->GetClientRect(&r);
        return r;
    }
    // A RECT leaves out its right and bottom edges, while the repainted area includes the plot's
    // border there. A plot of (10, 20, 300, 200) is therefore expected as (10, 20, 301, 201).
    static CRect Wider(const RECT& r) { return CRect(r.left, r.top, r.right + 1, r.bottom + 1); }

    // Members are built in this order and destroyed in reverse. The document's services point at
    // `link` and `screen`, so both are declared before `doc` and outlive it; the frame and the
    // view come last and go first.
    CjeEngineGlobal global;
    ScopeBoxes boxes;
    FakeScopeLink link;
    RecordingScopeScreen screen;
    CWinApp app{u"scope view tests"};
    GraphTestDoc doc{ScopeCreators()};
    CFrameWnd main;
    std::unique_ptr<CvScope> view;

private:
    MillisecondClock m_previousClock = nullptr;
};

TEST_F(ScopeViewTest, TheTimerStepRepaintsOnlyWhatTheThrottleAllows) {
    // kNothing and kDrawnAtOnce both leave no invalid area. They are told apart by the document's
    // count of scope bar updates, which rises only for the second.
    enum Outcome { kNothing, kWholeView, kSignalPlot, kDrawnAtOnce };
    struct Case {
        const char* name;
        int sweep;         // 0: none, 1: a sweep from point 0, 2: the rest of a sweep
        bool measured;     // the panes were laid out before the sweep came
        DWORD sinceRedraw; // ms since the last repaint and the last paint's end
        double paintTime;  // the average paint in ms
        Outcome outcome;
    };
    // The slow cases pin both limits of the wait, half the average paint but at most 500 ms. An
    // average of 400 gives 200, so 100 ms is too soon and 200 ms is due; an average of 5000 would
    // give 2500 but is cut to 500, so 499 ms is too soon and 500 ms is due.
    const Case cases[] = {
        {"no sweep, whatever the time", 0, true, 100000, 0, kNothing},
        {"a sweep before the panes were measured", 1, false, 0, 0, kWholeView},
        {"a sweep from point 0", 1, true, 1000, 0, kSignalPlot},
        {"the rest of a sweep", 2, true, 1000, 0, kDrawnAtOnce},
        {"too soon after a slow paint", 1, true, 100, 400, kNothing},
        {"half a slow paint later", 1, true, 200, 400, kSignalPlot},
        {"a very slow paint, but 500 ms passed", 1, true, 500, 5000, kSignalPlot},
        {"a very slow paint, 499 ms passed", 1, true, 499, 5000, kNothing},
    };
    // One capture serves all cases, so state passes from each case to the next. The top of the
    // loop therefore brings the view and the throttle to a known state every time.
    Capture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A measured view with nothing waiting.
        if (c.sweep == 2) {
            // The rest of a sweep can only continue one already shown. The first 4 of 10 points
            // are taken up here, and the case itself later streams the 6 points from point 4 on.
            Stream(ScopeSweep(0, 4, 10));
            view->TimerStep();
        }
        ASSERT_TRUE(view->EnsureMeasured());
        Repaint();
        // The precondition of the checks below: any invalid area found after the step must come
        // from the step itself.
        ASSERT_TRUE(Invalid().IsRectEmpty());
        CjeScopeUpdate& throttle = Scope().m_update;
        // Both times are set to the injected now, and the clock next moves by `sinceRedraw`, so
        // exactly that many milliseconds have passed for either when the step runs.
        throttle.MarkRedrawn();
        throttle.m_drawEnd = g_scopeViewNow;
        throttle.m_drawAverage = c.paintTime;
        // A count of 0 stands for no paint measured yet; with a count of 1 the average set above
        // is that of a single paint.
        throttle.m_drawCount = c.paintTime > 0 ? 1 : 0;
        // Done after EnsureMeasured() and Repaint(), since measuring again would lay the panes out
        // and undo it.
        if (!c.measured)
            view->Panes().SetLaidOut(false);
        if (c.sweep == 1)
            Stream(ScopeSweep(0, 10, 10));
        else if (c.sweep == 2)
            Stream(ScopeSweep(4, 6, 10));
        g_scopeViewNow += c.sinceRedraw;
        // The count adds up over all cases, so only its change during this step says anything.
        const int barUpdates = doc.scopeBarUpdates;
        view->TimerStep();
        // Read before any message is pumped: a pump could deliver the paint and empty the region
        // the case is about.
        const CRect invalid = Invalid();
        switch (c.outcome) {
        case kNothing:
            EXPECT_TRUE(invalid.IsRectEmpty());
            EXPECT_EQ(doc.scopeBarUpdates, barUpdates);
            break;
        // Without a layout there is no valid plot rectangle to limit the repaint to, so the whole
        // client area is expected.
        case kWholeView:
            EXPECT_EQ(invalid, Client());
            EXPECT_EQ(doc.scopeBarUpdates, barUpdates + 1);
            break;
        case kSignalPlot:
            EXPECT_EQ(invalid, Wider(view->Panes().SignalPane().GetPlotRect()));
            EXPECT_EQ(doc.scopeBarUpdates, barUpdates + 1);
            break;
        case kDrawnAtOnce:
            EXPECT_TRUE(invalid.IsRectEmpty());
            EXPECT_EQ(doc.scopeBarUpdates, barUpdates + 1);
            break;
        }
        // What was not due stays waiting; what was drawn does not.
        EXPECT_EQ(throttle.m_dataWaiting, c.sweep != 0 && c.outcome == kNothing);
        throttle.MarkRedrawn();
    }
}

// Changes the scope's settings directly and calls Rebind() after each, since that is what carries
// them to the panes. Axes are compared by the address of their scale: a pane must show the scope's
// own scale object, not one with equal values.
TEST_F(ScopeViewTest, ThePanesFollowTheSpectrumSwitchAndTheXYDisplay) {
    CjeScope& scope = Scope();
    CjeScopeGraph& graph = scope.m_graph;
    scope.m_spectrum.enabled = false;
    view->Rebind();
    EXPECT_EQ(graph.m_param.m_paneCount, 1);
    EXPECT_EQ(view->Panes().SignalPane().GetBottomAxis()->GetScale(), &graph.m_timeAxis);
    EXPECT_EQ(view->Panes().SignalPane().GetRightAxis()->GetScale(), &graph.m_rightAxis);
    ASSERT_TRUE(view->EnsureMeasured());
    // Only the signal pane is laid out: it takes the whole height.
    EXPECT_GT(CRect(view->Panes().SignalPane().GetPaneRect()).Height(), Client().Height() * 9 / 10);

    scope.m_spectrum.enabled = true;
    view->Rebind();
    EXPECT_EQ(graph.m_param.m_paneCount, 2);
    ASSERT_TRUE(view->EnsureMeasured());
    // Both rectangles are read only after the panes have been measured anew for two panes; before
    // that they would describe the single-pane layout.
    const RECT& signal = view->Panes().SignalPane().GetPaneRect();
    const RECT& spectrum = view->Panes().SpectrumPane().GetPaneRect();
    EXPECT_FALSE(CRect(spectrum).IsRectEmpty());
    EXPECT_LT(CRect(signal).Height(), Client().Height() * 7 / 10);
    EXPECT_LE(signal.bottom, spectrum.top) << "the spectrum stands below the signal";
    EXPECT_EQ(view->Panes().SpectrumPane().GetBottomAxis()->GetScale(), &scope.m_spectrum.frequencyAxis);

    // In the XY display input B's value scale is the x axis.
    Capture();
    Stream(ScopeSweep(0, 10, 10));
    view->TimerStep();
    // The sweep is streamed before the switch, because this display needs a second input to plot
    // against. The ASSERT confirms there is one before Rebind() acts on it.
    graph.m_param.m_xyMode = true;
    ASSERT_TRUE(graph.HasSecondInput());
    view->Rebind();
    EXPECT_EQ(view->Panes().SignalPane().GetBottomAxis()->GetScale(), &graph.m_rightAxis);
    EXPECT_EQ(view->Panes().SignalPane().GetLeftAxis()->GetScale(), &graph.m_leftAxis);
}

// Needs no view or fixture. The return value tells a number from a mark: 1.5 with precision 2
// gives "1.50" and true, while a missing or failed value gives words and false.
TEST(ScopeReadout, ValuesAndMarks) {
    struct Case {
        double value;
        int precision;
        const char16_t* text;
        bool isValue;
    };
    for (const Case& c : {Case{kMissingValue, 2, u"no data", false}, Case{kFailedValue, 2, u"invalid", false},
                          Case{1.5, 2, u"1.50", true}, Case{-440, 0, u"-440", true}}) {
        CxxTString text;
        EXPECT_EQ(FormatValueOrMark(text, c.value, c.precision), c.isValue) << c.value;
        // Leading blanks are dropped, so the case compares the text and not its padding.
        text.TrimLeft();
        EXPECT_EQ(text, c.text) << c.value;
    }
}

TEST_F(ScopeViewTest, AClickInTheSpectrumShowsTheReadingsCursorAndASecondRemovesIt) {
    Scope().m_spectrum.enabled = true;
    Capture();
    std::unique_ptr<ScopeFrameRecord> sweep = ScopeSweep(0, 256, 256);
    // A square wave: 8 points at 1000, then 8 at 1500, so point 7 is low and point 8 high. With a
    // period of 16 points the sweep holds 16 periods, which gives the spectrum something to show.
    for (int i = 0; i < 256; ++i)
        sweep->values0[i] = static_cast<std::int32_t>(1000 + 500 * ((i / 8) % 2));
    Stream(std::move(sweep));
    view->TimerStep();
    // The order matters: the step takes the sweep up, Refresh() brings the spectrum up to date
    // with it, and Rebind() then lets the panes follow. The frequency axis must be available
    // before a click can be turned into a reading.
    Scope().m_spectrum.Refresh();
    view->Rebind();
    Repaint();
    ASSERT_TRUE(view->EnsureMeasured());
    ASSERT_TRUE(Scope().m_spectrum.frequencyAxis.IsAvailable());
    const RECT& plot = view->Panes().SpectrumPane().GetPlotRect();
    const CPoint inSpectrum((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
    const RECT& signalPlot = view->Panes().SignalPane().GetPlotRect();
    const CPoint inSignal((signalPlot.left + signalPlot.right) / 2, (signalPlot.top + signalPlot.bottom) / 2);

    // Clicks in the signal pane leave the cursor alone.
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inSignal.x, inSignal.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(inSignal.x, inSignal.y));
    EXPECT_TRUE(doc.cursorTexts.empty());
    EXPECT_FALSE(view->Tools().CursorTool().IsShown());

    // SendMessage returns only when the view has handled the message, so the results can be
    // checked at once. The point is in client coordinates, as the pane rectangles are.
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inSpectrum.x, inSpectrum.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(inSpectrum.x, inSpectrum.y));
    EXPECT_TRUE(view->Tools().CursorTool().IsShown());
    ASSERT_FALSE(doc.cursorTexts.empty());
    const std::u16string readout = doc.cursorTexts.back();
    EXPECT_EQ(Scope().m_spectrum.cursorText, readout);
    // Frequency and magnitude; the second scale is not valid and leaves no third part.
    ASSERT_FALSE(Scope().m_spectrum.rightAxis.IsAvailable());
    // The separator is three characters long. In a text such as "ab , cd" it stands at 2: the
    // first part is not empty because 2 > 0, and the second is not because 2 + 3 is less than the
    // length 7. The search from the next character on must find no further separator.
    const std::size_t comma = readout.find(u" , ");
    ASSERT_NE(comma, std::u16string::npos) << std::string(readout.begin(), readout.end());
    EXPECT_EQ(readout.find(u" , ", comma + 1), std::u16string::npos);
    EXPECT_GT(comma, 0u);
    EXPECT_LT(comma + 3, readout.size());

    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inSpectrum.x, inSpectrum.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(inSpectrum.x, inSpectrum.y));
    EXPECT_FALSE(view->Tools().CursorTool().IsShown());
    // Removing the cursor sends an empty text rather than none, so that the last readout does not
    // stay on display.
    EXPECT_EQ(doc.cursorTexts.back(), u"");
    EXPECT_TRUE(Scope().m_spectrum.cursorText.empty());
}

TEST_F(ScopeViewTest, TheRightButtonAsksTheDocumentForTheScopeMenuAtThePoint) {
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 50));
    view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(40, 50));
    // The document here records each request, so one full click must leave exactly one entry; the
    // ASSERT guards the indexing below.
    ASSERT_EQ(doc.scopeMenus.size(), 1u);
    EXPECT_EQ(doc.scopeMenus[0].x, 40);
    EXPECT_EQ(doc.scopeMenus[0].y, 50);
}

TEST_F(ScopeViewTest, ThePictureIsFiveAndAHalfByThreeAndAHalfInchesWhateverTheWindow) {
    Capture();
    Stream(ScopeSweep(0, 10, 10));
    view->TimerStep();
    // One window wider than tall and one much taller than wide: a picture that took its size or
    // proportions from the window would fail in at least one.
    for (const CSize size : {CSize(kWidth, kHeight), CSize(200, 900)}) {
        view->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
        // The handle belongs to the caller, who must delete it.
        HENHMETAFILE picture = view->CreatePicture();
        ASSERT_NE(picture, nullptr);
        ENHMETAHEADER header{};
        ASSERT_GT(GetEnhMetaFileHeader(picture, sizeof header, &header), 0u);
        // 0.01 mm: 5.5 and 3.5 inches at any resolution, give or take the rounding of pixels.
        EXPECT_NEAR(header.rclFrame.left, 0, 1);
        EXPECT_NEAR(header.rclFrame.top, 0, 1);
        // 5.5 × 25.4 mm is 139.7 mm, or 13970 units, and 3.5 × 25.4 mm is 88.9 mm, or 8890. The
        // tolerance of 30 units is 0.3 mm.
        EXPECT_NEAR(header.rclFrame.right, 13970, 30) << size.cx;
        EXPECT_NEAR(header.rclFrame.bottom, 8890, 30) << size.cy;
        DeleteEnhMetaFile(picture);
    }
}

// The picture through another program's reader (emf2svg, then librsvg) and through our own
// playback: each trace's colour covers the same box in both, so what we write can be read
// by others the way we meant it.
TEST_F(ScopeViewTest, AnIndependentReaderRendersThePictureWhereOurPlaybackDoes) {
    UPEX_REQUIRE_PROGRAM(emf2svg, "emf2svg-conv");
    UPEX_REQUIRE_PROGRAM(rsvg, "rsvg-convert");
    Capture();
    std::unique_ptr<ScopeFrameRecord> sweep = ScopeSweep(0, 200, 200);
    for (int i = 0; i < 200; ++i) {
        // The two inputs differ in height and period, 6 against 4 and about 63 points against 126,
        // so their boxes differ and traces in exchanged colours would be noticed.
        sweep->values0[i] = 6 * std::sin(i * 0.1);
        sweep->values1[i] = 4 * std::cos(i * 0.05);
    }
    Stream(std::move(sweep));
    view->TimerStep();
    HENHMETAFILE picture = view->CreatePicture();
    ASSERT_NE(picture, nullptr);
    ENHMETAHEADER header{};
    ASSERT_GT(GetEnhMetaFileHeader(picture, sizeof header, &header), 0u);
    // The frame is in hundredths of a millimetre and starts at 0, so its right edge is the width.
    // On a device of 1920 pixels over 508 mm, 13970 becomes 139.7 mm and then 528 pixels.
    const int width = static_cast<int>(
        std::lround(header.rclFrame.right / 100.0 * header.szlDevice.cx / header.szlMillimeters.cx));
    const int height = static_cast<int>(
        std::lround(header.rclFrame.bottom / 100.0 * header.szlDevice.cy / header.szlMillimeters.cy));
    ASSERT_GT(width, 200);
    ASSERT_GT(height, 100);
    // The first call, without a buffer, only returns the size; the second fills the vector. Both
    // need the handle, as does the playback, so it is deleted after them.
    std::vector<unsigned char> bytes(GetEnhMetaFileBits(picture, 0, nullptr));
    GetEnhMetaFileBits(picture, static_cast<UINT>(bytes.size()), bytes.data());
    GraphSurface surface(width, height);
    const RECT whole{0, 0, width, height};
    PlayEnhMetaFile(surface.dc.GetSafeHdc(), picture, &whole);
    DeleteEnhMetaFile(picture);
    const std::vector<std::uint32_t> ours = surface.Bits();

    TempDir dir;
    const std::string emf = dir.file("scope.emf"), svg = dir.file("scope.svg"), png = dir.file("scope.png");
    WriteBytes(emf, bytes);
    ASSERT_EQ(RunProgram({emf2svg, "-i", emf, "-o", svg}), 0);
    ASSERT_EQ(RunProgram({rsvg, "-b", "white", "-o", png, svg}), 0);
    const auto pngBytes = ReadBytes(png);
    DibPixels rendered;
    ASSERT_TRUE(!pngBytes.empty() && ImageCodecDecode(pngBytes.data(), pngBytes.size(), rendered));
    // Written before anything is compared, so the pictures are there to look at when a comparison
    // fails.
    if (const char* keep = std::getenv("UPEX_SCREENSHOT_DIR")) {
        WriteBytes(std::string(keep) + "/scope-picture-emf2svg.png", pngBytes);
        WriteOpaquePng(std::string(keep) + "/scope-picture-own-playback.png", width, height, ours);
    }
    // That reader's first pixel is the top-left corner of the header's bounds.
    std::vector<std::uint32_t> theirs(std::size_t(width) * height, 0xFFFFFF);
    for (int y = 0; y < rendered.height; ++y)
        for (int x = 0; x < rendered.width; ++x) {
            // With bounds starting at (12, 5), the reader's pixel (0, 0) lands at (12, 5) of our
            // picture. Pixels that would fall outside are dropped, and what the reader did not
            // cover stays white.
            const int tx = x + header.rclBounds.left, ty = y + header.rclBounds.top;
            if (tx >= 0 && ty >= 0 && tx < width && ty < height)
                theirs[std::size_t(ty) * width + tx] =
                    rendered.pixels[std::size_t(y) * rendered.width + x] & 0xFFFFFF;
        }
    // The box of the pixels whose strongest primary is `primary` (0 red, 1 green, 2 blue)
    // by a clear margin: a trace's colour, not the grey of axes and grid.
    // The axes' legend marks beside the edges are left out: the traces are what is compared.
    const int inside = width / 20;
    // Gives an empty rectangle when no pixel qualifies. Right and bottom are exclusive: a single
    // pixel at (50, 60) gives (50, 60, 51, 61). With a width of 528, 26 columns are skipped on
    // each side.
    auto box = [&](const std::vector<std::uint32_t>& pixels, int primary) {
        CRect r(0, 0, 0, 0);
        bool any = false;
        for (int y = 0; y < height; ++y)
            for (int x = inside; x < width - inside; ++x) {
                const std::uint32_t p = pixels[std::size_t(y) * width + x];
                const int c[3] = {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
                const int others = std::max(c[(primary + 1) % 3], c[(primary + 2) % 3]);
                // Pure red scores 255 and passes, any grey scores 0, and a pale smoothed edge such
                // as (255, 200, 200) scores 55 and is skipped.
                if (c[primary] - others < 80)
                    continue;
                // The first pixel must set the box: growing from the initial zeros would pin its
                // left and top to 0.
                if (!any)
                    r = CRect(x, y, x + 1, y + 1);
                any = true;
                r.left = std::min<int>(r.left, x);
                r.top = std::min<int>(r.top, y);
                r.right = std::max<int>(r.right, x + 1);
                r.bottom = std::max<int>(r.bottom, y + 1);
            }
        return r;
    };
    int traces = 0;
    for (int primary = 0; primary < 3; ++primary) {
        SCOPED_TRACE(testing::Message() << "colour " << primary);
        const CRect a = box(ours, primary), b = box(theirs, primary);
        // A colour our playback lacks must be missing from the other picture too; it is then not
        // counted as a trace.
        if (a.IsRectEmpty()) {
            EXPECT_TRUE(b.IsRectEmpty()) << "the other reader draws a trace ours does not";
            continue;
        }
        ++traces;
        EXPECT_LE(std::abs(a.left - b.left), 3) << a.left << " vs " << b.left;
        EXPECT_LE(std::abs(a.top - b.top), 3) << a.top << " vs " << b.top;
        EXPECT_LE(std::abs(a.right - b.right), 3) << a.right << " vs " << b.right;
        EXPECT_LE(std::abs(a.bottom - b.bottom), 3) << a.bottom << " vs " << b.bottom;
    }
    // Two blank pictures would agree on everything above, so at least one trace must have been
    // compared.
    EXPECT_GE(traces, 1) << "the sweep's traces are in the picture";
}

// The Scope window as a user sees it while a sine wave with a harmonic streams in: the
// sweep above, the spectrum pane below with the readings cursor on it (the spectrum's
// transform runs on a worker of its own, so its bars may come after the picture). With
// UPEX_SCREENSHOT_DIR set the picture is written there as a PNG for a person to look at.
TEST_F(ScopeViewTest, ScreenshotOfASweepAndItsSpectrumWithTheReadingsCursor) {
    Scope().m_spectrum.enabled = true;
    Capture();
    constexpr int kPoints = 512;
    std::unique_ptr<ScopeFrameRecord> sweep = ScopeSweep(0, kPoints, kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double t = i / static_cast<double>(kPoints);
        // `t` runs from 0 up to just under 1 over the sweep, so input A has 8 periods of 64 points
        // plus a third harmonic of 24 periods at a third of the height. Input B has 4 periods of
        // 128 points.
        sweep->values0[i] = 6 * std::sin(2 * 3.14159265 * 8 * t) + 2 * std::sin(2 * 3.14159265 * 24 * t);
        sweep->values1[i] = 4 * std::cos(2 * 3.14159265 * 4 * t);
    }
    Stream(std::move(sweep));
    view->TimerStep();
    Scope().m_spectrum.Refresh();
    view->Rebind();
    Repaint();
    ASSERT_TRUE(view->EnsureMeasured());
    const RECT& spectrum = view->Panes().SpectrumPane().GetPlotRect();
    // A fifth of the way across and half way down: in a plot from 50 to 550 the click falls at x =
    // 150.
    const CPoint at(spectrum.left + (spectrum.right - spectrum.left) / 5,
                    (spectrum.top + spectrum.bottom) / 2);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(view->Tools().CursorTool().IsShown());
    Repaint();

    GraphSurface surface(kWidth, kHeight);
    // Only the client area is drawn, so a pixel's place in `bits` equals its client coordinates
    // and the panes' rectangles can index it directly.
    PrintWindow(view->m_hWnd, surface.dc.GetSafeHdc(), PW_CLIENTONLY);
    const std::vector<std::uint32_t> bits = surface.Bits();
    // Counts pixels whose strongest and weakest primaries lie more than 80 apart, which leaves out
    // every grey. The rectangle is not clipped, so it must lie within kWidth by kHeight.
    auto coloured = [&](const RECT& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = bits[static_cast<std::size_t>(y) * kWidth + x];
                const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
                n += std::max({red, green, blue}) - std::min({red, green, blue}) > 80;
            }
        return n;
    };
    // Only the signal plot is counted, since the spectrum's bars may not have arrived yet.
    EXPECT_GT(coloured(view->Panes().SignalPane().GetPlotRect()), 200) << "the sweep's traces";
    if (const char* dir = std::getenv("UPEX_SCREENSHOT_DIR")) {
        DibPixels image;
        image.width = kWidth;
        image.height = kHeight;
        image.pixels = bits;
        // Sets the alpha byte to opaque whatever the surface left there, so the PNG shows the
        // colours as drawn.
        for (auto& p : image.pixels)
            p |= 0xFF000000u;
        std::vector<unsigned char> png;
        ASSERT_TRUE(ImageCodecEncodePng(image, png));
        WriteBytes(std::string(dir) + "/scope-window-sweep-spectrum.png", png);
    }
    ASSERT_FALSE(doc.cursorTexts.empty());
    EXPECT_FALSE(doc.cursorTexts.back().empty()) << "the status bar's Cursor pane shows the readout";
}

// Printed into a PDF file the Scope window is one page, whatever range is asked, with the
// sweep's traces on it.
TEST_F(ScopeViewTest, PrintsOnePageWithTheSweepsTraces) {
    UPEX_REQUIRE_PROGRAM(pdfinfo, "pdfinfo");
    UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    Capture();
    std::unique_ptr<ScopeFrameRecord> sweep = ScopeSweep(0, 200, 200);
    for (int i = 0; i < 200; ++i) {
        sweep->values0[i] = 6 * std::sin(i * 0.2);
        sweep->values1[i] = 4 * std::cos(i * 0.05);
    }
    Stream(std::move(sweep));
    view->TimerStep();
    TempDir dir;
    CPrintInfo info;
    // Direct printing skips the print dialog, so the job runs unattended, and the output file set
    // next takes the place of a printer.
    info.m_bDirect = TRUE;
    info.m_printer.outputFile = Utf8ToUtf16(dir.file("scope.pdf"));
    info.m_printer.resolution = 150;
    // Asks for more pages than the view has; the file must still hold just one.
    info.SetPageRange(1, 3);
    EXPECT_TRUE(view->PrintJob(info));
    std::string out;
    RunProgram({pdfinfo, dir.file("scope.pdf")}, &out);
    const auto at = out.find("Pages:");
    ASSERT_NE(at, std::string::npos) << out;
    // "Pages:" is 6 characters long, and atoi skips the blanks after it and stops at the line's
    // end. The ASSERT before it matters, because adding 6 to npos would wrap round to a small
    // offset.
    EXPECT_EQ(std::atoi(out.c_str() + at + 6), 1);
    // With -singlefile no page number is added to the name, so the root "scope" becomes the
    // scope.png read below.
    RunProgram({pdftoppm, "-r", "40", "-png", "-singlefile", "-f", "1", "-l", "1", dir.file("scope.pdf"),
                dir.file("scope")});
    const auto bytes = ReadBytes(dir.file("scope.png"));
    DibPixels page;
    ASSERT_TRUE(ImageCodecDecode(bytes.data(), bytes.size(), page));
    int coloured = 0;
    for (std::uint32_t p : page.pixels) {
        const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        // The same measure of colour as for the window: black text and grey lines count nothing,
        // so only coloured ink can reach the limit.
        coloured += std::max({red, green, blue}) - std::min({red, green, blue}) > 80;
    }
    EXPECT_GT(coloured, 50) << "the traces in their colours";
}

} // namespace
