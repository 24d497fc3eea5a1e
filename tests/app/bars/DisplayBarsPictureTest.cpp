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
#include "engine/document/CjeDocHooks.h"
#include "engine/document/CjeDocParts.h"
#include "media/CaaDirDlgNew.h"
#include "platform/controls/FileDialog.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/system/Clock.h"
#include "platform/windows/MessageBox.h"
#include "tests/app/bars/BarTestSupport.h"
#include "views/common/CctTooltipCtrl.h"

#include <gtest/gtest.h>

namespace {

DWORD g_now = 0;

DWORD TestClock() {
    return g_now;
}

class FiveSeconds : public CjeLoggerHost {
public:
    bool RunReplayDuration(ReplayDurationRequest& request) override {
        request.durationMs = 5000;
        return true;
    }
};

class ChoosingApp : public CVexloraApp {
public:
    INT_PTR RunChooser(CaaDirDlgNew& chooser) override {
        chooser.m_resultPath = choice;
        return IDOK;
    }
    std::u16string choice;
};

class DisplayBarsPicture : public testing::Test {
protected:
    DisplayBarsPicture() {
        g_now = 100000;
        m_previousClock = SetMillisecondClock(&TestClock);
        m_previousHost = CjeSetLoggerHost(&host);
        m_previousBox = SetMessageBoxHook([](const MessageBoxRequest&) { return IDNO; });
        m_previousDialog = SetFileDialogHook([](FileDialogRequest&) -> INT_PTR { return IDCANCEL; });
        m_previousParts = CjeGetDocPartCreators();
        CjeDocPartCreators parts = m_previousParts;
        InstallAnalysisParts(parts);
        InstallAcquisitionParts(parts);
        CjeSetDocPartCreators(parts);
        m_previousPrinter = SetSystemPrinterQuery([]() { return std::u16string(); });
        m_previousMode = CjeDocumentMode();
        app.CreateTemplates();
        frame = new CMainFrame;
        frame->m_bAutoDelete = TRUE;
        EXPECT_TRUE(frame->LoadFrame(128));
        app.m_pMainWnd = frame;
        frame->SetWindowPos(nullptr, 0, 0, 1200, 800, SWP_NOZORDER | SWP_NOACTIVATE);
        frame->ShowWindow(SW_SHOW);
        AfxPumpWaitingMessages();
    }
    ~DisplayBarsPicture() override {
        app.CloseAllDocuments(true);
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        AfxPumpWaitingMessages();
        AfxTakeQuitCode();
        CjeSetDocumentMode(m_previousMode);
        SetSystemPrinterQuery(m_previousPrinter);
        CjeSetDocPartCreators(m_previousParts);
        SetFileDialogHook(m_previousDialog);
        SetMessageBoxHook(m_previousBox);
        CjeSetLoggerHost(m_previousHost);
        SetMillisecondClock(m_previousClock);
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

    ChoosingApp app;
    CMainFrame* frame = nullptr;
    FiveSeconds host;

private:
    DWORD m_replayed = 0;
    MillisecondClock m_previousClock = nullptr;
    CjeLoggerHost* m_previousHost = nullptr;
    MessageBoxHook m_previousBox;
    FileDialogHook m_previousDialog;
    CjeDocPartCreators m_previousParts;
    SystemPrinterQuery m_previousPrinter = nullptr;
    int m_previousMode = 0;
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

} // namespace
