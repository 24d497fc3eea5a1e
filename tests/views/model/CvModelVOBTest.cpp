// The box geometry, handles, hit test and text fitting of the Model window's boxes.
#include "engine/language/CjeEval.h"
#include "engine/language/CjeRule.h"
#include "tests/views/model/ModelFixture.h"
#include "views/common/CdwDC.h"
#include "views/common/FormulaStyle.h"
#include "views/model/CvModelKinds.h"

#include <climits>

namespace {

// A view at zoom 1 with its device origin where the logical one is; counts repaints.
class PlainSite : public CvModelViewSite {
public:
    void InvalidateBoxAndLines(CvModelVOB*) override { ++repaints; }
    POINT LogicalToDevice(POINT p) const override { return p; }
    POINT DeviceToLogical(POINT p) const override { return p; }
    int repaints = 0;
};

// A measuring context that counts the fonts selected into it: a text fit tries its heights
// as fonts selected one after another.
class FontCountingContext : public DeviceContext {
public:
    HGDIOBJ SelectObject(HGDIOBJ object) override {
        fonts += ::GetObjectType(object) == OBJ_FONT;
        return DeviceContext::SelectObject(object);
    }
    int fonts = 0;
};

} // namespace

TEST(ModelBoxGeometry, RectanglesAreNormalisedAndKeptInThePlane) {
    struct Case {
        RECT asked;
        RECT box;
        RECT requested;
    } cases[] = {
        // Left of the plane: the width stays and the right edge becomes 1.
        {{-80, 10, -50, 40}, {-29, 10, 1, 40}, {-80, 10, -50, 40}},
        // Corners given the wrong way round.
        {{74, 58, 10, 10}, {10, 10, 74, 58}, {10, 10, 74, 58}},
        // A right edge beyond the plane moves back with its width.
        {{4900, 10, 5000, 40}, {3996, 10, 4096, 40}, {3996, 10, 4096, 40}},
        // Beyond the world itself: shifted into it first.
        {{-5000, 0, -4990, 10}, {-9, 0, 1, 10}, {-4096, 0, -4086, 10}},
    };
    for (const Case& c : cases) {
        CvModelVOB box;
        box.SetRectNormalized(c.asked);
        EXPECT_TRUE(RectIs(box.Rect(), c.box.left, c.box.top, c.box.right, c.box.bottom));
        EXPECT_TRUE(RectIs(box.Requested(), c.requested.left, c.requested.top, c.requested.right,
                           c.requested.bottom));
    }
}

TEST(ModelBoxGeometry, EmptyRectanglesKeepOneUnit) {
    CvModelVOB box;
    box.SetRectNormalized(RECT{0, 0, 0, 0});
    box.SetRectNormalized(RECT{20, 30, 20, 30});
    EXPECT_EQ(box.Rect().right - box.Rect().left, 1);
    EXPECT_EQ(box.Rect().bottom - box.Rect().top, 1);
}

