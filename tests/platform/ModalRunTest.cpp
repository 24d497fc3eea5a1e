// Modal runs: the bracket that disables the main window's other top-level windows while a
// run waits, and the message box on screen inside it.
#include "platform/qt/WindowTestSupport.h"

#include "platform/controls/Controls.h"
#include "platform/windows/MessageBox.h"
#include "platform/windows/ModalBracket.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class BracketApp : public CWinApp {
public:
    std::vector<std::string> log;
    void OnEnterModal() override { log.push_back("enter"); }
    void OnLeaveModal() override { log.push_back("leave"); }
};

// A main window, a modeless tool window it owns, one it owns that somebody else keeps
// disabled, and a window of nobody's.
struct ModalFixture : ::testing::Test {
    BracketApp app;
    CWnd main, tool, disabledTool, stranger;

    void SetUp() override {
        ASSERT_TRUE(MakeTopLevel(main, 200, 100));
        ASSERT_TRUE(
            tool.CreateEx(0, nullptr, u"tool", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, main.m_hWnd, 0));
        ASSERT_TRUE(disabledTool.CreateEx(0, nullptr, u"off", WS_POPUP | WS_VISIBLE | WS_DISABLED, 10, 10, 50,
                                          50, main.m_hWnd, 0));
        ASSERT_TRUE(
            stranger.CreateEx(0, nullptr, u"other", WS_OVERLAPPED | WS_VISIBLE, 10, 10, 50, 50, nullptr, 0));
        app.m_pMainWnd = &main;
    }
    void TearDown() override { app.m_pMainWnd = nullptr; }
};

} // namespace

TEST_F(ModalFixture, BracketDisablesOwnedWindowsAndGivesBackExactlyThose) {
    {
        CModalBracket outer;
        EXPECT_FALSE(tool.IsWindowEnabled());
        EXPECT_TRUE(main.IsWindowEnabled());
        EXPECT_TRUE(stranger.IsWindowEnabled());
        {
            // A run started from inside a run: its end must not give the tool window back
            // while the outer run still waits.
            CModalBracket inner;
        }
        EXPECT_FALSE(tool.IsWindowEnabled());
    }
    EXPECT_TRUE(tool.IsWindowEnabled());
    EXPECT_FALSE(disabledTool.IsWindowEnabled()); // not ours to enable
    EXPECT_EQ(app.log, (std::vector<std::string>{"enter", "enter", "leave", "leave"}));

    // A run that ends by an exception gives the windows back too.
    try {
        CModalBracket bracket;
        EXPECT_FALSE(tool.IsWindowEnabled());
        throw std::runtime_error("dialog failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(tool.IsWindowEnabled());
}

// The toolkit handles clicks in a list's item area by itself; while the tool window is
// held by a modal run they must not change the selection either.
TEST_F(ModalFixture, InnerPartsOfControlsInAHeldWindowTakeNoInput) {
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 50, 50), &tool, 100));
    list.AddString(u"a");
    list.AddString(u"b");
    auto* widget = qobject_cast<QListWidget*>(WidgetOfWnd(list));
    ASSERT_NE(widget, nullptr);
    const QPoint onB = widget->visualItemRect(widget->item(1)).center();
    {
        CModalBracket bracket;
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, onB);
        EXPECT_EQ(list.GetCurSel(), LB_ERR);
    }
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, onB);
    EXPECT_EQ(list.GetCurSel(), 1) << "the run is over: the list takes clicks again";
}

TEST_F(ModalFixture, BracketWithoutMainWindowOnlyCallsTheHooks) {
    app.m_pMainWnd = nullptr;
    {
        CModalBracket bracket;
        EXPECT_TRUE(tool.IsWindowEnabled());
    }
    EXPECT_EQ(app.log, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(ModalFixture, ScreenMessageBoxAnswersTheButtonPressedInsideTheBracket) {
    struct Seen {
        bool found = false;
        bool toolEnabled = true;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title, text;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    } seen;
    // Presses a button of the box once it is up; a bounded number of looks.
    auto press = [&](QMessageBox::StandardButton which) {
        auto* poll = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [this, poll, tries, which, &seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                if (++*tries > 500) {
                    poll->stop();
                    poll->deleteLater();
                }
                return;
            }
            seen.found = true;
            seen.toolEnabled = tool.IsWindowEnabled();
            seen.icon = box->icon();
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.defaultButton = box->standardButton(box->defaultButton());
            poll->stop();
            poll->deleteLater();
            box->button(which)->click();
        });
        poll->start(5);
    };

    app.m_pszAppName = u"Recorder";
    press(QMessageBox::No);
    MessageBoxRequest request{&main, u"Save the changes?", u"",
                              MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2};
    EXPECT_EQ(ShowScreenMessageBox(request), IDNO);
    ASSERT_TRUE(seen.found);
    EXPECT_FALSE(seen.toolEnabled);
    EXPECT_TRUE(tool.IsWindowEnabled());
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.title, "Recorder");
    EXPECT_EQ(seen.text, "Save the changes?");
    EXPECT_EQ(seen.defaultButton, QMessageBox::No);

    seen = Seen{};
    press(QMessageBox::Retry);
    request = MessageBoxRequest{nullptr, u"Device busy", u"Logger", MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION};
    EXPECT_EQ(ShowScreenMessageBox(request), IDRETRY);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.title, "Logger");
}

TEST_F(ModalFixture, WindowsMadeDuringAModalRunCountAsModal) {
    EXPECT_FALSE(AfxIsWindowModal(tool.m_hWnd));
    {
        CModalBracket bracket;
        CWnd dialog;
        ASSERT_TRUE(
            dialog.CreateEx(0, nullptr, u"dialog", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, main.m_hWnd, 0));
        EXPECT_TRUE(AfxIsWindowModal(dialog.m_hWnd));
        EXPECT_FALSE(AfxIsWindowModal(tool.m_hWnd)); // there before the run
        {
            // A run started from the dialog disables it, and gives it back.
            CModalBracket inner;
            EXPECT_FALSE(dialog.IsWindowEnabled());
        }
        EXPECT_TRUE(dialog.IsWindowEnabled());
        dialog.DestroyWindow();
    }
    CWnd later;
    ASSERT_TRUE(later.CreateEx(0, nullptr, u"later", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, main.m_hWnd, 0));
    EXPECT_FALSE(AfxIsWindowModal(later.m_hWnd));
    later.DestroyWindow();
}
