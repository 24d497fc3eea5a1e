// A program asked to end by the system (a session that logs out, `kill`, Ctrl+C in the
// terminal it started from) closes as if its user had closed the main window: the running
// dialogs are cancelled, the documents are asked about, the profile is written. The signal
// only writes a byte to a pipe; everything else happens on the user-interface thread.
//
// The request is kept until it has reached the main window, whatever runs meanwhile:
// - Dialogs (the program's and the toolkit's) are cancelled; the close waits until the last
//   has returned, since each is a child of the windows the close destroys and stands on its
//   opener's stack.
// - A box that only tells something (OK alone) is answered OK: nothing is lost by it, and
//   nobody may be left to press the button (the session is ending).
// - A box that asks is left to its user; the close goes on once it is answered.
// - While the user-interface thread waits for a driver, the close waits for the wait's end:
//   it would free the windows and documents under the caller that waits.
// Every modal run that begins or ends, and every wait that ends, while a request waits writes
// a byte of its own to the pipe, so that the request is looked at again from whatever loop
// runs next: a box or a dialog that opens meanwhile is ended as those that were up.
//
// Once the main window has the close, the close is its own: a question it asks decides, and
// a request that comes while it runs stands for the same close.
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
// The signal's byte, and the one a modal run's end writes to look at a waiting request again.
constexpr char kTerminateByte = 1;
constexpr char kLookAgainByte = 2;
// A request not yet handed to the main window.
bool g_requested = false;
// The main window is closing on a request: its questions are up to its user.
int g_closing = 0;

void WriteByte(char byte) {
    // Nothing can be done about a full pipe: a look at the request is pending then anyway.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

extern "C" void OnTerminateSignal(int) {
    WriteByte(kTerminateByte);
}

void LookAgain() {
    if (g_requested && g_pipe[1] >= 0)
        WriteByte(kLookAgainByte);
}

void HandOverClose() {
    g_requested = false;
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd) {
        PostQuitMessage(0);
        return;
    }
    ++g_closing;
    struct Closed {
        ~Closed() { --g_closing; }
    } closed;
    ::SendMessage(main->m_hWnd, WM_CLOSE, 0, 0);
}

void PursueRequest() {
    if (!g_requested)
        return;
    CDialog::CancelAllModal();
    // Toolkit dialogs and boxes: the cancelled ones (and the told ones, answered) return by
    // themselves, a question when its user answers; the last one's return looks again.
    if (CToolkitDialogRun::CancelAll(&LookAgain) > 0)
        return;
    // A dialog that was cancelled still stands on its opener's stack, a wait on its caller's:
    // their ends look again.
    if (CModalBracket::Depth() > 0 || AfxServingWait())
        return;
    HandOverClose();
}

void ReadPipe() {
    char buffer[64];
    bool signalled = false;
    for (ssize_t got; (got = ::read(g_pipe[0], buffer, sizeof buffer)) > 0;)
        for (ssize_t k = 0; k < got; ++k)
            signalled = signalled || buffer[k] == kTerminateByte;
    if (signalled && g_closing == 0)
        g_requested = true;
    PursueRequest();
}

} // namespace

void AfxRecheckTermination() {
    LookAgain();
}

void InstallCloseOnTerminate() {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { ReadPipe(); });
    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
