// Long vertical segments of a wide round pen drawn as the painter's strokes of their two
// ends and one rectangle between them. A plot's dense line is mostly such segments, one per
// pixel column, and the painter's cost grows with every row it strokes.
//
// The painter rounds a cap's pixels differently from one place on the picture to another,
// so the caps stay its own: the segments at the ends are stroked where the whole one would
// have been. Only the straight middle, whose pixels are the same everywhere, is filled; its
// columns are read once per pen width from the painter's own stroke, and a width whose
// strokes do not take that shape keeps its segments whole.
#pragma once

#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QSize>

#include <vector>

// Draws through `painter` (aliased, no transform, its clip set) the middles of the long
// vertical segments of `lines` that lie whole within `surface` and whose ends are pixel
// centres, and replaces each in `lines` by its two end pieces, so that stroking `lines`
// with `pen` afterwards draws what stroking them before would have. Only a solid, opaque
// pen with round caps and joins, a whole number of pixels wide, is taken.
void DrawVerticalStrokes(QPainter& painter, QSize surface, const QPen& pen, std::vector<QLineF>& lines);
