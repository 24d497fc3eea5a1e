// The data windows' frame: closing a window re-tiles the others only while the program's
// own tiling is in force.
#include "tests/app/AppTestSupport.h"

#include "app/CVexloraWindows.h"
#include "app/CVexloraPlate.h"
#include "app/CcfBase.h"
#include "resources/resource.h"

namespace {

// Each test starts with a modelling document in a main frame and a Graph window opened on top of
// the windows the new document brings. The tests rely on Table and Chart being among those.
class DataWindowFrame : public AppTest {
protected:
    DataWindowFrame() {
        MakeMainFrame();
        app.DocServices().SetDocumentMode(CjeDocMode::Modelling);
        app.OnFileNew();
        doc = GetCurrentDocument();
        EXPECT_NE(doc, nullptr);
        EXPECT_TRUE(doc->OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Graph)));
        AfxPumpWaitingMessages();
    }
    // Runs before the base fixture's teardown, so the two No answers are already in place for it.
    ~DataWindowFrame() override { boxAnswers = {IDNO, IDNO}; }
    // Gives the window's place in the MDI client's coordinates, the ones SetWindowPos takes for a
    // child frame, so the results compare directly. A kind with no open window gives an all-zero
    // rectangle, whose area is 0.
    RECT Placed(WindowKind kind) {
        RECT r{};
        CFrameWnd* f = doc->FindFrameOfKind(kind);
        if (!f)
            return r;
        f->GetWindowRect(&r);
        frame->GetMDIClient()->ScreenToClient(&r);
        return r;
    }
    static long Area(const RECT& r) { return static_cast<long>(r.right - r.left) * (r.bottom - r.top); }
    // The ASSERT leaves only this helper when the window is missing; the calling test runs on.
    void Close(WindowKind kind) {
        CFrameWnd* f = doc->FindFrameOfKind(kind);
        ASSERT_NE(f, nullptr);
        f->SendMessage(WM_CLOSE);
        AfxPumpWaitingMessages();
    }

    CVexloraDoc* doc = nullptr;
};

TEST_F(DataWindowFrame, ClosingATiledWindowTilesTheRestAgain) {
    ASSERT_NE(doc->FindFrameOfKind(WindowKind::Table), nullptr);
    ASSERT_NE(doc->FindFrameOfKind(WindowKind::Chart), nullptr);
    frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_DATA);
    AfxPumpWaitingMessages();
    ASSERT_TRUE(doc->m_currentLayout.m_tiled);
    RECT client{};
    frame->GetMDIClientRect(&client);
    Close(WindowKind::Graph);
    EXPECT_EQ(doc->FindFrameOfKind(WindowKind::Graph), nullptr);
    // The two left share the whole client area between them.
    EXPECT_EQ(Area(Placed(WindowKind::Table)) + Area(Placed(WindowKind::Chart)), Area(client));
    EXPECT_TRUE(doc->m_currentLayout.m_tiled);
}

TEST_F(DataWindowFrame, AfterTheUserMovedAWindowClosingAnotherLeavesThemWhereTheyAre) {
    frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_DATA);
    AfxPumpWaitingMessages();
    CFrameWnd* table = doc->FindFrameOfKind(WindowKind::Table);
    ASSERT_NE(table, nullptr);
    // Position 30, 40 with size 200 x 150 gives the edges 30, 40, 230, 190 expected below. Moving
    // the window by hand is what ends the tiling.
    table->SetWindowPos(nullptr, 30, 40, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    AfxPumpWaitingMessages();
    EXPECT_FALSE(doc->m_currentLayout.m_tiled);
    // Taken after the move and before the close, so a re-tiling would show as a difference.
    const RECT chart = Placed(WindowKind::Chart);
    Close(WindowKind::Graph);
    EXPECT_EQ(Placed(WindowKind::Table), (RECT{30, 40, 230, 190}));
    EXPECT_EQ(Placed(WindowKind::Chart), chart);
}

TEST_F(DataWindowFrame, TheGraphFrameKeepsItsOwnTitleAndSizeLimits) {
    auto* graphFrame = dynamic_cast<CcfBase*>(doc->FindFrameOfKind(WindowKind::Graph));
    ASSERT_NE(graphFrame, nullptr);
    // Without this style the framework does not put the document's title into the frame's.
    EXPECT_EQ(graphFrame->GetStyle() & FWS_ADDTOTITLE, 0u);
    MINMAXINFO info{};
    graphFrame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, CcfBase::kMinTrackWidth);
    EXPECT_EQ(graphFrame->GetMinMaxInfo().ptMinTrackSize.y, info.ptMinTrackSize.y) << "the copy it keeps";
    EXPECT_NE(dynamic_cast<CvGraph*>(doc->FindViewOfKind(WindowKind::Graph)), nullptr)
        << "the real Graph view";
}

} // namespace
