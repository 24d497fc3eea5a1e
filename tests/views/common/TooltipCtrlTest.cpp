/*
 * Checks a tooltip that shows a label and an optional second line, supplied by a provider and
 * drawn by the program instead of the control. The tip can be drawn in two ways: through
 * custom-draw notifications, or by sizing itself when shown and painting on WM_PAINT. The first
 * custom-draw notification switches a tip to the former for good. Fakes stand in for the provider,
 * the visual-styles functions and the owner window, and the drawing goes to memory surfaces whose
 * pixels are examined. The fake theme's state is static and shared by the tests, so it must be
 * reset before a tip is created.
 */
#include "views/common/CctTooltipCtrl.h"

#include "framework/ThemeApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SysColors.h"
#include "platform/windows/CPaintDC.h"
#include "tests/views/common/ViewsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---- doubles ------------------------------------------------------------------------------------

struct FakeInfo : CctTooltipCtrlInfo {
    std::vector<bool> tips;
    CxxTString name = u"Pressure", units = u"kPa", extra = u"101.3";
    std::vector<int> asked;
    // Records the index before answering, so a test can see what was asked even if the answer is
    // no. An index outside tips has no tip: with tips = {true}, 0 gives true and 1 gives false.
    bool HasTip(int index) override {
        asked.push_back(index);
        return index >= 0 && index < static_cast<int>(tips.size()) && tips[static_cast<std::size_t>(index)];
    }
    // The texts are the same for every index; a test changes the fields to change what the tip
    // shows next.
    void GetName(int, CxxTString& text) override { text = name; }
    void GetUnits(int, CxxTString& text) override { text = units; }
    void GetExtra(int, CxxTString& text) override { text = extra; }
};

// A visual-styles binding whose answers the test sets; it counts what the tip asks of it.
struct FakeTheme {
    // The state is static because the functions in the table are lambdas without captures and have
    // no object to keep it in.
    static inline bool active = false;
    static inline bool appThemed = false;
    static inline int opens = 0;
    static inline int closes = 0;
    static inline std::u16string openedClass;
    static inline std::vector<int> drawnParts;
    static inline RECT drawnRect{};

    // Sets the answers and clears the counters and records that the tests compare. drawnRect is
    // left alone, as each background drawing overwrites it.
    static void Reset(bool isActive, bool isAppThemed) {
        active = isActive;
        appThemed = isAppThemed;
        opens = closes = 0;
        openedClass.clear();
        drawnParts.clear();
    }
    static ThemeApi Api() {
        ThemeApi api;
        api.OpenThemeData = [](HWND, LPCWSTR name) {
            openedClass = name;
            // The handle is the number of opens so far: 1, then 2, and so on. It is therefore not
            // null, and a reopened theme can be told from the one before.
            return reinterpret_cast<HTHEME>(static_cast<std::intptr_t>(++opens));
        };
        api.CloseThemeData = [](HTHEME) -> HRESULT {
            ++closes;
            return S_OK;
        };
        api.IsThemeActive = []() -> BOOL { return active; };
        api.IsAppThemed = []() -> BOOL { return appThemed; };
        api.DrawThemeBackground = [](HTHEME, HDC dc, int part, int state, const RECT* rect,
                                     const RECT*) -> HRESULT {
            // Packs part and state into one number, so part 1 in state 1 is recorded as 11.
            drawnParts.push_back(part * 10 + state);
            drawnRect = *rect;
            // A colour of its own lets a test find the text against the background by looking for
            // pixels that differ from it.
            HBRUSH brush = CreateSolidBrush(RGB(230, 230, 250));
            FillRect(dc, rect, brush);
            DeleteObject(brush);
            return S_OK;
        };
        // Insets the content by 6 pixels at the sides and 5 above and below, so bounds of 200 x 60
        // give a content area from (6, 5) to (194, 55).
        api.GetThemeBackgroundContentRect = [](HTHEME, HDC, int, int, const RECT* bounds,
                                               RECT* content) -> HRESULT {
            *content = RECT{bounds->left + 6, bounds->top + 5, bounds->right - 6, bounds->bottom - 5};
            return S_OK;
        };
        return api;
    }
};

