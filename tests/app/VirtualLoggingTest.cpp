// Virtual logging through the document: a stored recording opened as the chooser opens it
// is replayed over the chosen duration, its items spread evenly over it, and Stop ends it
// early. The clock is the test's.
#include "engine/acquisition/CjeLoggerHost.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "platform/system/Clock.h"
#include "tests/app/CommandTestSupport.h"
#include "tests/app/ReplayTestSupport.h"

namespace {

using namespace replaytest;

class VirtualLogging : public CommandTest {
protected:
    VirtualLogging() {
        g_now = 100000;
        m_previousClock = SetMillisecondClock(&TestClock);
        app.loggerHost = &host;
    }
    ~VirtualLogging() override {
        app.CloseAllDocuments(true);
        app.loggerHost = nullptr;
        SetMillisecondClock(m_previousClock);
    }
    // A recording of ten items, saved and opened again as the chooser opens a file.
    CVexloraDoc* OpenRecording() {
        CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
        CjeDoc& engine = doc->GetEngineDoc();
        EXPECT_TRUE(engine.SetItemCount(10));
        CjeChannel* time = engine.GetSys()->GetTimeChannel();
        for (int i = 0; i < 10; ++i)
            time->SetValue(i, i * 0.5);
        const std::u16string path = File("recording.jsm");
        EXPECT_TRUE(doc->OnSaveDocument(path.c_str()));
        boxAnswers = {IDNO};
        auto* opened = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(path.c_str()));
        boxAnswers.clear();
        return opened;
    }
    // Items in the document after the idle step at a time since the start.
    int ItemsAt(CVexloraDoc* doc, DWORD since) {
        g_now = 100000 + since;
        doc->OnIdle();
        return doc->GetEngineDoc().GetActiveLogger()->GetItemsDone();
    }

    FiveSeconds host;

private:
    MillisecondClock m_previousClock = nullptr;
};

TEST_F(VirtualLogging, ItemsArriveEvenlyOverTheChosenDuration) {
    CVexloraDoc* doc = OpenRecording();
    ASSERT_NE(doc, nullptr);
    HintRecorder view;
    doc->AddView(&view);
    CjeLoggerPart* logger = doc->GetEngineDoc().GetActiveLogger();
    ASSERT_TRUE(logger->StartReplay());
    EXPECT_NE(logger->GetState(), CjeLoggerState::Idle);

    EXPECT_LE(ItemsAt(doc, 0), 1);
    const int atOne = ItemsAt(doc, 1000);
    EXPECT_GE(atOne, 1);
    EXPECT_LE(atOne, 3);
    const int atHalf = ItemsAt(doc, 2500);
    EXPECT_GE(atHalf, 4);
    EXPECT_LE(atHalf, 6);
    EXPECT_EQ(ItemsAt(doc, 5000), 10);
    ItemsAt(doc, 5100);
    EXPECT_EQ(logger->GetState(), CjeLoggerState::Idle);
    EXPECT_GE(view.Count(CjeHint::ItemRecorded), 10);
    EXPECT_GE(view.Count(CjeHint::ItemOverwrite), 1);
    // Replayed to the end, it may be started again.
    EXPECT_TRUE(Shown(32824).enabled);
    doc->RemoveView(&view);
}

TEST_F(VirtualLogging, StopEndsItEarly) {
    CVexloraDoc* doc = OpenRecording();
    ASSERT_NE(doc, nullptr);
    CjeLoggerPart* logger = doc->GetEngineDoc().GetActiveLogger();
    ASSERT_TRUE(logger->StartReplay());
    const int early = ItemsAt(doc, 1500);
    EXPECT_TRUE(Shown(32825).enabled);
    // Through the main frame: the window the opened file brought back is the active one.
    Command(32825);
    EXPECT_EQ(logger->GetState(), CjeLoggerState::Idle);
    EXPECT_EQ(ItemsAt(doc, 5000), early);
}

} // namespace
