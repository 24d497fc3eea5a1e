// The data windows' frame on its own: closing asks the view's program document whether the
// windows are tiled and has the main window tile the rest; a view of any other document
// closes without it.
#include "tests/views/window/GraphViewFixture.h"

#include "platform/docview/CMDIFrameWnd.h"
#include "views/window/CcfBase.h"

namespace {

class RecordingMdiMain : public CMDIFrameWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(static_cast<UINT>(wParam & 0xFFFF));
        return TRUE;
    }
    std::vector<UINT> commands;
};

class PlainView : public CView {
public:
    void OnDraw(CDC*) override {}
};

// Opens a frame with a view of the document and closes it; the commands the main window got.
std::vector<UINT> CloseFrameOf(CDocument& doc) {
    CWinApp app{u"frame tests"};
    RecordingMdiMain main;
    EXPECT_TRUE(main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
    main.CreateClient();
    app.m_pMainWnd = &main;
    auto* frame = new CcfBase;
    frame->m_bAutoDelete = TRUE;
    EXPECT_TRUE(frame->Create(nullptr, u"Graph", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                              CRect(0, 0, 300, 200), &main));
    PlainView view;
    view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame, AFX_IDW_PANE_FIRST);
    doc.AddView(&view);
    frame->SendMessage(WM_CLOSE);
    AfxPumpWaitingMessages();
    std::vector<UINT> commands = main.commands;
    if (view.m_hWnd)
        view.DestroyWindow();
    doc.RemoveView(&view);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    return commands;
}

TEST(CcfBase, ClosingTilesTheRestOnlyWhileTheProgramTiledThem) {
    FactoryDoubles factory;
    GraphTestDoc tiled;
    tiled.tiled = true;
    EXPECT_EQ(CloseFrameOf(tiled), std::vector<UINT>{33580});
    GraphTestDoc moved;
    moved.tiled = false;
    EXPECT_TRUE(CloseFrameOf(moved).empty());
    CDocument other;
    EXPECT_TRUE(CloseFrameOf(other).empty()) << "a view of no program document";
}

TEST(CcfBase, TheTitleIsTheViewsNotTheDocuments) {
    CcfBase frame;
    CREATESTRUCT cs{};
    cs.style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    frame.PreCreateWindow(cs);
    EXPECT_EQ(cs.style & FWS_ADDTOTITLE, 0u);
}

} // namespace
