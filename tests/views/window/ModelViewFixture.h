// A Model window over a real engine document with the layout part and the analysis parts,
// in a main window, with the tools' pointer moves, the window under a point and the pointer
// shapes recorded instead of asked of the window system.
#pragma once

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeGroup.h"
#include "engine/document/parts/CjeDialog.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/windows/CCmdUI.h"
#include "tests/common/OpaquePng.h"
#include "tests/common/TestSupport.h"
#include "tests/views/model/ModelFixture.h"
#include "tests/views/window/GraphViewFixture.h"
#include "views/window/CvModel.h"
#include "views/window/CvModelTool.h"

#include <cstdlib>
#include <string>

// Builds a live model view over the document double and lets tests drive it with the mouse tools'
// system calls replaced by functions that answer from fixture members. Box makes an object and
// places its visual; Click and Drag call the current tool directly, while Command and Update go
// through the view's command routing, the latter with a recorder that catches the enable and check
// answers. The replaced functions and the current tool are static, so the destructor puts the
// functions back and selects the select tool before the view goes.
struct ModelUpdateRecorder : CCmdUI {
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    // Starts at -1, so a command that no handler answered differs from one answered with FALSE;
    // the check mark below works alike.
    BOOL enabled = -1;
    int checked = -1;
};

inline CjeDocPartCreators ModelViewCreators() {
    // Starts from the layout part's creators and adds the analysis parts to the same set, so one
    // document serves both kinds of window.
    CjeDocPartCreators creators = ModelCreators();
    InstallAnalysisParts(creators);
    return creators;
}

class ModelViewFixture : public testing::Test {
protected:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 400;

    ModelViewFixture() {
        doc = std::make_unique<GraphTestDoc>(ModelViewCreators());
        main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, kWidth + 40, kHeight + 60));
        app.m_pMainWnd = &main;
        view = std::make_unique<CvModel>();
        // Fixed before the window is made, so the geometry does not depend on the screen. At 96
        // and zoom 1 a model unit is one pixel.
        view->m_dpiX = view->m_dpiY = 96;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &main,
                     AFX_IDW_PANE_FIRST);
        doc->AddView(view.get());
        view->OnInitialUpdate();
        view->SetActive(true);
        // The pointer and the window under it, as the tools ask for them.
        CvModelTool::s_getCursorPos = [this](POINT* p) {
            *p = pointer;
            return TRUE;
        };
        // The new place is stored as well as logged, so a tool that asks for the pointer next gets
        // the place it has just set. Both are screen coordinates.
        CvModelTool::s_setCursorPos = [this](int x, int y) {
            pointer = POINT{x, y};
            moves.push_back(pointer);
            return TRUE;
        };
        // The point is ignored: a test decides what lies under the pointer by setting the member,
        // with null for no window at all.
        CvModelTool::s_windowFromPoint = [this](POINT) { return under; };
        CvModelTool::s_setCursor = [](int) {};
        under = view->m_hWnd;
        CvModelTool::MakeCurrent(CvModelTool::kSelect);
    }
    ~ModelViewFixture() override {
        // The replacements hold this fixture's address, so they have to be gone before it is.
        CvModelTool::s_getCursorPos = saved.getCursorPos;
        CvModelTool::s_setCursorPos = saved.setCursorPos;
        CvModelTool::s_windowFromPoint = saved.windowFromPoint;
        CvModelTool::s_setCursor = saved.setCursor;
        CvModelTool::MakeCurrent(CvModelTool::kSelect);
        app.m_pMainWnd = nullptr;
        if (view->m_hWnd)
            view->DestroyWindow();
        view.reset();
        main.DestroyWindow();
        doc.reset();
    }

    CjeDoc& engine() { return doc->engine; }
    CvModelData& Data() { return static_cast<CvModelData&>(engine().GetModelData()); }
    CvModelVOB* Box(CjeSOBKind kind, RECT r) {
        // The result is null if the object cannot be made or has no visual, so callers assert it
        // before use.
        CjeSOB* object = engine().GetSys()->CreateSOB(kind);
        auto* box = object ? Data().VOBOf(object) : nullptr;
        if (box)
            box->SetRectNormalized(r);
        return box;
    }
    // A point of the model plane in client pixels (zoom 1, not scrolled: the same numbers).
    static POINT At(LONG x, LONG y) { return POINT{x, y}; }
    ModelUpdateRecorder Update(UINT id) {
        ModelUpdateRecorder ui;
        ui.m_nID = id;
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui;
    }
    void Command(UINT id) { view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
    CvModelTool& Tool() { return *CvModelTool::Current(); }
    void Click(POINT p, UINT keys = 0) {
        // The current tool is asked for at every step because a press or release may switch to
        // another. The button flag is set on the press and missing on the release, as Windows
        // reports it.
        Tool().OnLeftDown(view.get(), keys | MK_LBUTTON, p);
        Tool().OnLeftUp(view.get(), keys, p);
    }
    void Drag(POINT from, POINT to, UINT keys = 0) {
        Tool().OnLeftDown(view.get(), keys | MK_LBUTTON, from);
        Tool().OnMove(view.get(), keys | MK_LBUTTON, to);
        Tool().OnLeftUp(view.get(), keys, to);
    }
    std::vector<CvModelVOB*> Selected() {
        // A copy, so the result stays valid for comparison after the selection changes.
        return std::vector<CvModelVOB*>(Data().GetSelection().begin(), Data().GetSelection().end());
    }

    // The client area as the screen shows it, painted now.
    std::vector<std::uint32_t> Screen() {
        // The whole client area is invalidated, so the picture shows the present state even where
        // nothing was marked for repainting.
        view->Invalidate(FALSE);
        view->UpdateWindow();
        AfxPumpWaitingMessages();
        GraphSurface s(kWidth, kHeight);
        PrintWindow(view->m_hWnd, s.dc.GetSafeHdc(), PW_CLIENTONLY);
        return s.Bits();
    }
    // With UPEX_SCREENSHOT_DIR set, a picture for a person to look at.
    static void SaveShot(const std::string& name, const std::vector<std::uint32_t>& bits) {
        const char* dir = std::getenv("UPEX_SCREENSHOT_DIR");
        // An empty value counts as unset; otherwise the path would start at the root.
        if (!dir || !*dir)
            return;
        WriteOpaquePng(std::string(dir) + "/model-window-" + name + ".png", kWidth, kHeight, bits);
    }

    struct Saved {
        // These initializers run when the fixture's members are built, before the constructor body
        // replaces the functions, and so they capture the ones to restore.
        std::function<BOOL(POINT*)> getCursorPos = CvModelTool::s_getCursorPos;
        std::function<BOOL(int, int)> setCursorPos = CvModelTool::s_setCursorPos;
        std::function<HWND(POINT)> windowFromPoint = CvModelTool::s_windowFromPoint;
        std::function<void(int)> setCursor = CvModelTool::s_setCursor;
    } saved;
    CWinApp app{u"model view tests"};
    RecordingMain main;
    std::unique_ptr<GraphTestDoc> doc;
    std::unique_ptr<CvModel> view;
    POINT pointer{-1, -1};
    std::vector<POINT> moves;
    HWND under = nullptr;
};
