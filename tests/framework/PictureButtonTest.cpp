/*
 * Exercises the drawn buttons and the picture control by sending them mouse and timer messages and
 * by drawing them on canvases whose pixels are then read. A fixture puts a hand-set clock and a
 * few small test pictures in place and makes a main window that records what the controls send.
 * Tests move the clock first and then send the timer message themselves, so repeat times are exact
 * and nothing waits. Drawing tests work out by hand where a pixel must fall, or compare two ways
 * of building the same picture. The last test takes over a button from a dialog template.
 */
#include "framework/CaaMappedBitmapButton.h"
#include "framework/CaaPopupButton.h"
#include "framework/CwacBitmapButton.h"
#include "framework/CwactButton.h"
#include "platform/controls/CDialog.h"
#include "platform/controls/Controls.h"
#include "platform/system/Resources.h"
#include "platform/windows/CWinApp.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/system/Clock.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/gdi/SysColors.h"
#include "tests/framework/ButtonTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace picture_button_test {

namespace {

// The clock the buttons see. It is a global because the clock hook is a plain function without
// context, and it stands still until a test changes it.
DWORD g_now = 0;
DWORD FakeNow() {
    return g_now;
}

constexpr UINT kRed8 = 9101;  // 8 x 8 red
constexpr UINT kWide = 9102;  // 20 x 4, red channel 10 * x
constexpr UINT kArrow = 9103; // 8 x 8 black on light grey, mapped on loading
constexpr COLORREF kRed = RGB(255, 0, 0);

// Takes the commands a button sends, with the time of each.
class CommandSink : public CWnd {
public:
    struct Sent {
        UINT id;
        DWORD at;
    };
    // Commands without a control handle, as the repeating buttons send them, go here; ordinary
    // click notifications go to clicks.
    std::vector<Sent> commands;
    std::vector<WORD> clicks;
    // Runs after the command is recorded, so a handler can tell from the size of the list which
    // command it is in. An empty function is skipped.
    std::function<void()> onCommand;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // A zero lParam means that no control window is named, so the command is recorded and ends
        // here. Notifications from a control go on to the base class, which offers them to the
        // control before the parent.
        if (lParam == 0) {
            commands.push_back(Sent{LOWORD(static_cast<DWORD>(wParam)), g_now});
            if (onCommand)
                onCommand();
            return TRUE;
        }
        return CWnd::OnCommand(wParam, lParam);
    }
    // Reached only when the control left its notification to the parent.
    BOOL OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* info) override {
        if (nCode == BN_CLICKED && nID != 0) {
            clicks.push_back(static_cast<WORD>(nID));
            return TRUE;
        }
        return CWnd::OnCmdMsg(nID, nCode, extra, info);
    }
};

// Shared setup for the button tests: clock, pictures, application object and a parent window that
// records commands.
class PictureButtons : public testing::Test {
protected:
    void SetUp() override {
        // The previous clock is kept so that TearDown can put it back for tests elsewhere in the
        // same process.
        previousClock = SetMillisecondClock(&FakeNow);
        g_now = 100000;
        bitmaps.Add(kRed8, MakeBmp(8, 8, [](int, int) { return kRed; }));
        bitmaps.Add(kWide, MakeBmp(20, 4, [](int x, int) { return RGB(static_cast<BYTE>(10 * x), 0, 0); }));
        bitmaps.Add(kArrow,
                    MakeBmp(8, 8, [](int x, int y) { return x > y ? RGB(0, 0, 0) : RGB(192, 192, 192); }));
        // Makes the pictures added above available under their ids, before a test creates a button
        // that loads one.
        bitmaps.Install();
        ASSERT_TRUE(main.CreateEx(0, nullptr, u"main", WS_POPUP, 0, 0, 300, 200, nullptr, 0));
        app.m_pMainWnd = &main;
    }
    void TearDown() override {
        // The application lets go of the window before it is destroyed, so it does not point at a
        // dead one.
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
        SetMillisecondClock(previousClock);
    }
    // Sends the press at (3, 3), which lies inside the buttons used here, and paints at once, so
    // the pressed state is drawn before the next message.
    void Press(CWnd& button) {
        button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        button.UpdateWindow();
    }
    void Release(CWnd& button) {
        button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        button.UpdateWindow();
    }
    // Times relative to the clock's start at 100000, so a command sent at the press reads 0.
    std::vector<DWORD> Times() const {
        std::vector<DWORD> t;
        for (const auto& c : main.commands)
            t.push_back(c.at - 100000);
        return t;
    }