// An owner that swallows custom drawing, as a control that never custom-draws would leave
// it: the tip then sizes itself when it shows and paints through WM_PAINT.
class SilentOwner : public CWnd {
public:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Reporting the notification as handled keeps it from CWnd::OnNotify, so it does not reach
        // the tip. Other codes, TTN_SHOW among them, still take the base class's route.
        if (header && header->code == NM_CUSTOMDRAW) {
            *pResult = 0;
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
};

bool MakeOwner(CWnd& owner) {
    return owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 10, 10, 300, 200, nullptr, 0) != FALSE;
}

// Tools lie side by side without overlapping: slot 0 covers x from 0 to 20, slot 1 from 20 to 40.
RECT ToolRect(int slot) {
    return RECT{slot * 20, 0, slot * 20 + 20, 100};
}

const COLORREF kInfoBack = GetSysColor(COLOR_INFOBK) & 0xFFFFFF;

// A two-line tip over an owner with two tools (ids 1 and 2), themed or not.
struct TipFixture : ::testing::Test {
    // Declared before the tip, so it is destroyed after it: the tip is given this table's address
    // and closes its theme through it in its destructor.
    ThemeApi api = FakeTheme::Api();
    CWnd owner;
    CctTooltipCtrl tip;
    FakeInfo info;

