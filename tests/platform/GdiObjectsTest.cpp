// GDI objects by handle and their wrappers: selection, deletion, stale handles, stock
// objects, colours, fonts and their faces.
#include "platform/gdi/CDC.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Follows a handle through its life: typed while it exists, refused for the wrong use, and dead
// for good after deletion, even once another pen has been created.
TEST(GdiHandles, DeletedAndForeignHandlesAreRefused) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    ASSERT_TRUE(pen && brush);
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    RECT r{0, 0, 1, 1};
    // The cast gets the pen past the compiler, so only a check of the object's type at run time
    // can refuse it.
    EXPECT_FALSE(dc.m_hDC->FillRect(&r, reinterpret_cast<HBRUSH>(pen))) << "a pen is no brush";
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen)) << "twice";
    EXPECT_EQ(GetObjectType(pen), 0u);
    // The cast to HGDIOBJ picks the overload for raw handles rather than one for wrappers; null
    // means that nothing was selected.
    EXPECT_EQ(dc.SelectObject(static_cast<HGDIOBJ>(pen)), nullptr);
    // A new object may reuse the slot; the old handle still names nothing.
    HPEN again = CreatePen(PS_SOLID, 1, 0);
    EXPECT_NE(again, pen);
    EXPECT_EQ(GetObjectType(pen), 0u);
    DeleteObject(again);
    DeleteObject(brush);
    // Deleting a stock object reports success yet has no effect, so code that deletes whatever it
    // had selected does no harm.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN) << "stock objects stay";
}

TEST(GdiHandles, ObjectDeletedWhileSelectedKeepsDrawingUntilSelectedOut) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    // A new memory DC starts with a bitmap of one pixel, so without this one the pixel at (1, 1)
    // would lie outside the surface.
    bm.CreateBitmap(4, 4, 1, 32, nullptr);
    dc.SelectObject(&bm);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(red));
    DeleteObject(red);
    // PATCOPY fills with the selected brush, whose handle was deleted just before; a red pixel
    // proves that the DC still holds the object itself.
    dc.PatBlt(0, 0, 4, 4, PATCOPY);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
    // Selecting the old brush back still answers something other than null for the deleted one, so
    // the usual check for a failed selection does not misfire.
    EXPECT_NE(dc.SelectObject(old), nullptr);
}

TEST(GdiWrappers, SelectAnswersThePreviousObjectWhichCanBeSelectedBack) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CPen pen(PS_DASH, 1, RGB(0, 0, 255));
    // The answer is a wrapper for the pen the DC started with, the stock black one. FromHandle
    // gives the same pointer for that handle, which is why wrappers can be compared by address
    // below.
    CPen* stock = dc.SelectObject(&pen);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->m_hObject, GetStockObject(BLACK_PEN));
    EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(stock->m_hObject)), stock) << "one wrapper per handle";
    EXPECT_EQ(dc.SelectObject(stock), &pen);
    EXPECT_EQ(dc.GetCurrentPen(), stock);

    LOGPEN lp;
    // The result is the number of bytes filled in, so a full LOGPEN counts as success.
    ASSERT_EQ(pen.GetLogPen(&lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, PS_DASH);
    // Width 5 with PS_DASH reads back as PS_SOLID, while the pen of width 1 above keeps its
    // dashes.
    CPen wide(PS_DASH, 5, RGB(0, 0, 0));
    wide.GetLogPen(&lp);
    EXPECT_EQ(lp.lopnStyle, PS_SOLID) << "styled lines exist only one pixel wide";

    // A bitmap is drawn on by one memory DC at a time.
    CBitmap bm;
    bm.CreateBitmap(2, 2, 1, 32, nullptr);
    CDC other;
    other.CreateCompatibleDC(nullptr);
    ASSERT_NE(dc.SelectObject(&bm), nullptr);
    EXPECT_EQ(other.SelectObject(&bm), nullptr);
    CBitmap replacement;
    replacement.CreateBitmap(1, 1, 1, 32, nullptr);
    // Selecting another bitmap is what releases the first one, so this has to come before the
    // second DC tries again.
    EXPECT_EQ(dc.SelectObject(&replacement), &bm);
    EXPECT_NE(other.SelectObject(&bm), nullptr) << "free again once the first DC let go";
}

TEST(GdiWrappers, DeletingTheDcBehindAWrapperLeavesTheWrapperEmpty) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HDC raw = dc.m_hDC;
    // No temporary wrapper is made here: the handle already belongs to dc, so the lookup finds
    // that very object.
    CDC* temp = CDC::FromHandle(raw);
    EXPECT_EQ(temp, &dc);
    // The global function is called with the raw handle, behind the wrapper's back. The wrapper is
    // emptied all the same, so its own DeleteDC then has nothing to delete and answers false.
    DeleteDC(raw);
    EXPECT_EQ(dc.m_hDC, nullptr);
    EXPECT_FALSE(dc.DeleteDC());
}

