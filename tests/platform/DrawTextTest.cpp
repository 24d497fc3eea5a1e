// Formatted text: what DrawText hands to the context's text output for each flag.
#include "platform/gdi/CDC.h"
#include "platform/qt/DeviceContextPrivate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A measuring context that records every text output and fill instead of drawing.
class RecordingContext : public DeviceContext {
public:
    // One recorded text output. The text is held as its own copy, so it stays readable after the
    // caller's buffer is gone.
    struct Out {
        int x, y;
        UINT options;
        std::u16string text;
    };
    std::vector<Out> texts;
    std::vector<RECT> fills;

    // Recording comes first, then the call goes on to the base class with the same arguments, so
    // the caller gets the base's result.
    BOOL ExtTextOutW(int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                     const INT* dx) override {
        // Exactly count characters are taken, so the text needs no terminator.
        texts.push_back(Out{x, y, options, std::u16string(text, count)});
        return DeviceContext::ExtTextOutW(x, y, options, rect, text, count, dx);
    }
    // The rectangle is copied through the pointer, so a null one must not be passed here.
    BOOL FillRect(const RECT* rect, HBRUSH brush) override {
        fills.push_back(*rect);
        return DeviceContext::FillRect(rect, brush);
    }
};

// Expected positions and sizes come from tm and W(), measured in the same context and font that
// draw, so the tests don't depend on the exact metrics of the installed font.
class DrawTextFlags : public testing::Test {
protected:
    void SetUp() override {
        // The fixture keeps this pointer to read the records later and never deletes it, so rec
        // must stay attached to dc for the whole test.
        rec = new RecordingContext;
        dc.Attach(rec);
        LOGFONTW lf;
        lf.lfHeight = -12;
        std::u16string face = u"Arial";
        face.copy(lf.lfFaceName, face.size());
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        // This has to follow SelectObject, because the metrics are those of the font selected at
        // the time.
        dc.GetTextMetrics(&tm);
    }
    LONG W(const std::u16string& s) { return dc.GetTextExtent(s).cx; }
    // Gives the recorded strings in output order. Records pile up until a test clears rec->texts,
    // so clear them between two drawings.
    std::vector<std::u16string> Lines() const {
        std::vector<std::u16string> out;
        for (auto& t : rec->texts)
            out.push_back(t.text);
        return out;
    }

    RecordingContext* rec = nullptr;
    CDC dc;
    CFont font;
    TEXTMETRICW tm;
};

TEST_F(DrawTextFlags, CalcRectMeasuresWithoutDrawing) {
    // An empty rectangle away from the origin shows that left and top stay put while right and
    // bottom are worked out from the text.
    CRect r(10, 20, 10, 20);
    int h = dc.DrawText(u"Hello world", &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(h, tm.tmHeight);
    EXPECT_EQ(r, CRect(10, 20, 10 + W(u"Hello world"), 20 + tm.tmHeight));
    EXPECT_TRUE(rec->texts.empty());

    // Two spare units are too few for a second word beside "three", and the height of 0 shows that
    // the result does not depend on the height passed in.
    CRect narrow(0, 0, W(u"three") + 2, 0);
    h = dc.DrawText(u"one two three", &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, 3 * tm.tmHeight) << "each word on its own line";
    EXPECT_LE(narrow.Width(), W(u"three") + 2);
}

TEST_F(DrawTextFlags, WordBreakKeepsWordsTogetherAndSplitsTooLongOnes) {
    // Wide enough for "one two" but not for the third word. The space at the break is not drawn,
    // and "\r\n" counts as one break, or an empty line would stand before "four".
    CRect r(0, 0, W(u"one two") + 1, 200);
    dc.DrawText(u"one two three\r\nfour", &r, DT_WORDBREAK);
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"one two", u"three", u"four"}));
    for (std::size_t i = 0; i < rec->texts.size(); ++i) {
        EXPECT_EQ(rec->texts[i].y, static_cast<int>(i) * tm.tmHeight);
        EXPECT_TRUE(rec->texts[i].options & ETO_CLIPPED);
    }
    rec->texts.clear();
    // One word wider than the rectangle has no space to break at, so it is split after the last
    // character that fits, here "abc".
    CRect tiny(0, 0, W(u"abc") + 1, 200);
    dc.DrawText(u"abcdefgh", &tiny, DT_WORDBREAK | DT_NOCLIP);
    // The number of pieces depends on the widths of the later letters, so this asks just for
    // enough of them to prove a split.
    ASSERT_GE(rec->texts.size(), 2u);
    EXPECT_EQ(rec->texts[0].text, u"abc");
    EXPECT_FALSE(rec->texts[0].options & ETO_CLIPPED);
}

