// Push buttons that draw themselves with the visual styles when a theme is open and with
// classic 3-D frames otherwise, and their variants with pictures, image lists and drop-down
// arrows. Owners set the three flags directly.
#pragma once

#include "core/CxxBitmap.h"
#include "framework/CaaOwnerDrawButton.h"
#include "framework/CwactDraw.h"

class CwactButton : public CaaOwnerDrawButton {
public:
    CwactButton() = default;
    ~CwactButton() override;

    CwactDraw m_draw;
    bool m_showFocus = false;
    bool m_drawFrame = true;
    bool m_frameWhenHot = false;

    // Attaches to the dialog's control: opens the theme and, when themed, lets the button
    // paint through custom drawing. 1 on success, 0 when the control cannot be taken.
    BOOL SubclassDlgItem(UINT id, CWnd* parent) override;
    virtual void Draw();
    virtual void DrawThemed();
    virtual void DrawClassic();
    virtual void DrawContent();

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT create) override;
};

class CwactButtonBMP : public CwactButton {
public:
    // False when the picture cannot be loaded (the old one stays).
    bool LoadBitmap(UINT resourceId, bool mapColours, int scale);
    void GetImageRect(const RECT& content, RECT* out) const;
    void DrawContent() override;

    CxxBitmap m_bitmap;
    CBitmap* m_shown = nullptr;
    COLORREF m_mask = RGB(236, 233, 216);
    BITMAP m_description;
};

class CwactButtonIMG : public CwactButton {
public:
    void SetImageList(HIMAGELIST list, int index);
    // Fits the window around the image (and a frame, when one may be drawn).
    void SizeToImage();
    void DrawContent() override;

    HIMAGELIST m_list = nullptr;
    int m_index = 0;
    IMAGEINFO m_info;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
};

class CwactButtonIMGText : public CwactButton {
public:
    void SetImage(HIMAGELIST list, int index);
    void DrawContent() override;

    HIMAGELIST m_list = nullptr;
    int m_index = 0;
    bool m_imageAfterText = false;
    bool m_vertical = false;
};

class CwactButtonIMGIMG : public CwactButton {
public:
    void SetImages(HIMAGELIST first, HIMAGELIST second, int firstIndex, int secondIndex);
    void DrawContent() override;

    HIMAGELIST m_first = nullptr;
    HIMAGELIST m_second = nullptr;
    int m_firstIndex = 0;
    int m_secondIndex = 0;
};

class CwactButtonPopup : public CwactButton {
public:
    void DrawContent() override;

    bool m_showArrow = true;
    bool m_leftAligned = false;
};

class CwactButtonPopupBMP : public CwactButton {
public:
    bool LoadBitmap(UINT resourceId, bool mapColours, int scale);
    void DrawContent() override;

    bool m_showArrow = true;
    CxxBitmap m_bitmap;
    CBitmap* m_shown = nullptr;
    COLORREF m_mask = RGB(236, 233, 216);
    BITMAP m_description;
};

// Width of the drop-down arrow area at the right of a button's content.
constexpr int kCwactArrowWidth = 10;
