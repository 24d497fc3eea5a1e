// The application base: message-box rules, the modal bracket with its modeless about box,
// the file prompts, the palette on demand and the search of windows by class.
#include "framework/CaaApp.h"

#include "core/CxxFileSpec.h"
#include "framework/CaaPalette.h"
#include "framework/CaaUtilities.h"
#include "framework/ThemeApi.h"
#include "platform/gdi/CDC.h"
#include "platform/system/Clock.h"
#include "platform/controls/FileDialog.h"
#include "platform/windows/ModalBracket.h"
#include "tests/core/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Replaces the steps that tests need to observe: the modal hooks write to the log, where their
// order against other entries can be read, and the idle check only counts, so no memory is probed.
class TestApp : public CaaApp {
public:
    TestApp() : CaaApp(u"Vexlora Analysis") {}
    std::vector<std::string> log;
    int idleChecks = 0;
    bool CheckMemoryOnIdle() override {
        ++idleChecks;
        return true;
    }
    void OnEnterModal() override { log.push_back("enter"); }
    void OnLeaveModal() override { log.push_back("leave"); }
};

// A main window that keeps its own help context, as frames do.
class MainWnd : public CWnd {
public:
    DWORD helpContext = 0;
    bool answerHelpAddress = false;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The framework asks a window for the address of its help context. The address lets the
        // caller set and restore the value in place; 0 means the window keeps none and the
        // application's own is used.
        if (message == WM_HELPPROMPTADDR)
            return answerHelpAddress ? reinterpret_cast<LRESULT>(&helpContext) : 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The program's about box is found by its class name.
class CaadAbout : public CWnd {};

// The tool window and the about box are both visible and owned by main, so a modal run would treat
// them alike if it did not single out the about box.
struct AppFixture : ::testing::Test {
    TestApp app;
    MainWnd main;
    CWnd tool;
    CaadAbout about;

    void SetUp() override {
        ASSERT_TRUE(
            main.CreateEx(0, nullptr, u"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0));
        ASSERT_TRUE(
            tool.CreateEx(0, nullptr, u"tool", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, main.m_hWnd, 0));
        ASSERT_TRUE(
            about.CreateEx(0, nullptr, u"about", WS_POPUP | WS_VISIBLE, 20, 20, 50, 50, main.m_hWnd, 0));
        app.m_pMainWnd = &main;
    }
    // The application is declared first and therefore destroyed last. The pointer is cleared here
    // so that it never refers to a main window that has already gone.
    void TearDown() override { app.m_pMainWnd = nullptr; }
};

} // namespace

TEST_F(AppFixture, MessageBoxAddsTheIconOnlyToBoxesThatAskOrTell) {
    MessageBoxRecorder recorder;
    // The button kind sits in the low four bits and must be separated from the other flags before
    // it is judged. MB_YESNO with MB_DEFBUTTON2 is 0x104: the kind is 4, so the icon 0x30 is added
    // and 0x134 is shown. An icon already given is kept.
    struct Case {
        UINT given, shown;
    } cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNO | MB_DEFBUTTON2, MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION},
        {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
        {MB_RETRYCANCEL, MB_RETRYCANCEL},
        {MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION},
        {MB_OK | MB_ICONERROR, MB_OK | MB_ICONERROR},
    };
    for (const Case& c : cases) {
        recorder.boxes.clear();
        app.DoMessageBox(u"Keep the data?", c.given, 0);
        ASSERT_EQ(recorder.boxes.size(), 1u);
        EXPECT_EQ(recorder.boxes[0].type, c.shown) << std::hex << c.given;
        EXPECT_EQ(recorder.boxes[0].caption, u"Vexlora Analysis");
        // The call names no owner, so this one comes from m_pMainWnd.
        EXPECT_EQ(recorder.boxes[0].owner, &main);
    }
}

TEST_F(AppFixture, MessageBoxSetsTheHelpContextForItsTimeAndDisablesTheMainWindow) {
    DWORD contextDuring = 0;
    bool mainEnabledDuring = true;
    // Runs in place of the box, so it sees the state as it is while the box would be open. It
    // reads the context from the place in use, the window's or the application's.
    MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest&) {
        contextDuring = main.answerHelpAddress ? main.helpContext : app.m_dwPromptContext;
        mainEnabledDuring = main.IsWindowEnabled();
        return IDOK;
    });
    // Without an answer from the window, the application's own context is used.
    app.m_dwPromptContext = 7;
    // During the box the context is the prompt base plus 42; the earlier value, 7, must be back
    // afterwards.
    EXPECT_EQ(AfxMessageBox(u"Sensor missing", MB_OK, 42), IDOK);
    EXPECT_EQ(contextDuring, HID_BASE_PROMPT + 42);
    EXPECT_EQ(app.m_dwPromptContext, 7u);
    EXPECT_FALSE(mainEnabledDuring);
    EXPECT_TRUE(main.IsWindowEnabled());

    // A window that keeps its own context gets it set, and the application's stays.
    main.answerHelpAddress = true;
    main.helpContext = 3;
    app.DoMessageBox(u"Sensor missing", MB_OK, 9);
    EXPECT_EQ(contextDuring, HID_BASE_PROMPT + 9);
    EXPECT_EQ(main.helpContext, 3u);
    EXPECT_EQ(app.m_dwPromptContext, 7u);

    // No prompt id: the context is left as it is.
    app.DoMessageBox(u"Sensor missing", MB_OK, 0);
    // The window still answers with its own context, so the hook reads the 3 set above, not the
    // application's 7.
    EXPECT_EQ(contextDuring, 3u);
    SetMessageBoxHook(previous);
}

