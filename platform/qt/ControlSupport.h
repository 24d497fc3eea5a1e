// What the dialogs need of the control widgets beyond their messages.
#pragma once

#include "platform/base/WinUser.h"

#include <string>

namespace winqt {

// Work a control can only do once its window exists and its siblings are made: an icon
// static's picture from the template, a spin button's automatic buddy.
void FinishTemplateControl(HWND control, const std::u16string& className, WORD textId, bool hasTextId);

} // namespace winqt
