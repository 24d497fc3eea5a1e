// The Chart window as a user sees it. With UPEX_SCREENSHOT_DIR set each picture is also
// written there as a PNG for a person to look at; the checks look at the pixels a user
// would.
#include "tests/views/window/ChartViewFixture.h"

#include "engine/document/objects/CjeCaption.h"
#include "tests/common/TestSupport.h"
#include "tests/views/window/PreviewShot.h"
#include "views/window/CvChartPreview.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// These are compared for exact equality, so a blended edge pixel counts as no colour at all.
constexpr COLORREF kShotYellow = RGB(255, 255, 0);
constexpr COLORREF kShotZone = RGB(192, 192, 192);
// Column A's colour from the fixture: the low three bytes of 0x020000FF are red 255, green 0, blue
// 0 in COLORREF order.
constexpr COLORREF kShotRed = RGB(255, 0, 0);
// The vertical test counts this same grey as grid lines, so it tells negative bars apart only in
// the horizontal chart.
constexpr COLORREF kShotNegative = RGB(224, 224, 224);

class ChartWindowScreenshot : public ChartViewFixture {
protected:
    // The base constructor has already opened and painted the view with its own values, so these
    // show only after the next reset. Column A becomes a wave between about -8 and 12, which has
    // bars on both sides of zero.
    ChartWindowScreenshot() : ChartViewFixture(24) {
        for (int i = 0; i < 24; ++i) {
            a->SetValue(i, 10.0 * std::sin(i / 3.0) + 2.0);
            b->SetValue(i, 40.0 + i);
        }
    }
    void Save(const std::string& name, const Surface& s) {
        if (const char* dir = std::getenv("UPEX_SCREENSHOT_DIR"))
            WriteBytes(std::string(dir) + "/chart-window-" + name + ".png", s.Png());
    }
    // The anchor lies 0.1 right of the box's x and 0.35 under its y: a box at (0.05, 0.95) gets
    // its anchor at (0.15, 0.6).
    CjeCaption* AddCaption(double x, double y, const char16_t* text) {
        auto* caption = dynamic_cast<CjeCaption*>(engine().GetSys()->CreateSOB(CjeSOBKind::ChartCaption));
        caption->m_text = text;
        caption->m_option = true;
        caption->m_box = {x, y};
        caption->m_size = {0.3, 0.12};
        caption->m_anchor = {x + 0.1, y - 0.35};
        return caption;
    }
    // Right and bottom are exclusive, and the rectangle is not clipped to the surface.
    int CountIn(const Surface& s, const RECT& r, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += s.At(x, y) == colour ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(ChartWindowScreenshot, VerticalWithBothAxesZoneGridCaptionsAndTheCursor) {
    Params().format = ChartFormat::TwoAxes;
    Params().SetChannelB(b);
    Params().scaleA.SetRange(CjeMinMaxReal(-10, 15));
    // Items run from 0 to 23, so this range keeps both the first and the last on the axis.
    Params().itemScale.SetRange(CjeMinMaxReal(-0.25, 23.75));
    engine().GetSys()->m_zoneActive = true;
    Params().scaleA.SetLimitsFromItems(Time(), a, 0, -4, 1, 8);
    AddCaption(0.05, 0.95, u"Rising");
    AddCaption(0.6, 0.95, u"Second peak");
    CjeCursor& cursor = Cursor();
    cursor.toolMode = kToolArea;
    cursor.shown = true;
    cursor.position.xChannel = Time();
    cursor.position.readChannel = a;
    // Anchor 6 and item 9 span four items. Their values, from about 11.1 down to 3.4, are all well
    // off zero, so each has a bar to turn yellow.
    cursor.position.anchorItem = 6;
    cursor.position.item = 9;
    cursor.position.x = Time()->GetValue(9);
    const auto s = Shown();
    Save("vertical", *s);
    const CdwChartV& v = view->Vertical();
    EXPECT_GT(s->Count(kShotYellow), 50) << "bars selected by the cursor";
    EXPECT_GT(s->Count(kShotRed), 200) << "the other bars";
    EXPECT_GT(s->Count(kShotZone), 500) << "the zone band";
    EXPECT_FALSE(s->InkBox(RGB(255, 255, 255), CRect(v.RightColumn())).IsRectEmpty()) << "the right axis";
    EXPECT_GT(s->Count(RGB(224, 224, 224)) + s->Count(RGB(240, 240, 240)), 100) << "grid lines";
    // Item 7 holds about 9.2, so its bar rises from zero and leaves -9 empty, while -9 is still
    // inside the axis range of -10 to 15.
    const COLORREF below = s->At(v.ItemAxis().ValueToPixel(7) + 1, v.LeftAxis().ValueToPixel(-9));
    EXPECT_NE(below, kShotZone) << "the band ends at its range";
    EXPECT_NE(below, kShotRed);
}

TEST_F(ChartWindowScreenshot, HorizontalWithNegativeValuesScrolled) {
    // Every third item is negative, from -3 at item 0 to -24 at item 21; the rest are positive, up
    // to 24 at item 23.
    for (int i = 0; i < 24; ++i)
        a->SetValue(i, i % 3 == 0 ? -3.0 - i : 1.0 + i);
    SetVertical(false);
    // Scrolled before Shown(), which resets the view, so the checks below also prove that the row
    // survives a reset.
    view->ScrollToRow(5);
    const auto s = Shown();
    Save("horizontal", *s);
    EXPECT_EQ(Chart().GetRow(), 5);
    EXPECT_GT(s->Count(kShotNegative), 100) << "negative values in light grey";
    EXPECT_GT(s->Count(kShotRed), 100);
    // The first row shown is item 5's.
    const RECT first = view->Horizontal().GetPositionRect(5);
    EXPECT_LE(first.top, 2);
}

TEST_F(ChartWindowScreenshot, HorizontalWhileLogging) {
    SetVertical(false);
    engine().SelectLogger();
    CjeLoggerPart* logger = engine().GetActiveLogger();
    ASSERT_NE(logger, nullptr);
    logger->m_state = CjeLoggerState::Running;
    Chart().GetThrottle().Init(100, 1, true);
    // Each pass appends one item and sends one tick, as a running log would. The last pass, n =
    // 60, puts 30.0 into item 59, the row checked below.
    for (int n = 25; n <= 60; ++n) {
        SetItems(n);
        a->SetValue(n - 1, 0.5 * n);
        view->OnUpdate(nullptr, HintNumber(CjeHint::RunningTick), nullptr);
        Repaint();
    }
    // Screen() and not Shown(): a full reset here would redraw everything and hide a tick that
    // failed to bring the newest row into view.
    const auto s = Screen();
    Save("logging", *s);
    const RECT newest = view->Horizontal().GetPositionRect(59);
    EXPECT_GT(CountIn(*s, newest, kShotRed), 20) << "the newest row is shown with its bar";
    logger->m_state = CjeLoggerState::Idle;
}

// The print preview of each orientation: the vertical chart on its one page, the horizontal
// chart's rows with negative values, each as the page the printer would get.
TEST_F(ChartWindowScreenshot, PrintPreviewOfEachOrientation) {
    for (int i = 0; i < 24; ++i)
        a->SetValue(i, i % 3 == 0 ? -3.0 - i : 1.0 + i);
    Params().itemScale.SetRange(CjeMinMaxReal(-0.25, 23.75));
    // The values reach from -24 to 24, so bars of both signs end inside this range.
    Params().scaleA.SetRange(CjeMinMaxReal(-30, 30));
    for (const bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        SetVertical(vertical);
        const PreviewShot shot = ShootPreview(*view, new CvChartPreview);
        // Both surfaces are dereferenced below, so a missing one ends the test, including the
        // orientation still to come.
        ASSERT_TRUE(shot.window && shot.page) << "the preview opens on its first page";
        Save(vertical ? "print-preview-vertical" : "print-preview-horizontal", *shot.window);
        EXPECT_EQ(shot.lastPage, 1u) << "24 items fit one page";
        EXPECT_GT(shot.page->Count(kShotRed), 100) << "bars in the channel's colour";
        if (!vertical) {
            EXPECT_GT(shot.page->Count(kShotNegative), 50) << "negative values in light grey";
        }
        const CRect ink = shot.page->InkBox();
        ASSERT_FALSE(ink.IsRectEmpty());
        EXPECT_GT(ink.Width(), shot.page->width / 2) << "the chart across the page";
    }
}
