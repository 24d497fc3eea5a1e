// Pictures the tests keep for a person to look at: a window's 32-bit pixels, whose alpha
// byte the drawing leaves at zero, written as an opaque PNG.
#pragma once

#include "platform/gdi/ImageCodec.h"
#include "tests/common/TestSupport.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// False when the PNG could not be made; nothing is written then.
inline bool WriteOpaquePng(const std::string& path, int width, int height,
                           std::vector<std::uint32_t> pixels) {
    DibPixels image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    for (auto& p : image.pixels)
        p |= 0xFF000000u;
    std::vector<unsigned char> png;
    if (!ImageCodecEncodePng(image, png))
        return false;
    WriteBytes(path, png);
    return true;
}
