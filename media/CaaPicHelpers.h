// Helpers of the picture kinds and the thumbnails: an off-screen renderer that draws into a
// 32-bit bitmap and hands the result over as a JPEG picture, the conversion of a picture
// into JPEG bytes, and a record that owns one moveable global memory block.
#pragma once

#include "platform/gdi/Dib.h"
#include "platform/system/GlobalMemory.h"

#include <cstdint>
#include <string>
#include <vector>

class CaaMedia;
class CaaPic;
class CaaPicJPG;
class CDC;
class CWnd;

// The drawing step of a rendering: (window, drawing context, width, height, user data).
using PictureDrawFunction = bool (*)(CWnd* window, CDC* dc, int width, int height, void* user);

class PictureRenderer {
public:
    // The size of document thumbnails, used for missing or non-positive sizes.
    static constexpr int kDefaultWidth = 285;
    static constexpr int kDefaultHeight = 178;
    // Sizes beyond this are clamped, so that no caller can ask for a bitmap memory cannot
    // hold or whose byte count overflows.
    static constexpr int kMaxSide = 4096;

    PictureRenderer() = default;

    // Draws on white and converts the bitmap to a JPEG picture of quality 90 (owned by the
    // caller). True when a picture was produced.
    bool Render(CaaPicJPG*& out, int width, int height, PictureDrawFunction draw, void* user, CWnd* window);
    bool RenderMedia(CaaPicJPG*& out, int width, int height, CaaMedia* media);

    int m_width = kDefaultWidth;
    int m_height = kDefaultHeight;
};

// A new JPEG picture of the picture's content, or null when it cannot be decoded or encoded.
CaaPicJPG* ConvertPictureToJpeg(CaaPic* picture, int quality);
// The index of the image encoder whose MIME type equals the text exactly; -1 when none.
int GetEncoderClsid(const char* mimeType, std::string* name = nullptr);
// JPEG file bytes of the image; false when encoding fails.
bool EncodeImageAsJpeg(const DibPixels& image, int quality, std::vector<unsigned char>& out);

// One owned moveable block and its size.
struct GlobalBlock {
    HGLOBAL block = nullptr;
    std::int32_t size = 0;
};
void InitGlobalBlock(GlobalBlock& record);
bool AllocGlobalBlock(GlobalBlock& record, std::int32_t size);
void* AllocAndLockGlobalBlock(GlobalBlock& record, std::int32_t size);
void* LockGlobalBlock(GlobalBlock& record);
void UnlockGlobalBlock(GlobalBlock& record);
// Frees the block even when other code still holds locks on it (up to 1000).
void FreeGlobalBlock(GlobalBlock& record);