    MillisecondClock previousClock = nullptr;
    TestBitmaps bitmaps;
    CWinApp app{u"button tests"};
    CommandSink main;
};

} // namespace

TEST_F(PictureButtons, RepeaterSendsAtThePressThenEveryTickFromHalfASecond) {
    // One hold runs well past the half second after which repeating starts, the other ends before
    // it.
    for (DWORD held : {1200u, 450u}) {
        SCOPED_TRACE(held);
        // The sink is shared by both rounds, so the commands of the first must go before the
        // second is counted.
        main.commands.clear();
        CwacBitmapButtonRepeater button;
        ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, 20, 20}, &main, 40));
        button.m_commandId = 32776;
        g_now = 100000;
        Press(button);
        ASSERT_TRUE(button.IsRepeating());
        for (DWORD t = 15; t <= held; t += 15) {
            // The clock is moved before the tick, since the button judges the time elapsed by the
            // clock and not by the number of ticks.
            g_now = 100000 + t;
            button.SendMessage(WM_TIMER, button.m_timer.m_nTimerId);
        }
        Release(button);
        EXPECT_FALSE(button.IsRepeating());
        g_now += 15;
        // A tick arriving after the release must send nothing; the counts below would be one too
        // high otherwise.
        button.SendMessage(WM_TIMER, button.m_timer.m_nTimerId);

        const std::vector<DWORD> times = Times();
        ASSERT_FALSE(times.empty());
        EXPECT_EQ(times[0], 0u);
        if (held < 500) {
            EXPECT_EQ(times.size(), 1u) << "released early: the press only";
        } else {
            // Ticks at 510, 525, ... 1200.
            EXPECT_EQ(times.size(), 1u + 47u);
            EXPECT_EQ(times[1], 510u);
            EXPECT_EQ(times.back(), 1200u);
        }
        for (const auto& c : main.commands)
            EXPECT_EQ(c.id, 32776u);
    }
}

// A click as quick as a hand's, press and release before the screen is next drawn: the press
// still sends its step once, and the release ends the repeat.
TEST_F(PictureButtons, AQuickClickOnARepeaterSendsOneStep) {
    CwacBitmapButtonRepeater button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, 20, 20}, &main, 40));
    button.m_commandId = 32778;
    main.ShowWindow(SW_SHOW);
    main.UpdateWindow();
    // Cleared after the first drawing, so that nothing but the click is counted.
    main.commands.clear();
    // Press and Release are not used here because they paint between the two messages, which is
    // just what a quick click does not allow.
    ASSERT_TRUE(DeliverMouseInput(button.m_hWnd, WM_LBUTTONDOWN, POINT{3, 3}));
    ASSERT_TRUE(DeliverMouseInput(button.m_hWnd, WM_LBUTTONUP, POINT{3, 3}));
    ASSERT_EQ(main.commands.size(), 1u);
    EXPECT_EQ(main.commands[0].id, 32778u);
    EXPECT_FALSE(button.IsRepeating());
    main.ShowWindow(SW_HIDE);
}

