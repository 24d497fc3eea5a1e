// The Bars and Digits display bars: bar geometry and fills, redraws of changed bars and the
// tool rectangles; the Digits grid and font fitting over fixed text metrics, value refreshes
// on offscreen images, Ctrl clicks, the context menu and the sizes kept between runs.
#include "app/bars/CbarBars.h"
#include "app/bars/CbarDigits.h"
#include "app/bars/CbarDigitsTooltipCtrlInfo.h"
#include "app/bars/CbarTooltipCtrlInfo.h"
#include "engine/acquisition/CjeDigits.h"
#include "engine/analysis/CjeMonitor.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/settings/CjeGlobal.h"
#include "platform/system/Clock.h"
#include "platform/windows/CMenu.h"
#include "tests/app/bars/PanelDocFixture.h"

#include <cmath>
#include <string>

namespace {

constexpr COLORREF kBarColour = RGB(200, 0, 0);
constexpr COLORREF kBack = RGB(255, 255, 255);
// Canvases are prefilled with this where a test must tell pixels that a draw left alone from those
// it painted. It works because it equals neither the bar colour nor the back colour.
constexpr COLORREF kUntouched = RGB(255, 0, 255);

// --- Bars bar ------------------------------------------------------------------------------

struct FillCase {
    const char* what;
    double low;
    double high;
    double value;
    bool fromZero;
    // The bar covers rows barTop up to but not including barBottom, counted from the top. When the
    // two are equal the test checks just that no row has the bar colour, so 0, 0 and 100, 100 mean
    // the same.
    int barTop; // rows of a 100-pixel slot; barTop == barBottom: no bar
    int barBottom;
};

// Each case draws one slot 100 rows high, so a row is one hundredth of the scale. For -5 on
// -10..10 a unit is 5 rows: zero lies at row 50 and the value at row 75, which gives the bar rows
// 50 to 74. With fromZero false the bar stands on the bottom of the slot instead, and with low
// equal to high it is either full or absent.
TEST(BarsBarGeometry, SlotFillsFollowTheScale) {
    const FillCase cases[] = {
        {"no value shows only the back colour", 0, 10, CbarBarsSlot::kNoValue, true, 0, 0},
        {"the wider no-value mark too", 0, 10, CbarBarsSlot::kNoValueWide, true, 0, 0},
        {"not a number shows no bar", 0, 10, std::nan(""), true, 0, 0},
        {"5 on 0..10 from zero fills the lower half", 0, 10, 5, true, 50, 100},
        {"-3 on 0..10 from zero shows no bar", 0, 10, -3, true, 100, 100},
        {"-5 on -10..10 from zero runs from the middle down", -10, 10, -5, true, 50, 75},
        {"above the range clips at the top", 0, 10, 25, true, 0, 100},
        {"low = high, at the level fills all", 5, 5, 5, false, 0, 100},
        {"low = high, below the level fills all", 5, 5, 4, false, 0, 100},
        {"low = high, above the level shows nothing", 5, 5, 6, false, 100, 100},
        {"a wild value on a narrow scale stays in the slot", 0, 1e-300, 1e300, true, 0, 100},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        BarCanvas canvas(10, 100, kUntouched);
        CbarBarsSlot slot;
        // Low, high and value go in together, since the bar's rows depend on all three; the
        // no-value marks and NaN travel through the same value argument as real readings.
        slot.Set(c.low, c.high, c.value, kBarColour, c.fromZero);
        CbarBars::DrawSlot(&canvas.dc, slot, CRect(0, 0, 10, 100));
        int bars = 0;
        int first = -1;
        // One column in the middle is enough because a bar has the same height across its width.
        // Each row must be bar or back colour: a row still in kUntouched means DrawSlot did not
        // cover the slot, and old pixels would show through on the screen.
        for (int y = 0; y < 100; ++y) {
            const COLORREF at = canvas.At(5, y);
            ASSERT_TRUE(at == kBarColour || at == kBack) << "row " << y << " left unpainted";
            if (at == kBarColour) {
                ++bars;
                if (first < 0)
                    first = y;
            }
        }
        // The count and the first row together fix the bar's place, provided its rows are
        // contiguous. The first row is compared only when there is a bar, as it stays -1
        // otherwise.
        EXPECT_EQ(bars, c.barBottom - c.barTop);
        if (bars > 0) {
            EXPECT_EQ(first, c.barTop);
        }
    }
}

// The pitch is the width divided by the count in whole pixels, and the bar is the pitch less its
// gap. With 150 pixels and 20 bars the pitch is 7 and the bar 5 wide; the 20 pitches use 140
// pixels and the last 10 stay free at the right. Below one pixel per bar both become 0, so the
// rectangles are empty rather than overlapping.
TEST(BarsBarGeometry, PitchAndGapByWidth) {
    struct Case {
        int width;
        int count;
        int pitch;
        int barWidth;
    } const cases[] = {
        {150, 20, 7, 5},                 // gap 2 from pitch 7 on
        {120, 20, 6, 5},                 // gap 1 for pitch 2 to 6
        {40, 20, 2, 1},  {20, 20, 1, 1}, // no gap at pitch 1
        {10, 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The area starts at 10, 4 and not at the origin, so a rectangle that forgot the area's
        // offset would fail.
        const CRect area(10, 4, 10 + c.width, 50);
        // The last index is tested because an error in the pitch grows with the index: at pitch 7
        // the twentieth bar must start at 10 + 19 * 7 = 143.
        for (int i : {0, 1, c.count - 1}) {
            const CRect r = CbarBars::SlotRect(area, c.count, i);
            EXPECT_EQ(r.left, 10 + i * c.pitch);
            EXPECT_EQ(r.Width(), c.barWidth);
            EXPECT_EQ(r.top, 4);
            EXPECT_EQ(r.bottom, 50);
        }
    }
}

// Puts a real Bars window of 300 by 120 into the base fixture's frame. The messages are pumped in
// the constructor, so the first layout and paint are behind the bar when a test body starts.
class BarsBar : public PanelDocFixture {
protected:
    BarsBar() {
        EXPECT_TRUE(bars.Create(&frame));
        bars.SetWindowPos(nullptr, 0, 0, 300, 120, SWP_NOZORDER | SWP_NOACTIVATE);
        frame.ShowWindow(SW_SHOW);
        bars.ShowWindow(SW_SHOW);
        AfxPumpWaitingMessages();
    }
    // Runs before the base fixture is torn down, so the bar's window goes while its parent frame
    // still exists. A test may have destroyed the window itself, in which case this is a second
    // call.
    ~BarsBar() override { bars.DestroyWindow(); }
    CRect Client() {
        CRect r;
        bars.GetClientRect(&r);
        return r;
    }
    CbarBars bars;
};

// Follows the m_changed mark of each slot: Set raises it when something differs, and both DrawAll
// and DrawChanged take it down. If Set marked equal values too, or a draw left the mark up, bars
// would be drawn again at each refresh.
TEST_F(BarsBar, RedrawDrawsOnlyChangedBarsAndUnmarksThem) {
    bars.SetSlotCount(3);
    for (int i = 0; i < 3; ++i)
        bars.GetSlot(i)->Set(0, 10, 5, kBarColour, true);
    // The full paint on a canvas of its own clears the marks that the first Set calls left, so
    // that what is drawn later comes from the second round alone.
    BarCanvas full(Client().Width(), Client().Height());
    bars.DrawAll(&full.dc);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(bars.GetSlot(i)->m_changed) << "a full paint leaves nothing to redraw";

    bars.GetSlot(1)->Set(0, 10, 8, kBarColour, true);
    bars.GetSlot(2)->Set(0, 10, 5, kBarColour, true); // no change
    // A fresh canvas in the untouched colour stands in for the screen: slots 0 and 2 must keep
    // every pixel of it, slot 1 none.
    BarCanvas canvas(Client().Width(), Client().Height(), kUntouched);
    bars.DrawChanged(&canvas.dc);
    CRect area = Client();
    // Repeats the bar's own margin of 4 pixels inside the client area. The rectangles computed
    // here match the drawn ones only as long as the two margins agree.
    area.DeflateRect(4, 4);
    for (int i = 0; i < 3; ++i) {
        const CRect slot = CbarBars::SlotRect(area, 3, i);
        const int untouched = canvas.Count(slot, kUntouched);
        if (i == 1)
            EXPECT_EQ(untouched, 0);
        else
            EXPECT_EQ(untouched, slot.Width() * slot.Height()) << "slot " << i << " was drawn";
        EXPECT_FALSE(bars.GetSlot(i)->m_changed);
    }
    const CRect second = CbarBars::SlotRect(area, 3, 1);
    // At 8 on 0..10 the lower four fifths are filled, so a pixel just above the bottom has the bar
    // colour and one just below the top the back colour.
    EXPECT_EQ(canvas.At(second.left + 1, second.bottom - 1), kBarColour);
    EXPECT_EQ(canvas.At(second.left + 1, second.top + 1), kBack);
}

// Tool rectangles depend on the layout, so they are registered by the paint and not by the resize.
// Tool ids start at 1: tool 1 belongs to slot 0 and tool 2 to slot 1.
TEST_F(BarsBar, ToolsFollowTheSlotsAndTheNextPaintAfterAResize) {
    bars.SetSlotCount(5);
    EXPECT_EQ(bars.GetTooltip().GetToolCount(), 5);
    // Going from five slots to two shows that tools of slots that no longer exist are removed;
    // adding the new ones to the old would give seven.
    bars.SetSlotCount(2);
    EXPECT_EQ(bars.GetTooltip().GetToolCount(), 2) << "every old tool is removed";
    bars.GetSlot(0)->m_toolText = u"first";
    bars.GetSlot(1)->m_toolText = u"second";
    // The texts were changed after the tools were made, so a paint is forced here; it hands the
    // new texts to the tooltip.
    bars.Invalidate();
    bars.UpdateWindow();
    AfxPumpWaitingMessages();
    EXPECT_TRUE(bars.IsLaidOut());
    EXPECT_EQ(bars.GetTooltip().GetToolText(&bars, 1), u"first");
    EXPECT_EQ(bars.GetTooltip().GetToolText(&bars, 2), u"second");

    bars.SetWindowPos(nullptr, 0, 0, 200, 90, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(bars.IsLaidOut()) << "a resize asks for a new layout";
    bars.GetSlot(1)->m_toolText = u"moved";
    // There is no Invalidate before this call. UpdateWindow paints only when some part of the
    // window is invalid, so the resize must itself have asked for the repaint.
    bars.UpdateWindow();
    AfxPumpWaitingMessages();
    EXPECT_TRUE(bars.IsLaidOut());
    EXPECT_EQ(bars.GetTooltip().GetToolCount(), 2);
    EXPECT_EQ(bars.GetTooltip().GetToolText(&bars, 2), u"moved") << "registered again at the paint";
}

// The tooltip asks its info object for the texts, and the info object reads them from the slots on
// demand. Its index is the slot's own, counted from 0, unlike the tool ids, which start at 1.
TEST_F(BarsBar, TipTextsComeFromTheSlots) {
    bars.SetSlotCount(2);
    bars.GetSlot(1)->m_name = u"A1 : v1";
    bars.GetSlot(1)->m_units = u"m/s^2";
    bars.GetSlot(1)->m_extra = u"extra";
    CxxTString name, units, extra;
    CbarTooltipCtrlInfo& info = bars.GetTooltipInfo();
    CctTooltipCtrl& tip = bars.GetTooltip();
    EXPECT_EQ(tip.GetInfo(), &info);
    EXPECT_EQ(tip.GetMaxTipWidth(), 0x7FFF);
    EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), 0x7FFF);
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 200);
    EXPECT_EQ(tip.GetDelayTime(TTDT_RESHOW), 200);
    EXPECT_TRUE(info.HasTip(1));
    info.GetName(1, name);
    info.GetUnits(1, units);
    info.GetExtra(1, extra);
    EXPECT_EQ(name, u"A1 : v1");
    EXPECT_EQ(units, u"m/s^2");
    EXPECT_EQ(extra, u"extra");
    // Indices just outside the two slots must give an empty text, not a stale one: name still
    // holds "A1 : v1" when -1 is asked.
    for (int bad : {-1, 2}) {
        info.GetName(bad, name);
        EXPECT_TRUE(name.empty());
    }
}

