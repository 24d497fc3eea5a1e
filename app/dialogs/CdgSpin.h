// The one reading of a spin button that every dialog uses. The up-down control left at its
// default range reports the up arrow as a change of -1 and the down arrow as +1, the sign
// the engine's stepping takes (-1 is the next larger value). In every dialog the up arrow
// raises the value shown or moves to the next entry of a list, so each reads the step
// through here rather than from the notice's own sign.
#pragma once

#include "platform/base/WinCtrls.h"

// +1 for the up arrow (raise, or the next entry), -1 for the down arrow, 0 for no change.
int CdgSpinStep(const NMUPDOWN& notice);
// The same from a WM_NOTIFY header; 0 when it is no UDN_DELTAPOS notice.
int CdgSpinStep(const NMHDR* header);