TEST_F(PictureButtons, MappedRepeatButtonRepeatsAfterItsFirstDelayAndStopsWhenDraggedOff) {
    CaaRepeaterMappedBitmapButton button;
    ASSERT_TRUE(button.Create(u"ignored", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, &main, 35101));
    // The caption given to Create is dropped and the owner-drawn style is added, although the call
    // asked for neither.
    EXPECT_EQ(button.GetWindowText(), u"");
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);

    // The timer the button sets is played in virtual time: each tick when its period is up.
    auto play = [&](DWORD from, DWORD to) {
        // Armed is the time the current period began. The period is read again after each tick
        // because the button changes from its first delay to the shorter repeat, and the loop does
        // nothing further once it is 0.
        DWORD armed = from;
        UINT period = button.m_repeat.RunningInterval();
        for (DWORD t = from; t <= to && period; ++t) {
            if (t - armed >= period) {
                g_now = 100000 + t;
                button.SendMessage(WM_TIMER, button.m_repeat.m_timerId);
                armed = t;
                period = button.m_repeat.RunningInterval();
            }
        }
    };
    // A receiver that pumps messages: a tick arriving while it handles a repeat is ignored.
    main.onCommand = [&] {
        // The third command is the repeat at 600. If the tick sent from inside it were handled, a
        // second 600 would appear in the list.
        if (main.commands.size() == 3)
            button.SendMessage(WM_TIMER, button.m_repeat.m_timerId);
    };
    g_now = 100000;
    Press(button);
    EXPECT_EQ(GetCapture(), button.GetSafeHwnd());
    play(0, 760);
    Release(button);
    // The press at 0, a first delay of 500, then steps of 100. The next would come at 800, after
    // the play ends at 760.
    EXPECT_EQ(Times(), (std::vector<DWORD>{0, 500, 600, 700}));
    EXPECT_EQ(button.m_repeat.RunningInterval(), 0u);

    main.commands.clear();
    main.onCommand = nullptr;
    g_now = 100000;
    Press(button);
    play(0, 520);
    // The point lies four pixels left of the button. The cast keeps -4 as a 16-bit value, which is
    // how a mouse message carries a signed coordinate.
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-4), 3));
    EXPECT_EQ(GetCapture(), nullptr) << "dragging off lets the capture go";
    EXPECT_EQ(button.m_repeat.RunningInterval(), 0u);
    // A tick still on its way when the repeat stopped must not add a command, so the list below
    // ends at 500.
    button.SendMessage(WM_TIMER, button.m_repeat.m_timerId);
    EXPECT_EQ(Times(), (std::vector<DWORD>{0, 500}));
}

TEST_F(PictureButtons, HotRepeatButtonFramesWhilePointerIsOverItEvenWhenHeld) {
    CaaHotRepeatButton button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 12, 12}, &main, 35102));
    ASSERT_TRUE(button.LoadMappedBitmaps(kArrow));
    // The 8 pixel picture with 2 pixels on each side gives the 12 by 12 client area checked below.
    button.SizeToBitmap();
    RECT client;
    button.GetClientRect(&client);
    EXPECT_EQ(client.right, 12);
    EXPECT_EQ(client.bottom, 12);

    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    auto corner = [&] {
        // Magenta is a background the button does not draw with, so finding it at the corner means
        // that no frame was drawn there.
        Canvas canvas(12, 12, RGB(255, 0, 255));
        button.DrawNow(&canvas.dc);
        // The picture starts at (2, 2), so this is its pixel (1, 0), one of the black ones that
        // loading maps to the button text colour.
        EXPECT_EQ(canvas.At(3, 2), GetSysColor(COLOR_BTNTEXT)) << "mapped picture, centred";
        return canvas.At(0, 0);
    };
    EXPECT_EQ(corner(), RGB(255, 0, 255));
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(corner(), highlight) << "raised";
    Press(button);
    EXPECT_EQ(corner(), shadow) << "sunken while held";
    // The pointer leaves while the button is still held: the frame goes, the capture is let go and
    // the repeat stops, with no release message.
    button.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(corner(), RGB(255, 0, 255));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(button.m_repeat.RunningInterval(), 0u);
}

