// Decoding and encoding of image files (JPEG, PNG, GIF and what else the image readers
// know) for pictures that keep an image file's bytes unchanged and decode only to draw and
// measure. Qt's image readers and writers do the work; this header stays free of Qt.
#pragma once

#include "platform/gdi/Dib.h"

#include <cstddef>
#include <string>
#include <vector>

struct ImageCodecInfo {
    int width = 0;
    int height = 0;
    // Dots per inch the file states; 0 when it states none.
    double dpiX = 0;
    double dpiY = 0;
    // The reader's format name in lower case ("jpeg", "png", "gif", "bmp", ...).
    std::string format;
};

// The size, resolution and format of the image in the bytes; false when no reader can
// decode them.
bool ImageCodecProbe(const void* data, std::size_t size, ImageCodecInfo& info);
// The whole image as 32-bit pixels; false when it cannot be decoded.
bool ImageCodecDecode(const void* data, std::size_t size, DibPixels& out);
// JPEG file bytes of the pixels at a quality of 0 to 100, marked as 96 dots per inch.
bool ImageCodecEncodeJpeg(const DibPixels& image, int quality, std::vector<unsigned char>& out);
// PNG file bytes of the pixels (pictures written for people to look at).
bool ImageCodecEncodePng(const DibPixels& image, std::vector<unsigned char>& out);
// The conventional file extension of a reader's format name ("jpeg" gives "jpg").
std::string ImageCodecExtension(const std::string& format);