TEST_F(DrawTextFlags, AlignmentInTheRectangle) {
    CRect r(0, 0, 200, 50);
    const LONG w = W(u"Mid");
    // The result is the distance from the rectangle's top to the text's bottom. With a text height
    // of 16, DT_VCENTER gives y = (50 - 16) / 2 = 17 and result 33, while DT_BOTTOM gives y = 34
    // and result 50.
    struct Case {
        UINT format;
        int x, y;
        int result;
    } cases[] = {
        {DT_SINGLELINE, 0, 0, tm.tmHeight},
        {DT_SINGLELINE | DT_CENTER, (200 - w) / 2, 0, tm.tmHeight},
        {DT_SINGLELINE | DT_RIGHT, 200 - w, 0, tm.tmHeight},
        {DT_SINGLELINE | DT_VCENTER, 0, (50 - tm.tmHeight) / 2, (50 - tm.tmHeight) / 2 + tm.tmHeight},
        {DT_SINGLELINE | DT_BOTTOM, 0, 50 - tm.tmHeight, 50},
        {DT_VCENTER, 0, 0, tm.tmHeight}, // only single lines centre vertically
    };
    for (const Case& c : cases) {
        rec->texts.clear();
        EXPECT_EQ(dc.DrawText(u"Mid", &r, c.format), c.result) << c.format;
        ASSERT_EQ(rec->texts.size(), 1u);
        EXPECT_EQ(rec->texts[0].x, c.x) << c.format;
        EXPECT_EQ(rec->texts[0].y, c.y) << c.format;
    }
}

TEST_F(DrawTextFlags, EllipsesPrefixesAndTabs) {
    // Half the text's width forces the title to be cut.
    CRect r(0, 0, W(u"A long title") / 2, 20);
    dc.DrawText(u"A long title", &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    ASSERT_EQ(rec->texts.size(), 1u);
    const std::u16string shown = rec->texts[0].text;
    EXPECT_EQ(shown.substr(shown.size() - 3), u"...");
    EXPECT_LE(W(shown), r.Width());

    rec->texts.clear();
    const std::u16string path = u"C:\\Data\\Experiments\\Pendulum\\run.txt";
    // Just wide enough for the expected result, so keeping one more letter of the folder would
    // overflow.
    CRect p(0, 0, W(u"C:\\Da...\\run.txt") + 1, 20);
    dc.DrawText(path, &p, DT_SINGLELINE | DT_PATH_ELLIPSIS);
    ASSERT_EQ(rec->texts.size(), 1u);
    EXPECT_EQ(rec->texts[0].text, u"C:\\Da...\\run.txt") << "the file name stays";

    rec->texts.clear();
    rec->fills.clear();
    CRect big(0, 0, 300, 20);
    // A single & marks the next character and vanishes, while && stands for one real &.
    dc.DrawText(u"&Open && save", &big, DT_SINGLELINE);
    ASSERT_EQ(rec->texts.size(), 1u);
    EXPECT_EQ(rec->texts[0].text, u"Open & save");
    ASSERT_EQ(rec->fills.size(), 1u) << "the prefixed O is underlined";
    EXPECT_EQ(rec->fills[0].left, 0);
    EXPECT_EQ(rec->fills[0].right, W(u"O"));
    // The text starts at y = 0, so its baseline is at tmAscent and the underline lies one unit
    // below it.
    EXPECT_EQ(rec->fills[0].top, tm.tmAscent + 1);

    rec->texts.clear();
    rec->fills.clear();
    dc.DrawText(u"&Open", &big, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(rec->texts[0].text, u"&Open");
    EXPECT_TRUE(rec->fills.empty());

    rec->texts.clear();
    dc.DrawText(u"a\tb", &big, DT_SINGLELINE | DT_EXPANDTABS);
    // The tab splits the text into two outputs and is not drawn itself. The second piece starts at
    // the first tab stop, eight average character widths from the left.
    ASSERT_EQ(rec->texts.size(), 2u);
    EXPECT_EQ(rec->texts[1].text, u"b");
    EXPECT_EQ(rec->texts[1].x, 8 * tm.tmAveCharWidth);
}

TEST_F(DrawTextFlags, EditControlDropsAPartlyVisibleLastLine) {
    // Room for one and a half lines: without DT_EDITCONTROL the half-visible second line is still
    // drawn.
    CRect r(0, 0, 300, tm.tmHeight + tm.tmHeight / 2);
    dc.DrawText(u"first\nsecond", &r, 0);
    EXPECT_EQ(rec->texts.size(), 2u);
    rec->texts.clear();
    dc.DrawText(u"first\nsecond", &r, DT_EDITCONTROL);
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"first"}));
}

} // namespace