TEST_F(PictureButtons, ColourButtonClickRunsTheDialogAndStillReachesTheParent) {
    CaaColorButton button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, 40, 20}, &main, 1201));
    button.SetColour(RGB(1, 2, 3));
    COLORREF offered = 0;
    DWORD flags = 0;
    COLORREF answer = 0;
    bool ok = false;
    // Takes the place of the colour dialog. It captures this test's locals by reference, so it has
    // to be removed before they go out of scope.
    auto previous = SetColorDialogHook([&](CHOOSECOLORW& request) -> INT_PTR {
        offered = request.rgbResult;
        flags = request.Flags;
        if (!ok)
            return IDCANCEL;
        // Written for OK alone. The cancelled round thus returns with the request's colour as it
        // was offered.
        request.rgbResult = answer;
        return IDOK;
    });
    bool pickedSeen = true;
    COLORREF colourSeen = 0;
    main.onCommand = nullptr;
    struct Row {
        // Cancel must keep the old colour (1, 2, 3) although another answer is set; OK must take
        // the new one.
        bool ok;
        COLORREF answer;
        COLORREF expected;
    } rows[] = {{false, RGB(9, 9, 9), RGB(1, 2, 3)}, {true, RGB(9, 8, 7), RGB(9, 8, 7)}};
    for (const Row& row : rows) {
        ok = row.ok;
        answer = row.answer;
        main.clicks.clear();
        Press(button);
        Release(button);
        // Set by OK and cleared by Cancel, which lets the parent tell the two apart although it
        // gets a click in both cases.
        pickedSeen = button.m_picked;
        colourSeen = button.GetColour();
        EXPECT_EQ(main.clicks, std::vector<WORD>{1201}) << "the parent gets the click";
        EXPECT_EQ(pickedSeen, row.ok);
        EXPECT_EQ(colourSeen, row.expected);
    }
    // Holds the colour offered in the second round. The first was cancelled, so it is still the
    // starting colour.
    EXPECT_EQ(offered, RGB(1, 2, 3)) << "the dialog starts from the current colour";
    EXPECT_TRUE(flags & CC_ANYCOLOR);
    SetColorDialogHook(previous);

    COLORREF exchanged = 0;
    // TRUE copies from the control to the variable, FALSE further down from the variable to the
    // control.
    CDataExchange save(&main, TRUE);
    DDX_ColorButton(&save, 1201, exchanged);
    EXPECT_EQ(exchanged, RGB(9, 8, 7));
    exchanged = RGB(4, 5, 6);
    CDataExchange load(&main, FALSE);
    DDX_ColorButton(&load, 1201, exchanged);
    EXPECT_EQ(button.GetColour(), RGB(4, 5, 6));
    // The exchange just changed the colour, so it is set back for the swatch check below.
    button.SetColour(RGB(9, 8, 7));

    // The swatch: a black outline around the colour, inside the face.
    Canvas canvas(40, 20);
    button.DrawNow(&canvas.dc);
    EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(3, 3), RGB(9, 8, 7));
}

TEST_F(PictureButtons, PopupButtonWithoutTextCentresItsArrow) {
    CaaPopupButton button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, 40, 20}, &main, 1202));
    Canvas canvas(40, 20);
    button.DrawNow(&canvas.dc);
    // Thin border: the arrow area (29, 1, 39, 19) moved to the middle is (15, 1, 25, 19).
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    // Each row holds y, the first ink column and the one after the last. The widths 7, 5, 3 and 1
    // form a triangle pointing down and add up to the 16 pixels counted at the end.
    const int rows[][3] = {{8, 16, 23}, {9, 17, 22}, {10, 18, 21}, {11, 19, 20}};
    for (const auto& row : rows)
        for (int x = 1; x < 39; ++x)
            EXPECT_EQ(canvas.At(x, row[0]) == ink, x >= row[1] && x < row[2]) << "x " << x << " y " << row[0];
    // Counting over the whole inside shows that there is no ink in rows the loop did not visit.
    EXPECT_EQ(canvas.CountColour(RECT{1, 1, 39, 19}, ink), 16);
}

