/*
 * Drives CaaPicIcon with a picture that counts how often it is asked to draw, so the tests can
 * tell a cached rendering from a fresh one. An icon borrows its source through SetSource, renders
 * it twice into a cache and then paints that cache, except on a printer, where an icon that is not
 * ghosted draws its source once. Store and load checks cover single icons and arrays, including
 * records altered byte by byte.
 */
#include "media/CaaPic.h"
#include "media/CaaPicIcon.h"
#include "platform/gdi/CDC.h"
#include "tests/media/MediaCanvas.h"
#include "tests/media/MediaFixtures.h"

#include <gtest/gtest.h>

namespace caa_pic_icon_test {

namespace {

// Paints its left half white and the top of its right half black; leaves the rest alone.
class PatchPic : public CaaPic {
public:
    bool DrawInRect(CDC* dc, const RECT& r, bool, bool) override {
        ++draws;
        // In a 40 by 40 target both middles are 20: columns 0 to 19 turn white, the upper right
        // quarter black, and the lower right quarter stays untouched.
        const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        dc->FillSolidRect(r.left, r.top, midX - r.left, r.bottom - r.top, colourLeft);
        dc->FillSolidRect(midX, r.top, r.right - midX, midY - r.top, RGB(0, 0, 0));
        return true;
    }
    COLORREF colourLeft = RGB(255, 255, 255);
    int draws = 0;
};

// The blue ground matches none of the source's colours, so a blue pixel means that nothing opaque
// was drawn there.
struct Canvas : MediaCanvas {
    Canvas(int w, int h) : MediaCanvas(w, h, RGB(0, 0, 255)) {}
};

} // namespace

TEST(IconPicture, WhiteAndBlackStayOpaqueWhereUnpaintedIsTransparent) {
    PatchPic source;
    CaaPicIcon icon;
    icon.SetSource(&source);
    Canvas canvas(40, 40);
    ASSERT_TRUE(icon.DrawInRect(&canvas.dc, RECT{0, 0, 40, 40}, true, false, false));
    // Painted pixels look the same over white and over black, so they count as opaque; the
    // unpainted one at (30, 35) differs between the two passes and lets the blue through.
    EXPECT_EQ(canvas.At(5, 20), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(30, 5), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(30, 35), RGB(0, 0, 255));
    EXPECT_EQ(source.draws, 2); // once over white, once over black
}

TEST(IconPicture, TheCacheIsReusedWithinTheSlack) {
    PatchPic source;
    CaaPicIcon icon;
    icon.m_slack = true;
    icon.SetSource(&source);
    Canvas canvas(60, 60);
    ASSERT_TRUE(icon.DrawInRect(&canvas.dc, RECT{0, 0, 40, 40}, true, false, false));
    EXPECT_EQ(source.draws, 2);
    ASSERT_TRUE(icon.DrawInRect(&canvas.dc, RECT{0, 0, 41, 41}, true, false, false));
    EXPECT_EQ(source.draws, 2);
    // The slack is measured from the size rendered, 40, not the size last drawn, 41. So 41 reuses
    // the cache, but 42 is two pixels off and costs two more draws.
    ASSERT_TRUE(icon.DrawInRect(&canvas.dc, RECT{0, 0, 42, 42}, true, false, false));
    EXPECT_EQ(source.draws, 4);
    EXPECT_EQ(icon.m_width, 42);

    // On a printer the source is drawn directly, at full quality.
    canvas.dc.m_bPrinting = TRUE;
    ASSERT_TRUE(icon.DrawInRect(&canvas.dc, RECT{0, 0, 42, 42}, true, false, false));
    EXPECT_EQ(source.draws, 5);
    canvas.dc.m_bPrinting = FALSE;
}

TEST(IconPicture, AGhostedIconShowsACheckerboardEverywhere) {
    PatchPic source;
    source.colourLeft = RGB(255, 0, 0);
    CaaPicIcon icon;
    icon.m_ghosted = true;
    icon.SetSource(&source);
    Canvas canvas(40, 40);
    canvas.dc.m_bPrinting = TRUE; // ghosted icons use their cache on printers too
    ASSERT_TRUE(icon.DrawInRect(&canvas.dc, RECT{0, 0, 40, 40}, true, false, false));
    EXPECT_EQ(source.draws, 2);
    int red = 0, blue = 0;
    // These 16 pixels lie in the red left half, so a strict alternation gives 8 of each colour.
    for (int y = 10; y < 14; ++y)
        for (int x = 4; x < 8; ++x) {
            const COLORREF c = canvas.At(x, y);
            red += c == RGB(255, 0, 0);
            blue += c == RGB(0, 0, 255);
            EXPECT_NE(canvas.At(x, y), canvas.At(x + 1, y)) << x << "," << y;
        }
    EXPECT_EQ(red, 8);
    EXPECT_EQ(blue, 8);
}

TEST(IconPicture, StoredRecordsOfEveryVersion) {
    CaaPicIcon icon;
    icon.m_keepProportions = false;
    icon.m_ghosted = true;
    icon.m_width = 16;
    Bytes stored = StoreObject(icon);
    CaaPicIcon back;
    LoadObject(stored, back);
    EXPECT_TRUE(back.m_ghosted);
    EXPECT_FALSE(back.m_keepProportions);
    EXPECT_EQ(back.m_width, 16);
    EXPECT_FALSE(back.m_valid);

    // Version 1 ends after the source: not ghosted, proportions kept.
    const std::size_t at = AfterClassName(stored, "CaaPicIcon");
    ASSERT_NE(at, std::string::npos);
    // The name has 10 letters, so 14 bytes before its end is 4 bytes before its start, where the
    // version sits. The two bytes cut next hold the ghosted and proportion flags.
    stored[at - 14] = 1;
    stored.resize(stored.size() - 2);
    CaaPicIcon old;
    LoadObject(stored, old);
    EXPECT_FALSE(old.m_ghosted);
    EXPECT_TRUE(old.m_keepProportions);
}

TEST(IconPicture, ArraysRoundTripAndRefuseImpossibleCounts) {
    CaaPicIconArray icons;
    icons.push_back(new CaaPicIcon);
    icons.push_back(nullptr);
    const Bytes stored = StoreObject(icons);
    CaaPicIconArray back;
    LoadObject(stored, back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NE(back[0], nullptr);
    EXPECT_EQ(back[1], nullptr);

    const std::size_t at = AfterClassName(stored, "CaaPicIconArray");
    ASSERT_NE(at, std::string::npos);
    // In turn: more objects than slots, a negative count, a negative object number, and a count
    // far beyond what the few stored bytes can hold.
    for (auto [count, objects] :
         {std::pair{1, 2}, std::pair{-1, 0}, std::pair{2, -1}, std::pair{100000000, 2}}) {
        Bytes bad = stored;
        std::memcpy(bad.data() + at + 4, &count, 4);
        std::memcpy(bad.data() + at + 8, &objects, 4);
        CaaPicIconArray refused;
        EXPECT_ANY_THROW(LoadObject(bad, refused)) << count << " " << objects;
    }
    PatchPic source;
    back[0]->SetSource(&source);
    // The source is destroyed before the array, so the icon must drop its pointer first. The walk
    // also has to pass over the null slot.
    back.ForgetSource(&source);
    EXPECT_EQ(back[0]->GetSource(), nullptr);
}

} // namespace caa_pic_icon_test