// The tip name is the prefix, " : ", the first name, a space and the second name; a separator goes
// away together with the part it belongs to. The bar has no window here, so the texts must come
// from the slots alone.
TEST_F(BarsBar, DigitsTipNamesJoinBothNamesBehindThePrefix) {
    CbarDigits digits{site};
    digits.SetSlots(2, true, true, true);
    digits.SetSlotTexts(0, 0x02000000, u"Voltage", u"mean", u"V", u"", u"", u"", u"", u"1.5");
    digits.SetSlotTipPrefix(0, u"V");
    digits.SetSlotTipExtra(0, u"x 1000");
    digits.SetSlotTexts(1, 0x02000000, u"Time", u"", u"s", u"", u"", u"", u"", u"2");
    CbarDigitsTooltipCtrlInfo& info = digits.GetTooltipInfo();
    CxxTString text;
    info.GetName(0, text);
    EXPECT_EQ(text, u"V : Voltage mean");
    info.GetName(1, text);
    EXPECT_EQ(text, u"Time") << "no prefix, no second name";
    info.GetUnits(0, text);
    EXPECT_EQ(text, u"V");
    info.GetExtra(0, text);
    EXPECT_EQ(text, u"x 1000");
    // Index 2 is one past the last slot. The text still holds "x 1000" from the call before, so an
    // empty result shows that it was cleared.
    info.GetName(2, text);
    EXPECT_TRUE(text.empty());
}

