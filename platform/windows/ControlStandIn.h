// Windows of the program that stand in for controls of a dialog template.
#pragma once

#include "platform/base/WinUser.h"

// A window drawn by the program in the place of a template's control answers the control's
// class name, as a subclassed control does: the dialog's keyboard, default-button and
// data-exchange rules keep treating it as what the template made. FALSE without a window.
BOOL KeepClassNameOf(HWND hWnd, const char16_t* className);
