// The image format that a file's first bytes announce, for readers that should go straight to
// that format's handler instead of asking every image plugin (which loads them all, with the
// libraries they need).
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstddef>

// The reader's name of the format ("png", "jpeg", "gif", "bmp", "ico", "cur") for formats
// whose signature alone decides it; empty for anything else.
QByteArray ImageFormatOfSignature(const void* data, std::size_t size);

// The first picture of `data` read as `format` (a reader's name such as "ico") by that
// format's handler alone; null when that handler cannot read it.
QImage ReadImageAs(const void* data, std::size_t size, const char* format);
