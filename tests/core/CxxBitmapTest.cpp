/*
 * Checks how the palette size of a bitmap is worked out from its header, and how CxxBitmap loads
 * pictures from resources. The same picture is loaded by both methods: LoadResource maps its grey
 * and black to the system's button colours, while LoadDibResource keeps them as stored.
 */
#include "core/CxxBitmap.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/SysColors.h"

#include <gtest/gtest.h>

TEST(CxxBitmap, DibColorCountReadsTheHeader) {
    struct Case {
        // A non-zero biClrUsed wins even at 24 bits, so {7, 24, 7} gives 7. With zero, 8 bits give
        // 256 and 24 bits give 0.
        DWORD used;
        WORD bits;
        UINT count;
    } cases[] = {{0, 1, 2}, {0, 4, 16}, {0, 8, 256}, {5, 8, 5}, {0, 24, 0}, {0, 32, 0}, {7, 24, 7}};
    for (const Case& c : cases) {
        BITMAPINFOHEADER header;
        header.biClrUsed = c.used;
        header.biBitCount = c.bits;
        EXPECT_EQ(DibColorCount(&header), c.count) << c.used << " " << c.bits;
    }
    EXPECT_EQ(DibColorCount(nullptr), 0u);
}

// The program's own Key bar arrow: black on light grey.
TEST(CxxBitmap, ButtonPicturesFollowTheSystemColoursOrLoadAsTheyAre) {
    constexpr UINT kKeyUp = 21250;
    auto pixel = [](CBitmap& bitmap, int x, int y) {
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        CBitmap* old = memory.SelectObject(&bitmap);
        const COLORREF c = memory.GetPixel(x, y);
        memory.SelectObject(old);
        return c;
    };
    CxxBitmap mapped;
    ASSERT_TRUE(mapped.LoadResource(kKeyUp));
    BITMAP bm;
    mapped.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(bm.bmHeight, 16);
    EXPECT_EQ(pixel(mapped, 0, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(pixel(mapped, 7, 4), GetSysColor(COLOR_BTNTEXT));

    CxxBitmap plain;
    ASSERT_TRUE(plain.LoadDibResource(kKeyUp));
    EXPECT_EQ(pixel(plain, 0, 0), RGB(192, 192, 192));
    EXPECT_EQ(pixel(plain, 7, 4), RGB(0, 0, 0));

    EXPECT_FALSE(mapped.LoadResource(4242));
    EXPECT_NE(mapped.GetSafeHandle(), nullptr) << "a failed load keeps the picture";
    // Unlike LoadResource, a failed load here leaves the object without its earlier bitmap.
    EXPECT_FALSE(plain.LoadDibResource(4242));
    EXPECT_EQ(plain.GetSafeHandle(), nullptr);
}
