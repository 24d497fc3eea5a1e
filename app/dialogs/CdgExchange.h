// Exchanges the dialogs share beyond the dialog base's: numbers typed by the user are read
// strictly. Empty boxes, letters and numbers beyond a double's range are refused with a
// message and the dialog stays open on the box, so no record takes a value nobody typed.
#pragma once

#include "framework/CaaDialog.h"

class CjeInput;
class CjeInputs;

// A real shown with the decimal places given (the program's decimal separator); read back
// in the same form. A lenient read keeps the value, without a word, when the text is no
// number (for boxes whose value does not count at the moment).
void CdgExchangeReal(DialogExchange& dx, int id, double& value, int decimals, bool lenient = false);
// Refuses the box's text as no number: "Please enter a number.", the box focused with its
// text selected, and the exchange fails (nothing after it is read).
[[noreturn]] void CdgRefuseNumber(DialogExchange& dx, int id);
// A whole number.
void CdgExchangeInt(DialogExchange& dx, int id, int& value, bool lenient = false);
// Text of the control only when it differs from what it shows, so that a refresh does not
// make it flicker or lose the user's selection.
void CdgSetTextIfChanged(CWnd* dialog, int id, const CxxTString& text);
// Shows or hides a control and enables it the same way.
void CdgShowControl(CWnd* dialog, int id, bool shown);
void CdgEnableControl(CWnd* dialog, int id, bool enabled);

// What the dialogs read of an input of the interface.
// Offered for a choice: in use, and its sensor usable for sensing.
bool CdgInputUsable(const CjeInput& input);
// "number: sensor name".
CxxTString CdgInputName(const CjeInput& input);
// The input at the index, or null outside the list.
const CjeInput* CdgInputAt(const CjeInputs* inputs, int index);
// Decimal places and units of the input's values; 2 and none without an input.
int CdgInputDecimals(const CjeInput* input);
CxxTString CdgInputUnits(const CjeInput* input);
