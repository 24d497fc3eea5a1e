/*
 * Checks the drawing of edges, push button frames, image lists and visual style parts. The drawing
 * tests paint on a small memory surface filled with one known colour, then compare chosen pixels
 * with system colours or with the source picture. The image list tests cut a strip into pictures
 * and hold these against the list's own colour and mask bitmaps, or against a second list built
 * another way. The visual style tests open a theme by class name, query it and close it. Image
 * lists and themes are plain handles that each test gives back itself, while bitmaps and device
 * contexts go with the objects that hold them.
 */
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/OwnerDraw.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/UxTheme.h"
#include "platform/qt/AlphaImage.h"
#include "platform/qt/GdiObjectData.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

namespace {

// A 32-bit bitmap selected into a memory device context for as long as the surface lives, so a
// test can draw through dc and read the result back with At.
struct Surface {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Surface(int w, int h, COLORREF fill) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        // The bitmap selected before is kept, because the destructor and the tests that lend the
        // bitmap out need it to take ours out of the context.
        old = dc.SelectObject(&bitmap);
        RECT all{0, 0, w, h};
        dc.FillSolidRect(&all, fill);
    }
    // Runs before the members are destroyed, so the bitmap is no longer selected in the context
    // when it is deleted.
    ~Surface() { dc.SelectObject(old); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
};

// Serves as the fill that shows a pixel was left untouched, and as the mask colour of the strips
// further down.
constexpr COLORREF kBack = RGB(255, 0, 255);

} // namespace

TEST(OwnerDraw, EdgesUseTheSystemColoursAndAdjustOnlyWhenAsked) {
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    // Colours expected for the two one-pixel rings of an edge. The outer ring lies at 0 and 9 of
    // the 10 pixel square, the inner one at 1 and 8.
    struct Case {
        UINT edge;
        COLORREF outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    } cases[] = {
        {EDGE_RAISED, light, dark, highlight, shadow},
        {EDGE_SUNKEN, shadow, highlight, dark, light},
        {EDGE_ETCHED, shadow, highlight, highlight, shadow},
    };
    for (const Case& c : cases) {
        Surface s(10, 10, kBack);
        RECT r{0, 0, 10, 10};
        ASSERT_TRUE(DrawEdge(s.dc, &r, c.edge, BF_RECT));
        EXPECT_EQ(r.right, 10) << "unchanged without BF_ADJUST";
        // The samples are taken at 3 along each side, clear of the corners, where two sides with
        // different colours meet.
        EXPECT_EQ(s.At(3, 0), c.outerTopLeft) << c.edge;
        EXPECT_EQ(s.At(3, 9), c.outerBottomRight) << c.edge;
        EXPECT_EQ(s.At(1, 3), c.innerTopLeft) << c.edge;
        EXPECT_EQ(s.At(8, 3), c.innerBottomRight) << c.edge;
        EXPECT_EQ(s.At(5, 5), kBack) << "no middle unless asked";
    }
    Surface s(10, 10, kBack);
    RECT r{0, 0, 10, 10};
    // Without BF_RIGHT and BF_BOTTOM only the left and top move in, by one pixel for each ring,
    // from 0 to 2. The middle then reaches the undrawn right side, which is why the pixel at x = 9
    // has the face colour too.
    DrawEdge(s.dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_MIDDLE | BF_ADJUST);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 10) << "only the sides drawn move";
    EXPECT_EQ(s.At(5, 5), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(s.At(9, 5), GetSysColor(COLOR_BTNFACE));
}