TEST(ModelBoxGeometry, HostileRectanglesNeverOverflow) {
    // Stored rectangles are any 32-bit values; the box must still end in the plane.
    const RECT hostile[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                            {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
                            {INT_MAX - 1, 0, INT_MAX, 10},
                            {INT_MIN, 0, INT_MIN + 1, 10}};
    for (const RECT& r : hostile) {
        CvModelVOB box;
        box.SetRectNormalized(r);
        const RECT& b = box.Rect();
        EXPECT_GE(b.right, 1);
        EXPECT_LE(b.right, kModelWorld);
        EXPECT_GE(b.bottom, 1);
        EXPECT_LE(b.bottom, kModelWorld);
        EXPECT_LT(b.left, b.right);
        EXPECT_LE(b.right - b.left, 2 * kModelWorld);
        const RECT w = ClampRectToWorld(r);
        EXPECT_GE(w.left, -kModelWorld);
        EXPECT_LE(w.right, kModelWorld);
    }
}

TEST(ModelBoxGeometry, ClampRectToWorldShiftsWithoutResizing) {
    EXPECT_TRUE(RectIs(ClampRectToWorld({-5000, -4200, -4900, -4100}), -4096, -4096, -3996, -3996));
    EXPECT_TRUE(RectIs(ClampRectToWorld({4000, 4050, 4200, 4150}), 3896, 3996, 4096, 4096));
    EXPECT_TRUE(RectIs(ClampRectToWorld({-10, -10, 10, 10}), -10, -10, 10, 10));
}

TEST(ModelBoxGeometry, SetRectUnchangedNeitherRepaintsNorModifies) {
    ModelDoc m;
    CvModelVOB* box = ModelDoc::Box(m.Make(CjeSOBKind::AnalogChannel));
    ASSERT_TRUE(box);
    PlainSite site;
    m.doc.m_modified = false;
    const RECT same = box->Requested();
    box->SetRect(same, &site, &m.doc);
    EXPECT_EQ(site.repaints, 0);
    EXPECT_FALSE(m.doc.m_modified);
    EXPECT_EQ(box->m_moved, 0);

    box->SetRect(RECT{same.left + 5, same.top, same.right + 5, same.bottom}, &site, &m.doc);
    EXPECT_EQ(site.repaints, 2) << "the old and the new place";
    EXPECT_TRUE(m.doc.m_modified);
    EXPECT_EQ(box->m_moved, 1);
    box->EndMove(&site, &m.doc);
    EXPECT_EQ(box->m_moved, 0);
}

TEST(ModelBoxGeometry, HandlesMoveTheirEdges) {
    CvModelVOB box;
    box.SetRectNormalized(RECT{10, 10, 74, 58});
    box.MoveHandleBy(5, 20, 20, nullptr, nullptr);
    EXPECT_TRUE(RectIs(box.Rect(), 10, 10, 94, 78));
    // Across the opposite edge the box flips.
    box.MoveHandleTo(8, 200, 0, nullptr, nullptr);
    EXPECT_TRUE(RectIs(box.Rect(), 94, 10, 200, 78));
    // Zero moves do nothing at all.
    box.m_moved = 0;
    box.MoveHandleBy(3, 0, 0, nullptr, nullptr);
    box.Offset(0, 0, nullptr, nullptr);
    EXPECT_EQ(box.m_moved, 0);
}

TEST(ModelBoxGeometry, HandlePointsAndHitTest) {
    CvModelVOB box;
    box.SetRectNormalized(RECT{10, 10, 74, 58});
    const POINT expected[] = {{10, 10}, {42, 10}, {74, 10}, {74, 34}, {74, 58}, {42, 58}, {10, 58}, {10, 34}};
    for (int h = 1; h <= 8; ++h) {
        EXPECT_EQ(box.GetHandlePoint(h).x, expected[h - 1].x) << h;
        EXPECT_EQ(box.GetHandlePoint(h).y, expected[h - 1].y) << h;
    }
    PlainSite site;
    int handle = -1;
    double distance = 0;
    bool painted = true;
    // Just outside the bottom-right corner, on handle 5's square.
    EXPECT_TRUE(box.HitTest(POINT{76, 60}, &site, true, nullptr, &handle, &distance, &painted));
    EXPECT_EQ(handle, 5);
    EXPECT_FALSE(painted);
    // Far outside: no hit, the largest distance.
    EXPECT_FALSE(box.HitTest(POINT{200, 200}, &site, true, nullptr, &handle, &distance, &painted));
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(distance, std::numeric_limits<double>::max());
    // Inside: the squared distance to the centre.
    EXPECT_TRUE(box.HitTest(POINT{45, 30}, &site, false, nullptr, nullptr, &distance, nullptr));
    EXPECT_EQ(distance, 3.0 * 3 + 4 * 4);
    // A square shared by two handles reports the higher number first tested (8 down to 1).
    CvModelVOB thin;
    thin.SetRectNormalized(RECT{10, 10, 12, 60});
    EXPECT_TRUE(thin.HitTest(POINT{10, 35}, &site, true, nullptr, &handle, nullptr, nullptr));
    EXPECT_EQ(handle, 8);
}

TEST(ModelBoxGeometry, PaintedHitTestLooksAtThePixel) {
    ModelDoc m;
    CjeSOB* caption = m.Make(CjeSOBKind::ModelCaption);
    CvModelVOB* box = ModelDoc::Box(caption);
    ASSERT_TRUE(box);
    box->SetRectNormalized(RECT{0, 0, 60, 40});
    ModelSurface one(1, 1);
    bool painted = false;
    EXPECT_TRUE(box->HitTest(POINT{30, 20}, nullptr, false, &one.dc, nullptr, nullptr, &painted));
    EXPECT_TRUE(painted) << "a caption fills its box white, which the black ground shows";
}

TEST(ModelBoxText, DigitsAreMeasuredAsNines) {
    ModelSurface s(200, 100);
    const RECT area{0, 0, 60, 30};
    auto fitted = [&](const char16_t* text, int digits) {
        CvModelVOB box;
        box.SetRectNormalized(RECT{0, 0, 60, 30});
        box.DrawValueText(&s.dc, text, area, 0x805, digits);
        return box.FontHeight();
    };
    EXPECT_EQ(fitted(u"12.5", 1), fitted(u"99.9", 1));
    EXPECT_EQ(fitted(u"12.5", 6), fitted(u"99.999", 1));
    EXPECT_GT(fitted(u"12.5", 1), fitted(u"12.5", 6)) << "more digits take more room";
}

// A box keeps what it fitted and measured last; each paint that asks something new (the
// text, the rectangle, the DC's font) gets what a fit from the same start height finds,
// and a name that grows to more lines gets the taller band a first measure gives. Rule
// boxes, whose formulas are laid out by the formula painter, keep their fits alike.
TEST(ModelBoxText, ARepaintFitsAgainWhatChanged) {
    struct Paint {
        const char16_t* text;
        RECT area;
        const char16_t* face;
    };
    const Paint paints[] = {
        {u"1.5", {0, 0, 60, 30}, u"Arial"},           {u"1.5", {0, 0, 60, 30}, u"Arial"},
        {u"12345.5", {0, 0, 60, 30}, u"Arial"},       {u"12345.5", {0, 0, 30, 15}, u"Arial"},
        {u"12345.5", {0, 0, 30, 15}, u"Courier New"}, {u"1.5", {0, 0, 90, 60}, u"Courier New"},
    };
    ModelSurface s(200, 100);
    CvModelVOB kept;
    for (const Paint& paint : paints) {
        CFont font;
        MakeFont(font, 13, paint.face);
        CFont* previous = s.dc.SelectObject(&font);
        const int start = kept.FontHeight() > 0 ? kept.FontHeight() : 13;
        const int expected =
            FitFontHeight(&s.dc, paint.text, paint.area, 0x805 & ~static_cast<UINT>(DT_VCENTER), 1,
                          std::clamp(start, 1, CvModelVOB::kMaxFontHeight));
        kept.DrawValueText(&s.dc, paint.text, paint.area, 0x805, 1);
        EXPECT_EQ(kept.FontHeight(), expected)
            << std::string(paint.text, paint.text + 3) << " " << paint.area.right;
        s.dc.SelectObject(previous);
    }

    // The same font given again with other bytes after its face name's end asks nothing new
    // and selects no more fonts than a repaint of the very same font; another face fits again.
    auto* counting = new FontCountingContext;
    CDC dc;
    dc.Attach(counting);
    CvModelVOB box;
    auto fontsSelected = [&](const char16_t* face, const char16_t* after) {
        LOGFONTW lf{};
        lf.lfHeight = -13;
        lf.lfWeight = FW_NORMAL;
        lf.lfOutPrecision = OUT_TT_PRECIS;
        const std::size_t length = std::char_traits<char16_t>::length(face);
        std::copy(face, face + length + 1, lf.lfFaceName);
        std::copy(after, after + std::char_traits<char16_t>::length(after), lf.lfFaceName + length + 1);
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* previous = dc.SelectObject(&font);
        const int before = counting->fonts;
        box.DrawValueText(&dc, u"12.5", RECT{0, 0, 60, 30}, 0x805, 1);
        dc.SelectObject(previous);
        return counting->fonts - before;
    };
    // The second paint starts from the height the first found; from the third on nothing changes.
    fontsSelected(u"Arial", u"");
    fontsSelected(u"Arial", u"");
    const int unchanged = fontsSelected(u"Arial", u"");
    const int fitted = box.FontHeight();
    EXPECT_EQ(fontsSelected(u"Arial", u"left over"), unchanged);
    EXPECT_EQ(box.FontHeight(), fitted);
    EXPECT_GT(fontsSelected(u"Courier New", u""), unchanged) << "another face fits again";

    // A rule box shown as a formula keeps its fit as well: a repaint that asks nothing new
    // selects no more fonts than a settled box does, and a changed rule fits again from the
    // height it had, to what a search from there finds for the new layout.
    struct FormulaDisplay {
        FormulaDisplay() { CvSetModelFormulaDisplay(true); }
        ~FormulaDisplay() { CvSetModelFormulaDisplay(false); }
    } formulas;
    ModelDoc m;
    CvModelVOB* ruleBox = ModelDoc::Box(m.Make(CjeSOBKind::Rule));
    ASSERT_TRUE(ruleBox);
    auto* rule = dynamic_cast<CjeRule*>(ruleBox->GetObject());
    auto setCondition = [&](const char16_t* text) {
        CjeEval* condition = rule->m_condition.Attach(nullptr);
        condition->SetText(text);
        return condition->ParseText();
    };
    ASSERT_TRUE(setCondition(u"1 > 0"));
    ruleBox->SetRectNormalized(RECT{0, 0, 120, 60});
    CFont arial;
    MakeFont(arial, 13, u"Arial");
    CFont* previous = dc.SelectObject(&arial);
    auto ruleFonts = [&] {
        const int before = counting->fonts;
        ruleBox->Draw(&dc);
        return counting->fonts - before;
    };
    ruleFonts();
    ruleFonts();
    const int settled = ruleBox->FontHeight();
    EXPECT_LE(ruleFonts(), unchanged) << "nothing changed";
    EXPECT_EQ(ruleBox->FontHeight(), settled);

    ASSERT_TRUE(setCondition(u"12345 * 678 > 9 + 10 + 11"));
    CvEvalReader condition(rule->m_condition.GetEval());
    CvEvalReader action(rule->m_action.GetEval());
    FormulaRule record;
    record.trigger = rule->m_becomes;
    record.condition = &condition;
    record.action = &action;
    record.actionName = rule->m_action.GetTargetText(nullptr);
    FormulaStyle style;
    style.SetFromRule(record);
    const int expected =
        CvFitPaintedHeight(&dc, RECT{3, 3, 117, 57}, settled, [&](CDC* on, RECT& r, bool draw) {
            style.DrawRuleText(on, r, draw, record, nullptr);
        });
    ASSERT_LT(expected, settled) << "the longer rule takes a smaller font";
    EXPECT_GT(ruleFonts(), unchanged) << "the changed rule fits again";
    EXPECT_EQ(ruleBox->FontHeight(), expected);
    dc.SelectObject(previous);

    CvModelVOB named;
    named.SetRectNormalized(RECT{10, 10, 40, 40});
    ModelSurface first(100, 100);
    named.DrawStandardBox(&first.dc, u"A", u"1", 0x805, 1, 1);
    EXPECT_GT(first.Count(CvModelColour(CvModelVOB::kDefaultBody)), 0);
    ModelSurface again(100, 100);
    named.DrawStandardBox(&again.dc, u"A very long name of a channel", u"1", 0x805, 1, 1);
    EXPECT_EQ(again.Count(CvModelColour(CvModelVOB::kDefaultBody)), 0) << "the band covers the box";
}

TEST(ModelBoxText, FittedTextStaysInsideItsRectangle) {
    for (int height : {1, 2, 5, 12, 40, 120, 340}) {
        ModelSurface s(420, 420);
        CvModelVOB box;
        const RECT area{30, 30, 30 + std::max(height, 8), 30 + height};
        box.DrawValueText(&s.dc, u"2.718", area, 0x805, 1);
        const CRect ink = s.InkBox();
        if (ink.IsRectEmpty())
            continue;
        EXPECT_GE(ink.left, area.left) << height;
        EXPECT_GE(ink.top, area.top) << height;
        EXPECT_LE(ink.right, area.right) << height;
        EXPECT_LE(ink.bottom, area.bottom) << height;
        EXPECT_GE(box.FontHeight(), 1);
        EXPECT_LE(box.FontHeight(), 340);
    }
}

TEST(ModelBoxText, ATallNameFillsTheBoxWithTheNameBand) {
    ModelSurface s(100, 100);
    CvModelVOB box;
    box.SetRectNormalized(RECT{10, 10, 40, 22});
    box.DrawStandardBox(&s.dc, u"A very long name of a channel", u"1", 0x805, 1, 1);
    // No pixel of the value area's colour: the band covers the box.
    EXPECT_EQ(s.Count(CvModelColour(CvModelVOB::kDefaultBody)), 0);
    EXPECT_GT(s.Count(CvModelColour(CvModelVOB::kDefaultTitle)), 0);

    ModelSurface roomy(100, 100);
    CvModelVOB big;
    big.SetRectNormalized(RECT{10, 10, 74, 58});
    big.DrawStandardBox(&roomy.dc, u"x", u"1", 0x805, 1, 1);
    EXPECT_GT(roomy.Count(CvModelColour(CvModelVOB::kDefaultBody)), 0);
    // The frame stays within the box.
    EXPECT_EQ(CRect(roomy.InkBox()), CRect(10, 10, 74, 58));
}