TEST_F(PictureButtons, DisabledPictureButtonShowsEveryOtherPixel) {
    // Visual styles stay off while this object lives, so that the disabled look comes from the
    // button's own drawing.
    NoVisualStyles off;
    CwactButtonBMP button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, 12, 12}, &main, 1203));
    // Without the frame the picture is the one thing that can be red on the canvas.
    button.m_drawFrame = false;
    ASSERT_TRUE(button.LoadBitmap(kRed8, false, 96));
    // No picture was registered under 4242, so this load fails and must leave the one shown alone.
    EXPECT_FALSE(button.LoadBitmap(4242, false, 96));
    EXPECT_NE(button.m_shown, nullptr) << "a failed load keeps the picture";
    for (bool enabled : {true, false}) {
        button.EnableWindow(enabled);
        Canvas canvas(12, 12);
        button.DrawNow(&canvas.dc);
        int red = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // An 8 pixel picture centred in 12 pixels starts at 2 in both directions.
                const bool isRed = canvas.At(2 + x, 2 + y) == kRed;
                red += isRed;
                if (!enabled) {
                    // A disabled picture keeps the pixels whose x + y is even, a chequerboard with
                    // 32 of the 64.
                    EXPECT_EQ(isRed, (x + y) % 2 == 0) << x << "," << y;
                }
            }
        EXPECT_EQ(red, enabled ? 64 : 32);
    }
}

TEST_F(PictureButtons, WidePicturesAreCutEvenlyAndShiftWhenPressed) {
    CxxBitmap wide;
    wide.Attach(LoadBitmapW(nullptr, MAKEINTRESOURCE(kWide)));
    for (bool pressed : {false, true}) {
        Canvas canvas(12, 6);
        // The target is 10 columns wide and starts at x = 1, so (20 - 10) / 2 = 5 columns are cut
        // from each side. Pressing moves the picture one pixel to the right, which brings column 4
        // into view.
        DrawBitmapCentred(&canvas.dc, RECT{1, 1, 11, 5}, &wide, pressed, true);
        // 20 columns in 10: columns 5 to 14 show; pressed shows 4 to 13.
        const int first = pressed ? 4 : 5;
        // Red is 10 times the source column, so a pixel tells which column it came from: the first
        // shows 50, or 40 when pressed.
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(GetRValue(canvas.At(1 + x, 2)), 10 * (first + x)) << "x " << x;
    }
}

