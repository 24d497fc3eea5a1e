// The program's rendered pictures as the resource script gives them: the icons at every size
// they hold, and the graph's pointer shapes with their hot spots in the middle.
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Icons.h"
#include "platform/system/Resources.h"
#include "platform/windows/CWnd.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Whether the picture is opaque at x, y (its mask bit clear) and its size.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> mask;
    int stride = 0;
    bool Opaque(int x, int y) const {
        // Each mask row takes stride bytes, one bit a pixel with the leftmost in the high bit: x =
        // 10 is byte 1 of its row, bit 0x80 >> 2 = 0x20. Nothing checks the range, so x and y must
        // lie inside the picture.
        return !(mask[static_cast<std::size_t>(y * stride + x / 8)] & (0x80 >> (x % 8)));
    }
};

// Copies the mask out of an icon or cursor, which stays the caller's. On failure the picture has
// width 0 and infoOut is not written. On success the bitmap handles in infoOut are already
// deleted, so only its plain fields, such as the hot spot, may be used.
Picture Look(HICON icon, ICONINFO* infoOut = nullptr) {
    Picture p;
    ICONINFO info;
    if (!GetIconInfo(icon, &info))
        return p;
    BITMAP colour{}, mask{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    p.width = colour.bmWidth;
    p.height = colour.bmHeight;
    // The row length comes from the bitmap and not from width / 8, as rows can be padded.
    p.stride = mask.bmWidthBytes;
    p.mask.resize(static_cast<std::size_t>(mask.bmWidthBytes) * static_cast<std::size_t>(mask.bmHeight));
    GetBitmapBits(info.hbmMask, static_cast<LONG>(p.mask.size()), p.mask.data());
    // GetIconInfo makes new bitmaps that its caller must delete, here once the bits are copied.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    if (infoOut)
        *infoOut = info;
    return p;
}

TEST(ProgramArt, IconsHoldEverySizeWithClearCorners) {
    for (UINT id : {UINT(IDR_MAINFRAME), UINT(IDI_DOCUMENT)}) {
        for (int size : {16, 32, 48}) {
            SCOPED_TRACE(testing::Message() << id << " at " << size);
            auto icon =
                static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCE(id), IMAGE_ICON, size, size, 0));
            ASSERT_NE(icon, nullptr);
            const Picture p = Look(icon);
            ASSERT_EQ(p.width, size) << "drawn for this size, not scaled";
            EXPECT_FALSE(p.Opaque(0, 0));
            EXPECT_TRUE(p.Opaque(size / 2, size / 2));
        }
    }
}

TEST(ProgramArt, PointerShapesHaveTheirHotSpotsInTheMiddle) {
    for (UINT id : {UINT(IDC_GRAPH_BUSY), UINT(IDC_VALUE_AXIS_CAPTION), UINT(IDC_VALUE_AXIS_TO_MAX),
                    UINT(IDC_VALUE_AXIS_TO_MIN), UINT(IDC_BOTTOM_AXIS_CAPTION), UINT(IDC_BOTTOM_AXIS_TO_MAX),
                    UINT(IDC_BOTTOM_AXIS_TO_MIN)}) {
        SCOPED_TRACE(id);
        HCURSOR cursor = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
        ASSERT_NE(cursor, nullptr);
        ICONINFO info;
        const Picture p = Look(cursor, &info);
        // This also stops the test when Look failed, before info is read unset.
        ASSERT_EQ(p.width, 32);
        EXPECT_EQ(info.xHotspot, 16u);
        EXPECT_EQ(info.yHotspot, 16u);
        // With a stride of 4 this tests byte 16 * 4 + 2 = 66, bit 0x80.
        EXPECT_TRUE(p.Opaque(16, 16)) << "the hot spot is on the shape";
        EXPECT_FALSE(p.Opaque(0, 0));
    }
}

} // namespace
