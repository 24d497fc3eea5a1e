// A close asked for from outside (a terminate signal, a session that ends) while a file
// dialog is open: the dialog ends as cancelled first, and the main window, which the dialog
// belongs to, closes only once the dialog has returned to whoever opened it.
#include "platform/qt/WindowTestSupport.h"

#include "platform/controls/FileDialog.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/windows/CMenu.h"
#include "platform/windows/MessageBox.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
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
        OpenMain();
    }
    // A new main window, after the last one closed.
    void OpenMain() {
        AfxTakeQuitCode();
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

// Boxes on screen while the close is asked for. A box that only tells (OK alone) is answered
// by the close; one that asks is left to its user. Either way the close comes once the box
// has returned to whoever showed it: the request is never lost to a box.

// Acts on the message box once it is up; a box that nobody else ends is closed after a long
// bound, so that a fault fails the test instead of holding it. The watch ends with its scope.
class BoxWatch {
public:
    explicit BoxWatch(std::function<void(QMessageBox*)> act) : m_act(std::move(act)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Look(); });
        m_poll.start(5);
        m_bound.setSingleShot(true);
        QObject::connect(&m_bound, &QTimer::timeout, [this] {
            if (m_shown && m_shown->isVisible()) {
                endedByTheTest = true;
                m_shown->done(QMessageBox::Ok);
            }
        });
    }

    bool seen = false;
    bool endedByTheTest = false;

private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        m_poll.stop();
        seen = true;
        m_shown = box;
        m_bound.start(10000);
        m_act(box);
    }

    std::function<void(QMessageBox*)> m_act;
    QTimer m_poll;
    QTimer m_bound;
    QPointer<QMessageBox> m_shown;
};

// Lets the loop take what is ready now (the signal's byte in the pipe among it).
void TakeWhatIsReady() {
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
}

class TerminateWithBox : public TerminateClose {
protected:
    void SetUp() override {
        TerminateClose::SetUp();
        previousBoxHook = SetMessageBoxHook(nullptr);
    }
    void TearDown() override {
        SetMessageBoxHook(previousBoxHook);
        TerminateClose::TearDown();
    }
    MessageBoxHook previousBoxHook;
};

TEST_F(TerminateWithBox, ABoxThatOnlyTellsIsAnsweredAndAQuestionWaitsForItsUser) {
    const struct {
        const char* name;
        UINT type;
        int answer;             // what the box returns
        bool upAfterTheRequest; // the box still waits for its user once the request was taken
    } cases[] = {
        {"an error", MB_OK | MB_ICONERROR, IDOK, false},
        {"a notice", MB_OK | MB_ICONINFORMATION, IDOK, false},
        {"a question", MB_YESNO | MB_ICONQUESTION, IDNO, true},
        {"a question that can be cancelled", MB_OKCANCEL | MB_ICONQUESTION, IDOK, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!MainOpen())
            OpenMain();
        bool upAfterTheRequest = false;
        BoxWatch watch([&](QMessageBox* box) {
            std::raise(SIGTERM);
            TakeWhatIsReady();
            upAfterTheRequest = box->isVisible();
            if (upAfterTheRequest)
                box->button(c.answer == IDNO ? QMessageBox::No : QMessageBox::Ok)->click();
        });
        const int answer = MessageBoxW(main, u"The interface did not answer.", u"", c.type);
        EXPECT_TRUE(watch.seen);
        EXPECT_FALSE(watch.endedByTheTest) << "the box waited for a press after the close was asked for";
        EXPECT_EQ(upAfterTheRequest, c.upAfterTheRequest);
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(MainOpen()) << "the main window went while its box was up";
        RunUntil([&] { return !MainOpen(); }, 5000);
        EXPECT_FALSE(MainOpen()) << "the close was lost to the box";
    }
}

// The signal comes while the program waits for a driver; the wait ends in a box that says
// so, shown from inside a dialog. Nothing closes under the wait; the box is answered, the
// dialog cancelled, and the close comes after both.
TEST_F(TerminateWithBox, ASignalDuringAWaitIsKeptThroughTheBoxAndTheDialogAroundIt) {
    bool openThroughTheWait = true;
    int answer = 0;
    bool openWhenTheDialogReturned = false;
    BoxWatch watch([](QMessageBox*) {});
    SetFileDialogHook([&](FileDialogRequest& r) {
        std::raise(SIGTERM);
        for (DWORD elapsed = 0; elapsed < 300; elapsed += 10) {
            AfxServeWhileWaiting(elapsed);
            openThroughTheWait = openThroughTheWait && MainOpen();
        }
        AfxEndWaiting();
        answer = MessageBoxW(main, u"The interface driver did not answer.", u"", MB_OK | MB_ICONERROR);
        openWhenTheDialogReturned = MainOpen();
        r.result = u"/data/run.jsm";
        return INT_PTR(IDOK);
    });
    CFileDialog save(FALSE, u"jsm", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, main);
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_TRUE(openThroughTheWait) << "the close ran under the wait";
    // (The box may end before anyone sees it: the request was there before it.)
    EXPECT_FALSE(watch.endedByTheTest) << "the box waited for a press after the close was asked for";
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(openWhenTheDialogReturned);
    EXPECT_TRUE(MainOpen());
    RunUntil([&] { return !MainOpen(); }, 5000);
    EXPECT_FALSE(MainOpen()) << "the close was lost to the box";
}

// The main window asks its own question as it closes (the documents' changes): its answer
// decides, and a second request while the question stands asks nothing more.
class AskingFrame : public CFrameWnd {
public:
    explicit AskingFrame(int& asked) : m_asked(&asked) {}
    void OnClose() override {
        ++*m_asked;
        if (MessageBoxW(this, u"Save the changes?", u"", MB_YESNOCANCEL | MB_ICONQUESTION) == IDCANCEL)
            return;
        CFrameWnd::OnClose();
    }

private:
    int* m_asked;
};

class TerminateAsking : public TerminateWithBox {
protected:
    CFrameWnd* MakeFrame() override { return new AskingFrame(asked); }
    int asked = 0;
};

TEST_F(TerminateAsking, CancelKeepsTheProgramAndTheNextRequestAsksAgain) {
    const QMessageBox::StandardButton answers[] = {QMessageBox::Cancel, QMessageBox::No};
    for (QMessageBox::StandardButton answer : answers) {
        bool upAfterTheSecondRequest = false;
        BoxWatch watch([&](QMessageBox* box) {
            std::raise(SIGTERM);
            TakeWhatIsReady();
            upAfterTheSecondRequest = box->isVisible();
            box->button(answer)->click();
        });
        const int before = asked;
        std::raise(SIGTERM);
        RunUntil([&] { return watch.seen && !QApplication::activeModalWidget(); }, 15000);
        TakeWhatIsReady();
        EXPECT_TRUE(watch.seen);
        EXPECT_TRUE(upAfterTheSecondRequest);
        EXPECT_EQ(asked, before + 1) << "a request made while the question stood asked again";
        if (answer == QMessageBox::Cancel) {
            EXPECT_TRUE(MainOpen()) << "Cancel did not keep the program";
        } else {
            RunUntil([&] { return !MainOpen(); }, 5000);
            EXPECT_FALSE(MainOpen());
        }
    }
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
