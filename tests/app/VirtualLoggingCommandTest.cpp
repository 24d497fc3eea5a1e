// Virtual logging as a user starts it: the command asks the chooser for a document of the
// "Data" folder, opens it and replays it over the duration the user chose, its items
// spread evenly over it; Stop ends it early. The chooser's answer and the clock are the
// test's; the document is one the program ships.
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "core/CxxFileSpec.h"
#include "engine/document/parts/CjeViewHint.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeLoggerHost.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "media/CaaDirDlgNew.h"
#include "platform/controls/FileDialog.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/docview/CView.h"
#include "platform/system/Clock.h"
#include "platform/system/Utf.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "tests/app/ReplayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace replaytest;

// A view that counts the hints it hears.
class HintCounter : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject* object) override {
        hints.push_back(CjeViewHint::NoteOf(hint, object).hint);
    }
    int Count(CjeHint hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }
    std::vector<CjeHint> hints;
};

// The whole command as a user gives it: Virtual logging asks the chooser for a document
// of the "Data" folder, opens it and replays it over the duration the user chose.
class VirtualLoggingCommand : public ReplayFrameTest {
protected:
    VirtualLoggingCommand() { ShowFrame(); }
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
};

// "Charging a capacitor": 301 items.
constexpr int kSampleItems = 301;

TEST_F(VirtualLoggingCommand, AChosenSampleReplaysEvenlyOverFiveSeconds) {
    app.choice = CxxFileSpec::GetProgramDataFolder() + u"Samples/Data/Charging a capacitor.jsm";
    Command(35314);
    ASSERT_EQ(app.shownFolders, std::vector<std::u16string>{u"Data"});
    CVexloraDoc* doc = GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(messages.empty()) << Utf16ToUtf8(messages.front());
    HintCounter view;
    doc->AddView(&view);
    CjeLoggerPart* logger = doc->GetEngineDoc().GetActiveLogger();
    ASSERT_NE(logger->GetState(), CjeLoggerState::Idle);
    EXPECT_EQ(doc->GetEngineDoc().GetItemCount(), kSampleItems);

    // At every moment the items due by then, give or take the one under way.
    for (DWORD since : {0u, 500u, 1000u, 2500u, 4000u, 4980u}) {
        SCOPED_TRACE(since);
        const int due = static_cast<int>(static_cast<long long>(since) * kSampleItems / 5000);
        const int done = ItemsAt(doc, since);
        EXPECT_GE(done, due);
        EXPECT_LE(done, due + 1);
        EXPECT_NE(logger->GetState(), CjeLoggerState::Idle);
    }
    EXPECT_EQ(ItemsAt(doc, 5000), kSampleItems);
    ItemsAt(doc, 5010);
    EXPECT_EQ(logger->GetState(), CjeLoggerState::Idle);
    // Every item was written over its recorded one and announced.
    EXPECT_EQ(view.Count(CjeHint::ItemOverwrite), kSampleItems);
    EXPECT_EQ(view.Count(CjeHint::ItemRecorded), kSampleItems);
    EXPECT_EQ(doc->GetEngineDoc().GetItemCount(), kSampleItems);
    doc->RemoveView(&view);

    // Replayed to the end, Start replays it again; what would record anew or change how it
    // was recorded stays grey: Download, remote logging, Overlay and the set-ups.
    EXPECT_TRUE(Enabled(32824));
    for (UINT id : {32833u, 33621u, 33600u, 32821u, 32822u, 32823u})
        EXPECT_FALSE(Enabled(id)) << id;
    Command(32824);
    ASSERT_NE(logger->GetState(), CjeLoggerState::Idle);
    const DWORD restart = g_now - 100000;
    const int again = ItemsAt(doc, restart + 1000);
    EXPECT_GE(again, kSampleItems / 5);
    EXPECT_LE(again, kSampleItems / 5 + 1);
}

TEST_F(VirtualLoggingCommand, StopEndsTheReplayEarly) {
    app.choice = CxxFileSpec::GetProgramDataFolder() + u"Samples/Data/Charging a capacitor.jsm";
    Command(35314);
    CVexloraDoc* doc = GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    CjeLoggerPart* logger = doc->GetEngineDoc().GetActiveLogger();
    const int early = ItemsAt(doc, 2000);
    EXPECT_GT(early, 0);
    EXPECT_LT(early, kSampleItems);
    Command(32825);
    EXPECT_EQ(logger->GetState(), CjeLoggerState::Idle);
    EXPECT_EQ(ItemsAt(doc, 5000), early);
}

TEST_F(VirtualLoggingCommand, ACancelledDurationLeavesTheSampleAsItWasRead) {
    const std::u16string path =
        CxxFileSpec::GetProgramDataFolder() + u"Samples/Data/Charging a capacitor.jsm";
    auto* opened = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(path.c_str()));
    ASSERT_NE(opened, nullptr);
    CjeChannel* voltage = opened->GetEngineDoc().GetSys()->FindAnalogByInput(0);
    ASSERT_NE(voltage, nullptr);
    std::vector<double> read;
    for (int i = 0; i < kSampleItems; ++i)
        read.push_back(voltage->GetValue(i));

    host.cancel = true;
    app.choice = path;
    Command(35314);
    CVexloraDoc* doc = GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    CjeDoc& engine = doc->GetEngineDoc();
    EXPECT_EQ(engine.GetActiveLogger()->GetState(), CjeLoggerState::Idle);
    EXPECT_FALSE(engine.GetActiveLogger()->IsReplayArmed());
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(engine.GetItemCount(), kSampleItems);
    voltage = engine.GetSys()->FindAnalogByInput(0);
    ASSERT_NE(voltage, nullptr);
    for (int i = 0; i < kSampleItems; ++i)
        ASSERT_EQ(voltage->GetValue(i), read[static_cast<std::size_t>(i)]) << "item " << i;
}

TEST_F(VirtualLoggingCommand, CancellingTheChooserStartsNothing) {
    Command(35314);
    EXPECT_EQ(app.shownFolders.size(), 1u);
    if (CVexloraDoc* doc = GetCurrentDocument()) {
        EXPECT_EQ(doc->GetEngineDoc().GetActiveLogger()->GetState(), CjeLoggerState::Idle);
    }
}

} // namespace
