/*
 * Checks that a font description survives each form it can take: a comma-separated text, an
 * archive, a profile entry and a real font scaled for a device. Most tests turn the description
 * into its text and compare that one string, since it carries the size, the LOGFONT values and the
 * face together. The profile test shares process-wide state, so it puts the profile path back at
 * the end. The scaling test swaps in a device context with a known resolution to make pixel
 * heights predictable.
 */
#include "core/CxxFontSpec.h"

#include "platform/gdi/CDC.h"
#include "platform/system/Profile.h"
#include "tests/common/TestSupport.h"
#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

namespace {

CxxTString Text(const CxxFontSpec& spec) {
    CxxTString t;
    spec.ToText(t);
    return t;
}

CxxTString Display(const CxxFontSpec& spec) {
    CxxTString t;
    spec.GetDisplayText(t);
    return t;
}

TEST(CxxFontSpec, NewSpecIsTheDefaultEightPointTahoma) {
    CxxFontSpec spec;
    EXPECT_EQ(GetDefaultFaceName(), u"Tahoma"); // the platform maps it onto an installed family
    // The first number is the size in tenths of a point, so 80 shows as "8 pt". The sixth is the
    // weight, and 400 adds no "Bold" to the display text.
    EXPECT_EQ(Text(spec), u"80,0,0,0,0,400,0,0,0,0,7,32,2,0,Tahoma");
    EXPECT_EQ(Display(spec), u"Tahoma 8 pt");
    EXPECT_EQ(GetDefaultFontText(), u"80,0,0,0,0,400,0,0,0,0,7,32,2,0,Tahoma");
}

TEST(CxxFontSpec, ParsingTakesAllOrNothing) {
    CxxFontSpec spec;
    // The result counts the numbers read; the face after them is not counted, so a complete text
    // gives 14.
    EXPECT_EQ(spec.FromText(u"120,-16,0,0,0,700,1,0,0,0,7,32,2,0,Times New Roman"), 14);
    EXPECT_EQ(spec.m_size, 120);
    EXPECT_EQ(spec.m_logFont.lfHeight, -16);
    EXPECT_EQ(spec.m_logFont.lfWeight, 700);
    EXPECT_EQ(spec.m_logFont.lfItalic, 1);
    EXPECT_EQ(Display(spec), u"Times New Roman Bold Italic 12 pt");
    EXPECT_EQ(spec.m_defaultSize, 80) << "only Reset sets the default size";

    // Each text below stops early: one number short, at the "x" after two numbers, and at once.
    // None may change a field, not even the size, although 90 was readable.
    const CxxTString before = Text(spec);
    EXPECT_EQ(spec.FromText(u"90,1,2,3,4,400,0,0,0,0,7,32,2"), 13);
    EXPECT_EQ(spec.FromText(u"90,1,x,3"), 2);
    EXPECT_EQ(spec.FromText(u""), 0);
    EXPECT_EQ(Text(spec), before);

    // The face is the rest of the line: commas included, longer ones cut to 31.
    spec.FromText(u"100,0,0,0,0,400,0,0,0,0,7,32,2,0,Face, with, commas");
    EXPECT_EQ(Text(spec), u"100,0,0,0,0,400,0,0,0,0,7,32,2,0,Face, with, commas");
    spec.FromText(u"100,0,0,0,0,400,0,0,0,0,7,32,2,0,ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij");
    // LF_FACESIZE is 32 with the terminator, which leaves 26 capitals and "abcde".
    EXPECT_EQ(std::u16string(spec.m_logFont.lfFaceName), u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");

    // Byte fields keep their low eight bits; %i reads hexadecimal as the C library does.
    spec.FromText(u"0x50,0,0,0,0,400,257,0,0,0,7,32,2,0,X");
    // 0x50 is 80, and 257 is 0x101, whose low byte is 1.
    EXPECT_EQ(spec.m_size, 80);
    EXPECT_EQ(spec.m_logFont.lfItalic, 1);
    EXPECT_EQ(Display(spec), u"X Italic 8 pt");
    spec.FromText(u"0,0,0,0,0,400,0,0,0,0,7,32,2,0,X");
    EXPECT_EQ(Display(spec), u"X") << "no size, no points";
}

TEST(CxxFontSpec, ArchiveAndProfileRoundTrips) {
    CxxFontSpec spec;
    spec.FromText(u"140,-19,0,900,900,700,0,1,0,0,7,32,2,0,Courier New");
    VectorArchive out(true);
    spec.Serialize(out);
    VectorArchive in(out.bytes);
    CxxFontSpec back;
    back.Serialize(in);
    EXPECT_EQ(Text(back), Text(spec));

    TempDir dir;
    CProfile& profile = AfxGetProfile();
    // The profile object is shared by the process, so its path is kept here and restored below.
    const std::string saved = profile.GetPath();
    profile.SetPath(dir.file("profile.ini"));
    spec.WriteProfile(u"Fonts", u"Graph");
    CxxFontSpec read;
    read.ReadProfile(u"Fonts", u"Graph");
    EXPECT_EQ(Text(read), Text(spec));
    CxxFontSpec untouched;
    untouched.ReadProfile(u"Fonts", u"Missing");
    EXPECT_EQ(Text(untouched), Text(CxxFontSpec()));
    profile.WriteString(u"Fonts", u"Broken", u"12,oops");
    // "12,oops" holds one number of 14, so the failed parse leaves the defaults in place.
    untouched.ReadProfile(u"Fonts", u"Broken");
    EXPECT_EQ(Text(untouched), Text(CxxFontSpec()));
    profile.SetPath(saved);
}

// An information context that reports 720 pixels per inch, so that a height in tenths of
// a point comes out as the same number of pixels.
class TenthsContext : public DeviceContext {
public:
    int GetDeviceCaps(int index) const override {
        return index == LOGPIXELSX || index == LOGPIXELSY ? 720 : DeviceContext::GetDeviceCaps(index);
    }
};

TEST(CxxFontSpec, ScaledFontHeightIsClampedAndPointsBecomePixels) {
    CxxFontSpec spec;
    CDC tenths;
    tenths.Attach(new TenthsContext);
    // At 720 pixels per inch the 80 tenths give 80 pixels, negative because LOGFONT marks a
    // character height that way. Zoom 0.0001 would give 0.008 and is raised to 1; zoom 10000 would
    // give 800000 and is held at 30000.
    struct Case {
        double zoom;
        LONG height;
    } cases[] = {{1.0, -80}, {0.0001, -1}, {10000.0, -30000}, {2.5, -200}};
    for (const Case& c : cases) {
        CFont font;
        ASSERT_TRUE(spec.CreateScaledFont(font, &tenths, c.zoom));
        LOGFONTW lf;
        font.GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, c.height) << c.zoom;
        EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");
    }

    CDC screen;
    screen.CreateIC();
    CFont font;
    ASSERT_TRUE(spec.CreateScaledFont(font, &screen, 1.0));
    LOGFONTW lf;
    font.GetLogFont(&lf);
    // 80 * 96 / 720 is 10.67, which rounds to 11.
    EXPECT_EQ(lf.lfHeight, -11) << "8 points at 96 pixels per inch";
}

} // namespace
