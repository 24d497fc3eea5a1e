/*
 * Drives a tool tip control by hand and checks what it shows, when, and what it asks of its owner.
 * The fixture makes a top-level owner with two side-by-side tools; tests relay mouse messages to
 * the tip, which finds the tool under the point, or name a tool by id. The tip sends notifications
 * to the owner, which records them and replies from fields that must be set before the tip is
 * shown. The delay test replaces the millisecond clock and sends the timer messages itself, so it
 * waits for no real time.
 */
#include "platform/qt/WindowTestSupport.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/OwnerDraw.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// The owner of the tools: records the tip's notifications and answers them as told.
class TipOwner : public CWnd {
public:
    std::vector<UINT> notes;
    std::vector<UINT> drawFlags;  // of each NM_CUSTOMDRAW
    // Copied with its terminator into the fixed szText array of 80 characters, so it may be at
    // most 79 long.
    std::u16string callbackText;  // TTN_NEEDTEXTW's answer
    SIZE measuredWindow{0, 0};    // non-zero: the custom-draw measuring answer
    RECT placeOnShow{0, 0, 0, 0}; // non-empty: TTN_SHOW places the tip there
    bool skipPaint = false;

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        notes.push_back(header->code);
        *pResult = 0;
        if (header->code == TTN_NEEDTEXTW) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
            std::copy(callbackText.begin(), callbackText.end(), info->szText);
            info->szText[callbackText.size()] = 0;
            return TRUE;
        }
        if (header->code == NM_CUSTOMDRAW) {
            auto* cd = reinterpret_cast<NMTTCUSTOMDRAW*>(header);
            drawFlags.push_back(cd->uDrawFlags);
            // The tip offers a rectangle and takes the changed one as its window size when told to
            // skip the default: 140 by 33 makes rc.right rc.left + 140 and rc.bottom rc.top + 33.
            if ((cd->uDrawFlags & DT_CALCRECT) && measuredWindow.cx > 0) {
                cd->nmcd.rc.right = cd->nmcd.rc.left + measuredWindow.cx;
                cd->nmcd.rc.bottom = cd->nmcd.rc.top + measuredWindow.cy;
                *pResult = CDRF_SKIPDEFAULT;
            } else if (!(cd->uDrawFlags & DT_CALCRECT) && skipPaint) {
                *pResult = CDRF_SKIPDEFAULT;
            }
            return TRUE;
        }
        // TRUE in pResult tells the tip that the owner has placed it, so it does not move itself
        // to its own position afterwards.
        if (header->code == TTN_SHOW && placeOnShow.right > placeOnShow.left) {
            CWnd::FromHandle(header->hwndFrom)
                ->SetWindowPos(nullptr, placeOnShow.left, placeOnShow.top,
                               placeOnShow.right - placeOnShow.left, placeOnShow.bottom - placeOnShow.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
            *pResult = TRUE;
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
    int Count(UINT code) const { return static_cast<int>(std::count(notes.begin(), notes.end(), code)); }
};

MSG Mouse(const CWnd& w, UINT message, int x, int y) {
    MSG msg{};
    msg.hwnd = w.m_hWnd;
    msg.message = message;
    msg.lParam = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    return msg;
}

UINT_PTR CurrentId(const CToolTipCtrl& tip) {
    TOOLINFOW ti;
    return tip.GetCurrentTool(&ti) ? ti.uId : 0;
}

struct ToolTips : ::testing::Test {
    TipOwner owner;
    CToolTipCtrl tip;
    void SetUp() override {
        ASSERT_TRUE(MakeTopLevel(owner, 300, 200));
        ASSERT_TRUE(tip.Create(&owner, TTS_ALWAYSTIP));
        // RECTs leave out their right edge, so x = 50 belongs to the second tool alone. The tests
        // use (10, 10) for tool 1, (60, 10) for tool 2 and (210, 10) for neither.
        const RECT left{0, 0, 50, 50}, right{50, 0, 100, 50};
        ASSERT_TRUE(tip.AddTool(&owner, u"Left half", &left, 1));
        ASSERT_TRUE(tip.AddTool(&owner, u"Right half", &right, 2));
    }
    void Relay(UINT message, int x, int y) {
        MSG msg = Mouse(owner, message, x, y);
        tip.RelayEvent(&msg);
        QCoreApplication::processEvents();
    }
    bool Shown() { return WidgetOfWnd(tip)->isVisible(); }
};

} // namespace