TEST_F(PictureButtons, BuiltStatePicturesCarryFramesArrowsAndAnEmbossedDisabledLook) {
    CwacBitmapButton button;
    // The looks are read while the pictures are built, so they are set before the build.
    button.m_sizeToPicture = true;
    button.m_arrow = true;
    button.m_faceBackground = true;
    CxxBitmap source;
    source.Attach(LoadBitmapW(nullptr, MAKEINTRESOURCE(kRed8)));
    ASSERT_TRUE(button.BuildStateBitmaps(source, false));
    BITMAP bm;
    button.m_bitmap.GetBitmap(&bm);
    // 8 for the picture, 2 for the frame and 10 for the arrow; the height has no arrow part.
    EXPECT_EQ(bm.bmWidth, 8 + 2 + 10);
    EXPECT_EQ(bm.bmHeight, 8 + 2);

    // The bitmap is selected out again before returning, since GDI lets a bitmap be in one device
    // context at a time.
    auto pixel = [](CBitmap& b, int x, int y) {
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        CBitmap* old = memory.SelectObject(&b);
        COLORREF c = memory.GetPixel(x, y);
        memory.SelectObject(old);
        return c;
    };
    EXPECT_EQ(pixel(button.m_bitmap, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT)) << "raised";
    EXPECT_EQ(pixel(button.m_bitmapSel, 0, 0), GetSysColor(COLOR_BTNSHADOW)) << "sunken";
    EXPECT_EQ(pixel(button.m_bitmap, 1, 1), kRed);
    EXPECT_EQ(pixel(button.m_bitmapSel, 2, 2), kRed) << "pressed picture one pixel on";
    // The pressed picture has moved on by one, so its former first pixel shows the button face.
    EXPECT_EQ(pixel(button.m_bitmapSel, 1, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(pixel(button.m_bitmapDisabled, 1, 1), GetSysColor(COLOR_BTNSHADOW)) << "silhouette";
    // The highlight copy lies one pixel to the right and down of the silhouette. At x = 9 the
    // silhouette, which covers 1 to 8, has ended and the highlight is left showing.
    EXPECT_EQ(pixel(button.m_bitmapDisabled, 9, 9 - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    // The arrow part begins at x = 9, behind the frame pixel and the 8 picture columns; this looks
    // 4 pixels into it.
    EXPECT_NE(pixel(button.m_bitmap, 9 + 4, 4), GetSysColor(COLOR_BTNFACE)) << "the arrow";
}

// A button made from one picture draws its state pictures when first drawn; they must be
// the pictures an immediate build gives, in the looks and window size of the request, even
// when the looks change before the first draw.
TEST_F(PictureButtons, StatePicturesDrawnAtFirstNeedMatchAnImmediateBuild) {
    struct Look {
        // Names the combination in the trace, so a failure says which look it belongs to.
        const char* name;
        bool thin, arrow, latched, focusMark, sizeToPicture, faceBackground;
        int width, height; // the window before it takes its picture's size
    };
    const Look looks[] = {
        {"thin, sized to the window", true, false, false, false, false, false, 14, 12},
        {"thick with an arrow and a focus mark", false, true, false, true, false, true, 26, 14},
        {"latched, sized to the picture", true, true, true, false, true, false, 40, 30},
        {"thick and latched, window smaller than the picture", false, false, true, true, false, false, 6, 5},
    };
    auto pixels = [](CBitmap& b) {
        BITMAP bm{};
        std::vector<COLORREF> out;
        // A missing picture gives an empty list, which the caller can tell from one that was
        // drawn.
        if (!b.GetSafeHandle() || !b.GetBitmap(&bm))
            return out;
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        CBitmap* old = memory.SelectObject(&b);
        // The width goes first, so two pictures with the same number of pixels but a different
        // shape do not compare equal.
        out.push_back(static_cast<COLORREF>(bm.bmWidth));
        for (int y = 0; y < bm.bmHeight; ++y)
            for (int x = 0; x < bm.bmWidth; ++x)
                out.push_back(memory.GetPixel(x, y));
        memory.SelectObject(old);
        return out;
    };
    UINT id = 1300;
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        auto setLooks = [&](CwacBitmapButton& b, bool flipped) {
            // Comparing with flipped inverts a look when flipped is true: true != true gives
            // false. The last two looks are left as they are.
            b.m_thinBorder = look.thin != flipped;
            b.m_arrow = look.arrow != flipped;
            b.m_latched = look.latched != flipped;
            b.m_focusMark = look.focusMark != flipped;
            b.m_sizeToPicture = look.sizeToPicture;
            b.m_faceBackground = look.faceBackground;
        };
        CButton eagerItem;
        CButton lazyItem;
        // The counter is raised before use, so the controls made in these rounds have different
        // ids under the same parent.
        ASSERT_TRUE(eagerItem.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                     RECT{0, 0, look.width, look.height}, &main, ++id));
        const UINT eagerId = id;
        ASSERT_TRUE(lazyItem.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                    RECT{50, 0, 50 + look.width, look.height}, &main, ++id));
        const UINT lazyId = id;

        CwacBitmapButton eager;
        setLooks(eager, false);
        ASSERT_TRUE(eager.SubclassDlgItem(eagerId, &main));
        // The reference: it is built at once, from the same picture and with the same looks.
        ASSERT_TRUE(eager.LoadAndBuild(kWide, false));
        eager.SizeToContent();

        CwacBitmapButton lazy;
        setLooks(lazy, false);
        // Notes what to build without drawing it yet. The looks and the window size of this moment
        // are the ones that must count later.
        ASSERT_TRUE(lazy.SubclassAndBuild(&main, lazyId, kWide));
        EXPECT_TRUE(lazy.HasPicture());
        EXPECT_EQ(lazy.m_bitmap.GetSafeHandle(), nullptr) << "nothing drawn before it is needed";
        setLooks(lazy, true); // too late for the pictures already asked for
        lazy.SizeToContent();

        CRect eagerRect, lazyRect;
        eager.GetClientRect(&eagerRect);
        lazy.GetClientRect(&lazyRect);
        // The size must agree although the looks were flipped in between, and it must come out
        // right before the first draw has been asked for.
        EXPECT_EQ(lazyRect.Size(), eagerRect.Size());

        Canvas canvas(64, 64);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.hDC = canvas.dc.GetSafeHdc();
        item.rcItem = lazyRect;
        // The first drawing request, which makes the lazy button build its four state pictures.
        lazy.DrawItem(&item);
        CBitmap* eagerStates[] = {&eager.m_bitmap, &eager.m_bitmapSel, &eager.m_bitmapFocus,
                                  &eager.m_bitmapDisabled};
        CBitmap* lazyStates[] = {&lazy.m_bitmap, &lazy.m_bitmapSel, &lazy.m_bitmapFocus,
                                 &lazy.m_bitmapDisabled};
        for (int state = 0; state < 4; ++state) {
            SCOPED_TRACE(state);
            const std::vector<COLORREF> want = pixels(*eagerStates[state]);
            // Stops the comparison from passing when both buttons lack the picture.
            ASSERT_FALSE(want.empty());
            EXPECT_EQ(pixels(*lazyStates[state]), want);
        }

        // A later build of its own replaces what is owed.
        CwacBitmapButton rebuilt;
        setLooks(rebuilt, false);
        CButton rebuiltItem;
        ASSERT_TRUE(rebuiltItem.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                       RECT{100, 0, 100 + look.width, look.height}, &main, ++id));
        // Asks for the red picture, which is still undrawn when the wide one is built. The draw
        // that follows must not build the red one over it.
        ASSERT_TRUE(rebuilt.SubclassAndBuild(&main, id, kRed8));
        ASSERT_TRUE(rebuilt.LoadAndBuild(kWide, false));
        rebuilt.DrawItem(&item);
        EXPECT_EQ(pixels(rebuilt.m_bitmap), pixels(eager.m_bitmap));
        for (CWnd* w : {static_cast<CWnd*>(&eager), static_cast<CWnd*>(&lazy), static_cast<CWnd*>(&rebuilt)})
            w->DestroyWindow();
    }
}

