// Flicker-free painting: a view paints into an off-screen bitmap that is then copied to the
// window in one blit. The application holds one buffer for all views; its bitmap is kept
// between paints and replaced only when an area outgrows it or the display depth changes.
// Printing and print preview draw straight to their context.
#pragma once

#include "platform/gdi/CDC.h"

#include <memory>

class CView;

class CaaBackBuffer {
public:
    CaaBackBuffer() = default;
    CaaBackBuffer(const CaaBackBuffer&) = delete;
    CaaBackBuffer& operator=(const CaaBackBuffer&) = delete;
    virtual ~CaaBackBuffer();

    // The context to paint `area` (client coordinates of the view) into: the memory context,
    // made compatible with the target and prepared by the view, or the target itself when
    // the buffer is off, the target prints, the target is a window's own picture (which the
    // screen shows only once the paint is over, so nothing flickers), or no buffer can be had.
    CDC* Begin(CView* view, COLORREF background, CDC& memory, CDC* target, const RECT& clip,
               const RECT& area);
    // Copies the painted area to the target and gives the memory context its own bitmap back.
    void End(CDC* target, CDC& memory, const RECT& area);

    const CBitmap* GetBitmap() const { return m_bitmap.get(); }

    bool m_enabled = true;
    // A window's own picture is painted straight; tests switch this off to compare the two.
    static bool s_paintWindowPicturesStraight;

private:
    std::unique_ptr<CBitmap> m_bitmap;
    HGDIOBJ m_oldBitmap = nullptr;
    CPalette* m_oldPalette = nullptr;
};
