// The image format that a file's first bytes announce, for readers that should go straight to
// that format's handler instead of asking every image plugin (which loads them all, with the
// libraries they need).
#pragma once

#include <QByteArray>

#include <cstddef>

// The reader's name of the format ("png", "jpeg", "gif", "bmp", "ico", "cur") for formats
// whose signature alone decides it; empty for anything else.
QByteArray ImageFormatOfSignature(const void* data, std::size_t size);
