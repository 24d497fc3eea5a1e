// Virtual logging as a user starts it: the command asks the chooser for a document of the
// "Data" folder, opens it and replays it over the duration the user chose, its items
// spread evenly over it; Stop ends it early. The chooser's answer and the clock are the
// test's; the document is one the program ships.
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "core/CxxFileSpec.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeLoggerHost.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/CjeDocHooks.h"
#include "engine/document/CjeDocParts.h"
#include "engine/document/CjeUpdateHint.h"
#include "media/CaaDirDlgNew.h"
#include "platform/controls/FileDialog.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/docview/CView.h"
#include "platform/system/Clock.h"
#include "platform/system/Utf.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// A view that counts the hints it hears.
class HintCounter : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(static_cast<int>(hint)); }
    int Count(int hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }
    std::vector<int> hints;
};

// The chooser answered by the test: the file it names, or Cancel.
class ChoosingApp : public CVexloraApp {
public:
    INT_PTR RunChooser(CaaDirDlgNew& chooser) override {
        shownFolders.push_back(chooser.m_currentFolderName);
        if (choice.empty())
            return IDCANCEL;
        chooser.m_resultPath = choice;
        return IDOK;
    }
    std::u16string choice;
    std::vector<std::u16string> shownFolders;
};

// The whole command as a user gives it: Virtual logging asks the chooser for a document
// of the "Data" folder, opens it and replays it over the duration the user chose.
class VirtualLoggingCommand : public testing::Test {
protected:
    VirtualLoggingCommand() {
        g_now = 100000;
        m_previousClock = SetMillisecondClock(&TestClock);
        m_previousHost = CjeSetLoggerHost(&host);
        m_previousBox = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            messages.push_back(r.text);
            // A replayed document counts as changed; closing it at the end keeps nothing.
            return closing ? IDNO : DefaultMessageBoxAnswer(r.type);
        });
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
        frame->ShowWindow(SW_SHOW);
        AfxPumpWaitingMessages();
    }
    ~VirtualLoggingCommand() override {
        closing = true;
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
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
    // Whether the document's update rule enables the command.
    bool Enabled(UINT id) {
        CTestCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(GetCurrentDocument(), TRUE);
        return ui.m_bEnabled != FALSE;
    }
    // Items in the document after the idle step at a time since the start.
    int ItemsAt(CVexloraDoc* doc, DWORD since) {
        g_now = 100000 + since;
        doc->OnIdle();
        return doc->GetEngineDoc().GetActiveLogger()->GetItemsDone();
    }

    ChoosingApp app;
    CMainFrame* frame = nullptr;
    FiveSeconds host;
    std::vector<std::u16string> messages;
    bool closing = false;

private:
    MillisecondClock m_previousClock = nullptr;
    CjeLoggerHost* m_previousHost = nullptr;
    MessageBoxHook m_previousBox;
    FileDialogHook m_previousDialog;
    CjeDocPartCreators m_previousParts;
    SystemPrinterQuery m_previousPrinter = nullptr;
    int m_previousMode = 0;
};

// "Charging a capacitor": 301 items.
constexpr int kSampleItems = 301;

TEST_F(VirtualLoggingCommand, AChosenSampleReplaysEvenlyOverFiveSeconds) {
    app.choice = CxxFileSpec::GetProgramDataFolder() + u"Data/Charging a capacitor.jsm";
    Command(35314);
    ASSERT_EQ(app.shownFolders, std::vector<std::u16string>{u"Data"});
    CVexloraDoc* doc = GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(messages.empty()) << Utf16ToUtf8(messages.front());
    HintCounter view;
    doc->AddView(&view);
    CjeLoggerPart* logger = doc->GetEngineDoc().GetActiveLogger();
    ASSERT_NE(logger->GetState(), 0);
    EXPECT_EQ(doc->GetEngineDoc().GetItemCount(), kSampleItems);

    // At every moment the items due by then, give or take the one under way.
    for (DWORD since : {0u, 500u, 1000u, 2500u, 4000u, 4980u}) {
        SCOPED_TRACE(since);
        const int due = static_cast<int>(static_cast<long long>(since) * kSampleItems / 5000);
        const int done = ItemsAt(doc, since);
        EXPECT_GE(done, due);
        EXPECT_LE(done, due + 1);
        EXPECT_NE(logger->GetState(), 0);
    }
    EXPECT_EQ(ItemsAt(doc, 5000), kSampleItems);
    ItemsAt(doc, 5010);
    EXPECT_EQ(logger->GetState(), 0);
    // Every item was written over its recorded one and announced.
    EXPECT_EQ(view.Count(kHintItemOverwrite), kSampleItems);
    EXPECT_EQ(view.Count(kHintItemRecorded), kSampleItems);
    EXPECT_EQ(doc->GetEngineDoc().GetItemCount(), kSampleItems);
    doc->RemoveView(&view);

    // Replayed to the end, Start replays it again; what would record anew or change how it
    // was recorded stays grey: Download, remote logging, Overlay and the set-ups.
    EXPECT_TRUE(Enabled(32824));
    for (UINT id : {32833u, 33621u, 33600u, 32821u, 32822u, 32823u})
        EXPECT_FALSE(Enabled(id)) << id;
    Command(32824);
    ASSERT_NE(logger->GetState(), 0);
    const DWORD restart = g_now - 100000;
    const int again = ItemsAt(doc, restart + 1000);
    EXPECT_GE(again, kSampleItems / 5);
    EXPECT_LE(again, kSampleItems / 5 + 1);
}

TEST_F(VirtualLoggingCommand, StopEndsTheReplayEarly) {
    app.choice = CxxFileSpec::GetProgramDataFolder() + u"Data/Charging a capacitor.jsm";
    Command(35314);
    CVexloraDoc* doc = GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    CjeLoggerPart* logger = doc->GetEngineDoc().GetActiveLogger();
    const int early = ItemsAt(doc, 2000);
    EXPECT_GT(early, 0);
    EXPECT_LT(early, kSampleItems);
    Command(32825);
    EXPECT_EQ(logger->GetState(), 0);
    EXPECT_EQ(ItemsAt(doc, 5000), early);
}

TEST_F(VirtualLoggingCommand, CancellingTheChooserStartsNothing) {
    Command(35314);
    EXPECT_EQ(app.shownFolders.size(), 1u);
    if (CVexloraDoc* doc = GetCurrentDocument()) {
        EXPECT_EQ(doc->GetEngineDoc().GetActiveLogger()->GetState(), 0);
    }
}

} // namespace
