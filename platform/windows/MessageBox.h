// Message boxes show on screen; tests install a recording hook that answers as the test
// says, so everything below the windows can be tested without a screen.
#pragma once

#include "platform/base/WinDef.h"

#include <functional>
#include <string>

class CWnd;

// Type flags: buttons (low nibble), icon, default button, modality.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// Answers (the button pressed).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
    CWnd* owner = nullptr;
    std::u16string text;
    std::u16string caption; // empty: the program's default caption
    UINT type = MB_OK;
};

using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Installs the hook and returns the previous one; null shows the boxes on screen again.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Shows a box through the hook and returns the button pressed.
int MessageBoxW(CWnd* owner, const std::u16string& text, const std::u16string& caption, UINT type);

// The answer of the default button of a box of that type.
int DefaultMessageBoxAnswer(UINT type);

// The box on screen: a toolkit message box with the buttons, icon and default button of the
// type, over the owner's top-level window and inside a modal bracket (ModalBracket.h). An
// empty caption shows the application's name. Called from a worker thread, it runs on the
// user-interface thread and the caller waits. Without a screen anyone sees, the text goes to
// the error output and the box answers as its default button.
int ShowScreenMessageBox(const MessageBoxRequest& request);
