// Tiling of the data windows over the main frame: each window gets a share of the area
// that follows its present shape, size and place, and never less than a minimum size.
#pragma once

#include "platform/base/WinDef.h"

// On entry each of the n rectangles holds where its window is now; on return where it goes
// inside `area`. The order of the pointers may change. Empty and inverted rectangles (a
// minimised window) count as one pixel wide and high.
void TileRectangles(const RECT& area, RECT** items, int n, int minWidth, int minHeight);
