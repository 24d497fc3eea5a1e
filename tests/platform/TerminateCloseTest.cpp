// A close asked for from outside (a terminate signal, a session that ends) while a file
// dialog is open: the dialog ends as cancelled first, and the main window, which the dialog
// belongs to, closes only once the dialog has returned to whoever opened it.
#include "platform/qt/WindowTestSupport.h"

#include "platform/controls/FileDialog.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/windows/CMenu.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A shown main window that a terminate signal closes as its user would; each fixture makes
// its own kind of frame.
template <class Base>
class MainWindowFixture : public Base {
protected:
    virtual CFrameWnd* MakeFrame() { return new CFrameWnd; }
    void SetUp() override {
        EnsureTestApplication();
        main = MakeFrame();
        ASSERT_TRUE(main->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
        main->m_bAutoDelete = TRUE;
        app.m_pMainWnd = main;
        main->ShowWindow(SW_SHOW);
        InstallCloseOnTerminate();
        handle = main->m_hWnd;
    }
    void TearDown() override {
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
    CFrameWnd* main = nullptr;
    HWND handle = nullptr;
};

class TerminateClose : public MainWindowFixture<testing::Test> {
protected:
    void TearDown() override {
        SetFileDialogHook(previousHook);
        MainWindowFixture::TearDown();
    }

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

// A close asked for while a window's context menu is open. The handler that opened the menu
// stands beneath the menu's loop and goes on with its own members once the menu returns:
// the window must still be there then, and close only after the handler has finished.

// What became of the window, kept outside it so that it can be read after the window went.
struct MenuWindowFate {
    bool gone = false;
    bool goneWhenMenuReturned = false;
    bool handlerFinished = false;
    UINT chosen = 99;
};

class ContextMenuFrame : public CFrameWnd {
public:
    explicit ContextMenuFrame(MenuWindowFate& fate) : m_fate(&fate) {}
    ~ContextMenuFrame() override { m_fate->gone = true; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_CONTEXTMENU)
            return CFrameWnd::WindowProc(message, wParam, lParam);
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, 101, u"&Copy");
        menu.AppendMenu(MF_STRING, 102, u"&Properties");
        const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 120, 120, this);
        // As a view's handler does: its own state first, then what the choice asks for.
        m_fate->goneWhenMenuReturned = m_fate->gone;
        m_choices.push_back(chosen);
        m_fate->chosen = m_choices.back();
        m_fate->handlerFinished = true;
        return 0;
    }

private:
    MenuWindowFate* m_fate;
    std::vector<UINT> m_choices;
};

enum class CloseWay { PostedMessage, WindowManager, TerminateSignal };

class ContextMenuClose : public MainWindowFixture<testing::TestWithParam<CloseWay>> {
protected:
    CFrameWnd* MakeFrame() override { return new ContextMenuFrame(fate); }
    // Asks for the close as soon as the menu shows; should the menu not end by itself, it
    // is closed a while later so that the test ends (and fails) instead of waiting forever.
    void CloseWhenTheMenuShows(CloseWay way) {
        auto* poll = new QTimer;
        auto tries = std::make_shared<int>(0);
        const HWND h = handle;
        QObject::connect(poll, &QTimer::timeout, [poll, tries, way, h] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup && ++*tries < 1000)
                return;
            poll->stop();
            poll->deleteLater();
            if (!popup)
                return;
            switch (way) {
            case CloseWay::PostedMessage:
                PostMessage(h, WM_CLOSE, 0, 0);
                break;
            case CloseWay::WindowManager:
                if (QWidget* widget = winqt::WidgetOf(h))
                    widget->window()->close();
                break;
            case CloseWay::TerminateSignal:
                std::raise(SIGTERM);
                break;
            }
            QTimer::singleShot(3000, [] {
                if (QWidget* still = QApplication::activePopupWidget())
                    still->close();
            });
        });
        poll->start(5);
    }

    MenuWindowFate fate;
};

TEST_P(ContextMenuClose, TheMenuEndsWithNothingChosenAndTheWindowClosesAfterItsHandler) {
    CloseWhenTheMenuShows(GetParam());
    SendMessage(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle), MAKELPARAM(120, 120));
    EXPECT_TRUE(fate.handlerFinished);
    EXPECT_FALSE(fate.goneWhenMenuReturned) << "the window went while its handler still ran";
    EXPECT_EQ(fate.chosen, 0u) << "a menu ended by the close chose nothing";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(IsWindow(handle)) << "the close waits until the handler has returned";
    RunUntil([&] { return fate.gone; }, 5000);
    EXPECT_TRUE(fate.gone) << "then the close comes";
    EXPECT_FALSE(IsWindow(handle));
}

INSTANTIATE_TEST_SUITE_P(Ways, ContextMenuClose,
                         testing::Values(CloseWay::PostedMessage, CloseWay::WindowManager,
                                         CloseWay::TerminateSignal),
                         [](const testing::TestParamInfo<CloseWay>& info) {
                             switch (info.param) {
                             case CloseWay::PostedMessage:
                                 return "PostedMessage";
                             case CloseWay::WindowManager:
                                 return "WindowManager";
                             case CloseWay::TerminateSignal:
                                 return "TerminateSignal";
                             }
                             return "";
                         });

class ContextMenuOtherClose : public MainWindowFixture<testing::Test> {
protected:
    CFrameWnd* MakeFrame() override { return new ContextMenuFrame(fate); }
    MenuWindowFate fate;
};

// A window that the menu's owner does not stand in (another frame, a tip) closes at once
// while the menu shows, and the menu stays open for its user.
TEST_F(ContextMenuOtherClose, ClosesAtOnceAndLeavesTheMenuOpen) {
    auto* other = new CFrameWnd;
    ASSERT_TRUE(other->Create(nullptr, u"Other", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
    other->m_bAutoDelete = TRUE;
    other->ShowWindow(SW_SHOW);
    const HWND otherHandle = other->m_hWnd;
    bool asked = false;
    bool goneWhileTheMenuShowed = false;
    int tries = 0;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup && !IsWindow(otherHandle))
            goneWhileTheMenuShowed = true;
        if (goneWhileTheMenuShowed || (!popup && asked) || ++tries >= 1000) {
            poll->stop();
            poll->deleteLater();
            if (popup)
                popup->close();
            return;
        }
        if (popup && !asked) {
            asked = true;
            PostMessage(otherHandle, WM_CLOSE, 0, 0);
        }
    });
    poll->start(5);
    SendMessage(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle), MAKELPARAM(120, 120));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(goneWhileTheMenuShowed) << "the other window's close waited for the menu, or ended it";
    EXPECT_TRUE(fate.handlerFinished);
    EXPECT_TRUE(IsWindow(handle));
    if (IsWindow(otherHandle))
        other->DestroyWindow();
}

} // namespace