// --- Digits layout over fixed metrics -------------------------------------------------------

// Every character is half the font height wide and a line is one font height tall; the
// specification's own size is 12 pixels.
class FakeMeasurer : public CbarTextMeasurer {
public:
    // kOwnSize is a marker and not a height, so it must be turned into the fixed 12 before any
    // width is computed from it.
    void SelectHeight(int height) override { m_height = height == kOwnSize ? 12 : height; }
    // Logs each text before measuring it, so that a test can also check what was never measured.
    // The width is rounded down: three characters at height 67 give 201 / 2 = 100.
    CSize Text(const CxxTString& text) override {
        measured.push_back(text);
        return CSize(static_cast<int>(text.size()) * m_height / 2, m_height);
    }
    CSize Units(const CxxTString& units) override { return Text(units); }
    // Joins name and units into one string and measures that through Text, so captions appear in
    // the log as well. The style is ignored, which keeps widths independent of the user's label
    // setting.
    CSize AxisLabel(const CxxTString& name, const CxxTString& units, int) override {
        return Text(CxxTString(name + u" (" + units + u")"));
    }
    int m_height = 12;
    std::vector<CxxTString> measured;
};

// Lays out a Digits bar that has no window, by calling Layout with a client size. With the fake
// measurer the expected numbers can be worked out by hand and do not change with the fonts of the
// machine.
class DigitsLayout : public testing::Test {
protected:
    DigitsLayout() { digits.SetMeasurer(&fake); }
    // Names, units and labels are off by default, so a cell holds nothing but the value and the
    // value's height follows from the cell alone.
    void Slots(int n, const CxxTString& value, bool name = false, bool unit = false, bool label = false) {
        digits.SetSlots(n, name, unit, label);
        for (int i = 0; i < n; ++i)
            digits.GetSlot(i)->SetValue(value);
    }
    // Declared before the bar, which keeps a pointer to it: members are destroyed in reverse
    // order, so the measurer outlives the bar. The site must likewise exist before the bar is
    // built from it.
    FakeMeasurer fake;
    TestDocumentSite site;
    CbarDigits digits{site};
};

// Five slots in four columns need two rows. Filled from the top down they take 2, 2 and 1 and
// leave the fourth column empty, so that count must not be chosen whatever the shape of the client
// area.
TEST_F(DigitsLayout, ColumnsNeverLeaveTheLastOneEmpty) {
    Slots(5, u"00");
    for (const CSize& client : {CSize(100, 100), CSize(400, 100), CSize(500, 60), CSize(1000, 50),
                                CSize(60, 400), CSize(300, 170), CSize(250, 90)}) {
        digits.Layout(client.cx, client.cy);
        EXPECT_NE(digits.GetColumns(), 4) << client.cx << " x " << client.cy;
    }
}

// The layout tries the column counts and keeps the one with the tallest value. In 220 by 220, two
// columns give cells of (220 - 6 - 6) / 2 = 104 each way, while one or three columns leave about
// 67 pixels in one direction, so two win.
TEST_F(DigitsLayout, ThreeSlotsTakeTheColumnsThatGiveTheLargestDigits) {
    struct Case {
        int width;
        int height;
        int columns;
    } const cases[] = {{100, 600, 1}, {220, 220, 2}, {600, 100, 3}};
    Slots(3, u"00");
    for (const Case& c : cases) {
        digits.Layout(c.width, c.height);
        EXPECT_EQ(digits.GetColumns(), c.columns) << c.width << " x " << c.height;
        // The rows are the slots divided by the columns, rounded up: three slots in two columns
        // need (3 + 1) / 2 = 2.
        EXPECT_EQ(digits.GetRows(), (3 + c.columns - 1) / c.columns);
    }
}

TEST_F(DigitsLayout, EqualScoresKeepTheFirstColumnCount) {
    // Two square values in a square: one column of two rows and two columns of one row both
    // give height 94.
    Slots(2, u"00");
    // A margin of 3 on each side and a gap of 6 leave (200 - 6 - 6) / 2 = 94 per cell. As "00" is
    // as wide as it is high, both arrangements reach 94, and a later count replaces an earlier one
    // only if it is better.
    digits.Layout(200, 200);
    EXPECT_EQ(digits.GetValueHeight(0), 94);
    EXPECT_EQ(digits.GetColumns(), 1);
}

