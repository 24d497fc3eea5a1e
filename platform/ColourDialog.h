// The desktop's colour chooser, run modally.
#pragma once

#include "platform/WinUser.h"

// Shows the chooser with *colour as its first choice (any colour, not only a palette's);
// TRUE and the chosen colour when the user ends it with OK, FALSE and *colour untouched
// otherwise. The caller brackets the run (CModalBracket).
BOOL ChooseColourModal(HWND owner, COLORREF* colour);
