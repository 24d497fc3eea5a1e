// Qt images put onto device contexts: the theme's pictures and image-list images are drawn
// by Qt with soft edges and composited onto any DC through its alpha blend, so they honour
// the DC's mapping, clipping and recording like every other drawing.
#pragma once

#include "platform/base/WinGdi.h"

#include <QImage>

#include <functional>

struct IMAGELIST;

// Blends the image (any format; its alpha counts) with its top-left corner at x, y.
BOOL DrawImageOnDC(HDC dc, int x, int y, const QImage& image);
// An opaque 32-bit bitmap of the image's pixels (alpha dropped).
HBITMAP CreateBitmapFromImage(const QImage& image);
// The pixels of a bitmap, or a null image for a bad handle.
QImage ImageOfBitmap(HBITMAP bitmap);
// One image of a list as a picture: its clear pixels transparent (0), the others opaque.
// Made from that image's square alone, without the list's colour strip and mask bitmaps.
QImage ImageListPicture(IMAGELIST* list, int index);
// The same picture made later, when it is called: from the program's bitmap where the list's
// pictures are read from it (whatever becomes of the list meanwhile), else made now and kept.
std::function<QImage()> ImageListPictureLater(IMAGELIST* list, int index);