TEST_F(AppFixture, ModalRunDisablesOwnedWindowsButNotTheModelessAboutBox) {
    EXPECT_EQ(app.FindWindowByClassName(u"CaadAbout"), &about);
    EXPECT_EQ(app.FindWindowByClassName(u"CaadNothing"), nullptr);

    // The bracket disables windows when it is made and enables them again when it is destroyed, so
    // the throw below tests that an exception undoes it too. Unlike during a message box, the main
    // window stays enabled.
    auto runDialog = [&](bool fail) {
        CModalBracket bracket;
        EXPECT_FALSE(tool.IsWindowEnabled());
        EXPECT_TRUE(about.IsWindowEnabled());
        EXPECT_TRUE(main.IsWindowEnabled());
        if (fail)
            throw std::runtime_error("the dialog failed");
    };
    runDialog(false);
    EXPECT_TRUE(tool.IsWindowEnabled());
    EXPECT_THROW(runDialog(true), std::runtime_error);
    EXPECT_TRUE(tool.IsWindowEnabled());
    // The second pair comes from the failed run: its leave hook is called while the exception
    // unwinds.
    EXPECT_EQ(app.log, (std::vector<std::string>{"enter", "leave", "enter", "leave"}));
}

TEST_F(AppFixture, AnAboutBoxThatRunsModallyIsNotSpared) {
    // The fixture's modeless box must go first, or the search by class name could find that one.
    about.DestroyWindow();
    // Opened before the about box exists, which is what makes the box part of a modal run instead
    // of a modeless window.
    CModalBracket aboutRun;
    CaadAbout modalAbout;
    ASSERT_TRUE(
        modalAbout.CreateEx(0, nullptr, u"about", WS_POPUP | WS_VISIBLE, 20, 20, 50, 50, main.m_hWnd, 0));
    {
        // Its link opens inside a further run: the about box waits too.
        CModalBracket linkOpen;
        EXPECT_FALSE(modalAbout.IsWindowEnabled());
    }
    EXPECT_TRUE(modalAbout.IsWindowEnabled());
    modalAbout.DestroyWindow();
}

TEST_F(AppFixture, PromptSaveProposesTheFirstExtensionAndCancelEmptiesThePath) {
    std::vector<FileDialogRequest> requests;
    INT_PTR answer = IDOK;
    // The request is copied before the result is written, so the record shows what the prompt
    // asked for. The answer is captured by reference, so changing it later changes what the hook
    // returns.
    FileDialogHook previous = SetFileDialogHook([&](FileDialogRequest& r) {
        requests.push_back(r);
        app.log.push_back("dialog");
        r.result = u"/home/user/take.wav";
        return answer;
    });
    CxxFileSpec file(u"/old/name.wav");
    EXPECT_TRUE(PromptSaveFile(file, u"Audio (*.wav)|*.wav|All Files (*.*)|*.*||"));
    EXPECT_EQ(file.GetPath(), u"/home/user/take.wav");
    ASSERT_EQ(requests.size(), 1u);
    // Refers into the vector, so it must not be used after the next prompt: another push_back may
    // move the elements.
    const FileDialogRequest& save = requests[0];
    EXPECT_FALSE(save.open);
    // Taken from the first pattern of the filter, *.wav, and not from the path the file had
    // before.
    EXPECT_EQ(save.defExt, u"wav");
    EXPECT_EQ(save.title, u"Save As");
    EXPECT_EQ(save.owner, &main);
    EXPECT_TRUE(save.fileName.empty());
    EXPECT_EQ(save.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_ENABLESIZING),
              OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_ENABLESIZING);
    EXPECT_EQ(app.log, (std::vector<std::string>{"enter", "dialog", "leave"}));

    answer = IDCANCEL;
    // The hook still fills in a result, so an empty path shows that a cancelled prompt uses
    // neither that result nor the old path.
    EXPECT_FALSE(PromptSaveFile(file, u"Audio (*.wav)|*.wav|All Files (*.*)|*.*||"));
    EXPECT_TRUE(file.IsEmpty());

    // The open prompt: the file must exist, no extension is proposed, the owner given wins.
    file.SetPath(u"/old/name.wav");
    EXPECT_FALSE(PromptOpenFile(file, u"Audio (*.wav)|*.wav||", &tool));
    EXPECT_TRUE(file.IsEmpty());
    const FileDialogRequest& open = requests.back();
    EXPECT_TRUE(open.open);
    EXPECT_EQ(open.title, u"Open");
    EXPECT_TRUE(open.defExt.empty());
    EXPECT_EQ(open.owner, &tool);
    EXPECT_TRUE(open.flags & OFN_FILEMUSTEXIST);
    SetFileDialogHook(previous);
}