// Widths are remembered per font made real: a font made anew from the same description
// measures as before, while any other size, weight, scale or character extra measures anew.
TEST(TextWidths, RememberedOnlyForTheSameFont) {
    auto makeFont = [](CFont& f, LONG height, LONG weight) {
        LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        std::u16string face = u"Arial";
        // copy() writes no terminator; the zeroed structure supplies it.
        face.copy(lf.lfFaceName, face.size());
        f.CreateFontIndirect(&lf);
    };
    const std::u16string text = u"Widths of this text";
    CDC dc;
    dc.Attach(new DeviceContext);
    CFont small, large, bold, smallAgain;
    makeFont(small, -12, FW_NORMAL);
    makeFont(large, -24, FW_NORMAL);
    makeFont(bold, -12, FW_BOLD);
    makeFont(smallAgain, -12, FW_NORMAL);
    // Measures under whatever character extra and mapping dc has at the time of the call, so the
    // order of the steps below matters.
    auto widthIn = [&](CFont& f) {
        dc.SelectObject(&f);
        return dc.GetTextExtent(text).cx;
    };

    const LONG first = widthIn(small);
    // With a width of 0 the comparisons below would prove nothing.
    ASSERT_GT(first, 0);
    EXPECT_NEAR(widthIn(large), 2 * first, 4);
    EXPECT_GT(widthIn(bold), first);
    EXPECT_EQ(widthIn(smallAgain), first);
    dc.SetTextCharacterExtra(2);
    // The extra is added after every character, the last one included: 19 characters give 2 * 19 =
    // 38 more.
    EXPECT_EQ(widthIn(small), first + 2 * static_cast<LONG>(text.size()));
    // Cleared so that the scaled measurement below can be compared with the first one.
    dc.SetTextCharacterExtra(0);

    // Twice the scale: the font is made real at twice the size, the logical width stays.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(2, 2);
    EXPECT_NEAR(widthIn(small), first, 2);
}

// A fill (text output without text) leaves the selected font unmade: making it real loads its
// face file and engine, which nothing drawn needs. The first text makes it.
TEST(TextWidths, AFillDoesNotMakeTheSelectedFontReal) {
    CDC dc;
    dc.Attach(new DeviceContext);
    CFont font;
    LOGFONTW lf{};
    lf.lfHeight = -14;
    lf.lfWeight = FW_BOLD;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    // Looks into the context's private state, since an early loading of the font would not show in
    // the pixels.
    const DeviceContextPrivate& d = *dc.GetSafeHdc()->Private();

    // Both ways to fill are tried, the helper and a direct opaque output of zero characters.
    dc.FillSolidRect(0, 0, 10, 10, RGB(1, 2, 3));
    const RECT r{0, 0, 10, 10};
    dc.ExtTextOut(0, 0, ETO_OPAQUE, &r, u"", 0, nullptr);
    EXPECT_EQ(d.fontCache.source, nullptr);
    dc.TextOut(0, 0, u"A", 1);
    EXPECT_NE(d.fontCache.source, nullptr);
}
