// Pictures of the Bars and Digits bars in the main frame while a sample document is replayed
// by virtual logging, at two bar sizes, and of a two-line slot tip; written only when
// UPEX_SCREENSHOT_DIR is set, for a person to look at. Without it the test still checks that
// the replay reaches both bars.
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "core/CxxFileSpec.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeLoggerHost.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeDocParts.h"
#include "media/CaaDirDlgNew.h"
#include "platform/controls/FileDialog.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/system/Clock.h"
#include "platform/windows/MessageBox.h"
#include "tests/app/ReplayTestSupport.h"
#include "tests/app/bars/BarTestSupport.h"
#include "views/common/CctTooltipCtrl.h"

#include <gtest/gtest.h>

namespace {

using namespace replaytest;

class DisplayBarsPicture : public ReplayFrameTest {
protected:
    DisplayBarsPicture() {
        answerNo = true;
        ShowFrame(1200, 800);
    }
    void ReplayTo(CVexloraDoc* doc, DWORD since) {
        // Idle steps a tick apart, as the running program makes them.
        for (DWORD t = m_replayed; t <= since; t += 50) {
            g_now = 100000 + t;
            doc->OnIdle();
            AfxPumpWaitingMessages();
        }
        m_replayed = since;
        frame->m_wndBars.UpdateWindow();
        frame->m_wndDigits.UpdateWindow();
        AfxPumpWaitingMessages();
    }
    void Resize(CbarSCBCF& bar, CSize horz, CSize vert) {
        bar.m_szHorz = horz;
        bar.m_szVert = vert;
        bar.ApplySizes();
        frame->RecalcLayout();
        AfxPumpWaitingMessages();
    }

private:
    DWORD m_replayed = 0;
};

TEST_F(DisplayBarsPicture, BothBarsDuringAReplayAtTwoSizes) {
    app.choice = CxxFileSpec::GetProgramDataFolder() + u"Samples/Data/Charging a capacitor.jsm";
    frame->SendMessage(WM_COMMAND, 35314, 0);
    CVexloraDoc* doc = GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    frame->ShowBar(CMainFrame::kBarsBar, true);
    frame->ShowBar(CMainFrame::kDigitsBar, true);
    AfxPumpWaitingMessages();
    ReplayTo(doc, 1500);

    CbarBars& bars = frame->m_wndBars;
    CbarDigits& digits = frame->m_wndDigits;
    EXPECT_GT(bars.GetSlotCount(), 0) << "the replay reaches the Bars bar";
    EXPECT_GT(digits.GetSlotCount(), 0) << "the replay reaches the Digits bar";

    Resize(digits, CSize(900, 120), CSize(200, 400));
    Resize(bars, CSize(400, 150), CSize(160, 400));
    ReplayTo(doc, 2000);
    SaveBarScreenshot(*frame, "display-bars-replay-small");
    SaveBarScreenshot(digits, "digits-bar-small");
    SaveBarScreenshot(bars, "bars-bar-small");

    Resize(digits, CSize(900, 260), CSize(400, 400));
    Resize(bars, CSize(400, 150), CSize(320, 400));
    ReplayTo(doc, 3500);
    SaveBarScreenshot(*frame, "display-bars-replay-large");
    SaveBarScreenshot(digits, "digits-bar-large");
    SaveBarScreenshot(bars, "bars-bar-large");

    // A slot's tip, shown as if the pointer rested over the first bar. The Bars part gives
    // this sample no extra line; one is given here so that the picture shows both lines.
    bars.Records().GetSlot(0).SetText(3, u"Charging a capacitor");
    bars.TakeRecords();
    CRect client;
    bars.GetClientRect(&client);
    CPoint at(client.left + 8, client.CenterPoint().y);
    bars.ClientToScreen(&at);
    if (bars.GetTooltip().ShowToolAt(&bars, 1, at)) {
        AfxPumpWaitingMessages();
        SaveBarScreenshot(bars.GetTooltip(), "bars-bar-tip");
        bars.GetTooltip().Pop();
    }
}

// Every read-out's box stands whole inside the Digits bar, clear of the bar's edges, so that
// its frame's light bottom and right lines never fall on the edge of the dock; at the bar's
// default height and at lower and higher ones.
TEST_F(DisplayBarsPicture, TheDigitsBoxesStandWholeInsideTheBar) {
    app.choice = CxxFileSpec::GetProgramDataFolder() + u"Samples/Data/Charging a capacitor.jsm";
    frame->SendMessage(WM_COMMAND, 35314, 0);
    CVexloraDoc* doc = GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    frame->ShowBar(CMainFrame::kDigitsBar, true);
    AfxPumpWaitingMessages();
    ReplayTo(doc, 1500);
    CbarDigits& digits = frame->m_wndDigits;
    ASSERT_GT(digits.GetSlotCount(), 0);
    // (Lower bars than these cannot hold the captions, and their boxes run past the bar.)
    for (const int height : {0, 50, 60, 90, 140, 260}) {
        SCOPED_TRACE(height);
        if (height)
            Resize(digits, CSize(900, height), CSize(200, 400));
        digits.Invalidate();
        digits.UpdateWindow();
        CRect client;
        digits.GetClientRect(&client);
        for (int i = 0; i < digits.GetSlotCount(); ++i) {
            const CRect cell = digits.GetSlot(i)->m_cell;
            SCOPED_TRACE(testing::Message()
                         << "slot " << i << " " << cell.left << "," << cell.top << " " << cell.right << ","
                         << cell.bottom << " in " << client.Width() << " x " << client.Height());
            EXPECT_GT(cell.top, client.top);
            EXPECT_LT(cell.bottom, client.bottom);
            EXPECT_GT(cell.left, client.left);
            EXPECT_LT(cell.right, client.right);
        }
    }
}

} // namespace
