// The push-button window the framework's drawn buttons stand on. It behaves as a push button
// (pressing with the mouse capture, a click notification to the parent on release over it)
// and leaves every pixel to its owner-draw entry point: DrawItem gets the record an
// owner-drawn button control hands out, with the selected, focus, disabled and hot states.
// Without the owner-draw style the button paints through custom drawing instead: the
// NM_CUSTOMDRAW notification is reflected to the button itself (OnChildNotify), and a
// plain push button is drawn unless the button answers CDRF_SKIPDEFAULT.
#pragma once

#include "platform/windows/CWnd.h"
#include "platform/gdi/OwnerDraw.h"

class CDC;

// Puts `replacement` in the place of the parent's child window `id`: the same position, size,
// text, styles and id, the old window destroyed. The framework's stand-in for subclassing a
// dialog control into a class of the program. FALSE when the parent has no such child or
// the replacement already has a window.
BOOL ReplaceDlgItem(CWnd& replacement, UINT id, CWnd* parent, DWORD addStyle = 0);

class CaaOwnerDrawButton : public CWnd {
public:
    CaaOwnerDrawButton() = default;

    BOOL Create(const char16_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;
    // Takes the place of the parent's child window `id` (ReplaceDlgItem).
    virtual BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // The drawing entry point; the default draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);

    // The pressed look, as the button shows it while held.
    void SetState(bool pressed);
    bool GetPressed() const { return m_pressed; }
    bool IsHot() const { return m_hot; }

    // Draws the button into `dc` at once, as a paint would (tests, pictures of buttons).
    void DrawNow(CDC* dc);

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnCaptureChanged(CWnd* wnd) override;
    void OnEnable(BOOL enable) override;
    void OnSetFocus(CWnd* old) override;
    void OnKillFocus(CWnd* next) override;

protected:
    // Sends the click to the parent (WM_COMMAND with BN_CLICKED and this window).
    void NotifyClicked();
    // The owner-draw state bits of the moment.
    UINT ItemState() const;

private:
    void Paint(HDC dc, const RECT& client);
    void PaintParts(HDC dc, const RECT& client);
    bool m_pressed = false;
    bool m_tracking = false;
    bool m_hot = false;
};