TEST(Colours, PaletteRelativeAndIndexedFormsOnATrueColourSurface) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    // Three pixels in a row, one for each way of giving a colour tried below.
    bm.CreateBitmap(3, 1, 1, 32, nullptr);
    dc.SelectObject(&bm);
    // The high byte 2 marks a palette-relative colour and the rest reads blue, green, red from the
    // top: 0x10, 0x20, 0x30. The pixel reads back as plain RGB without the mark.
    dc.SetPixel(0, 0, 0x02102030);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0x30, 0x20, 0x10));
    dc.SetPixel(1, 0, PALETTEINDEX(13)); // the default palette's red
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(255, 0, 0));

    // LOGPALETTE is a header with a trailing array of entries, so it needs storage sized by hand
    // for the two entries used.
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 2;
    lp->palPalEntry[0] = PALETTEENTRY{9, 8, 7, 0};
    lp->palPalEntry[1] = PALETTEENTRY{1, 2, 3, 0};
    CPalette pal;
    ASSERT_TRUE(pal.CreatePalette(lp));
    EXPECT_EQ(pal.GetEntryCount(), 2);
    CPalette* old = dc.SelectPalette(&pal, FALSE);
    EXPECT_EQ(dc.RealizePalette(), 0u) << "nothing remapped";
    // The same kind of index now goes through the selected palette instead of the default one:
    // entry 1 is (1, 2, 3).
    dc.SetPixel(2, 0, PALETTEINDEX(1));
    EXPECT_EQ(dc.GetPixel(2, 0), RGB(1, 2, 3));
    // Entry 0, (9, 8, 7), differs by 1 in red only; entry 1 is off by 9, 6 and 5 or less in the
    // three channels, so 0 is nearest.
    EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(10, 8, 7)), 0u);
    // The old palette goes back in before pal is destroyed at the end of the test, which happens
    // ahead of dc because pal was declared later.
    dc.SelectPalette(old, TRUE);
    EXPECT_EQ(dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
}

// The name must fit into lfFaceName, since the copy is bounded only by the length of the name
// itself.
LOGFONTW Face(const char16_t* face, LONG height) {
    LOGFONTW lf;
    lf.lfHeight = height;
    std::u16string f(face);
    f.copy(lf.lfFaceName, f.size());
    return lf;
}

TEST(Fonts, FacesMapOntoInstalledFamiliesAndHeightsFollowTheSign) {
    CDC dc;
    dc.CreateIC();
    // Creates the font, measures with it and selects the old one back before the local CFont is
    // destroyed. A failed ASSERT leaves only this lambda, not the whole test.
    auto metrics = [&](const LOGFONTW& lf, TEXTMETRICW& tm, CSize* text = nullptr) {
        CFont f;
        ASSERT_TRUE(f.CreateFontIndirect(&lf));
        CFont* old = dc.SelectObject(&f);
        dc.GetTextMetrics(&tm);
        if (text)
            *text = dc.GetTextExtent(u"Metric twins");
        dc.SelectObject(old);
    };
    TEXTMETRICW arial, liberation, cell, tahoma;
    CSize arialText, liberationText;
    metrics(Face(u"Arial", -16), arial, &arialText);
    metrics(Face(u"Liberation Sans", -16), liberation, &liberationText);
    EXPECT_EQ(arialText, liberationText) << "Arial is drawn with its metric twin";
    // With height -16 the characters take 16 pixels and the internal leading comes on top: a cell
    // of 18 would have a leading of 2.
    EXPECT_EQ(arial.tmInternalLeading, arial.tmHeight - 16) << "negative: character height";
    metrics(Face(u"Arial", 16), cell);
    EXPECT_NEAR(cell.tmHeight, 16, 1) << "positive: cell height";
    metrics(Face(u"Tahoma", -16), tahoma);
    EXPECT_TRUE(tahoma.tmPitchAndFamily & TMPF_TRUETYPE);
    EXPECT_TRUE(tahoma.tmPitchAndFamily & TMPF_FIXED_PITCH) << "the flag that means variable pitch";
    TEXTMETRICW mono;
    metrics(Face(u"Courier New", -16), mono);
    EXPECT_FALSE(mono.tmPitchAndFamily & TMPF_FIXED_PITCH);
    // In a fixed-pitch face all characters are equally wide, so average and maximum must agree.
    EXPECT_EQ(mono.tmAveCharWidth, mono.tmMaxCharWidth);
    LOGFONTW bold = Face(u"Arial", -16);
    bold.lfWeight = FW_BOLD;
    TEXTMETRICW b;
    metrics(bold, b);
    EXPECT_EQ(b.tmWeight, FW_BOLD);
    EXPECT_GT(b.tmAveCharWidth, arial.tmAveCharWidth);

    std::set<std::u16string> families;
    // The callback is a plain function pointer and can capture nothing, so the set travels through
    // the LPARAM. Returning 1 keeps the enumeration going; 0 would stop it.
    EnumFontFamiliesExW(
        dc.m_hDC, nullptr,
        [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM data) {
            EXPECT_EQ(type, TRUETYPE_FONTTYPE);
            reinterpret_cast<std::set<std::u16string>*>(data)->insert(lf->lfFaceName);
            return 1;
        },
        reinterpret_cast<LPARAM>(&families), 0);
    for (const char16_t* f : {u"Arial", u"Times New Roman", u"Tahoma", u"MS Sans Serif", u"Liberation Sans"})
        EXPECT_TRUE(families.count(f)) << std::string(f, f + std::char_traits<char16_t>::length(f));
    // Guards against a list that would contain just any name asked for.
    EXPECT_FALSE(families.count(u"No Such Face"));
}

TEST(Fonts, PointFontsFollowTheDeviceResolution) {
    CDC screen;
    screen.CreateIC();
    CFont f;
    // The size is in tenths of a point: 120 is 12 points, and 12 * 96 / 72 = 16 pixels, negative
    // because it is a character height.
    ASSERT_TRUE(f.CreatePointFont(120, u"Arial", &screen));
    LOGFONTW lf;
    f.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -16) << "12 points at 96 pixels per inch";
    // The mapping mode changes the logical unit to 1/1440 inch, so the same 12 points become 12 *
    // 20 = 240 units.
    screen.SetMapMode(MM_TWIPS);
    CFont twips;
    twips.CreatePointFont(120, u"Arial", &screen);
    twips.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -240) << "12 points in twips";
}

} // namespace