TEST(OwnerDraw, PushButtonFramesShrinkToTheirContent) {
    // outer and inner are read from rows 0 and 1 of the top side. Pushing the button darkens both,
    // while the bottom right corner is the same dark shadow in either state.
    struct Case {
        UINT state;
        COLORREF outer, inner, bottomRight;
    } cases[] = {
        {DFCS_BUTTONPUSH, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DLIGHT),
         GetSysColor(COLOR_3DDKSHADOW)},
        {DFCS_BUTTONPUSH | DFCS_PUSHED, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNSHADOW),
         GetSysColor(COLOR_3DDKSHADOW)},
    };
    for (const Case& c : cases) {
        Surface s(12, 12, kBack);
        RECT r{0, 0, 12, 12};
        // DFCS_ADJUSTRECT shrinks the rectangle by the two rings on all four sides, so 0 to 12
        // becomes 2 to 10.
        ASSERT_TRUE(DrawFrameControl(s.dc, &r, DFC_BUTTON, c.state | DFCS_ADJUSTRECT));
        EXPECT_EQ(r.left, 2);
        EXPECT_EQ(r.top, 2);
        EXPECT_EQ(r.right, 10);
        EXPECT_EQ(r.bottom, 10);
        EXPECT_EQ(s.At(4, 0), c.outer) << c.state;
        EXPECT_EQ(s.At(4, 1), c.inner) << c.state;
        EXPECT_EQ(s.At(11, 11), c.bottomRight) << c.state;
        EXPECT_EQ(s.At(6, 6), GetSysColor(COLOR_BTNFACE));
    }
    Surface s(12, 12, kBack);
    RECT r{0, 0, 12, 12};
    // The state is the one accepted above, so it is the control type that is refused. The corner
    // pixel shows that nothing was drawn before the refusal.
    EXPECT_FALSE(DrawFrameControl(s.dc, &r, 3, DFCS_BUTTONPUSH)) << "only push buttons";
    EXPECT_EQ(s.At(0, 0), kBack);
}

TEST(OwnerDraw, ImageListsTakeWholeImagesAndKeepAMask) {
    HIMAGELIST list = ImageList_Create(4, 3, ILC_COLOR32 | ILC_MASK, 0, 4);
    ASSERT_NE(list, nullptr);
    // A picture without width cannot make a list.
    EXPECT_EQ(ImageList_Create(0, 3, ILC_COLOR32, 0, 1), nullptr);
    Surface strip(10, 3, RGB(0, 255, 0)); // two whole images and half of a third
    // Column 5 falls in the second picture, which starts at column 4, so the masked pixel is at
    // (1, 1) of picture 1.
    strip.dc.SetPixel(5, 1, RGB(255, 0, 255));
    // Selecting the old bitmap hands back the strip's own, which is then free of the context while
    // the list reads it. GDI lets a bitmap be selected into only one context at a time.
    CBitmap* bits = strip.dc.SelectObject(strip.old);
    // The result is the index of the first picture added: 0 for the empty list, then 2 for the
    // second call, as 10 / 4 gives two whole pictures each time.
    EXPECT_EQ(ImageList_AddMasked(list, *bits, RGB(255, 0, 255)), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    EXPECT_EQ(ImageList_AddMasked(list, *bits, RGB(255, 0, 255)), 2);
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    strip.dc.SelectObject(bits);

    IMAGEINFO info;
    ASSERT_TRUE(ImageList_GetImageInfo(list, 1, &info));
    // rcImage is the picture's place in the list's strip, so picture 1 of width 4 spans columns 4
    // to 8.
    EXPECT_EQ(info.rcImage.left, 4);
    EXPECT_EQ(info.rcImage.right, 8);
    EXPECT_FALSE(ImageList_GetImageInfo(list, 4, &info));
    // Asked again after the failed call, so that the mask read below does not rest on what a
    // failure leaves in info.
    ASSERT_TRUE(ImageList_GetImageInfo(list, 1, &info));
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(info.hbmMask));
    // The mask is read in strip coordinates: column 5 is the masked pixel of picture 1 and column
    // 6 its opaque neighbour.
    EXPECT_EQ(memory.GetPixel(5, 1), RGB(255, 255, 255)) << "transparent in the mask";
    EXPECT_EQ(memory.GetPixel(6, 1), RGB(0, 0, 0));
    memory.SelectObject(old);

    Surface target(6, 5, RGB(0, 0, 255));
    // Drawn at (1, 1), the picture covers columns 1 to 4 of the target. Its masked pixel (1, 1)
    // therefore lands on (2, 2), and column 5 is the first one past it.
    EXPECT_TRUE(ImageList_Draw(list, 1, target.dc, 1, 1, ILD_NORMAL));
    EXPECT_EQ(target.At(2, 2), RGB(0, 0, 255)) << "the masked pixel leaves the target";
    EXPECT_EQ(target.At(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(target.At(5, 1), RGB(0, 0, 255)) << "nothing outside the image";
    EXPECT_FALSE(ImageList_Draw(list, 7, target.dc, 0, 0, ILD_NORMAL));
    EXPECT_TRUE(ImageList_Destroy(list));
}

// A bar's button picture is cut from the list's strip directly; it must show exactly what
// the list's colour bitmap and mask give for that square: clear where the mask is set,
// the colour made opaque elsewhere.
TEST(OwnerDraw, ImageListPicturesMatchTheColourBitmapAndMask) {
    HIMAGELIST list = ImageList_Create(4, 3, ILC_COLOR24 | ILC_MASK, 0, 4);
    ASSERT_NE(list, nullptr);
    // Eight columns make two pictures: (0, 0) and (3, 2) are clear in picture 0, while (5, 1)
    // becomes (1, 1) of picture 1.
    Surface first(8, 3, RGB(10, 20, 30));
    first.dc.SetPixel(0, 0, kBack); // corners and an inner pixel clear, in both images
    first.dc.SetPixel(3, 2, kBack);
    first.dc.SetPixel(5, 1, kBack);
    first.dc.SetPixel(6, 1, RGB(0, 0, 0)); // black stays black and opaque
    CBitmap* bits = first.dc.SelectObject(first.old);
    ASSERT_EQ(ImageList_AddMasked(list, *bits, kBack), 0);
    first.dc.SelectObject(bits);
    Surface second(4, 3, RGB(200, 100, 50)); // added later: its image follows in the strip
    second.dc.SetPixel(2, 1, kBack);
    bits = second.dc.SelectObject(second.old);
    ASSERT_EQ(ImageList_AddMasked(list, *bits, kBack), 2);
    second.dc.SelectObject(bits);

    for (int image = 0; image < ImageList_GetImageCount(list); ++image) {
        SCOPED_TRACE(image);
        IMAGEINFO info;
        ASSERT_TRUE(ImageList_GetImageInfo(list, image, &info));
        const QImage colour = GdiLookupBitmap(info.hbmImage)->image;
        const QImage mask = GdiLookupBitmap(info.hbmMask)->image;
        // Converted to one known format with plain alpha, so that a pixel can be compared as a
        // whole number.
        const QImage picture = ImageListPicture(list, image).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), QSize(4, 3));
        int clear = 0;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Moves from the picture's column to the strip's: x = 1 of picture 1 reads column
                // 5.
                const int sx = info.rcImage.left + x;
                const bool masked = qGray(mask.pixel(sx, y)) > 127;
                // A masked pixel must be zero throughout, colour as well as alpha. Elsewhere the
                // alpha is forced to full, whatever the colour bitmap holds in its top byte.
                const QRgb want = masked ? 0u : (colour.pixel(sx, y) | 0xFF000000u);
                EXPECT_EQ(picture.pixel(x, y), want) << x << "," << y;
                clear += masked;
            }
        }
        // Counting the clear pixels keeps the comparison from passing on a mask that is blank: two
        // were set in picture 0 and one each in pictures 1 and 2.
        EXPECT_EQ(clear, image == 0 ? 2 : 1);
    }
    // Three pictures were added, so 3 is the first index past the end.
    EXPECT_TRUE(ImageListPicture(list, 3).isNull());
    EXPECT_TRUE(ImageListPicture(list, -1).isNull());
    EXPECT_TRUE(ImageListPicture(nullptr, 0).isNull());
    ImageList_Destroy(list);
}

