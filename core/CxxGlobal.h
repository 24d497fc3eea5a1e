// The global object: one per program (the engine's global derives from it), reached
// through one pointer from its construction to its destruction. It owns the message
// table, hosts the engine-wide tick and offers the message boxes of the core.
//
// Message boxes take a format and typed arguments; texts that come from outside (file
// names, error details, downloaded text) must only ever be arguments, never the format.
#pragma once

#include "core/CxxMsg.h"
#include "platform/windows/MessageBox.h"

class CWnd;

class CxxGlobal {
public:
    CxxGlobal();
    CxxGlobal(const CxxGlobal&) = delete;
    CxxGlobal& operator=(const CxxGlobal&) = delete;
    // Stops the hook timer and clears the global pointer.
    virtual ~CxxGlobal();

    // Sets started and registers the timer hook that ticks the global object.
    virtual bool Start();
    // Empties the message table.
    virtual void Shutdown();
    // The periodic work of the engine; nothing in the base.
    virtual void Tick();
    // Drives the tick hook from a 5 ms thread timer; true when the timer was made.
    virtual bool StartHookTimer();
    virtual void StopHookTimer();

    // The global object, or null outside its lifetime.
    static CxxGlobal* Get();
    // The timer hook Start registers: ticks the global object there is, if any.
    static void TickCurrent();

    bool m_started = false;
    CxxMsg m_msg;

    // --- message boxes ------------------------------------------------------------------
    // Each formats like CxxTString::Format (at most 1023 characters) and shows the text in
    // the foreground with the program's caption.
    template <class... A>
    static bool ErrorBox(const char16_t* format, const A&... args) {
        ShowMessageBox(CxxFormat(format, args...), MB_ICONERROR | MB_OK);
        return false;
    }
    template <class... A>
    static bool InfoBox(const char16_t* format, const A&... args) {
        ShowMessageBox(CxxFormat(format, args...), MB_ICONINFORMATION | MB_OK);
        return false;
    }
    template <class... A>
    static bool AskYesNo(const char16_t* format, const A&... args) {
        return ShowMessageBox(CxxFormat(format, args...), MB_ICONQUESTION | MB_YESNO) == IDYES;
    }
    template <class... A>
    static bool AskOkCancel(const char16_t* format, const A&... args) {
        return ShowMessageBox(CxxFormat(format, args...), MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
    }
    // The message text of a number is the format.
    template <class... A>
    static bool ErrorBoxById(UINT id, const A&... args) {
        ShowMessageBox(CxxFormat(MessageText(id).c_str(), args...), MB_ICONERROR | MB_OK);
        return false;
    }
    template <class... A>
    static bool WarningBoxById(UINT id, const A&... args) {
        ShowMessageBox(CxxFormat(MessageText(id).c_str(), args...), MB_ICONWARNING | MB_OK);
        return false;
    }
    template <class... A>
    static bool OkCancelBoxById(UINT id, const A&... args) {
        return ShowMessageBox(CxxFormat(MessageText(id).c_str(), args...), MB_ICONQUESTION | MB_OKCANCEL) ==
               IDOK;
    }
    // "Sorry, not implemented yet."
    static bool NotImplemented();

    // The framework's message box: the text as it stands, the program's caption and owner,
    // in the foreground; returns the button pressed.
    static int ShowMessageBox(const CxxTString& text, UINT type, UINT helpId = 0);

private:
    static const CxxTString& MessageText(UINT id);
};

// The message table of the global object, or a process-wide one while there is no global
// object (plain functions and tests need texts too).
CxxMsg& CxxMessages();

// The system message box: `caption` null or empty shows the program's default caption.
int AppMessageBox(CWnd* owner, const CxxTString& text, const char16_t* caption, UINT type);

// The program name shown as the caption of the core's message boxes (at most 255
// characters are kept), and the window that owns them.
void CoreSetAppName(const CxxTString& name);
const CxxTString& CoreGetAppName();
void CoreSetMainWindow(CWnd* window);
CWnd* CoreGetMainWindow();