TEST_F(ToolTips, DelaysAndWidthAreKept) {
    struct Case {
        DWORD which;
        int set;
        int initial, reshow, autopop;
    };
    // The rows run in order on one tip, so a row starts from what the one before it left.
    // TTDT_AUTOMATIC derives all three delays from one number: 300 gives 300, 300 / 5 = 60 and 300
    // * 10 = 3000. The third row still has the 200 set by the second.
    const Case cases[] = {
        {TTDT_AUTOMATIC, 300, 300, 60, 3000},
        {TTDT_INITIAL, 200, 200, 60, 3000}, // the others stay as set
        {TTDT_AUTOPOP, 0x7FFF, 200, 60, 0x7FFF},
        {TTDT_AUTOMATIC, -1, 500, 100, 5000}, // the defaults again
    };
    for (const Case& c : cases) {
        tip.SetDelayTime(c.which, c.set);
        EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), c.initial) << c.which << " " << c.set;
        EXPECT_EQ(tip.GetDelayTime(TTDT_RESHOW), c.reshow) << c.which << " " << c.set;
        EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), c.autopop) << c.which << " " << c.set;
    }
    EXPECT_EQ(tip.SetMaxTipWidth(0x7FFF), -1);
    EXPECT_EQ(tip.GetMaxTipWidth(), 0x7FFF);

    RECT r{10, 20, 60, 40};
    // TRUE turns a text rectangle into the window around it and FALSE turns it back, so the two
    // calls must end at the starting numbers.
    ASSERT_TRUE(tip.AdjustRect(&r, TRUE));
    EXPECT_LT(r.left, 10);
    EXPECT_LT(r.top, 20);
    EXPECT_GT(r.right, 60);
    tip.AdjustRect(&r, FALSE);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 40);
}