// A list read from a bitmap resource picture by picture shows what the list cut from the
// whole decoded bitmap shows, and becomes such a list when it is added to or drawn from.
TEST(OwnerDraw, ImageListsOfResourcesShowTheStripCutWhole) {
    // Each case builds the same list in two ways: read is loaded from the resource, and whole is
    // cut from the decoded bitmap and serves as the reference.
    struct Case {
        UINT bitmap;
        int width;
        COLORREF mask;
    };
    const Case cases[] = {
        {IDB_TOOLBAR_23X20, 23, RGB(192, 192, 192)},       // 24 bits, pictures off byte bounds
        {IDB_TOOLBAR_DISABLED_48, 48, RGB(192, 192, 192)}, // the largest strip
        {IDB_SENSOR_ANGLE, 7, CLR_NONE},                   // 32 bits, a last part picture dropped
        {IDB_TOOLBAR_23X20, 23, RGB(255, 255, 255)},       // another mask colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bitmap " << c.bitmap << ", " << c.width << " wide");
        HIMAGELIST read = ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(c.bitmap), c.width, 0, c.mask);
        ASSERT_NE(read, nullptr);
        CBitmap bitmap;
        // Attach makes the CBitmap the owner of the loaded handle, so it is released at the end of
        // each case.
        bitmap.Attach(LoadBitmapW(nullptr, MAKEINTRESOURCE(c.bitmap)));
        BITMAP bm{};
        ASSERT_TRUE(bitmap.GetBitmap(&bm));
        HIMAGELIST whole = ImageList_Create(c.width, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 0);
        ASSERT_EQ(ImageList_AddMasked(whole, bitmap, c.mask), 0);
        const int count = ImageList_GetImageCount(whole);
        // The integer division drops a part picture left at the right end of the strip.
        ASSERT_EQ(count, bm.bmWidth / c.width);
        ASSERT_EQ(ImageList_GetImageCount(read), count);
        int cx = 0, cy = 0;
        ASSERT_TRUE(ImageList_GetIconSize(read, &cx, &cy));
        EXPECT_EQ(QSize(cx, cy), QSize(c.width, bm.bmHeight));
        for (int image = 0; image < count; ++image)
            ASSERT_EQ(ImageListPicture(read, image), ImageListPicture(whole, image)) << "picture " << image;
        EXPECT_TRUE(ImageListPicture(read, count).isNull());
        // A picture made later is made from the bitmap, even after the list has gone.
        HIMAGELIST gone = ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(c.bitmap), c.width, 0, c.mask);
        // Each call gives back a function that makes its picture when it is called. They are
        // obtained while the list exists and called only after it is destroyed.
        const auto first = ImageListPictureLater(gone, 0), last = ImageListPictureLater(gone, count - 1);
        const auto beyond = ImageListPictureLater(gone, count);
        ImageList_Destroy(gone);
        EXPECT_EQ(first(), ImageListPicture(whole, 0));
        EXPECT_EQ(last(), ImageListPicture(whole, count - 1));
        EXPECT_TRUE(beyond().isNull());

        // Added to, the list holds its own pictures and then the new ones.
        ASSERT_EQ(ImageList_AddMasked(read, bitmap, c.mask), count);
        ASSERT_EQ(ImageList_GetImageCount(read), 2 * count);
        // The same bitmap was added a second time, so the second half repeats the first: with 5
        // pictures, number 7 must equal number 2.
        for (int image = 0; image < 2 * count; ++image)
            ASSERT_EQ(ImageListPicture(read, image), ImageListPicture(whole, image % count))
                << "picture " << image;
        ImageList_Destroy(read);

        // Drawn from as a strip, straight after it was read.
        read = ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(c.bitmap), c.width, 0, c.mask);
        IMAGEINFO readInfo, wholeInfo;
        // A fresh list is used because the earlier one has been added to. Here the request for its
        // strip is the first thing asked of it.
        ASSERT_TRUE(ImageList_GetImageInfo(read, count - 1, &readInfo));
        ASSERT_TRUE(ImageList_GetImageInfo(whole, count - 1, &wholeInfo));
        // Whole strips are compared, not just the last picture's square, so the earlier pictures
        // must be in place as well.
        EXPECT_EQ(GdiLookupBitmap(readInfo.hbmImage)->image, GdiLookupBitmap(wholeInfo.hbmImage)->image);
        EXPECT_EQ(GdiLookupBitmap(readInfo.hbmMask)->image, GdiLookupBitmap(wholeInfo.hbmMask)->image);
        ImageList_Destroy(read);
        ImageList_Destroy(whole);
    }
    // No such bitmap, or one narrower than a picture: no list.
    EXPECT_EQ(ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(64123), 16, 0, CLR_NONE), nullptr);
    // This bitmap loads in the cases above with a width of 7, so here it is the width of 21 that
    // is refused.
    EXPECT_EQ(ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(IDB_SENSOR_ANGLE), 21, 0, CLR_NONE), nullptr);
    EXPECT_EQ(ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(IDB_SENSOR_ANGLE), 0, 0, CLR_NONE), nullptr);
}

