// A program asked to end by the system (a session that logs out, `kill`, Ctrl+C in the
// terminal it started from) closes as if its user had closed the main window: the running
// dialogs are cancelled, the documents are asked about, the profile is written. The signal
// only writes a byte to a pipe; everything else happens on the user-interface thread.
// Dialogs the toolkit runs (the file dialogs) are children of the windows the close would
// destroy and stand on their opener's stack: they are cancelled, and the close comes once
// the last of them has returned.
#include "platform/controls/CDialog.h"
#include "platform/controls/ToolkitDialogRun.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/ModalBracket.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void OnTerminateSignal(int) {
    const char byte = 1;
    // Nothing can be done about a full pipe: a close is already pending then.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

void CloseProgram() {
    char buffer[64];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    const int dialogs = CDialog::CancelAllModal();
    if (CToolkitDialogRun::CancelAll(&CloseProgram) > 0)
        return;
    // A question that is not a dialog (a message box: save the changes?) is up: it already
    // stands for the close that was asked for, and only its answer can settle it.
    if (CModalBracket::Depth() > dialogs)
        return;
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->PostMessage(WM_CLOSE);
    else
        PostQuitMessage(0);
}

} // namespace

void InstallCloseOnTerminate() {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { CloseProgram(); });
    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
