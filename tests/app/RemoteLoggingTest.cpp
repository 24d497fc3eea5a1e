// Remote logging from the document's command: with an interface that can log on its own,
// the command hands the recording's settings to it and tells the user how logging will
// begin there. The interface is scripted.
#include "engine/acquisition/CjeSenser.h"
#include "engine/records/CjdStart.h"
#include "resources/resource.h"
#include "tests/app/CommandTestSupport.h"
#include "tests/engine/acquisition/FakeInterface.h"

namespace {

class RemoteLogging : public CommandTest {
protected:
    RemoteLogging() {
        EXPECT_TRUE(fake.Connect());
        doc = NewDocument(CjeDocMode::Sensing);
    }
    CjeSenser& Senser() { return dynamic_cast<CjeSenser&>(doc->GetEngineDoc().GetSenser()); }
    void SetCapabilities(std::int32_t capabilities) {
        fake.face.m_spec.m_faceInfo.capabilities = capabilities;
    }

    FakeInterface fake;
    CVexloraDoc* doc = nullptr;
};

TEST_F(RemoteLogging, IsOfferedOnlyByAnInterfaceThatLogsOnItsOwn) {
    SetCapabilities(0);
    EXPECT_FALSE(Shown(33621).enabled);
    SetCapabilities(2);
    EXPECT_TRUE(Shown(33621).enabled);
    // Not while a replay is armed, nor outside sensing.
    ActiveLogger()->ArmReplay();
    EXPECT_FALSE(Shown(33621).enabled);
    ActiveLogger()->CancelReplay();
    doc->GetEngineDoc().SetLoggerMode(CjeDocMode::Timing);
    EXPECT_FALSE(Shown(33621).enabled);
}

TEST_F(RemoteLogging, TellsWhetherTheButtonOrTheStartConditionBeginsIt) {
    SetCapabilities(2);
    const CxxTString condition = CxxMessages().GetText(IDS_REMOTE_CONDITION_START);
    const CxxTString button = CxxMessages().GetText(IDS_REMOTE_BUTTON_START);
    ASSERT_FALSE(condition.empty());
    ASSERT_FALSE(button.empty());
    for (const bool withCondition : {true, false}) {
        SCOPED_TRACE(withCondition);
        messages.clear();
        fake.remote = RemoteRegimeRecord{};
        Senser().m_start.m_block.enabled = withCondition ? 1 : 0;
        Senser().m_start.m_block.mode = kStartAbove;
        Command(33621);
        EXPECT_EQ(messages, std::vector<std::u16string>{withCondition ? condition : button});
        EXPECT_EQ(fake.Count(DriverCommand::kRemoteSetup), withCondition ? 1 : 2);
        EXPECT_EQ(fake.remote.regime.start.enabled, withCondition ? 1 : 0);
        EXPECT_EQ(RecordText(fake.remote.conditionStartText), condition);
        EXPECT_EQ(RecordText(fake.remote.buttonStartText), button);
        EXPECT_EQ(Senser().GetState(), CjeLoggerState::Idle);
    }
}

} // namespace
