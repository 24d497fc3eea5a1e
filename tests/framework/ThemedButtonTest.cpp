/*
 * Checks the buttons and their drawing helpers by painting into off-screen canvases and comparing
 * pixels, and checks the theme binding by switching its library off in part or as a whole. BoxOf
 * turns painted pixels into bounds, so text and arrows can be compared by position without
 * reference pictures. The button tests share a parent window that the fixture makes and destroys
 * around each of them. Classic cases hold a NoVisualStyles object from before the button is
 * created until it has been drawn. The theme switches reach beyond a single object, so a test that
 * turns one off turns it on again.
 */
#include "framework/CwactButton.h"
#include "framework/CwactDraw.h"
#include "framework/ThemeApi.h"
#include "platform/gdi/SysColors.h"
#include "tests/framework/ButtonTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

struct Box {
    // Starts inside out, so the first pixel found sets all four sides. Right and bottom are the
    // last pixels themselves, unlike in a RECT: a single pixel at (4, 7) gives left = right = 4
    // and doesn't count as empty.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool Empty() const { return left > right; }
};

Box BoxOf(const Canvas& c, const RECT& area, COLORREF colour) {
    Box b;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (c.At(x, y) == colour) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

class ButtonWindows : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"buttons", WS_POPUP, 0, 0, 400, 200, nullptr, 0));
    }
    // Buttons are locals of the test bodies, so they are already destructed when the parent window
    // goes.
    void TearDown() override { parent.DestroyWindow(); }

    // Asks for BS_OWNERDRAW every time; a themed CwactButton still ends up with button type 0,
    // while a classic one keeps the type. A failed assertion leaves only this function, not the
    // calling test. Buttons that live side by side need different ids.
    template <typename B>
    void Make(B& button, const char16_t* text, const RECT& rect, UINT id = 100) {
        ASSERT_TRUE(button.Create(text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, &parent, id));
    }

    CWnd parent;
};

} // namespace

TEST(ThemeApi, BindsEveryFunctionOrNoneAndTheWrappersFallBack) {
    ThemeApi api;
    ASSERT_TRUE(ThemeApiLoad(api));
    EXPECT_NE(api.OpenThemeData, nullptr);
    EXPECT_NE(api.EnableTheming, nullptr);
    EXPECT_NE(api.GetThemeDocumentationProperty, nullptr);

    // One missing export: the library goes and not a single pointer stays bound.
    SetThemeLibraryMissingFunction("EnableTheming");
    EXPECT_FALSE(ThemeApiLoad(api));
    // Makes the export available again; api itself stays as the failed load left it, which is what
    // the wrappers are given below.
    SetThemeLibraryMissingFunction(nullptr);
    const ThemeApi empty;
    // Comparing the bytes with a fresh ThemeApi covers all the pointers without naming them,
    // including any added later.
    EXPECT_EQ(std::memcmp(&api, &empty, sizeof api), 0);

    Canvas canvas(20, 20);
    RECT r{0, 0, 20, 20};
    RECT out;
    TEXTMETRICW tm;
    HDC dc = canvas.dc.GetSafeHdc();
    // The wrappers have to cope with a binding whose pointers are all null and with no binding at
    // all.
    for (const ThemeApi* binding :
         {static_cast<const ThemeApi*>(&api), static_cast<const ThemeApi*>(nullptr)}) {
        EXPECT_EQ(ThemeOpenThemeData(binding, nullptr, u"BUTTON"), nullptr);
        // Wrappers that return an HRESULT report E_FAIL; the yes-or-no queries further down answer
        // 0 instead. The out parameters are never read here.
        const HRESULT failures[] = {
            ThemeCloseThemeData(binding, nullptr),
            ThemeDrawBackground(binding, nullptr, dc, BP_PUSHBUTTON, PBS_NORMAL, &r, nullptr),
            ThemeDrawText(binding, nullptr, dc, BP_PUSHBUTTON, PBS_NORMAL, u"x", 1, 0, 0, &r),
            ThemeGetBackgroundContentRect(binding, nullptr, dc, BP_PUSHBUTTON, PBS_NORMAL, &r, &out),
            ThemeGetTextExtent(binding, nullptr, dc, BP_PUSHBUTTON, PBS_NORMAL, u"x", 1, 0, &r, &out),
            ThemeGetTextMetrics(binding, nullptr, dc, BP_PUSHBUTTON, PBS_NORMAL, &tm),
            ThemeDrawEdge(binding, nullptr, dc, BP_PUSHBUTTON, PBS_NORMAL, &r, EDGE_RAISED, BF_RECT, nullptr),
            ThemeSetWindowTheme(binding, nullptr, nullptr, nullptr),
            ThemeDrawParentBackground(binding, nullptr, dc, &r),
        };
        for (HRESULT h : failures)
            EXPECT_EQ(h, E_FAIL);
        EXPECT_EQ(ThemeIsThemeActive(binding), 0);
        EXPECT_EQ(ThemeIsAppThemed(binding), 0);
        EXPECT_EQ(ThemeIsBackgroundPartiallyTransparent(binding, nullptr, BP_PUSHBUTTON, PBS_NORMAL), 0);
    }
    EXPECT_EQ(canvas.CountOther(r, RGB(255, 255, 255)), 0) << "nothing drawn without a binding";

    // This time the library as a whole is gone, not just one export. It is made available again
    // for the tests that follow.
    SetThemeLibraryAvailable(false);
    EXPECT_FALSE(ThemeApiLoad(api));
    SetThemeLibraryAvailable(true);
}