TEST_F(DigitsLayout, FontFitStepsDownByFourFifthsOfTheOvershoot) {
    // "000" is 1.5 h wide in a 100 x 100 cell: 100, 74, 69, 68, 67 (the first that fits).
    Slots(1, u"000");
    // The margins of 3 on each side leave a cell of 100 by 100. At height 68 the text is 204 / 2 =
    // 102 wide and too large; at 67 it is 201 / 2 = 100 and just fits, hence the content size of
    // 100 by 67.
    digits.Layout(106, 106);
    EXPECT_EQ(digits.GetValueHeight(0), 67);
    EXPECT_EQ(digits.GetContentSize(), CSize(100, 67));
}

// Covers the two stages of a client area that is too small: first margins and gaps are given up,
// then the text keeps a least height and the grid grows beyond the client.
TEST_F(DigitsLayout, SmallClientsDropMarginsThenOverflow) {
    Slots(1, u"00");
    // Margins of 3 on both sides would need 6 of the 5 pixels, so they become 0 and the cell takes
    // the whole client area.
    digits.Layout(5, 5);
    EXPECT_EQ(digits.GetMargin(), CSize(0, 0)) << "no room for margins";
    EXPECT_EQ(digits.GetGap(), CSize(0, 0));
    EXPECT_EQ(digits.GetCellSize(), CSize(5, 5));

    Slots(2, u"0000");
    // At height 2 "0000" is still 4 * 2 / 2 = 4 pixels wide in a client of 3, but the fit goes no
    // lower. The cell then grows to the text instead of cutting it.
    digits.Layout(3, 3);
    EXPECT_EQ(digits.GetValueHeight(0), 2) << "the fit stops at height 2";
    EXPECT_EQ(digits.GetContentSize(), CSize(4, 2));
    EXPECT_EQ(digits.GetCellSize(), digits.GetContentSize()) << "cells take the content size";
    EXPECT_EQ(digits.GetOrigin(), CPoint(0, 0));
    // Cells 4 wide cannot stay within 3 pixels: the second cell ends at 4 in a single column and
    // at 8 beside the first. The test therefore does not depend on which arrangement is chosen.
    EXPECT_EQ(digits.GetSlot(1)->m_cell.left + digits.GetSlot(1)->m_cell.Width() > 3 ||
                  digits.GetSlot(1)->m_cell.bottom > 3,
              true)
        << "the grid runs past the client area";
}

TEST_F(DigitsLayout, NamesOfPlainSlotsUseHalfTheValueHeight) {
    Slots(1, u"12.5", true);
    digits.GetSlot(0)->SetTexts(0x02000000, u"ab", u"", u"", u"", u"", u"", u"", u"12.5");
    digits.Layout(400, 100);
    const int h = digits.GetValueHeight(0);
    // The name block is "ab : ", five characters including the separator. The value height is
    // halved in whole pixels first and the width computed from that half, so an odd height rounds
    // in this order.
    EXPECT_EQ(digits.GetSlot(0)->m_twoLine, CSize(5 * (h / 2) / 2, h / 2)) << "\"ab : \" at half height";
    EXPECT_EQ(digits.GetSlot(0)->m_valueSize.cy, h);
}

// Switching names off must take away both the work and the room: the slots do have names, yet no
// text with the " : " separator is measured and the value begins at the left of the content. Units
// have their own switch and stay.
TEST_F(DigitsLayout, WithoutNamesNothingIsMeasuredForThemAndValuesStartAtTheLeft) {
    Slots(2, u"7", false, true);
    for (int i = 0; i < 2; ++i)
        digits.GetSlot(i)->SetTexts(0x02000000, u"name", u"second", u"V", u"", u"", u"", u"", u"7");
    digits.Layout(300, 100);
    for (const CxxTString& text : fake.measured)
        EXPECT_EQ(text.find(u" : "), CxxTString::npos)
            << "measured a name block: " << std::string(text.begin(), text.end());
    for (int i = 0; i < 2; ++i) {
        const CbarDigitsSlot& slot = *digits.GetSlot(i);
        EXPECT_EQ(slot.m_twoLine, CSize(0, 0));
        EXPECT_EQ(digits.ValueArea(slot).left, slot.m_content.left);
        EXPECT_GT(slot.m_unitSize.cx, 0) << "units still shown";
    }
}

// The box keeps the picture's proportions and leaves 2 pixels more than the text in each
// direction. Text of 20 by 10 on a 2 : 1 picture needs a height of 12, and so a width of 24. For
// the 7 by 3 picture the height is 10 and the width 10 * 7 / 3 = 23.3, rounded up because rounding
// down would leave the box out of proportion on the tight side.
TEST_F(DigitsLayout, PictureSlotsGetABoxJustLargeEnoughForTheValue) {
    static const float kWhole[4] = {0, 0, 1, 1};
    struct Case {
        CSize picture;
        CSize text;
        CSize box;
    } const cases[] = {
        {{100, 50}, {20, 10}, {24, 12}}, // height governs
        {{100, 50}, {30, 8}, {32, 16}},  // width governs
        {{7, 3}, {8, 8}, {24, 10}},      // 23.3 rounds up
    };
    for (const Case& c : cases)
        EXPECT_EQ(CbarDigits::PictureBox(c.picture, kWhole, c.text), c.box);
    // The window is left, top, right and bottom as fractions of the picture. Here it is the middle
    // half each way, so the picture must be twice as large: 48 by 24 has a window of 24 by 12,
    // which holds the 20 by 10 text with its 2 extra pixels.
    static const float kHalf[4] = {0.25f, 0.25f, 0.75f, 0.75f};
    EXPECT_EQ(CbarDigits::PictureBox({100, 50}, kHalf, {20, 10}), CSize(48, 24))
        << "the window holds the text";

    Slots(1, u"00");
    // A null picture with a size still makes a picture slot: the kind follows from the size, so
    // the layout can be tested without loading an image.
    digits.GetSlot(0)->SetPicture(nullptr, CSize(100, 50), kWhole);
    digits.Layout(400, 200);
    const CbarDigitsSlot& slot = *digits.GetSlot(0);
    EXPECT_EQ(slot.Kind(), 1);
    EXPECT_EQ(slot.m_box, CbarDigits::PictureBox({100, 50}, kWhole, slot.m_valueSize));
}

