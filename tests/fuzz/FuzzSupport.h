// What the fuzz targets and their seed writer share: the start-up a test program does, and
// the conversions of raw input bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Registers resources and persistent classes as start-up does, once per process; the
// toolkit runs without a display.
void FuzzStartOnce();
// The bytes as the UTF-8 text a file or download would give (invalid sequences replaced).
std::u16string FuzzText(const std::uint8_t* data, std::size_t size);