TEST(ThemeApi, TheStyleDrawsPushButtonStatesInsideTheClip) {
    ThemeApi api;
    ASSERT_TRUE(ThemeApiLoad(api));
    EXPECT_EQ(ThemeOpenThemeData(&api, nullptr, u"TOOLBAR"), nullptr) << "only buttons are themed";
    // The class list is tried name by name and without regard to case: "Toolbar" has no theme, as
    // the line above shows, so "button" supplies the handle.
    HTHEME theme = ThemeOpenThemeData(&api, nullptr, u"Toolbar;button");
    ASSERT_NE(theme, nullptr);

    const RECT r{0, 0, 60, 24};
    // Magenta marks the pixels that drawing left alone.
    Canvas normal(60, 24, kMagenta), pressed(60, 24, kMagenta), clipped(60, 24, kMagenta);
    EXPECT_EQ(ThemeDrawBackground(&api, theme, normal.dc, BP_PUSHBUTTON, PBS_NORMAL, &r, nullptr), S_OK);
    EXPECT_EQ(ThemeDrawBackground(&api, theme, pressed.dc, BP_PUSHBUTTON, PBS_PRESSED, &r, nullptr), S_OK);
    EXPECT_NE(normal.At(30, 12), kMagenta);
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x)
            differing += normal.At(x, y) != pressed.At(x, y);
    EXPECT_GT(differing, 0) << "pressed looks different";

    // The clip is the left half of the button. Columns 30 to 59 must stay magenta although the
    // button rectangle covers them.
    const RECT left{0, 0, 30, 24};
    ThemeDrawBackground(&api, theme, clipped.dc, BP_PUSHBUTTON, PBS_NORMAL, &r, &left);
    EXPECT_EQ(clipped.CountOther(RECT{30, 0, 60, 24}, kMagenta), 0);
    EXPECT_GT(clipped.CountOther(left, kMagenta), 0);

    RECT content;
    ASSERT_EQ(ThemeGetBackgroundContentRect(&api, theme, normal.dc, BP_PUSHBUTTON, PBS_NORMAL, &r, &content),
              S_OK);
    // Strict comparisons: the frame has to take at least one pixel on every side.
    EXPECT_GT(content.left, r.left);
    EXPECT_GT(content.top, r.top);
    EXPECT_LT(content.right, r.right);
    EXPECT_LT(content.bottom, r.bottom);

    // Closed before the unload, because closing goes through the binding.
    EXPECT_EQ(ThemeCloseThemeData(&api, theme), S_OK);
    ThemeApiUnload(api);
}