// The window's edges are fractions read from a document, and SetPicture corrects them before
// layout divides by the window's size. Single edges are clamped to 0..1 and NaN becomes 0; if no
// width or height is left after that, all four edges are replaced by the whole picture, not just
// the faulty pair.
TEST(DigitsPictureWindow, WindowsFromTheDocumentAreMadeSafe) {
    struct Case {
        const char* what;
        float window[4];
        CSize picture;
        int kind;
        float expected[4];
    } const cases[] = {
        {"fractions are clamped", {-0.5f, 0.1f, 1.5f, 0.9f}, {10, 10}, 1, {0, 0.1f, 1, 0.9f}},
        {"right before left is the whole picture", {2, -1, 0.5f, 0.5f}, {10, 10}, 1, {0, 0, 1, 1}},
        {"no height is the whole picture", {0.2f, 0.5f, 0.8f, 0.5f}, {10, 10}, 1, {0, 0, 1, 1}},
        {"not a number counts as 0", {std::nanf(""), 0, 1, 1}, {10, 10}, 1, {0, 0, 1, 1}},
        {"a picture without a size is a plain slot", {0, 0, 1, 1}, {0, 10}, 0, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CbarDigitsSlot slot;
        slot.SetPicture(nullptr, c.picture, c.window);
        EXPECT_EQ(slot.Kind(), c.kind);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(slot.m_window[i], c.expected[i]);
    }
}

// --- Digits painting and refresh on offscreen images ------------------------------------------

class DigitsPaint : public PanelDocFixture {
protected:
    // Creates a real Digits window of 600 by 160 and lets it paint once. Tests may then draw on
    // offscreen canvases through DrawAll and RefreshValues, or go through the window with Refresh
    // and UpdateWindow.
    DigitsPaint() {
        EXPECT_TRUE(digits.Create(&frame));
        digits.SetWindowPos(nullptr, 0, 0, 600, 160, SWP_NOZORDER | SWP_NOACTIVATE);
        frame.ShowWindow(SW_SHOW);
        digits.ShowWindow(SW_SHOW);
        AfxPumpWaitingMessages();
    }
    // The replaced clock is set for the whole program and not for this bar, so it must be put back
    // here or later tests would run on the stepping one. This also holds when a failed ASSERT has
    // left the test early.
    ~DigitsPaint() override {
        if (m_clockSet)
            SetMillisecondClock(m_previousClock);
        digits.DestroyWindow();
    }
    // The names are "v" and one digit made from the index, so it is meant for at most ten slots.
    // All values start as "1.25", the text that later changes are compared with.
    void Fill(int n, bool names = true) {
        digits.SetSlots(n, names, true, true);
        for (int i = 0; i < n; ++i)
            digits.GetSlot(i)->SetTexts(0x02000000 | kBarColour, u"v" + std::u16string(1, u'0' + i), u"",
                                        u"m", u"Length", u"m", u"", u"", u"1.25");
    }
    CSize Client() {
        CRect r;
        digits.GetClientRect(&r);
        return r.Size();
    }
    // Every look at the clock costs 2 ms.
    void UseSteppingClock() {
        // The counter is kept between tests by its static, so each use starts it again at 0.
        // Readings are then 2, 4, 6 and so on.
        Now() = 0;
        m_previousClock = SetMillisecondClock([] { return Now() += 2; });
        m_clockSet = true;
    }
    // A static behind a function lets the clock's lambda work without a capture, which it needs to
    // convert to a plain function pointer.
    static DWORD& Now() {
        static DWORD now = 0;
        return now;
    }

    CbarDigits digits{site};

private:
    MillisecondClock m_previousClock = nullptr;
    // Tells whether a clock was replaced at all; the pointer alone cannot, as it is null before
    // the first replacement.
    bool m_clockSet = false;
};

// Compares a value reached by a full paint with the same value reached by a refresh over an older
// one. The refresh must erase the old text completely and hit the same pixels, and it must leave
// the values of the other slots alone.
TEST_F(DigitsPaint, RefreshDrawsOnlyDirtyValuesWhereThePaintDrawsThem) {
    Fill(3);
    digits.Layout(Client().cx, Client().cy);
    BarCanvas painted(Client().cx, Client().cy);
    // This canvas is the reference: "-7.5" drawn by a full paint, with the layout made while the
    // slots held "1.25".
    digits.GetSlot(1)->SetValue(u"-7.5");
    digits.DrawAll(&painted.dc);

    BarCanvas refreshed(Client().cx, Client().cy);
    digits.GetSlot(1)->SetValue(u"1.25");
    digits.DrawAll(&refreshed.dc);
    digits.GetSlot(1)->SetValue(u"-7.5");
    BarCanvas untouched(Client().cx, Client().cy, kUntouched);
    digits.RefreshValues(&untouched.dc);
    // The refresh of the untouched canvas has cleared the slot's dirty mark, and setting the same
    // text again would not raise it. Changing the value away and back makes the slot dirty for the
    // second canvas.
    digits.GetSlot(1)->SetValue(u"1.25");
    digits.GetSlot(1)->SetValue(u"-7.5");
    digits.RefreshValues(&refreshed.dc);

    const CRect value1 = digits.ValueArea(*digits.GetSlot(1));
    int differing = 0;
    for (int y = value1.top; y < value1.bottom; ++y)
        for (int x = value1.left; x < value1.right; ++x)
            differing += painted.At(x, y) != refreshed.At(x, y);
    EXPECT_EQ(differing, 0) << "the refresh puts the value on the paint's pixels";
    // Two blank canvases would also be equal, so this makes sure that text was drawn. Both the
    // slot's colour and black are accepted.
    EXPECT_GT(painted.Count(value1, kBarColour) + painted.Count(value1, RGB(0, 0, 0)), 0)
        << "a value was drawn";
    for (int i : {0, 2}) {
        const CRect other = digits.ValueArea(*digits.GetSlot(i));
        EXPECT_EQ(untouched.Count(other, kUntouched), other.Width() * other.Height())
            << "slot " << i << " redrawn";
    }
    EXPECT_LT(untouched.Count(value1, kUntouched), value1.Width() * value1.Height());
}

// A refresh has a time budget and remembers in GetNextRefresh where to go on, so that many
// changing values cannot hold up the program and the last slots still get their turn.
TEST_F(DigitsPaint, RefreshStopsAtItsBudgetAndGoesOnRoundRobin) {
    Fill(10);
    digits.Layout(Client().cx, Client().cy);
    BarCanvas canvas(Client().cx, Client().cy);
    digits.DrawAll(&canvas.dc);
    for (int i = 0; i < 10; ++i)
        digits.GetSlot(i)->SetValue(u"9.99");
    // The clock is replaced after the full paint, so the refresh alone uses it. A reading of 2 at
    // the start and one after each value give 2, 4 and 6 ms used; the third passes the 5 ms budget
    // and the refresh stops with slot 3 next.
    UseSteppingClock();
    digits.RefreshValues(&canvas.dc);
    EXPECT_EQ(digits.GetNextRefresh(), 3) << "5 ms are used after the third value";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(digits.GetSlot(i)->m_dirty, i >= 3) << "slot " << i;
    digits.RefreshValues(&canvas.dc);
    EXPECT_EQ(digits.GetNextRefresh(), 6);
    EXPECT_FALSE(digits.GetSlot(5)->m_dirty);
    EXPECT_TRUE(digits.GetSlot(6)->m_dirty);
    // Slot 0 becomes dirty again while slots 6 to 9 still wait. The next refresh takes 6, 7 and 8,
    // and the one after it takes 9 and wraps to slot 0, so a value that changes often does not
    // push the others back.
    digits.GetSlot(0)->SetValue(u"1");
    digits.RefreshValues(&canvas.dc);
    digits.RefreshValues(&canvas.dc);
    EXPECT_FALSE(digits.GetSlot(9)->m_dirty);
    EXPECT_FALSE(digits.GetSlot(0)->m_dirty) << "the round wraps to the first slot";
}

TEST_F(DigitsPaint, ValuesTheBudgetLeftAreDrawnAtTheNextPaint) {
    Fill(10);
    digits.Invalidate();
    digits.UpdateWindow();
    AfxPumpWaitingMessages();
    ASSERT_TRUE(digits.IsLaidOut());
    for (int i = 0; i < 10; ++i)
        digits.GetSlot(i)->SetValue(u"9.99");
    UseSteppingClock();
    // Unlike RefreshValues this goes through the window. Besides drawing what the budget allows it
    // must ask for a paint, since nothing else would bring the remaining values to the screen.
    digits.Refresh();
    // Without this the loop below would pass even if no value had been left over. "9.99" is as
    // long as "1.25", so no new layout is needed that could draw them for another reason.
    ASSERT_TRUE(digits.GetSlot(9)->m_dirty) << "the budget ended the refresh";
    // No further refresh comes, as after a step of the cursor.
    AfxPumpWaitingMessages();
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(digits.GetSlot(i)->m_dirty) << "slot " << i << " still shows its old value";
}

// A value too wide for its room marks the layout as out of date, and the layout is done by the
// next paint. However many such values come in between, the cost is one layout.
TEST_F(DigitsPaint, AValueOutgrowingItsRoomLaysOutOnceAtTheNextPaint) {
    Fill(2);
    digits.Invalidate();
    digits.UpdateWindow();
    AfxPumpWaitingMessages();
    ASSERT_TRUE(digits.IsLaidOut());
    const int layouts = digits.GetLayoutCount();
    digits.SetSlotValue(0, u"1234567890123456789012345");
    digits.Refresh();
    EXPECT_FALSE(digits.IsLaidOut());
    // A second, still longer value arrives while the layout is already out of date; it must
    // neither lay out at once nor add another layout later.
    digits.SetSlotValue(0, u"12345678901234567890123456");
    digits.Refresh();
    digits.Refresh();
    EXPECT_EQ(digits.GetLayoutCount(), layouts) << "refreshes never lay out";
    digits.UpdateWindow();
    AfxPumpWaitingMessages();
    EXPECT_EQ(digits.GetLayoutCount(), layouts + 1);
    // After the new layout the value fits, so a further refresh asks for none. If it did, the bar
    // would lay itself out again at each refresh.
    digits.Refresh();
    digits.UpdateWindow();
    AfxPumpWaitingMessages();
    EXPECT_EQ(digits.GetLayoutCount(), layouts + 1);
    EXPECT_TRUE(digits.IsLaidOut());
}

TEST_F(DigitsPaint, AHostilePictureWindowPaintsWithoutHarm) {
    Fill(2);
    const float hostile[4] = {2, -1, 0.5f, 0.5f};
    digits.GetSlot(0)->SetPicture(nullptr, CSize(80, 40), hostile);
    // This window has a positive size, so it differs from the reversed one above, which is
    // replaced by the whole picture. A text 10 pixels high divided by 1e-30 would ask for about
    // 1e31 pixels, far beyond an int, so the box must be limited before it is converted.
    const float huge[4] = {0, 0, 1e-30f, 1e-30f};
    digits.GetSlot(1)->SetPicture(nullptr, CSize(80, 40), huge);
    digits.Layout(Client().cx, Client().cy);
    BarCanvas canvas(Client().cx, Client().cy);
    digits.DrawAll(&canvas.dc);
    for (int i = 0; i < 2; ++i) {
        const CbarDigitsSlot& slot = *digits.GetSlot(i);
        EXPECT_GT(slot.m_box.cx, 0);
        EXPECT_GT(slot.m_box.cy, 0);
        EXPECT_LE(slot.m_box.cx, 32767) << "a sliver of a window asks for no endless picture";
        EXPECT_LE(slot.m_box.cy, 32767);
    }
    SaveBarScreenshot(digits, "digits-hostile-window");
}

// Five read-outs side by side in the Digits bar of a main window: every box keeps its frame
// inside the client area and every caption inside its box, whole where it fits, else the
// start of it with an ellipsis ("T2 : Temperature probe (°C)" lost its start to the frame).
TEST_F(DigitsPaint, FiveBoxesKeepTheirFramesAndCaptionsInside) {
    struct Texts {
        const char16_t* name;
        const char16_t* second;
        const char16_t* units;
        const char16_t* caption;
        const char16_t* captionUnits;
        const char16_t* value;
    } const texts[] = {
        {u"t", u"Time", u"s", u"t : Time", u"seconds", u"6.4"},
        {u"T2", u"Temperature probe", u"\u00B0C", u"T2 : Temperature probe", u"\u00B0C", u"67.3"},
        {u"T1", u"Temperature probe", u"\u00B0C", u"T1 : Temperature probe", u"\u00B0C", u"21.4"},
        {u"A", u"Data", u"V", u"A : Data", u"V", u"0.512"},
        {u"L", u"Light level", u"lux", u"L : Light level", u"lux", u"1250"},
    };
    // The wide clients must show every caption whole; the smaller ones may shorten some. Names
    // beside the values take part of the width, which is why they are varied as well.
    struct Case {
        CSize client;
        bool names; // names and units beside the values, as well as the captions
        bool whole; // every caption fits whole
    } const cases[] = {
        {{1165, 83}, false, true}, {{1165, 120}, false, true}, {{700, 120}, true, false},
        {{500, 200}, true, false}, {{420, 90}, false, false},
    };
    CxxFontSpec spec;
    digits.SetFontSpec(spec);
    // Measures with the same font specification as the bar but apart from it, so the widths the
    // captions are held against do not come from the layout under test. Captions are measured at
    // the specification's own size, whatever height the values get.
    CbarDCTextMeasurer measure;
    measure.SetFontSpec(spec);
    measure.SelectHeight(CbarTextMeasurer::kOwnSize);
    const int style = CjeGlobal::UserLabelStyle();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.client.cx << " x " << c.client.cy << (c.names ? " with names" : ""));
        digits.SetSlots(5, c.names, c.names, true);
        for (int i = 0; i < 5; ++i) {
            const Texts& t = texts[i];
            digits.GetSlot(i)->SetTexts(0x02000000, t.name, t.second, t.units, t.caption, t.captionUnits, u"",
                                        u"", t.value);
        }
        // Laid out as the paint lays the bar out in its window.
        digits.SetWindowPos(nullptr, 0, 0, c.client.cx, c.client.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        digits.Invalidate();
        digits.UpdateWindow();
        AfxPumpWaitingMessages();
        ASSERT_TRUE(digits.IsLaidOut());
        CRect client;
        digits.GetClientRect(&client);
        for (int i = 0; i < 5; ++i) {
            const CbarDigitsSlot& slot = *digits.GetSlot(i);
            const CRect cell = slot.m_cell;
            // The frame takes 3 pixels on the left and 3 on the right. A cell narrower than its
            // content plus 6 would draw the frame over the content, and the room computed below
            // would then mean nothing.
            ASSERT_TRUE(slot.m_cell.Width() >= slot.m_content.Width() + 6) << "slot " << i << " has a frame";
            EXPECT_TRUE(cell.left >= 0 && cell.top >= 0 && cell.right <= client.right &&
                        cell.bottom <= client.bottom)
                << "slot " << i << "'s frame " << cell.left << "," << cell.top << " - " << cell.right << ","
                << cell.bottom << " leaves the client area";
            const CxxTString full = CxxTString(texts[i].caption);
            const int room = cell.Width() - 2 * 3;
            const CSize shown = measure.AxisLabel(slot.m_captionShown, slot.m_captionUnitsShown, style);
            EXPECT_GT(shown.cx, 0) << "slot " << i << " shows a caption";
            EXPECT_LE(shown.cx, room) << "slot " << i << "'s caption is cut by its frame";
            // Works out from the full caption whether it fits, then demands the matching result:
            // an uncut caption where there is room, or a shortened one where there is not. A
            // needless ellipsis fails just as a cut caption does.
            const bool whole = measure.AxisLabel(full, texts[i].captionUnits, style).cx <= room;
            if (whole) {
                EXPECT_EQ(slot.m_captionShown, full);
            } else {
                // Must stop the test here, as back() on an empty text is undefined.
                ASSERT_FALSE(slot.m_captionShown.empty());
                EXPECT_EQ(slot.m_captionShown.back(), u'\u2026') << "slot " << i;
                // The ellipsis is a single UTF-16 unit, so dropping one character leaves the kept
                // part, which must be the beginning of the full caption.
                const CxxTString start(slot.m_captionShown.substr(0, slot.m_captionShown.size() - 1));
                EXPECT_EQ(full.substr(0, start.size()), start)
                    << "slot " << i << " keeps the start of its name";
            }
            if (c.whole) {
                EXPECT_TRUE(whole) << "slot " << i;
            }
        }
        SaveBarScreenshot(digits, "digits-five-boxes-" + std::to_string(c.client.cx) + "x" +
                                      std::to_string(c.client.cy) + (c.names ? "-names" : ""));
    }
}