TEST_F(PictureButtons, BitmapStaticTakesTheOneGivenPictureForBothImages) {
    CWnd before, placeholder, after;
    ASSERT_TRUE(before.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5}, &main, 76));
    ASSERT_TRUE(placeholder.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{5, 6, 25, 26}, &main, 77));
    ASSERT_TRUE(after.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{30, 0, 35, 5}, &main, 78));
    CwacBitmapStatic picture;
    // The first picture id is 0, so the second picture has to serve for both images.
    ASSERT_TRUE(picture.SubclassWithBitmaps(&main, 77, 0, kRed8));
    EXPECT_EQ(main.GetDlgItem(77), &picture);
    // The placeholder's window is gone, so the control took its place and id with a window of its
    // own rather than attaching to the old one.
    EXPECT_EQ(placeholder.GetSafeHwnd(), nullptr);
    RECT place;
    // Converted to the parent's coordinates for comparison with the rectangle the placeholder was
    // created with.
    picture.GetWindowRect(&place);
    main.ScreenToClient(&place);
    EXPECT_EQ(place.left, 5);
    EXPECT_EQ(place.bottom, 26);
    ASSERT_NE(picture.m_bitmaps[0].GetSafeHandle(), nullptr);
    ASSERT_NE(picture.m_bitmaps[1].GetSafeHandle(), nullptr);
    EXPECT_EQ(picture.GetShownBitmap(), picture.m_bitmaps[0].GetSafeHandle());
    picture.ShowBitmap(5);
    EXPECT_EQ(picture.GetShownBitmap(), picture.m_bitmaps[0].GetSafeHandle()) << "out of range means 0";
    picture.ShowBitmap(1);
    EXPECT_EQ(picture.GetShownBitmap(), picture.m_bitmaps[1].GetSafeHandle());
    // The call reports success but takes over nothing: control 78 still belongs to its own object,
    // as the last line checks.
    EXPECT_TRUE(picture.SubclassWithBitmaps(&main, 78, kRed8, 0)) << "already attached";
    EXPECT_FALSE(CwacBitmapStatic().SubclassWithBitmaps(&main, 79, kRed8, 0)) << "no such control";
    EXPECT_EQ(main.GetDlgItem(78), &after);
}

