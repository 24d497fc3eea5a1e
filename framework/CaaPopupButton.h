// Drop-down buttons: a text button with an arrow at its right, and the colour button that
// shows a swatch and opens the colour dialog when clicked.
#pragma once

#include "framework/CaaOwnerDrawButton.h"

class CDC;
class CDataExchange;

class CaaPopupButton : public CaaOwnerDrawButton {
public:
    bool m_thinBorder = true;
    bool m_focusMark = false;
    bool m_arrow = true;
    bool m_leftAligned = false;

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    virtual void DrawFace(CDC* dc, const RECT& face, bool pressed);
    virtual void DrawFaceDisabled(CDC* dc, const RECT& face);
    void OnPaletteChanged(CWnd* focus) override;
};

class CaaColorButton : public CaaPopupButton {
public:
    COLORREF m_colour = 0x02000000; // palette-relative black
    bool m_picked = true;           // the last colour dialog ended with OK

    void SetColour(COLORREF colour);
    COLORREF GetColour() const { return m_colour; }
    void DrawFace(CDC* dc, const RECT& face, bool pressed) override;
    void DrawFaceDisabled(CDC* dc, const RECT& face) override;
    // The click runs the colour dialog (any colour, starting from the current one); the
    // parent then gets the click as well.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Dialog data exchange of a colour button: saving reads its colour, loading sets it.
void DDX_ColorButton(CDataExchange* dx, int id, COLORREF& colour);