    void SetUp() override {
        // Themes are switched off before the tip is made, because creating a tip is what opens its
        // theme.
        FakeTheme::Reset(false, false);
        ASSERT_TRUE(MakeOwner(owner));
        Make(tip, owner);
    }
    void Make(CwactTooltipCtrl& t, CWnd& o) {
        // The table must be set before Create, which already uses it to decide whether to open a
        // theme.
        t.SetThemeApi(&api);
        ASSERT_TRUE(t.Create(&o, TTS_ALWAYSTIP));
        for (int slot = 0; slot < 2; ++slot) {
            const RECT r = ToolRect(slot);
            // Tool ids start at 1, while the provider counts from 0, so tool 2 is asked about as
            // index 1.
            ASSERT_TRUE(t.AddTool(&o, u"plain", &r, static_cast<UINT_PTR>(slot + 1)));
        }
    }
    bool Show(CToolTipCtrl& t, CWnd& o, UINT_PTR id) {
        return t.ShowToolAt(&o, id, POINT{100, 100}) != FALSE;
    }
    SIZE ClientSize(CWnd& w) {
        RECT r;
        w.GetClientRect(&r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    // Builds a prepaint notification by hand. With DT_CALCRECT in the flags it asks for the size;
    // with 0 it asks for the drawing on the given device context.
    NMTTCUSTOMDRAW Record(HDC dc, UINT flags) {
        NMTTCUSTOMDRAW record;
        record.nmcd.hdr.hwndFrom = tip.m_hWnd;
        record.nmcd.hdr.code = NM_CUSTOMDRAW;
        record.nmcd.dwDrawStage = CDDS_PREPAINT;
        record.nmcd.hdc = dc;
        tip.GetClientRect(&record.nmcd.rc);
        record.uDrawFlags = flags;
        return record;
    }
    RECT Measured() {
        RECT r{0, 0, 0, 0};
        // ASSERT returns without a value and so cannot be used in a function that returns one;
        // hence EXPECT.
        EXPECT_TRUE(tip.MeasureTip(r));
        return r;
    }
};

// ---- the classic layout --------------------------------------------------------------------------

TEST(CwactTipMetrics, ClassicLayoutCentresAndSpacesTheLines) {
    struct Case {
        const char* what;
        SIZE label, extra;
        bool hasExtra;
        SIZE client;
        SIZE needed;
        POINT label0, extra0;
    };
    // In the first row the spare size is 40 x 24. The label goes to 40 / 2 = 20 across and 24 / 3
    // = 8 down, the extra line to 50 / 2 + 8 / 2 = 29. Without an extra line the spare height is
    // halved: (30 - 14) / 2 = 8. In the third row both lines start at x = 15, set by the wider
    // one, and the divisions round down: 20 + 2 = 22.
    const Case cases[] = {
        {"thirds with an extra line", {60, 14}, {40, 12}, true, {100, 50}, {60, 26}, {20, 8}, {20, 29}},
        {"halves without one", {60, 14}, {0, 0}, false, {100, 30}, {60, 14}, {20, 8}, {20, 19}},
        {"the wider extra line sets the width",
         {30, 14},
         {70, 12},
         true,
         {100, 41},
         {70, 26},
         {15, 5},
         {15, 22}},
        {"a client too small counts as 0", {60, 14}, {80, 12}, true, {40, 10}, {80, 26}, {0, 0}, {0, 5}},
    };
    for (const Case& c : cases) {
        CwactTipMetrics m;
        m.label = c.label;
        m.extra = c.extra;
        m.hasExtra = c.hasExtra;
        EXPECT_EQ(m.Needed().cx, c.needed.cx) << c.what;
        EXPECT_EQ(m.Needed().cy, c.needed.cy) << c.what;
        EXPECT_EQ(m.LabelOrigin(c.client).x, c.label0.x) << c.what;
        EXPECT_EQ(m.LabelOrigin(c.client).y, c.label0.y) << c.what;
        // The extra line's origin is defined even without such a line: in the second row it is 30
        // / 2 + 8 / 2 = 19.
        EXPECT_EQ(m.ExtraOrigin(c.client).x, c.extra0.x) << c.what;
        EXPECT_EQ(m.ExtraOrigin(c.client).y, c.extra0.y) << c.what;
    }
}

// ---- when the program draws the tip ----------------------------------------------------------------

TEST_F(TipFixture, PlainTipUnlessProviderCurrentToolAndHasTip) {
    struct Case {
        const char* what;
        bool provider, shown, hasTip;
    };
    const Case cases[] = {
        {"no provider", false, true, true},
        {"no current tool", true, false, true},
        {"HasTip false", true, true, false},
        {"all three", true, true, true},
    };
    Surface s(120, 60);
    for (const Case& c : cases) {
        tip.SetInfo(c.provider ? &info : nullptr);
        // Index 0 is always without a tip, so a yes can come only from index 1, which belongs to
        // tool 2.
        info.tips = {false, c.hasTip};
        info.asked.clear();
        // Hides the tip left by the previous case; otherwise the case without a current tool would
        // still have one.
        tip.Pop();
        if (c.shown) {
            ASSERT_TRUE(Show(tip, owner, 2)) << c.what;
        }
        const bool drawn = c.provider && c.shown && c.hasTip;
        RECT r{0, 0, 0, 0};
        // The three ways in, measuring directly, measuring by custom draw and painting by custom
        // draw, must agree on whether the program draws the tip.
        EXPECT_EQ(tip.MeasureTip(r), drawn) << c.what;
        NMTTCUSTOMDRAW calc = Record(s.dc.GetSafeHdc(), DT_CALCRECT);
        EXPECT_EQ(tip.CustomPrepaint(&calc), drawn) << c.what;
        NMTTCUSTOMDRAW paint = Record(s.dc.GetSafeHdc(), 0);
        EXPECT_EQ(tip.CustomPrepaint(&paint), drawn) << c.what;
        if (c.provider && c.shown) {
            ASSERT_FALSE(info.asked.empty()) << c.what;
            EXPECT_EQ(info.asked.front(), 1) << "the tool id less 1: " << c.what;
        }
    }
}

TEST_F(TipFixture, MeasuredSizeIsTheWiderLineByBothHeights) {
    tip.SetInfo(&info);
    info.tips = {true};
    ASSERT_TRUE(Show(tip, owner, 1));
    // With the extra text empty only the label is measured, which gives the base size for the
    // comparisons below.
    info.extra.clear();
    const RECT label = Measured();
    EXPECT_EQ(label.left, 0);
    EXPECT_EQ(label.top, 0);
    EXPECT_GT(label.right, 0);
    EXPECT_GT(label.bottom, 0);

    // The tip is not shown again between the measurements, so it has to fetch the texts anew each
    // time.
    info.extra = u"1";
    const RECT narrow = Measured();
    EXPECT_EQ(narrow.right, label.right) << "the label is wider";
    EXPECT_GT(narrow.bottom, label.bottom);

    info.extra = u"a much longer second line than the label";
    const RECT wide = Measured();
    EXPECT_GT(wide.right, label.right) << "the extra line is wider";
    // A longer second line changes only the width, as each text stays on one line.
    EXPECT_EQ(wide.bottom, narrow.bottom);

    // The measuring step of custom drawing asks for the window's size: the text's plus
    // the control's margins.
    Surface s(10, 10);
    NMTTCUSTOMDRAW calc = Record(s.dc.GetSafeHdc(), DT_CALCRECT);
    // An empty rectangle away from the origin shows that the measuring step keeps the left edge
    // and sets the size from there.
    calc.nmcd.rc = RECT{7, 3, 7, 3};
    ASSERT_TRUE(tip.CustomPrepaint(&calc));
    RECT window = wide;
    tip.AdjustRect(&window, TRUE);
    EXPECT_EQ(calc.nmcd.rc.left, 7);
    EXPECT_EQ(calc.nmcd.rc.right - calc.nmcd.rc.left, window.right - window.left);
    EXPECT_EQ(calc.nmcd.rc.bottom - calc.nmcd.rc.top, window.bottom - window.top);
}

// The ink of the classic drawing lies where the layout puts it: centred across, the label
// a third of the spare height down and the extra line below the middle.
TEST_F(TipFixture, ClassicPaintCentresTheTextOnTheInfoColour) {
    tip.SetInfo(&info);
    info.tips = {true};
    ASSERT_TRUE(Show(tip, owner, 1));
    struct Case {
        const char* what;
        CxxTString extra;
    };
    const Case cases[] = {{"with an extra line", u"101.3 kPa now"}, {"label alone", u""}};
    for (const Case& c : cases) {
        info.extra = c.extra;
        // The size needed is taken first; the window is then made larger than that, so that there
        // is spare room to centre in.
        const RECT need = Measured();
        tip.SetWindowPos(nullptr, 0, 0, 220, 70, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // SetWindowPos sets the outer size, so the client size is read back instead of being taken
        // as 220 x 70.
        const SIZE client = ClientSize(tip);
        // The surface starts black, so the info colour at two opposite corners shows that the tip
        // painted its own background.
        Surface s(client.cx, client.cy, RGB(0, 0, 0));
        NMTTCUSTOMDRAW paint = Record(s.dc.GetSafeHdc(), 0);
        ASSERT_TRUE(tip.CustomPrepaint(&paint)) << c.what;
        EXPECT_EQ(s.At(0, 0), kInfoBack) << c.what;
        EXPECT_EQ(s.At(client.cx - 1, client.cy - 1), kInfoBack) << c.what;
        const CRect ink = s.InkBox(kInfoBack);
        ASSERT_FALSE(ink.IsRectEmpty()) << c.what;
        const int x = (client.cx - need.right) / 2;
        // Glyphs need not begin exactly at their origin, so the ink may lie up to 3 pixels from
        // the computed x.
        EXPECT_NEAR(ink.left, x, 3) << c.what;
        EXPECT_LE(ink.right, x + need.right + 1) << c.what;
        const int spare = client.cy - need.bottom;
        if (c.extra.empty()) {
            const int t = spare / 2;
            EXPECT_GE(ink.top, t) << c.what;
            EXPECT_LE(ink.bottom, t + need.bottom) << c.what;
        } else {
            const int t = spare / 3;
            EXPECT_GE(ink.top, t) << c.what;
            // The extra line starts at the middle plus t / 2: ink below the middle, and
            // none between the label's end and that line.
            EXPECT_GT(ink.bottom, client.cy / 2 + t / 2) << c.what;
            EXPECT_TRUE(
                s.InkBox(kInfoBack, CRect(0, client.cy / 2, client.cx, client.cy / 2 + t / 2)).IsRectEmpty())
                << c.what;
        }
    }
}

// ---- the two paths -------------------------------------------------------------------------------

class CountingTip : public CwactTooltipCtrl {
public:
    int measures = 0, paints = 0, prepaints = 0;
    // A fixed size, unlike that of any text here, shows that the window takes its size from this
    // method.
    bool MeasureTip(RECT& rect) override {
        ++measures;
        rect = RECT{0, 0, 123, 45};
        return true;
    }
    bool PaintTip() override {
        ++paints;
        // Constructing a CPaintDC validates the window, so WM_PAINT is not generated again and the
        // count stays exact.
        CPaintDC dc(this);
        return true;
    }
    bool CustomPrepaint(NMTTCUSTOMDRAW*) override {
        ++prepaints;
        return true;
    }
};

TEST_F(TipFixture, AfterTheFirstCustomDrawOnlyTheCustomPathRuns) {
    SilentOwner silent;
    ASSERT_TRUE(MakeOwner(silent));
    CountingTip counting;
    Make(counting, silent);

    // Before any custom drawing: the tip takes the measured size where the control put it.
    ASSERT_TRUE(Show(counting, silent, 1));
    EXPECT_EQ(counting.measures, 1);
    RECT window;
    counting.GetWindowRect(&window);
    RECT expected{0, 0, 123, 45};
    // MeasureTip gives the size of the text, so the margins must be added before it can be
    // compared with the window.
    counting.AdjustRect(&expected, TRUE);
    EXPECT_EQ(window.right - window.left, expected.right - expected.left);
    EXPECT_EQ(window.bottom - window.top, expected.bottom - expected.top);
    counting.SendMessage(WM_PAINT);
    EXPECT_EQ(counting.paints, 1);
    EXPECT_FALSE(counting.IsCustomDraw());

    // A stage other than prepaint is not drawn, but it switches to custom drawing for good.
    auto notify = [&](UINT code, DWORD stage, LRESULT& result) {
        NMTTCUSTOMDRAW record;
        record.nmcd.hdr.hwndFrom = counting.m_hWnd;
        record.nmcd.hdr.code = code;
        record.nmcd.dwDrawStage = stage;
        // A value that neither branch returns, so the 0 checked below must have been written by
        // the tip.
        result = -1;
        // Calls the tip directly, because the owner would swallow the custom-draw notification on
        // its way.
        return counting.OnChildNotify(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&record), &result);
    };
    LRESULT result = 0;
    EXPECT_TRUE(notify(NM_CUSTOMDRAW, CDDS_POSTPAINT, result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(counting.prepaints, 0);
    EXPECT_TRUE(counting.IsCustomDraw());
    EXPECT_TRUE(notify(NM_CUSTOMDRAW, CDDS_PREPAINT, result));
    EXPECT_EQ(result, CDRF_SKIPDEFAULT);
    EXPECT_EQ(counting.prepaints, 1);

    // From now on placement and painting are the control's.
    EXPECT_FALSE(notify(TTN_SHOW, 0, result));
    EXPECT_EQ(counting.measures, 1);
    counting.SendMessage(WM_PAINT);
    EXPECT_EQ(counting.paints, 1);

    // A notification from another window is not the tip's.
    NMHDR other;
    // The code is custom draw, but the sender is the owner's window, so the tip must turn it down
    // by the handle.
    other.hwndFrom = silent.m_hWnd;
    other.code = NM_CUSTOMDRAW;
    EXPECT_FALSE(counting.OnChildNotify(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other), &result));
}

TEST_F(TipFixture, WithoutCustomDrawingTheShownTipTakesTheTwoLinesSize) {
    SilentOwner silent;
    ASSERT_TRUE(MakeOwner(silent));
    CctTooltipCtrl plain;
    Make(plain, silent);
    plain.SetInfo(&info);
    info.tips = {true};
    ASSERT_TRUE(Show(plain, silent, 1));
    EXPECT_FALSE(plain.IsCustomDraw());
    RECT need{0, 0, 0, 0};
    ASSERT_TRUE(plain.MeasureTip(need));
    RECT window;
    plain.GetWindowRect(&window);
    // FALSE converts the other way, from the window rectangle to the text rectangle, so the result
    // can be compared with MeasureTip directly.
    plain.AdjustRect(&window, FALSE);
    EXPECT_EQ(window.right - window.left, need.right) << "sized to the two lines when shown";
    EXPECT_EQ(window.bottom - window.top, need.bottom);
}

// ---- themes -------------------------------------------------------------------------------------

TEST(CwactTooltipTheme, OpensOnlyWhenThemedAndReopensOnAThemeChange) {
    struct Case {
        bool active, appThemed, themed;
    };
    // A theme is opened only when both answers are yes; either one alone leaves the tip classic.
    const Case cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    ThemeApi api = FakeTheme::Api();
    for (const Case& c : cases) {
        FakeTheme::Reset(c.active, c.appThemed);
        CWnd owner;
        ASSERT_TRUE(MakeOwner(owner));
        {
            CctTooltipCtrl tip;
            tip.SetThemeApi(&api);
            ASSERT_TRUE(tip.Create(&owner));
            EXPECT_EQ(tip.GetTheme() != nullptr, c.themed) << c.active << c.appThemed;
            if (c.themed) {
                EXPECT_EQ(FakeTheme::openedClass, u"TOOLTIP");
            }
        }
        // The inner block has destroyed the tip while its owner still exists. Without a theme both
        // counts are 0; with one, both are 1.
        EXPECT_EQ(FakeTheme::closes, FakeTheme::opens) << "the destructor closes the theme";
    }

    FakeTheme::Reset(true, true);
    CWnd owner;
    ASSERT_TRUE(MakeOwner(owner));
    CctTooltipCtrl tip;
    tip.SetThemeApi(&api);
    ASSERT_TRUE(tip.Create(&owner));
    const HTHEME first = tip.GetTheme();
    tip.SendMessage(WM_THEMECHANGED);
    // The second open returns handle 2 instead of 1, so a handle kept from before would be
    // noticed.
    EXPECT_NE(tip.GetTheme(), first);
    EXPECT_NE(tip.GetTheme(), nullptr);
    EXPECT_EQ(FakeTheme::opens, 2);
    EXPECT_EQ(FakeTheme::closes, 1);
    // Switching themes off leaves the classic drawing.
    FakeTheme::active = false;
    tip.SendMessage(WM_THEMECHANGED);
    EXPECT_EQ(tip.GetTheme(), nullptr);
    // The second theme is closed as well, although no new one takes its place.
    EXPECT_EQ(FakeTheme::closes, 2);
}

TEST_F(TipFixture, ThemedPaintDrawsTheBackgroundAndTextInTheContentArea) {
    FakeTheme::Reset(true, true);
    // SetUp created the tip with themes off, so the theme has to be opened by hand once the fake
    // answers yes.
    tip.OpenTheme();
    ASSERT_NE(tip.GetTheme(), nullptr);
    tip.SetInfo(&info);
    info.tips = {true};
    ASSERT_TRUE(Show(tip, owner, 1));
    tip.SetWindowPos(nullptr, 0, 0, 200, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const SIZE client = ClientSize(tip);
    Surface s(client.cx, client.cy, RGB(0, 0, 0));
    NMTTCUSTOMDRAW paint = Record(s.dc.GetSafeHdc(), 0);
    ASSERT_TRUE(tip.CustomPrepaint(&paint));
    // A single element also proves that the background was drawn just once.
    EXPECT_EQ(FakeTheme::drawnParts, std::vector<int>{11}) << "the tooltip part 1 in state 1";
    EXPECT_EQ(FakeTheme::drawnRect.right - FakeTheme::drawnRect.left, client.cx);
    const COLORREF back = RGB(230, 230, 250);
    const CRect ink = s.InkBox(back);
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_GE(ink.left, 6);
    // 6 is the fake's side inset, and the 3 pixels beyond it allow for the blank edge of the first
    // glyph.
    EXPECT_LE(ink.left, 9) << "the label starts at the content's left edge";
    EXPECT_GE(ink.top, 5);
    const RECT need = Measured();
    // The themed layout packs the lines from the content's top, 5 pixels down, and does not spread
    // the spare height as the classic one does. The extra pixel is tolerance.
    EXPECT_LE(ink.bottom, 5 + need.bottom + 1) << "the extra line just below the label";
}

} // namespace
