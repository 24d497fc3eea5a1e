// Accelerator tables: keys that stand for commands. The frames translate key messages through
// their table before anything else sees them; a match becomes WM_COMMAND with the command id
// (and 1 in the high word: "from an accelerator").
#pragma once

#include "platform/system/Resources.h"
#include "platform/base/WinUser.h"

HACCEL LoadAccelerators(HINSTANCE hInstance, const char16_t* lpTableName);
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// Copies up to count entries into the buffer (or, without one, answers how many there are).
int CopyAcceleratorTable(HACCEL hAccel, ACCEL* entries, int count);
// Virtual-key entries match key-down messages with exactly their Shift, Ctrl and Alt state;
// character entries match character messages (Alt as given). TRUE when the key was a command.
int TranslateAccelerator(HWND hWnd, HACCEL hAccel, MSG* lpMsg);
