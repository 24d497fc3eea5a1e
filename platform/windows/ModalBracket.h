// The bracket around a modal run. While a dialog, a message box or a program started for
// the user waits for an answer, the other top-level windows of the main window (modeless
// tool windows, floating bars) must not take input, or the user could change what the run
// is about. Every modal run holds a CModalBracket for its whole length; because it is an
// object on the stack, the windows come back even when the run ends by an exception.
#pragma once

#include "platform/base/WinUser.h"

class CWinApp;

class CModalBracket {
public:
    // Calls the application's BeginModal (nothing without an application object).
    CModalBracket();
    // Calls the matching EndModal.
    ~CModalBracket();
    // How many modal runs are going on, nested.
    static int Depth();
    CModalBracket(const CModalBracket&) = delete;
    CModalBracket& operator=(const CModalBracket&) = delete;

private:
    CWinApp* m_app;
};

// TRUE while the window's top-level window runs modally, so that a window that can run
// either way (an about box) can tell how it runs now: a toolkit-modal window, or one made
// while a modal bracket is up (the run's own window, or one the run opened).
BOOL AfxIsWindowModal(HWND hWnd);
