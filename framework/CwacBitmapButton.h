// Classic owner-drawn picture controls of the bars and dialogs: a push button with four
// state pictures (loaded, or built once from one source picture with frames, focus marks
// and a drop-down arrow), the same button repeating its command while held, a static that
// switches between two pictures, and the frame and picture drawing they share.
#pragma once

#include "core/CxxBitmap.h"
#include "framework/CaaOwnerDrawButton.h"
#include "framework/CaaWndTimer.h"

class CDC;

// --- shared drawing (all in system colours) ---------------------------------------------------
void DrawRaisedBorder(CDC* dc, const RECT& rect);
void DrawSunkenBorder(CDC* dc, const RECT& rect);
void Draw3DFrame(CDC* dc, const RECT& rect, COLORREF outerBottomRight, COLORREF innerBottomRight,
                 COLORREF outerTopLeft, COLORREF innerTopLeft);
void DrawRaised3D(CDC* dc, const RECT& rect);
void DrawSunken3D(CDC* dc, const RECT& rect);
void DrawDefaultFrame(CDC* dc, const RECT& rect);
void DrawFocusInset2(CDC* dc, const RECT& rect);
void DrawFocusInset4(CDC* dc, const RECT& rect);
// The picture centred in the rectangle (cut evenly at both sides when larger), one pixel
// further right and down when pressed, on the face colour or the picture's own top-left
// colour.
void DrawBitmapCentred(CDC* dc, const RECT& rect, CBitmap* bitmap, bool pressed, bool faceBackground);
// The picture's silhouette, embossed in highlight and shadow on the face colour.
void DrawBitmapDisabled(CDC* dc, const RECT& rect, CBitmap* bitmap, bool faceBackground);
// The bitmap copied to the rectangle's corner at the rectangle's size.
void DrawStateBitmap(CDC* dc, const RECT& rect, CBitmap* bitmap);

// The bitmap button of the framework: four state pictures, the one for the state drawn at
// the top-left corner.
class CaaBitmapButtonBase : public CaaOwnerDrawButton {
public:
    // Plain pictures; the normal one is required. True when every requested one loaded.
    BOOL LoadBitmaps(UINT normal, UINT selected = 0, UINT focused = 0, UINT disabled = 0);
    // The window takes the normal picture's size.
    virtual void SizeToContent();
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;

protected:
    // The picture for an owner-draw state, or null when not even the normal one exists.
    CBitmap* PictureFor(UINT state);
};

class CwacBitmapButton : public CaaBitmapButtonBase {
public:
    bool m_latched = false;
    bool m_mappedColours = false;
    bool m_thinBorder = true;
    bool m_focusMark = false;
    bool m_arrow = false;
    bool m_sizeToPicture = false;
    bool m_faceBackground = false;

    // Attaches the control; the pictures are the program's to load (resources are found by
    // number only). True when already attached.
    virtual bool AutoLoadOnce(UINT id, CWnd* parent);
    // The state pictures are drawn when the button is first drawn: many bar and dialog
    // buttons start hidden, and drawing them is most of what making them costs.
    virtual bool SubclassAndBuild(CWnd* parent, UINT id, UINT bitmapId);
    virtual bool SubclassAndLoad(CWnd* parent, UINT id, UINT normal, UINT selected, UINT focused,
                                 UINT disabled);

    bool LoadStateBitmap(CBitmap& bitmap, UINT id);
    bool LoadBitmaps(UINT normal, UINT selected, UINT focused, UINT disabled);
    bool LoadAndBuild(UINT bitmapId, bool redraw);
    bool BuildStateBitmaps(CBitmap& source, bool redraw);
    // Draws the state pictures a button made with SubclassAndBuild still owes; they come out
    // as BuildStateBitmaps would have drawn them at the time.
    void MakeStateBitmaps();
    // True when the button has its normal picture or will draw it when first needed.
    bool HasPicture() const;
    void SizeToContent() override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void PaintNormal();
    void OnPaletteChanged(CWnd* focus) override;

private:
    // Where each part of a state picture goes, and the looks, as of the build's request.
    struct StateLayout {
        RECT whole{};
        RECT picture{};
        RECT arrow{};
        bool latched = false;
        bool thinBorder = true;
        bool focusMark = false;
        bool arrowShown = false;
        bool faceBackground = false;
    };
    StateLayout LayoutFor(CBitmap& source);
    void DrawStates(CBitmap& source, const StateLayout& layout);
    void DropOwedStates();

    CBitmap m_owedSource;
    StateLayout m_owedLayout;
    bool m_statesOwed = false;
};

// Sends its command to the main window at the press and, after half a second, once per
// timer tick while it is held.
class CwacBitmapButtonRepeater : public CwacBitmapButton {
public:
    CwacBitmapButtonRepeater();

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void OnCaptureChanged(CWnd* wnd) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

    // The timer period: the stored interval, or when it is 0 one derived from the keyboard
    // repeat speed.
    UINT RepeatInterval();
    bool IsRepeating() const { return m_timer.IsRunning(); }

    CaaWndTimer m_timer; // its id is the button's own
    DWORD m_count = 0;
    DWORD m_pressTime = 0;
    UINT m_interval = 15;
    UINT m_commandId = 0;

private:
    void StartRepeat();
    void StopRepeat();
    void Fire();
};

// A static picture switching between two bitmaps.
class CwacBitmapStatic : public CWnd {
public:
    bool LoadBitmap(UINT bitmapId, int index);
    void ShowBitmap(int index);
    bool SubclassWithBitmaps(CWnd* parent, UINT id, UINT firstId, UINT secondId);
    HBITMAP GetShownBitmap() const { return m_shown; }
    void OnPaint() override;

    CxxBitmap m_bitmaps[2];
    bool m_mappedColours = false;

private:
    HBITMAP m_shown = nullptr;
};
