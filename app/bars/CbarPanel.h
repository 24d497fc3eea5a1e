// The base of the main frame's dialog bars (control panel, scope panels, model bar) and the
// frame drawing their groups share. The bars are refreshed on every idle pass, so every
// change goes through operations that touch a control only when its state really differs:
// anything else would make the bars flicker.
#pragma once

#include "platform/base/CObject.h"
#include "platform/docview/CDialogBar.h"

class CDC;

// Panel colours (palette-relative in the original scheme, plain RGB on a true-colour screen).
constexpr COLORREF kPanelLightFace = RGB(224, 224, 224);
constexpr COLORREF kPanelDarkFace = RGB(160, 160, 160);
constexpr COLORREF kPanelShadow = RGB(128, 128, 128);
constexpr COLORREF kPanelBlack = RGB(0, 0, 0);
constexpr COLORREF kPanelWhite = RGB(255, 255, 255);

// A raised frame: black outside with a double edge at the bottom and right, white inside at
// the top and left.
void DrawRaisedFrame(CDC* dc, const RECT& rect);
// The frame of a group's tail: no top edge, so it joins the head's frame above it.
void DrawTailFrame(CDC* dc, const RECT& rect);

class CjeDoc;

class CbarPanel : public CDialogBar {
public:
    // Shows without activating, hides, enables or disables, each only when it differs.
    static void ShowEnable(CWnd* wnd, bool show, bool enable);
    // Brings a slot's button and value field in line with what its record marks as changed,
    // then clears the marks.
    static void FlushSlot(class CbarHTData& data, CWnd& button, CWnd& text);
    void ShowEnableItem(UINT id, bool show, bool enable);
    // Sets the item's text only when it differs from what the item shows.
    void SyncItemText(UINT id, const char16_t* text);
    // The item's window rectangle in the bar's client coordinates (empty for no item).
    CRect GetItemRect(UINT id) const;
    void MoveItem(UINT id, const RECT& rect);
    // The lowest bottom edge of the bar's shown controls, in client coordinates (0 for none).
    int ShownControlsBottom() const;
    // The bar's current window size becomes the size the frame docks it at.
    void StoreDefaultSize();
    // Shows the bar without activating or reordering it; the frame's layout places it.
    void ShowBar();

    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
        return CDialogBar::Create(pParentWnd, nIDTemplate, nStyle, nID);
    }

    void OnWindowPosChanged(WINDOWPOS* pos) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // A change of visibility changes the frame's bar layout; a move alone does not.
    static void RelayoutMainFrame();
};

// A group of a panel's controls that the panel part writes as one.
class CbarGroup : public CObject {
public:
    virtual void SetOwner(CbarPanel* panel) { m_pOwner = panel; }
    CbarPanel* GetOwner() const { return m_pOwner; }

protected:
    CbarPanel* m_pOwner = nullptr;
};

class CPalette;

// The application's palette selected into a paint DC for the length of a paint. When the
// selection realised the palette anew the window is invalidated and must draw nothing now:
// the repaint that follows draws with the new palette.
class CbarPaletteScope {
public:
    CbarPaletteScope(CWnd* wnd, CDC* dc);
    ~CbarPaletteScope();
    CbarPaletteScope(const CbarPaletteScope&) = delete;
    CbarPaletteScope& operator=(const CbarPaletteScope&) = delete;
    bool Changed() const { return m_changed; }

private:
    CDC* m_dc;
    CPalette* m_previous = nullptr;
    bool m_selected = false;
    bool m_changed = false;
};

// The shown child window of a parent under a point in screen coordinates, or null.
CWnd* ChildAtScreenPoint(CWnd* parent, POINT screen);