namespace {

// A dialog from a template with an owner-drawn button, as the program's dialogs have them.
const ResDialogItem kPickerItems[] = {
    {u"BUTTON", u"Pick", 0, false, 1001, 7, 7, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0,
     0},
    {u"BUTTON", u"OK", 0, false, IDOK, 7, 30, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
     0, 0},
};
// The number at the end is the count of entries in kPickerItems, so it has to change when a button
// is added or removed.
const ResDialog kPicker{4001,
                        false,
                        0,
                        0,
                        120,
                        60,
                        WS_POPUP | WS_CAPTION,
                        0,
                        0,
                        u"Picker",
                        0,
                        nullptr,
                        8,
                        400,
                        false,
                        0,
                        u"MS Shell Dlg",
                        kPickerItems,
                        2};

class PickerDialog : public CDialog {
public:
    std::vector<WORD> clicked;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // Button clicks coming from a control are noted before the base class handles them, so
        // handling there cannot hide one from the test.
        if (HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED && lParam)
            clicked.push_back(LOWORD(static_cast<DWORD>(wParam)));
        return CDialog::OnCommand(wParam, lParam);
    }
};

} // namespace

TEST_F(PictureButtons, TemplateButtonsBecomeDrawnButtonsInPlace) {
    PickerDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(&kPicker, &main));
    RECT before;
    // The place is noted before the takeover, in the dialog's coordinates, because the old control
    // object may not be usable afterwards.
    dialog.GetDlgItem(1001)->GetWindowRect(&before);
    dialog.ScreenToClient(&before);

    CwactButtonPopup picker;
    // The button is now drawn by picker, which answers for id 1001 and keeps the caption and place
    // from the template.
    ASSERT_TRUE(picker.SubclassDlgItem(1001, &dialog));
    EXPECT_EQ(dialog.GetDlgItem(1001), &picker);
    EXPECT_EQ(picker.GetWindowText(), u"Pick");
    RECT after;
    picker.GetWindowRect(&after);
    dialog.ScreenToClient(&after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);

    Press(picker);
    Release(picker);
    // The click must reach the dialog once and with the template's id, as it would from an
    // ordinary button.
    EXPECT_EQ(dialog.clicked, std::vector<WORD>{1001});

    Canvas canvas(after.right - after.left, after.bottom - after.top);
    picker.DrawNow(&canvas.dc);
    // Checks that something was drawn without fixing the exact pixels, since the text depends on
    // the font in use.
    EXPECT_GT(canvas.CountOther(RECT{0, 0, canvas.width, canvas.height}, RGB(255, 255, 255)), 50);
    dialog.DestroyWindow();
}

} // namespace picture_button_test