TEST_F(ToolTips, RelayedMovesShowTheToolUnderThePointer) {
    // With no delay the tip shows inside the relayed move, so no timer message is needed before
    // the checks.
    tip.SetDelayTime(TTDT_INITIAL, 0);
    tip.SetDelayTime(TTDT_RESHOW, 0);
    Relay(WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(CurrentId(tip), 1u);
    EXPECT_TRUE(Shown());
    // The tip is measured (custom drawing asked with DT_CALCRECT), then announced.
    ASSERT_GE(owner.notes.size(), 2u);
    EXPECT_EQ(owner.notes[0], NM_CUSTOMDRAW);
    EXPECT_TRUE(owner.drawFlags.at(0) & DT_CALCRECT);
    EXPECT_EQ(owner.Count(TTN_SHOW), 1);
    POINT screen{10, 10};
    owner.ClientToScreen(&screen);
    RECT window;
    tip.GetWindowRect(&window);
    EXPECT_EQ(window.left, screen.x);
    EXPECT_GT(window.top, screen.y) << "below the pointer";

    Relay(WM_MOUSEMOVE, 60, 10);
    EXPECT_EQ(CurrentId(tip), 2u);
    EXPECT_EQ(owner.Count(TTN_POP), 1);

    // The rectangle moves with SetToolRect: the old place is no tool any more.
    const RECT moved{200, 0, 250, 50};
    tip.SetToolRect(&owner, 2, &moved);
    Relay(WM_MOUSEMOVE, 60, 10);
    EXPECT_EQ(CurrentId(tip), 0u);
    EXPECT_FALSE(Shown());
    Relay(WM_MOUSEMOVE, 210, 10);
    EXPECT_EQ(CurrentId(tip), 2u);
    Relay(WM_LBUTTONDOWN, 210, 10);
    EXPECT_FALSE(Shown()) << "a press hides the tip";

    // An inactive tip shows nothing.
    tip.Activate(FALSE);
    Relay(WM_MOUSEMOVE, 10, 10);
    EXPECT_FALSE(Shown());
}

DWORD g_tipNow = 0;
DWORD TipClock() {
    return g_tipNow;
}

TEST_F(ToolTips, TheDelaysRunOnTheMillisecondClock) {
    g_tipNow = 0xFFFFFF00u; // the delays span the clock's wrap
    const MillisecondClock previous = SetMillisecondClock(&TipClock);
    tip.SetDelayTime(TTDT_INITIAL, 200);
    tip.SetDelayTime(TTDT_RESHOW, 50);
    // Sets the time counted from the start of the test, not from the last call, then delivers the
    // timer message the tip waits for. The counter passes 0 at 256 ms, so at(1000) reads 0x2E8,
    // less than the start value.
    auto at = [&](DWORD ms) {
        g_tipNow = 0xFFFFFF00u + ms;
        tip.SendMessage(WM_TIMER, 0, 0);
    };

    Relay(WM_MOUSEMOVE, 10, 10);
    at(199);
    EXPECT_FALSE(Shown());
    // The clock stands at 199; a restarted delay would run to 399 and the check at 200 would fail.
    Relay(WM_MOUSEMOVE, 12, 10); // resting on the same tool does not restart the delay
    at(200);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(CurrentId(tip), 1u);

    // Onto the next tool while a tip shows: hidden at once, the next after the reshow delay.
    Relay(WM_MOUSEMOVE, 60, 10);
    EXPECT_FALSE(Shown());
    // The move came at 200, so the reshow delay of 50 ends at 250; the initial delay would have
    // ended at 400.
    at(249);
    EXPECT_FALSE(Shown());
    at(250);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(CurrentId(tip), 2u);

    // Leaving every tool cancels a pending tip.
    Relay(WM_MOUSEMOVE, 210, 10);
    // Starts a delay for tool 1 which the next move, onto no tool, must drop; 1000 is far past
    // either delay.
    Relay(WM_MOUSEMOVE, 10, 10);
    Relay(WM_MOUSEMOVE, 210, 10);
    at(1000);
    EXPECT_FALSE(Shown());
    SetMillisecondClock(previous);
}

TEST_F(ToolTips, CallbackTextsAreAskedForAndAnEmptyOneShowsNothing) {
    const RECT area{0, 60, 50, 100};
    ASSERT_TRUE(tip.AddTool(&owner, LPSTR_TEXTCALLBACKW, &area, 3));
    owner.callbackText = u"Asked";
    EXPECT_TRUE(tip.ShowToolAt(&owner, 3, POINT{40, 40}));
    EXPECT_EQ(owner.Count(TTN_NEEDTEXTW), 1);
    owner.callbackText.clear();
    tip.Pop();
    // The text is asked for again at this showing, not kept from the last; the empty answer makes
    // it fail.
    EXPECT_FALSE(tip.ShowToolAt(&owner, 3, POINT{40, 40}));
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(tip.ShowToolAt(&owner, 99, POINT{40, 40})) << "no such tool";
}

TEST_F(ToolTips, TheOwnerMaySizeAndPlaceTheTip) {
    owner.measuredWindow = SIZE{140, 33};
    ASSERT_TRUE(tip.ShowToolAt(&owner, 1, POINT{40, 40}));
    RECT window;
    tip.GetWindowRect(&window);
    EXPECT_EQ(window.right - window.left, 140);
    EXPECT_EQ(window.bottom - window.top, 33);

    tip.Pop();
    // measuredWindow is still 140 by 33, so the 100 by 40 found below shows that the owner's
    // placement wins over the measured size.
    owner.placeOnShow = RECT{5, 6, 105, 46};
    ASSERT_TRUE(tip.ShowToolAt(&owner, 1, POINT{40, 40}));
    tip.GetWindowRect(&window);
    EXPECT_EQ(window.left, 5);
    EXPECT_EQ(window.top, 6);
    EXPECT_EQ(window.right, 105);
    EXPECT_EQ(window.bottom, 46);

    // Painting offers the prepaint stage with the drawing flags, not the measuring one.
    owner.drawFlags.clear();
    tip.SendMessage(WM_PAINT);
    ASSERT_EQ(owner.drawFlags.size(), 1u);
    EXPECT_FALSE(owner.drawFlags[0] & DT_CALCRECT);
}

TEST_F(ToolTips, TheThreadTooltipShowsTheBarsTips) {
    const RECT button{0, 0, 30, 30};
    // Takes out whatever tip is installed, so the first check finds none. It is put back at the
    // end, before the fixture destroys tip and leaves the thread pointing at it.
    CToolTipCtrl* before = AfxSetThreadToolTip(nullptr);
    EXPECT_FALSE(AfxShowThreadTip(owner.m_hWnd, 77, button, u"Start", POINT{5, 5})) << "none installed";

    EXPECT_EQ(AfxSetThreadToolTip(&tip), nullptr);
    EXPECT_EQ(AfxGetThreadToolTip(), &tip);
    tip.Activate(FALSE);
    EXPECT_FALSE(AfxShowThreadTip(owner.m_hWnd, 77, button, u"", POINT{5, 5})) << "an empty text";
    // The fixture adds no tool 77: the call registers it with its text, as GetToolText confirms
    // below.
    ASSERT_TRUE(AfxShowThreadTip(owner.m_hWnd, 77, button, u"Start", POINT{5, 5}));
    EXPECT_TRUE(Shown()) << "activated for the tip";
    EXPECT_EQ(CurrentId(tip), 77u);
    EXPECT_EQ(tip.GetToolText(&owner, 77), u"Start");

    // Only the bar whose tool shows hides it.
    TipOwner other;
    ASSERT_TRUE(MakeTopLevel(other, 50, 50));
    AfxPopThreadTip(other.m_hWnd);
    EXPECT_TRUE(Shown());
    AfxPopThreadTip(owner.m_hWnd);
    EXPECT_FALSE(Shown());
    AfxSetThreadToolTip(before);
}