TEST(CaaAppPalette, BuiltOnDemandAndReachedByTheDrawingCode) {
    TestApp app;
    // GetBuiltPalette only looks; GetPalette builds when there is none.
    EXPECT_EQ(app.GetBuiltPalette(), nullptr);
    CaaPalette* palette = app.GetPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(app.GetBuiltPalette(), palette);
    EXPECT_EQ(palette->GetEntryCount(), 256);

    // The drawing code selects it through the hooks and puts the previous one back.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CPalette* previous = nullptr;
    // False does not mean failure: the palette is selected all the same, as the next line shows,
    // and the restore is still needed.
    EXPECT_FALSE(CaaSelectAppPalette(&dc, previous)); // a true-colour screen changes nothing
    EXPECT_EQ(dc.GetCurrentPalette(), palette);
    CaaRestoreAppPalette(&dc, previous);
    EXPECT_EQ(previous, nullptr);
    EXPECT_NE(dc.GetCurrentPalette(), palette);

    // Pointers from before this call are no longer valid; the next GetPalette builds a new
    // palette.
    app.DeletePalette();
    EXPECT_EQ(app.GetBuiltPalette(), nullptr);
    EXPECT_NE(app.GetPalette(), nullptr);
}

// The constructor sets the static pointer and the destructor clears it, so the test needs a moment
// when no other instance lives.
TEST(CaaGlobal, OneInstanceReachableWhileItLives) {
    EXPECT_EQ(CaaGlobal::Instance, nullptr);
    {
        CaaGlobal global;
        EXPECT_EQ(CaaGlobal::Instance, &global);
        EXPECT_TRUE(global.Init());
        EXPECT_TRUE(global.m_bInitialised);
        EXPECT_EQ(global.m_pThemeApi, CaaThemeApi());
    }
    EXPECT_EQ(CaaGlobal::Instance, nullptr);
}

TEST_F(AppFixture, IdleChecksMemoryOnlyWhenTheFrameworkHasNoMoreWork) {
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_EQ(app.idleChecks, 0);
    // The idle check returns true here, yet OnIdle returns false: the result says whether more
    // idle work is left, not how memory stands.
    EXPECT_FALSE(app.OnIdle(1));
    EXPECT_EQ(app.idleChecks, 1);
}

TEST_F(AppFixture, StartFailsOnLowMemoryAfterTheWarning) {
    MessageBoxRecorder boxes;
    LowMemoryMonitor& monitor = LowMemoryMonitor::Instance();
    // Only requests below 0x80000 bytes, or 512 KB, appear to succeed, so a larger trial looks
    // like a machine short of memory.
    auto previous = monitor.SetAllocator([](std::size_t bytes) { return bytes < 0x80000; });
    // The monitor is one shared instance. Its last check is moved 20 seconds back and its level
    // set to 0, so that what earlier tests left does not decide the outcome.
    monitor.m_lastCheck = GetTickCount() - 20000;
    monitor.m_level = 0;
    EXPECT_FALSE(app.CheckMemoryAtStart());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"Available memory is low. Save your work and close other applications.");
    monitor.SetAllocator(previous);
    // Moved back again because the failed start has just made a check; with the real allocator the
    // same call now succeeds.
    monitor.m_lastCheck = GetTickCount() - 20000;
    EXPECT_TRUE(app.CheckMemoryAtStart());
}

TEST_F(AppFixture, PaletteChangeRepaintsOnlyWhileTheChangedFlagIsSet) {
    RECT update{};
    // A new visible window may still wait for its first paint. Validating it first means that an
    // update area found later comes from the palette message.
    main.ValidateRect(nullptr);
    app.GetPalette();
    app.OnPaletteChanged(&main, &main); // caused by the window itself: nothing to do
    EXPECT_FALSE(main.GetUpdateRect(&update));
    app.m_bPaletteChanged = true;
    app.OnPaletteChanged(&main, &tool);
    EXPECT_TRUE(main.GetUpdateRect(&update));
}
