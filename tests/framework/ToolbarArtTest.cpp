// The main tool bar's picture strips, loaded the way the bar loads them: every strip must
// cut into 62 pictures of its size, each one drawn (not blank, not all mask), no two alike,
// and the disabled strips the grey form of the normal ones.
#include "framework/ToolbarImages.h"

#include "platform/gdi/CDC.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr COLORREF kMask = RGB(236, 233, 216);
constexpr int kImages = 62;
// Drawn behind each picture: where it shows through, the picture is transparent.
constexpr COLORREF kProbe = RGB(255, 0, 255);

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
    auto operator<=>(const Pixel&) const = default;
};

// The pixels of a bitmap, row by row.
std::vector<Pixel> PixelsOf(CBitmap& bitmap, int& width, int& height) {
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    width = bm.bmWidth;
    height = bm.bmHeight;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(width) * height * 4);
    bitmap.GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data());
    std::vector<Pixel> out;
    out.reserve(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < bits.size(); i += 4)
        out.push_back({bits[i + 2], bits[i + 1], bits[i]});
    return out;
}

// One picture of a list drawn over the probe colour.
std::vector<Pixel> Draw(HIMAGELIST list, int index, int width, int height) {
    CBitmap target;
    target.CreateBitmap(width, height, 1, 32, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&target);
    dc.FillSolidRect(0, 0, width, height, kProbe);
    ImageList_Draw(list, index, dc.GetSafeHdc(), 0, 0, ILD_TRANSPARENT);
    dc.SelectObject(old);
    int w = 0, h = 0;
    return PixelsOf(target, w, h);
}

bool IsProbe(const Pixel& p) {
    return p == Pixel{GetRValue(kProbe), GetGValue(kProbe), GetBValue(kProbe)};
}

struct StripCase {
    UINT normal;
    UINT disabled;
    int width;
    int height;
};

const StripCase kStrips[] = {
    {IDB_TOOLBAR_23X20, IDB_TOOLBAR_DISABLED_23X20, 23, 20},
    {IDB_TOOLBAR_24, IDB_TOOLBAR_DISABLED_24, 24, 24},
    {IDB_TOOLBAR_32, IDB_TOOLBAR_DISABLED_32, 32, 32},
    {IDB_TOOLBAR_36, IDB_TOOLBAR_DISABLED_36, 36, 36},
    {IDB_TOOLBAR_46X40, IDB_TOOLBAR_DISABLED_46X40, 46, 40},
    {IDB_TOOLBAR_48, IDB_TOOLBAR_DISABLED_48, 48, 48},
};

TEST(ToolbarArt, EveryListSizeCutsIntoSixtyTwoDrawnDistinctPicturesWithAGreyTwin) {
    for (const StripCase& c : kStrips) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ToolbarImages images;
        ASSERT_TRUE(images.LoadBitmap(ToolbarImages::kNormal, c.width, ILC_COLOR24, c.normal, kMask));
        ASSERT_TRUE(images.LoadBitmap(ToolbarImages::kDisabled, c.width, ILC_COLOR24, c.disabled, kMask));
        for (int which : {ToolbarImages::kNormal, ToolbarImages::kDisabled}) {
            HIMAGELIST list = images.GetList(which);
            EXPECT_EQ(ImageList_GetImageCount(list), kImages);
            int cx = 0, cy = 0;
            ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
            EXPECT_EQ(cx, c.width);
            EXPECT_EQ(cy, c.height);
        }

        std::set<std::vector<Pixel>> seen;
        for (int i = 0; i < kImages; ++i) {
            SCOPED_TRACE(testing::Message() << "picture " << i);
            const auto normal = Draw(images.GetList(ToolbarImages::kNormal), i, c.width, c.height);
            const auto grey = Draw(images.GetList(ToolbarImages::kDisabled), i, c.width, c.height);
            const auto drawn =
                std::count_if(normal.begin(), normal.end(), [](const Pixel& p) { return !IsProbe(p); });
            // Neither blank nor filling its cell: the mask colour round it is transparent. The
            // sparsest picture, small unjoined points, covers about a tenth of its cell.
            EXPECT_GE(drawn, c.width * c.height / 16);
            EXPECT_LT(drawn, c.width * c.height);
            std::set<Pixel> colours;
            for (const Pixel& p : normal)
                if (!IsProbe(p))
                    colours.insert(p);
            EXPECT_GE(colours.size(), 3u) << "an outline and at least two fills";
            EXPECT_TRUE(seen.insert(normal).second) << "the same as an earlier picture";

            bool saturated = false, sameShape = true, darkKept = false;
            for (std::size_t k = 0; k < grey.size(); ++k) {
                const Pixel& p = grey[k];
                sameShape = sameShape && IsProbe(p) == IsProbe(normal[k]);
                if (IsProbe(p))
                    continue;
                saturated = saturated || std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 2;
                darkKept = darkKept || p.r < 140;
            }
            EXPECT_FALSE(saturated) << "a disabled picture holds only greys";
            EXPECT_TRUE(sameShape) << "a disabled picture keeps the normal one's shape";
            EXPECT_TRUE(darkKept) << "a disabled picture keeps its outline visible";
        }
    }
}

// Settings that load one strip straight into the bar use the same pictures as the lists.
TEST(ToolbarArt, PlainStripsMatchTheNormalListStrips) {
    const struct {
        UINT plain;
        UINT normal;
        int width;
        int height;
    } cases[] = {{IDR_MAINFRAME, IDB_TOOLBAR_23X20, 23, 20},
                 {IDB_TOOLBAR_PLAIN_46X40, IDB_TOOLBAR_46X40, 46, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        CBitmap plain, normal;
        ASSERT_TRUE(plain.Attach(LoadBitmapW(nullptr, MAKEINTRESOURCE(c.plain))));
        ASSERT_TRUE(normal.Attach(LoadBitmapW(nullptr, MAKEINTRESOURCE(c.normal))));
        int w = 0, h = 0, nw = 0, nh = 0;
        const auto plainPixels = PixelsOf(plain, w, h);
        const auto normalPixels = PixelsOf(normal, nw, nh);
        EXPECT_EQ(w, kImages * c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_TRUE(plainPixels == normalPixels);
        // The corner of the first cell is the mask colour the bar makes transparent.
        EXPECT_EQ(plainPixels.front(), (Pixel{236, 233, 216}));
    }
}

} // namespace