TEST(VisualStyles, PartSizesMetricsAndColoursComeFromTheStyle) {
    HTHEME theme = OpenThemeData(nullptr, u"Button");
    ASSERT_NE(theme, nullptr);
    SIZE box{};
    ASSERT_EQ(GetThemePartSize(theme, nullptr, BP_CHECKBOX, CBS_UNCHECKEDNORMAL, nullptr, TS_TRUE, &box),
              S_OK);
    // Only loose bounds are checked, since the size is the style's to choose.
    EXPECT_GT(box.cx, 8);
    EXPECT_GT(box.cy, 8);
    // Starts at a value the check below rejects, so the call has to have written a result.
    int border = -1;
    ASSERT_EQ(GetThemeMetric(theme, nullptr, BP_PUSHBUTTON, PBS_NORMAL, TMT_BORDERSIZE, &border), S_OK);
    EXPECT_GE(border, 0);
    EXPECT_EQ(GetThemeMetric(theme, nullptr, BP_PUSHBUTTON, PBS_NORMAL, 1, &border), E_FAIL)
        << "unknown property";

    COLORREF normal = 0, disabled = 0;
    ASSERT_EQ(GetThemeColor(theme, BP_PUSHBUTTON, PBS_NORMAL, TMT_TEXTCOLOR, &normal), S_OK);
    ASSERT_EQ(GetThemeColor(theme, BP_PUSHBUTTON, PBS_DISABLED, TMT_TEXTCOLOR, &disabled), S_OK);
    EXPECT_EQ(normal, GetSysColor(COLOR_BTNTEXT));
    EXPECT_NE(normal, disabled);
    EXPECT_EQ(GetThemeSysColor(theme, COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));

    // The margins and the content rectangle tell the same.
    const RECT bounds{10, 10, 110, 40};
    RECT content;
    MARGINS margins;
    ASSERT_EQ(GetThemeBackgroundContentRect(theme, nullptr, BP_PUSHBUTTON, PBS_NORMAL, &bounds, &content),
              S_OK);
    ASSERT_EQ(
        GetThemeMargins(theme, nullptr, BP_PUSHBUTTON, PBS_NORMAL, TMT_CONTENTMARGINS, &bounds, &margins),
        S_OK);
    EXPECT_EQ(content.left, bounds.left + margins.cxLeftWidth);
    EXPECT_EQ(content.right, bounds.right - margins.cxRightWidth);
    EXPECT_GT(margins.cyTopHeight, 0);

    EXPECT_EQ(CloseThemeData(theme), S_OK);
    EXPECT_EQ(CloseThemeData(theme), E_INVALIDARG) << "a closed theme is gone";
    EXPECT_EQ(DrawThemeBackground(theme, nullptr, BP_PUSHBUTTON, PBS_NORMAL, &bounds, nullptr), E_INVALIDARG);

    // The switch names no theme or window, so it outlasts this test and must be turned on again
    // for those that follow. The checks in between are EXPECTs, which let the test go on to that
    // line even when they fail.
    EnableTheming(FALSE);
    EXPECT_FALSE(IsThemeActive());
    EXPECT_EQ(OpenThemeData(nullptr, u"BUTTON"), nullptr);
    EnableTheming(TRUE);
    EXPECT_TRUE(IsThemeActive());
}

