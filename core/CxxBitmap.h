// Bitmap resources for the owner-drawn buttons and bars: loaded with the button colours
// following the current system colours, or as device-independent pictures realised with a
// palette.
#pragma once

#include "platform/gdi/CGdiObject.h"

class CxxBitmap : public CBitmap {
public:
    // Loads the picture with black, dark grey, light grey and white mapped to the current
    // button text, shadow, face and highlight colours. Keeps the old picture on failure.
    bool LoadResource(UINT bitmapId);
    // Loads the picture as it is (through the palette when one is given). With no such
    // resource a null bitmap is attached and the answer is false.
    bool LoadDibResource(UINT bitmapId, CPalette* palette = nullptr);
};

// The number of colour-table entries a bitmap header announces: its used-colours count when
// set, else 2 to the power of the bit count for 8 bits or fewer, else 0.
UINT DibColorCount(const BITMAPINFOHEADER* header);
