#include "platform/controls/ToolkitDialogRun.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "platform/windows/ModalBracket.h"
#include "platform/qt/QtWindow.h"
#include "platform/system/Utf.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonSpec> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ShowOnThisThread(const MessageBoxRequest& request) {
    QWidget* parent = nullptr;
    if (request.owner && request.owner->m_hWnd) {
        if (QWidget* w = winqt::WidgetOf(request.owner->m_hWnd))
            parent = w->window();
    }
    std::u16string caption = request.caption;
    if (caption.empty()) {
        if (CWinApp* app = AfxGetApp())
            caption = app->m_pszAppName;
    }
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromStdU16String(caption));
    box.setText(QString::fromStdU16String(request.text));
    // Under X11 a window's role names what it is for: a box's is what it says, so that tools
    // that see windows and not pixels (screen readers, the task paths) can tell boxes apart.
    box.setWindowRole(QString::fromStdU16String(request.text));
    box.setIcon(IconOf(request.type));
    box.setWindowModality(Qt::ApplicationModal);

    const std::vector<ButtonSpec> buttons = ButtonsOf(request.type);
    QMessageBox::StandardButtons all;
    for (const ButtonSpec& b : buttons)
        all |= b.button;
    box.setStandardButtons(all);
    std::size_t defaultIndex = ((request.type & MB_DEFMASK) >> 8);
    if (defaultIndex >= buttons.size())
        defaultIndex = 0;
    box.setDefaultButton(buttons[defaultIndex].button);
    // Escape means Cancel where there is one; boxes without Cancel (Yes/No, Abort/Retry/
    // Ignore) cannot be dismissed without an answer.
    for (const ButtonSpec& b : buttons) {
        if (b.answer == IDCANCEL || (buttons.size() == 1 && b.answer == IDOK))
            box.setEscapeButton(b.button);
    }

    CModalBracket bracket;
    // A close asked for from outside answers a box that only tells (OK alone): the program
    // must not wait for a press that nobody may make. A box that asks waits for its user.
    const bool tellsOnly = buttons.size() == 1;
    CToolkitDialogRun run([&box, tellsOnly] {
        if (tellsOnly)
            box.done(QMessageBox::Ok);
    });
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const ButtonSpec& b : buttons) {
        if (clicked && clicked == box.button(b.button))
            return b.answer;
    }
    // Closed without a button: the answer Cancel gives, or the default one.
    for (const ButtonSpec& b : buttons) {
        if (b.answer == IDCANCEL)
            return IDCANCEL;
    }
    return buttons[defaultIndex].answer;
}

} // namespace

int ShowScreenMessageBox(const MessageBoxRequest& request) {
    // A process that has not started the toolkit starts it, as its first window would, when
    // there is a display to show the box on.
    const bool display =
        std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
    if (!QCoreApplication::instance() && display && winqt::MayUseWindows())
        winqt::EnsureApplication();
    QCoreApplication* app = QCoreApplication::instance();
    // Without windows (no display, or a process that runs the toolkit without them) a box
    // would wait for a click that never comes: its text goes to the error output and it
    // answers as its default button.
    if (!qobject_cast<QApplication*>(app)) {
        const std::u16string caption = request.caption.empty() ? std::u16string(u"uPEXa") : request.caption;
        std::fprintf(stderr, "%s: %s\n", Utf16ToUtf8(caption).c_str(), Utf16ToUtf8(request.text).c_str());
        return DefaultMessageBoxAnswer(request.type);
    }
    if (QThread::currentThread() == app->thread())
        return ShowOnThisThread(request);
    int answer = DefaultMessageBoxAnswer(request.type);
    QMetaObject::invokeMethod(
        app, [&] { answer = ShowOnThisThread(request); }, Qt::BlockingQueuedConnection);
    return answer;
}