TEST_F(ButtonWindows, ThemedButtonsPaintThroughCustomDrawingAndFollowThemeChanges) {
    CwactButton themed;
    Make(themed, u"OK", RECT{10, 10, 90, 34});
    EXPECT_TRUE(themed.m_draw.IsThemed());
    EXPECT_EQ(themed.GetStyle() & BS_TYPEMASK, 0u) << "plain push button, drawn through custom drawing";

    Canvas canvas(80, 24, kMagenta);
    themed.DrawNow(&canvas.dc);
    EXPECT_NE(canvas.At(40, 12), kMagenta);

    // Switching theming alone isn't relied on to reach the button, so the test sends
    // WM_THEMECHANGED itself. The same button then drops its theme and takes it up again without
    // being recreated.
    EnableTheming(FALSE);
    themed.SendMessage(WM_THEMECHANGED);
    EXPECT_FALSE(themed.m_draw.IsThemed());
    EnableTheming(TRUE);
    themed.SendMessage(WM_THEMECHANGED);
    EXPECT_TRUE(themed.m_draw.IsThemed());

    NoVisualStyles off;
    CwactButton classic;
    Make(classic, u"OK", RECT{10, 40, 90, 64}, 101);
    EXPECT_FALSE(classic.m_draw.IsThemed());
    EXPECT_EQ(classic.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
}

TEST_F(ButtonWindows, DisabledTextIsEmbossedClassicAndGreyedThemed) {
    const RECT area{6, 5, 74, 19}; // inside any frame
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    {
        // The block ends the classic mode before the themed button below is made.
        NoVisualStyles off;
        CwactButton button;
        Make(button, u"Wide", RECT{0, 0, 80, 24});
        button.EnableWindow(FALSE);
        Canvas canvas(80, 24);
        button.DrawNow(&canvas.dc);
        const Box dark = BoxOf(canvas, area, shadow);
        const Box light = BoxOf(canvas, area, highlight);
        ASSERT_FALSE(dark.Empty());
        ASSERT_FALSE(light.Empty());
        // Right and bottom are compared because no shadow pixel lies beyond the shadow's own last
        // column and row, so nothing of it can cover the highlight there. The left and top edges
        // could be hidden.
        EXPECT_EQ(light.right, dark.right + 1) << "highlight copy one pixel right";
        EXPECT_EQ(light.bottom, dark.bottom + 1) << "and one pixel down";
        EXPECT_EQ(canvas.CountColour(area, GetSysColor(COLOR_BTNTEXT)), 0);
    }
    CwactButton themed;
    Make(themed, u"Wide", RECT{0, 0, 80, 24});
    ASSERT_TRUE(themed.m_draw.IsThemed());
    themed.EnableWindow(FALSE);
    Canvas canvas(80, 24);
    themed.DrawNow(&canvas.dc);
    COLORREF greyed = 0;
    // The expected colour comes from the theme handle the button itself holds, so the test doesn't
    // depend on a particular grey.
    ASSERT_EQ(GetThemeColor(themed.m_draw.m_theme, BP_PUSHBUTTON, PBS_DISABLED, TMT_TEXTCOLOR, &greyed),
              S_OK);
    EXPECT_GT(canvas.CountColour(area, greyed), 0);
    EXPECT_TRUE(BoxOf(canvas, area, highlight).Empty()) << "no embossing when themed";
}

TEST_F(ButtonWindows, FrameWhenHotShowsTheFrameOnlyWhileHot) {
    for (bool themed : {false, true}) {
        SCOPED_TRACE(themed ? "themed" : "classic");
        // Held by pointer so that only the classic round switches styles off. Declared before the
        // button, it is also destructed after it, and the themed round starts with styles on.
        std::unique_ptr<NoVisualStyles> off;
        if (!themed)
            off = std::make_unique<NoVisualStyles>();
        CwactButton button;
        Make(button, u"", RECT{0, 0, 40, 20});
        button.m_drawFrame = false;
        button.m_frameWhenHot = true;
        const RECT edge{0, 19, 40, 20}; // the bottom line of any frame
        // Without a frame only what is behind the button shows: the canvas when classic,
        // the parent's background when themed, the same colour all over either way.
        Canvas cold(40, 20, kMagenta);
        button.DrawNow(&cold.dc);
        // The button has no text, so its middle shows the plain background.
        const COLORREF behind = cold.At(20, 10);
        EXPECT_EQ(cold.CountOther(RECT{0, 0, 40, 20}, behind), 0) << "no frame without the pointer";

        // The position lies inside the 40 by 20 button; the message alone makes it hot, without a
        // real pointer.
        button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        ASSERT_TRUE(button.IsHot());
        Canvas hot(40, 20, kMagenta);
        button.DrawNow(&hot.dc);
        // The line has 40 pixels and more than half must differ, which leaves room for frames that
        // don't reach into the corners.
        EXPECT_GT(hot.CountOther(edge, behind), 20);

        // Ends the hot state, and the next drawing must match the cold one again.
        button.SendMessage(WM_MOUSELEAVE);
        Canvas left(40, 20, kMagenta);
        button.DrawNow(&left.dc);
        EXPECT_EQ(left.CountOther(RECT{0, 0, 40, 20}, behind), 0);
    }
}

TEST_F(ButtonWindows, LongTextWrapsAndStaysCentredAsABlock) {
    NoVisualStyles off;
    CwactButton button;
    // 50 pixels are too narrow for the four words on one line, while the height of 80 leaves space
    // above and below the block.
    Make(button, u"one two three four", RECT{0, 0, 50, 80});
    Canvas canvas(50, 80);
    button.DrawNow(&canvas.dc);
    const RECT inside{3, 3, 47, 77};
    const Box text = BoxOf(canvas, inside, GetSysColor(COLOR_BTNTEXT));
    ASSERT_FALSE(text.Empty());
    TEXTMETRICW tm;
    canvas.dc.GetTextMetrics(&tm);
    EXPECT_GT(text.bottom - text.top, tm.tmHeight) << "more than one line";
    const int above = text.top - 2;
    const int below = 78 - text.bottom;
    EXPECT_LE(std::abs(above - below), tm.tmHeight) << "above " << above << ", below " << below;
}

TEST_F(ButtonWindows, PopupWithoutTextDrawsOnlyTheCentredArrow) {
    NoVisualStyles off;
    CwactButtonPopup button;
    Make(button, u"", RECT{0, 0, 40, 20});
    Canvas canvas(40, 20);
    button.DrawNow(&canvas.dc);
    // Content (2, 2, 38, 18) after the classic frame; the 10-pixel arrow area moved to the
    // middle is (15, 2, 25, 18): a 7-pixel triangle from x 16 on line 8.
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    // Each entry is a line, its first inked x and the x just past the last one.
    const int rows[][3] = {{8, 16, 23}, {9, 17, 22}, {10, 18, 21}, {11, 19, 20}};
    // Compares both ways, so missing ink and stray ink on these four lines both fail. The total of
    // 16 below then rules out ink on the other lines.
    for (const auto& row : rows)
        for (int x = 2; x < 38; ++x)
            EXPECT_EQ(canvas.At(x, row[0]) == ink, x >= row[1] && x < row[2]) << "x " << x << " y " << row[0];
    EXPECT_EQ(canvas.CountColour(RECT{2, 2, 38, 18}, ink), 7 + 5 + 3 + 1);
}

TEST(CwactDraw, DropArrowsFollowTheRectangle) {
    Canvas canvas(40, 40);
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    // Wide and flat: limited by the height (2h - 5 = 7 made odd), centred, from the top.
    DrawDropArrow(canvas.dc, RECT{0, 0, 30, 6}, false);
    EXPECT_EQ(canvas.CountColour(RECT{0, 0, 40, 40}, ink), 7 + 5 + 3 + 1);
    // The top row runs from x 12 to 18, which puts the tip at x 15, half of the 30-pixel width.
    EXPECT_EQ(canvas.At(12, 0), ink);
    EXPECT_NE(canvas.At(11, 0), ink);
    // Pressed moves it one pixel right and down.
    canvas.Fill(RGB(255, 255, 255));
    DrawDropArrow(canvas.dc, RECT{0, 0, 30, 6}, true);
    // The corner that was at (12, 0) is now at (13, 1).
    EXPECT_EQ(canvas.At(13, 1), ink);
    EXPECT_NE(canvas.At(12, 0), ink);
    // Disabled: highlight copy two pixels right under the shadow one.
    canvas.Fill(RGB(0, 0, 0));
    // The canvas was filled black first so that a white highlight can be told from the ground.
    DrawDropArrowDisabled(canvas.dc, RECT{0, 0, 10, 16});
    const Box dark = BoxOf(canvas, RECT{0, 0, 40, 40}, GetSysColor(COLOR_BTNSHADOW));
    const Box light = BoxOf(canvas, RECT{0, 0, 40, 40}, GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(light.right, dark.right + 2);
    // The rectangle has the size of the popup's arrow area above, 10 by 16, and the triangle
    // starts one pixel in here as well.
    EXPECT_EQ(dark.left, 1);
}

TEST(CwactDraw, TransparentBitmapsKeepTheTargetUnderTheMaskColourAndDitherWhenDisabled) {
    // Red with a blue mask-coloured corner.
    CBitmap picture;
    // Created without pixel data, so the block below has to paint all of it.
    picture.CreateBitmap(8, 8, 1, 32, nullptr);
    {
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        CBitmap* old = memory.SelectObject(&picture);
        RECT all{0, 0, 8, 8};
        memory.FillSolidRect(&all, RGB(255, 0, 0));
        memory.SetPixel(0, 0, RGB(0, 0, 255));
        // GDI lets a bitmap be selected into only one device context at a time, so it is released
        // here before the drawing function gets it.
        memory.SelectObject(old);
    }
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF white = RGB(255, 255, 255);
    Canvas enabled(12, 12), disabled(12, 12);
    DrawTransparentBitmap(enabled.dc, 2, 2, 8, 8, picture, 0, 0, RGB(0, 0, 255), nullptr, false);
    DrawTransparentBitmap(disabled.dc, 2, 2, 8, 8, picture, 0, 0, RGB(0, 0, 255), nullptr, true);
    EXPECT_EQ(enabled.At(2, 2), white) << "mask colour is transparent";
    // All 64 pixels but the one in the mask colour.
    EXPECT_EQ(enabled.CountColour(RECT{0, 0, 12, 12}, red), 63);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Disabled drawing keeps every other pixel like a chessboard: (1, 1) is red, (1, 0)
            // stays white. The corner (0, 0) would be kept by that pattern, but the mask colour
            // leaves it out.
            const bool shown = (x + y) % 2 == 0 && !(x == 0 && y == 0);
            EXPECT_EQ(disabled.At(2 + x, 2 + y), shown ? red : white) << x << "," << y;
        }
}

TEST(CwactDraw, ImageListsAreCutFromStrips) {
    TestBitmaps bitmaps;
    // The first column of each 16-pixel image is in the mask colour; elsewhere the blue value is
    // the column in the strip, so a drawn pixel tells where it was cut from.
    bitmaps.Add(9001,
                MakeBmp(160, 16, [](int x, int) { return x % 16 == 0 ? RGB(255, 0, 255) : RGB(0, 0, x); }));
    bitmaps.Install();
    HIMAGELIST list = nullptr;
    CBitmap strip;
    // 160 pixels for 10 images make each one 16 wide.
    ASSERT_TRUE(LoadImageListFromBitmap(list, strip, 9001, 10, RGB(255, 0, 255), 96));
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    EXPECT_EQ(ImageList_GetImageCount(list), 10);
    Canvas canvas(20, 20);
    ImageList_Draw(list, 3, canvas.dc, 2, 2, ILD_NORMAL);
    EXPECT_EQ(canvas.At(2, 2), RGB(255, 255, 255)) << "mask colour left out";
    // Image 3 starts at strip column 48 and is drawn from x 2, so x 3 shows column 49.
    EXPECT_EQ(canvas.At(3, 2), RGB(0, 0, 49));
    // Destroyed before the next load, which fails and leaves the handle null.
    ImageList_Destroy(list);

    EXPECT_FALSE(LoadImageListFromBitmap(list, strip, 9999, 10, 0, 96));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(strip.GetSafeHandle(), nullptr);
}

namespace {

// Counts the changes that reach a window.
class ChangeCounter : public CWnd {
public:
    int texts = 0;
    int enables = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Adds 1 for a matching message and 0 otherwise, then passes the message on, so that text
        // and enabled state really change and can be checked as well.
        texts += message == WM_SETTEXT;
        enables += message == WM_ENABLE;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST_F(ButtonWindows, WindowsChangeOnlyWhenTheirStateDiffers) {
    ChangeCounter label;
    ASSERT_TRUE(label.Create(nullptr, u"Run", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 20}, &parent, 200));
    SetDlgItemTextIfChanged(&parent, 200, u"Run");
    // The text is the same as the one given at creation, so no WM_SETTEXT may arrive.
    EXPECT_EQ(label.texts, 0);
    SetDlgItemTextIfChanged(&parent, 200, u"run");
    EXPECT_EQ(label.texts, 1) << "case counts";
    EXPECT_EQ(label.GetWindowText(), u"run");
    EXPECT_TRUE(label.GetStyle() & WS_VISIBLE) << "shown again after the change";

    EnableDlgItemIfChanged(&parent, 200, true);
    EXPECT_EQ(label.enables, 0);
    EnableDlgItemIfChanged(&parent, 200, false);
    EnableDlgItemIfChanged(&parent, 200, false);
    // The second call finds the control already disabled and sends nothing.
    EXPECT_EQ(label.enables, 1);
    EXPECT_FALSE(label.IsWindowEnabled());
    SetDlgItemTextIfChanged(&parent, 999, u"nobody"); // no such control: nothing happens
}

TEST_F(ButtonWindows, ImageButtonsFitAroundTheirImage) {
    TestBitmaps bitmaps;
    bitmaps.Add(9001, MakeBmp(32, 16, [](int x, int) { return RGB(0, 0, x); }));
    bitmaps.Install();
    HIMAGELIST list = nullptr;
    CBitmap strip;
    // Two images from a strip of 32 pixels, so each is 16 by 16.
    ASSERT_TRUE(LoadImageListFromBitmap(list, strip, 9001, 2, RGB(255, 0, 255), 96));
    CwactButtonIMG button;
    Make(button, u"", RECT{7, 9, 100, 60});
    button.SetImageList(list, 1);
    EXPECT_EQ(button.m_imageWidth, 16);
    // The framed round comes first, so the second one also shows that the button shrinks again.
    for (bool framed : {true, false}) {
        button.m_drawFrame = framed;
        button.SizeToImage();
        RECT r;
        button.GetWindowRect(&r);
        // GetWindowRect gives screen coordinates; the position to compare, (7, 9), is relative to
        // the parent.
        parent.ScreenToClient(&r);
        EXPECT_EQ(r.left, 7);
        EXPECT_EQ(r.top, 9);
        // The frame adds 6 pixels to the 16 of the image in each direction. The size given at
        // creation, 93 by 51, is dropped, while the top left corner stays.
        EXPECT_EQ(r.right - r.left, framed ? 22 : 16);
        EXPECT_EQ(r.bottom - r.top, framed ? 22 : 16);
    }
    ImageList_Destroy(list);
}
