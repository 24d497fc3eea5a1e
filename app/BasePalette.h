// The colours the program wants in its application palette: greys from white to black,
// the primaries and their mixes, then the user's fourteen colours from the profile (the
// channel colours among them), so that every colour the program draws with has a place.
#pragma once

#include "platform/base/AfxTypes.h"

#include <cstddef>
#include <vector>

class CaaLogicalPalette;

// The nineteen palette-relative colours, then the user's colours as given (the profile holds
// fourteen).
std::vector<COLORREF> BasePaletteColours(const COLORREF* userColours, std::size_t count);
// Adds them in that order with weight 1 each.
void AddBasePaletteColours(CaaLogicalPalette& palette, const COLORREF* userColours, std::size_t count);
