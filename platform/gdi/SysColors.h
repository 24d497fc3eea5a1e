// System colours as brushes, and the class background brushes of windows.
#pragma once

#include "platform/base/WinGdi.h"
#include "platform/base/WinUser.h"

// A shared solid brush of a system colour (never deleted by its users).
HBRUSH GetSysColorBrush(int nIndex);
// The colour a class background brush paints: a solid brush's colour, a system colour for
// the (HBRUSH)(COLOR_x + 1) form, CLR_INVALID for none.
COLORREF BrushPaintColour(HBRUSH brush);
