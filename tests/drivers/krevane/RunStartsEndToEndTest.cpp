// Timing and model runs started as the user starts them, with the shipped driver behind the
// face: the example interface has no light gates, so a timing run reads no events at all
// (every read answers 26, neither an event nor a lost link) and must still start and stop
// cleanly; a model run needs no interface and keeps pace with the clock.
#include "core/CxxFileSpec.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeModeller.h"
#include "engine/acquisition/CjeTimer.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeInterface.h"
#include "tests/drivers/DriverTestFace.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class QuietApp : public CjeFaceApp {
public:
    bool ConfirmDataLossInAllDocs() override { return true; }
    void NotifyAllDocsInterface() override {}
    void NotifyAllDocsInputs() override {}
    void NotifyAllDocsCalibration() override {}
};

class RunStarts : public testing::Test {
protected:
    RunStarts() {
        RegisterEngineDocumentClasses();
        RegisterEngineAcquisitionClasses();
        m_previousFolder = CxxFileSpec::GetProgramDataFolder();
        CxxFileSpec::SetProgramDataFolder(CxxTString().AssignNarrow(UPEX_DATA_FOLDER));
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        InstallAcquisitionParts(creators);
        seams.services.parts = creators;
        seams.services.face = &layer.m_face;
        layer.SetApp(&app, nullptr);
    }
    ~RunStarts() override { CxxFileSpec::SetProgramDataFolder(m_previousFolder); }
    void Connect() {
        ASSERT_TRUE(layer.m_drivers.Discover());
        CjdPortVector* ports = nullptr;
        ASSERT_TRUE(layer.m_drivers.GetFaceSpecWithPort(layer.m_face.m_spec, &ports, 0, 0, false));
        ASSERT_TRUE(layer.m_face.Connect());
    }

    CjeEngineGlobal global;
    AnsweringBoxes boxes{IDOK};
    ManualClock clock;
    CjeInterface layer;
    QuietApp app;
    DocDouble seams;

private:
    CxxTString m_previousFolder;
};

} // namespace

TEST_F(RunStarts, ATimingRunWithoutGateEventsStartsAndStopsCleanly) {
    Connect();
    CjeDoc doc{seams.services, seams.dialogs};
    doc.m_mode = CjeDocMode::Timing;
    doc.SelectLogger();
    ASSERT_TRUE(doc.GetTimer().PrepareForDocument());
    // The command handlers ask the document's active logger.
    CjeLoggerPart& timer = *doc.GetActiveLogger();
    EXPECT_TRUE(timer.CanStart());
    doc.Start();
    ASSERT_EQ(doc.GetTimer().GetState(), CjeLoggerState::Running);
    EXPECT_TRUE(layer.m_face.IsBusy());
    EXPECT_TRUE(global.IsFast());
    for (int tick = 0; tick < 20; ++tick) {
        ManualClock::now += 5;
        doc.Tick();
    }
    EXPECT_EQ(doc.GetTimer().GetState(), CjeLoggerState::Running) << "no event is no lost link";
    EXPECT_EQ(global.GetLastResult(), 26);
    EXPECT_FALSE(timer.CanStart());
    EXPECT_FALSE(timer.CanTest());
    EXPECT_FALSE(timer.CanStep());
    doc.Stop();
    EXPECT_EQ(doc.GetTimer().GetState(), CjeLoggerState::Idle);
    EXPECT_FALSE(layer.m_face.IsBusy());
    EXPECT_FALSE(global.IsFast());
    EXPECT_EQ(doc.GetItemsRecorded(), 0);
    EXPECT_TRUE(timer.CanStart());
    // Without the interface there is nothing to time with.
    layer.m_face.Disconnect();
    EXPECT_FALSE(timer.CanStart());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(RunStarts, AModelRunAppendsItemsAtThePaceUntilStopped) {
    Connect();
    CjeDoc doc{seams.services, seams.dialogs};
    CjeChannelTime* time = PaceModelTime(doc, 1000);
    ASSERT_NE(time, nullptr);
    auto& modeller = static_cast<CjeModeller&>(doc.GetModeller());
    modeller.m_runKind = 1;

    EXPECT_TRUE(doc.GetActiveLogger()->CanStart());
    EXPECT_FALSE(doc.GetActiveLogger()->CanTest());
    doc.Start();
    ASSERT_EQ(modeller.GetState(), CjeLoggerState::Running);
    EXPECT_FALSE(modeller.CanStart());
    for (int tick = 0; tick < 100; ++tick) {
        ManualClock::now += 5;
        doc.Tick();
    }
    EXPECT_EQ(doc.GetItemsRecorded(), 5);
    doc.Stop();
    EXPECT_EQ(modeller.GetState(), CjeLoggerState::Idle);
    ManualClock::now += 1000;
    doc.Tick();
    EXPECT_EQ(doc.GetItemsRecorded(), 5);
    EXPECT_FALSE(layer.m_face.IsBusy());
    EXPECT_TRUE(boxes.texts.empty());
}