TEST(VisualStyles, TheTooltipClassDrawsTheTipBackgroundInsideWhichTheTextGoes) {
    // Class names are separated by semicolons and tried in order. Edit is passed over here and the
    // tooltip class answers.
    HTHEME theme = OpenThemeData(nullptr, u"Edit;TOOLTIP");
    ASSERT_NE(theme, nullptr) << "the first known class of the list";
    EXPECT_TRUE(IsThemePartDefined(theme, TTP_STANDARD, TTSS_NORMAL));
    EXPECT_FALSE(IsThemePartDefined(theme, BP_CHECKBOX, 1)) << "the button parts are not the tip's";
    EXPECT_FALSE(IsThemeBackgroundPartiallyTransparent(theme, TTP_STANDARD, TTSS_NORMAL));

    Surface s(60, 30, kBack);
    // Set 5 pixels in from the surface's edges, which leaves a border to show any drawing outside.
    // Its centre is the pixel (30, 15) read below.
    const RECT bounds{5, 5, 55, 25};
    ASSERT_EQ(DrawThemeBackground(theme, s.dc.GetSafeHdc(), TTP_STANDARD, TTSS_NORMAL, &bounds, nullptr),
              S_OK);
    EXPECT_EQ(s.At(30, 15), GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(s.At(2, 2), kBack) << "nothing outside the rectangle";
    // Part 2 is not one this class draws, so the call fails although the theme, context and
    // rectangle are those that worked above.
    EXPECT_EQ(DrawThemeBackground(theme, s.dc.GetSafeHdc(), 2, 1, &bounds, nullptr), E_INVALIDARG);

    RECT content;
    ASSERT_EQ(GetThemeBackgroundContentRect(theme, nullptr, TTP_STANDARD, TTSS_NORMAL, &bounds, &content),
              S_OK);
    // The comparisons are strict on all four sides, so the text keeps at least one pixel from each
    // edge of the tip.
    EXPECT_GT(content.left, bounds.left);
    EXPECT_GT(content.top, bounds.top);
    EXPECT_LT(content.right, bounds.right);
    EXPECT_LT(content.bottom, bounds.bottom);
    EXPECT_EQ(CloseThemeData(theme), S_OK);
}
