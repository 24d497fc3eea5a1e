// A close asked for from outside (a terminate signal, a session that ends) while a file
// dialog is open: the dialog ends as cancelled first, and the main window, which the dialog
// belongs to, closes only once the dialog has returned to whoever opened it.
#include "platform/qt/WindowTestSupport.h"

#include "platform/controls/FileDialog.h"
#include "platform/docview/CFrameWnd.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>

#include <csignal>
#include <functional>
#include <memory>

namespace {

class TerminateClose : public testing::Test {
protected:
    void SetUp() override {
        EnsureTestApplication();
        ASSERT_TRUE(main->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
        main->m_bAutoDelete = TRUE;
        app.m_pMainWnd = main;
        main->ShowWindow(SW_SHOW);
        InstallCloseOnTerminate();
        handle = main->m_hWnd;
    }
    void TearDown() override {
        SetFileDialogHook(previousHook);
        if (IsWindow(handle)) {
            app.m_pMainWnd = nullptr;
            main->DestroyWindow();
        }
        // The main window that closed asked the loop to end; the next test needs it running.
        AfxTakeQuitCode();
    }
    // The loop a test runs ends early when the main window, closing, asks it to: the
    // window is looked at afterwards.
    bool MainOpen() const { return IsWindow(handle) != FALSE; }

    CWinApp app;
    CFrameWnd* main = new CFrameWnd;
    HWND handle = nullptr;
    FileDialogHook previousHook = SetFileDialogHook(nullptr);
};

// A scripted dialog that stays open until it is told to go, as a user's would: the signal
// arrives while it runs.
TEST_F(TerminateClose, AScriptedFileDialogIsCancelledAndTheMainWindowClosesAfterItReturned) {
    bool told = false;
    bool openWhenItReturned = false;
    SetFileDialogHook([&](FileDialogRequest& r) {
        std::raise(SIGTERM);
        RunUntil([&] { return r.cancelled || !MainOpen(); }, 5000);
        told = r.cancelled;
        openWhenItReturned = MainOpen();
        r.result = u"/data/half typed.jsm";
        return INT_PTR(IDOK);
    });
    CFileDialog save(FALSE, u"jsm", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, main);
    EXPECT_EQ(save.DoModal(), IDCANCEL) << "a dialog ended by the close chose nothing";
    EXPECT_TRUE(save.GetPathName().empty());
    EXPECT_TRUE(told);
    EXPECT_TRUE(openWhenItReturned);
    EXPECT_TRUE(MainOpen()) << "the opener's stack unwinds first";
    RunUntil([&] { return !MainOpen(); }, 5000);
    EXPECT_FALSE(MainOpen()) << "then the close comes";
}

// The toolkit's own dialog, a child of the main window: destroying the window under it
// would free the dialog that still stands on the stack.
TEST_F(TerminateClose, TheToolkitsFileDialogEndsBeforeTheMainWindowGoes) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 1000)
            return;
        poll->stop();
        poll->deleteLater();
        if (dialog)
            std::raise(SIGTERM);
    });
    poll->start(5);
    CFileDialog save(FALSE, u"jsm", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, main);
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_TRUE(MainOpen());
    RunUntil([&] { return !MainOpen(); }, 5000);
    EXPECT_FALSE(MainOpen());
}

// Nothing open: the close comes straight away, as before.
TEST_F(TerminateClose, WithoutADialogTheMainWindowClosesAtOnce) {
    std::raise(SIGTERM);
    RunUntil([&] { return !MainOpen(); }, 5000);
    EXPECT_FALSE(MainOpen());
}

} // namespace