// --- Digits input --------------------------------------------------------------------------

class DigitsInput : public DigitsPaint {
protected:
    // Holds Ctrl down through the test services, because the flag in the mouse message alone does
    // not change the state of the keyboard.
    DigitsInput() {
        seams.services.ctrlKeyDown = true;
        AddChannels(4);
    }
    // The hook's lambda captures this fixture, so it must be taken out before the fixture is gone.
    ~DigitsInput() override { SetMenuTrackHook(m_previousTrack); }
    CjeDigits& Part() { return static_cast<CjeDigits&>(doc->GetDigits()); }
    CPoint CellCentre(int slot) { return digits.GetSlot(slot)->m_cell.CenterPoint(); }
    // The position is in client coordinates and comes from the slot's cell, so the bar must have
    // been laid out before. SendMessage returns after the bar has handled the click, so a test can
    // check the result at once.
    void Click(UINT message, int slot, WPARAM keys) {
        const CPoint at = CellCentre(slot);
        digits.SendMessage(message, keys, MAKELPARAM(at.x, at.y));
    }
    void RecordMenus() {
        // Takes the place of showing the menu, which would wait for a user. The check marks are
        // copied here because the menu exists only while it is being shown; the return value is
        // the chosen command, and 0 chooses nothing.
        m_previousTrack = SetMenuTrackHook([this](HMENU menu, UINT, POINT, HWND) {
            ++tracked;
            CMenu* shown = CMenu::FromHandle(menu);
            for (UINT id : {33628u, 33645u, 33646u, 33647u})
                checks[id] = (shown->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0;
            return pick;
        });
    }

    int tracked = 0;
    UINT pick = 0;
    std::map<UINT, bool> checks;

private:
    MenuTrackHook m_previousTrack;
};

TEST_F(DigitsInput, CtrlClicksStepTheDecimalsOfTheSlotsChannel) {
    Fill(4);
    digits.Layout(Client().cx, Client().cy);
    RecordMenus();
    CjeMonitor& monitor = static_cast<CjeMonitor&>(doc->GetMonitor());
    ASSERT_TRUE(monitor.SetAnalysis(2, 1, 100));
    monitor.xTailShown = false; // readout i is then the i-th shown slot
    ASSERT_GE(monitor.CountShownSlots(), 3) << "every channel has a shown monitor slot";
    CjeChannel* third = nullptr;
    int shown = 0;
    // Because && stops at hidden slots, the counter moves on shown ones only, and the slot found
    // is the third shown one, which is read-out 2. Counting all slots could pick the channel of
    // another read-out.
    for (CjeMonitorSlot* slot : monitor.GetSlots())
        if (slot->shown && shown++ == 2)
            third = slot->GetChannel();
    ASSERT_NE(third, nullptr);
    const int before = third->m_decimals;
    Click(WM_LBUTTONDOWN, 2, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(third->m_decimals, before + 1);
    // Windows makes a context menu message out of an unhandled right button release, so the
    // release is sent too: it must be swallowed for the menu count below to stay 0.
    Click(WM_RBUTTONDOWN, 2, MK_RBUTTON | MK_CONTROL);
    Click(WM_RBUTTONUP, 2, MK_CONTROL);
    EXPECT_EQ(third->m_decimals, before);
    // The second of two quick presses arrives as a double click. It has to count as a step of its
    // own, or fast clicking would lose every other step.
    Click(WM_RBUTTONDBLCLK, 2, MK_RBUTTON | MK_CONTROL);
    EXPECT_EQ(third->m_decimals, before - 1);
    EXPECT_EQ(tracked, 0) << "a Ctrl click with the right button shows no menu";
}

TEST_F(DigitsInput, ContextMenuChecksTheOptionsAndPicksAChannel) {
    Fill(1);
    RecordMenus();
    Part().m_showName = true;
    Part().m_showUnit = false;
    Part().m_showLabel = true;
    // The three options are set to differ, so a menu that ignored them or checked all items alike
    // would fail. As pick is 0 the menu itself changes nothing, and the channel is chosen by a
    // separate command below.
    digits.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(digits.m_hWnd), MAKELPARAM(10, 10));
    EXPECT_EQ(tracked, 1);
    EXPECT_TRUE(checks[33628]) << "no single channel: \"Multiple\"";
    EXPECT_TRUE(checks[33645]);
    EXPECT_FALSE(checks[33646]);
    EXPECT_TRUE(checks[33647]);

    // The channel commands start at 57000 and add the channel's place in the list, so 57002 is
    // index 2.
    digits.SendMessage(WM_COMMAND, MAKEWPARAM(57000 + 2, 0), 0);
    EXPECT_EQ(Part().GetChannel(), channels[2]) << "the third listed channel";
}

// --- sizes between runs --------------------------------------------------------------------

TEST_F(BarsBar, DockedAndFloatingSizesSurviveARestart) {
    CbarDigits digits{site};
    ASSERT_TRUE(digits.Create(&frame));
    bars.m_szHorz = CSize(310, 140);
    bars.m_szVert = CSize(120, 420);
    bars.m_szFloat = CSize(250, 260);
    digits.m_szHorz = CSize(700, 130);
    digits.m_szVert = CSize(150, 500);
    digits.m_szFloat = CSize(330, 170);
    bars.DestroyWindow();
    digits.DestroyWindow();

    // New objects stand for the next run; the old ones would still have the sizes in their
    // members. The constructor gives 100 by 100, and Create is what replaces it with the stored
    // size.
    CbarBars bars2;
    CbarDigits digits2{site};
    EXPECT_EQ(bars2.m_szHorz, CSize(100, 100)) << "a new bar starts at 100 by 100";
    ASSERT_TRUE(bars2.Create(&frame));
    ASSERT_TRUE(digits2.Create(&frame));
    EXPECT_EQ(bars2.m_szHorz, CSize(310, 140));
    EXPECT_EQ(bars2.m_szVert, CSize(120, 420));
    EXPECT_EQ(bars2.m_szFloat, CSize(250, 260));
    EXPECT_EQ(digits2.m_szHorz, CSize(700, 130));
    EXPECT_EQ(digits2.m_szVert, CSize(150, 500));
    EXPECT_EQ(digits2.m_szFloat, CSize(330, 170));
    bars2.DestroyWindow();
    digits2.DestroyWindow();
}

} // namespace
