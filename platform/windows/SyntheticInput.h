// Mouse input handed to the toolkit as a hand on the mouse would give it: the toolkit's own
// widget under the point gets the press, move or release, so whatever the toolkit does with
// it (a tool-bar button's click, a press the program cancels) happens as on screen. For tests
// that must go through that path; the window's handlers see the messages the toolkit makes.
#pragma once

#include "platform/base/WinUser.h"

// message: WM_LBUTTONDOWN, WM_MOUSEMOVE (with the left button held) or WM_LBUTTONUP; point in
// the window's client coordinates. False when the window or the message is not one of these.
bool DeliverMouseInput(HWND hwnd, UINT message, POINT client);
