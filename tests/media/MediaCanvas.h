// A memory context over a 32-bit colour bitmap, filled with one colour first so that what
// a picture or a button leaves untouched can be told from what it drew.
#pragma once

#include "platform/gdi/CDC.h"

class MediaCanvas {
public:
    MediaCanvas(int w, int h, COLORREF fill) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        previous = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    ~MediaCanvas() { dc.SelectObject(previous); }
    MediaCanvas(const MediaCanvas&) = delete;
    MediaCanvas& operator=(const MediaCanvas&) = delete;

    COLORREF At(int x, int y) const { return dc.GetPixel(x, y) & 0xFFFFFF; }

    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;
};
