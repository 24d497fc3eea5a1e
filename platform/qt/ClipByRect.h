// Painting under a clip of many rectangles, one rectangle at a time.
#pragma once

#include <QPainter>
#include <QRegion>

namespace winqt {

// Calls `draw` once for each rectangle of `region` with the painter clipped to that rectangle
// alone (within what the toolkit lets the painter reach), which draws the same pixels as one
// call under the whole region. Under a clip of many rectangles (a window whose children cut
// holes in what it shows) the raster engine blends a picture, a fill or a line row by row,
// and hands the rows of anything tall to worker threads it starts for that and keeps (two
// threads and their memory for good); clipped to one rectangle, a picture is copied as a
// plain move of memory and a fill or a line covers a rectangle.
template <typename Draw>
void DrawRectByRect(QPainter& painter, const QRegion& region, const Draw& draw) {
    for (const QRect& r : region) {
        painter.setClipRect(r);
        draw();
    }
}

} // namespace winqt
