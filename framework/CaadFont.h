// The font dialog of the framework and the editing of a font specification with it, the
// size in tenths of a point.
#pragma once

#include "platform/controls/CommonDialogs.h"

class CxxFontSpec;

class CaadFont : public CFontDialog {
public:
    CaadFont(const LOGFONTW* lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd);
    // The framework's set-up, then centred over the application's main window.
    BOOL OnInitDialog() override;
};

// Runs the font dialog on the font description, its size converted for the window's device
// context (the screen's without a window). True, with the description changed, after OK.
bool ChooseFontSpec(CxxFontSpec& spec, CWnd* pWnd);
