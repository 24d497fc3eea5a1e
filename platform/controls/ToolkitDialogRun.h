// A dialog the toolkit runs for us in its own loop (the file dialogs, the font, colour,
// page set-up and print dialogs, the message boxes). Such a dialog lives on the stack of
// whoever opened it and is a child of the window it was opened over: that window must
// outlive it. When the program is asked to close from outside while one runs, the dialogs
// are cancelled first and the close waits until the last of them has returned.
#pragma once

#include <functional>

class CToolkitDialogRun {
public:
    // Registers a running dialog; `cancel` ends it as cancelled (it may be called once). A
    // run that cannot be ended so (a box that asks) does nothing there: a close waits for it.
    explicit CToolkitDialogRun(std::function<void()> cancel);
    // The run has returned: when it was the last one and a close waits for it, the close
    // is posted to the loop, to run once the opener's stack has unwound.
    ~CToolkitDialogRun();
    CToolkitDialogRun(const CToolkitDialogRun&) = delete;
    CToolkitDialogRun& operator=(const CToolkitDialogRun&) = delete;

    // Whether CancelAll asked this run to end.
    bool Cancelled() const { return m_cancelled; }

    // How many toolkit dialogs run, nested.
    static int Running();
    // Cancels every running toolkit dialog; `after` runs once the last one has returned.
    // Answers how many were running (0: nothing was cancelled and `after` is not kept).
    static int CancelAll(std::function<void()> after);

private:
    std::function<void()> m_cancel;
    bool m_cancelled = false;
};
