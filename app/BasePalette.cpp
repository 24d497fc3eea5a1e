/*
 * Joins a fixed colour table and the caller's colours into one list, and feeds that list to a
 * logical palette.
 */
#include "app/BasePalette.h"

#include "framework/CaaPalette.h"

namespace {

// The high byte 2 is the PALETTERGB flag; below it the order is blue, green, red, so 0x2FF0000 is
// blue.
constexpr COLORREF kBaseColours[] = {
    0x2FFFFFF, 0x2F0F0F0, 0x2E0E0E0, 0x2C0C0C0, 0x2A0A0A0, 0x2808080, 0x2404040,
    0x2202020, 0x2000000, 0x2FF0000, 0x200FFFF, 0x200FF00, 0x20000FF, 0x280FFFF,
    0x2008000, 0x2808000, 0x2FFFF00, 0x2000080, 0x2FF00FF,
};

} // namespace

std::vector<COLORREF> BasePaletteColours(const COLORREF* userColours, std::size_t count) {
    std::vector<COLORREF> colours(std::begin(kBaseColours), std::end(kBaseColours));
    // Null leaves the fixed colours alone whatever count says; otherwise count entries must be
    // readable.
    if (userColours)
        colours.insert(colours.end(), userColours, userColours + count);
    return colours;
}

void AddBasePaletteColours(CaaLogicalPalette& palette, const COLORREF* userColours, std::size_t count) {
    for (COLORREF colour : BasePaletteColours(userColours, count))
        palette.AddColor(colour, 1);
}
