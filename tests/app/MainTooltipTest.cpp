// The main frame's tooltip: the frame makes it the thread's tooltip, the control panel's
// texts reach it only while it is, and it draws only the tool whose text is its caption.
#include "tests/app/AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CMainTT.h"
#include "platform/controls/Controls.h"
#include "platform/windows/CPaintDC.h"

namespace {

// Checks the frame's tooltip end to end, with a main frame built before each test. Tip() reads the
// thread's tooltip, SetMainTipTexts changes the texts it holds, and ShowPanelTip makes a tool on
// the control bar current. IsOwnTip then depends on both: the current tool's text must equal a
// caption that is not empty.
class MainTooltip : public AppTest {
protected:
    MainTooltip() { MakeMainFrame(); }
    // The cast gives null both when the thread has no tooltip and when it has one of another
    // class, so the tests assert the result before using it.
    CMainTT* Tip() { return dynamic_cast<CMainTT*>(AfxGetThreadToolTip()); }
    // Shows a tip of the control panel for a tool of that text.
    bool ShowPanelTip(UINT_PTR id, const char16_t* text) {
        const RECT rect{0, 0, 40, 20};
        return AfxShowThreadTip(frame->m_wndCtrlBar.m_hWnd, id, rect, text, POINT{30, 30}) != FALSE;
    }
    static CxxTString T(const char16_t* text) { return CxxTString(text); }
};

TEST_F(MainTooltip, TheFrameInstallsItAndTakesItAwayWhenItGoes) {
    CMainTT* tip = Tip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetOwner(), frame);
    EXPECT_EQ(tip->Caption, u" ") << "one space until the panel sets the texts";
    EXPECT_TRUE(tip->Name.empty());
    EXPECT_TRUE(tip->Units.empty());
    EXPECT_TRUE(tip->Extra.empty());

    // The pointers to the frame are cleared around its destruction so that neither the app nor the
    // fixture keeps one to a dead window.
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
    frame = nullptr;
    AfxPumpWaitingMessages();
    EXPECT_EQ(AfxGetThreadToolTip(), nullptr);
}

TEST_F(MainTooltip, TextsChangeOnlyWhileTheThreadTooltipIsAMainTip) {
    CMainTT* tip = Tip();
    ASSERT_NE(tip, nullptr);
    const CxxTString caption = T(u"Pressure (kPa)"), name = T(u"Pressure"), extra = T(u"101.3");
    SetMainTipTexts(&caption, &name, nullptr, &extra);
    EXPECT_EQ(tip->Caption, caption);
    EXPECT_EQ(tip->Name, name);
    EXPECT_TRUE(tip->Units.empty()) << "a missing text becomes empty";
    EXPECT_EQ(tip->Extra, extra);

    CToolTipCtrl plain;
    ASSERT_TRUE(plain.Create(frame));
    // The main tip is kept in before and must be put back, since plain is a local that ends with
    // this test.
    CToolTipCtrl* before = AfxSetThreadToolTip(&plain);
    const CxxTString other = T(u"Other");
    SetMainTipTexts(&other, &other, &other, &other);
    EXPECT_EQ(tip->Caption, caption) << "another tooltip is left alone";
    EXPECT_EQ(AfxSetThreadToolTip(before), &plain);
}

TEST_F(MainTooltip, OnlyTheToolWhoseTextIsTheCaptionIsDrawnByTheProgram) {
    CMainTT* tip = Tip();
    ASSERT_NE(tip, nullptr);
    RECT r{0, 0, 0, 0};
    ASSERT_TRUE(ShowPanelTip(32771, u"Start logging"));
    EXPECT_FALSE(tip->IsOwnTip()) << "the caption is one space";
    EXPECT_FALSE(tip->MeasureTip(r));

    const CxxTString caption = T(u"Temperature (°C)"), name = T(u"Temperature"), units = T(u"°C"), empty;
    SetMainTipTexts(&caption, &name, &units, &empty);
    // The current tool is still "Start logging"; only the caption has changed.
    EXPECT_FALSE(tip->IsOwnTip()) << "a tool whose text differs gets the plain tip";
    ASSERT_TRUE(ShowPanelTip(32779, caption.c_str()));
    EXPECT_TRUE(tip->IsOwnTip());
    ASSERT_TRUE(tip->MeasureTip(r));
    // Kept as the height without an extra line, to compare with the second measurement.
    const RECT label = r;
    EXPECT_GT(label.right, 0);

    const CxxTString extra = T(u"Greenhouse, north wall");
    SetMainTipTexts(&caption, &name, &units, &extra);
    ASSERT_TRUE(tip->MeasureTip(r));
    EXPECT_GT(r.bottom, label.bottom) << "the extra line adds its height";

    // Asked for its size, the tip is the text plus the control's margins on every side.
    CClientDC dc(tip);
    NMTTCUSTOMDRAW calc;
    calc.nmcd.hdc = dc.GetSafeHdc();
    calc.nmcd.rc = RECT{3, 4, 3, 4};
    calc.uDrawFlags = DT_CALCRECT;
    ASSERT_TRUE(tip->CustomPrepaint(&calc));
    // AdjustRect with TRUE grows a text rectangle to the window rectangle around it. Only widths
    // and heights are compared, because calc starts at 3, 4 and not at the origin.
    RECT window = r;
    tip->AdjustRect(&window, TRUE);
    EXPECT_EQ(calc.nmcd.rc.right - calc.nmcd.rc.left, window.right - window.left);
    EXPECT_EQ(calc.nmcd.rc.bottom - calc.nmcd.rc.top, window.bottom - window.top);

    tip->Pop();
    EXPECT_FALSE(tip->IsOwnTip()) << "no current tool";
    // The tool is made current again, so the empty caption alone accounts for the result below.
    ASSERT_TRUE(ShowPanelTip(32779, caption.c_str()));
    SetMainTipTexts(&empty, &name, &units, &extra);
    EXPECT_FALSE(tip->IsOwnTip()) << "an empty caption";
}

} // namespace
