// Whether a document holds data decides whether a command that clears it asks first. The
// empty grid of a fresh sensing document is no data, so Start asks nothing there; each
// shipped sample, read from its file, holds readings, so every command that would clear
// them asks, and a "no" leaves every value where it was.
#include "core/CxxFileSpec.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeInterface.h"
#include "platform/system/Clock.h"
#include "tests/app/CommandTestSupport.h"

#include <filesystem>
#include <functional>
#include <map>

namespace readings_kept_test {

namespace {

namespace fs = std::filesystem;

DWORD g_clock = 1000;
int g_questions = 0;

bool Refuse(CjeDataLossQuestion&) {
    ++g_questions;
    return false;
}

// Every channel's items by name: the numbers and, for text channels, the texts.
struct Readings {
    int items = 0;
    std::map<std::u16string, std::vector<double>> values;
    std::map<std::u16string, std::vector<std::u16string>> texts;
    bool operator==(const Readings&) const = default;
};

Readings Take(CjeDoc& doc) {
    Readings r;
    r.items = doc.GetItemCount();
    for (CjeSOB* object : doc.GetSys()->GetChannels()) {
        auto* channel = static_cast<CjeChannel*>(object);
        std::vector<double>& values = r.values[channel->GetName()];
        std::vector<std::u16string>& texts = r.texts[channel->GetName()];
        for (int i = 0; i < channel->GetItemCount(); ++i) {
            values.push_back(channel->GetValue(i));
            CxxTString text;
            texts.push_back(channel->GetValueTextOrEmpty(i, text).c_str());
        }
    }
    return r;
}

std::vector<fs::path> Samples() {
    std::vector<fs::path> out;
    const fs::path folder = fs::path(Utf16ToUtf8(CxxFileSpec::GetProgramDataFolder())) / "Samples" / "Data";
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".jsm")
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The example interface connected, every set-up dialog answered with OK as it stands and
// the data-loss question answered "no".
class ReadingsKept : public CommandTest, public CjeFaceDialogs {
protected:
    ReadingsKept() {
        g_clock = 1000;
        g_questions = 0;
        m_previousClock = SetMillisecondClock([] { return g_clock; });
        app.docDialogs.dataLoss = &Refuse;
        layer.SetApp(&app, this);
        EXPECT_TRUE(layer.m_drivers.Discover());
        CjdPortVector* list = nullptr;
        EXPECT_TRUE(layer.m_drivers.GetFaceSpecWithPort(face.m_spec, &list, 0, 0, false));
        EXPECT_TRUE(face.Connect());
    }
    ~ReadingsKept() override {
        boxAnswers = {IDNO, IDNO};
        app.CloseAllDocuments(true);
        face.Disconnect();
        SetMillisecondClock(m_previousClock);
    }

    bool RunFace(InterfaceChoiceRequest& request) override {
        request.accepted = 0;
        return true;
    }
    bool RunInputs(InputSensorsRequest&) override { return true; }
    bool RunCalibration(CalibrationRequest&) override { return true; }

    void RunFor(DWORD ms) {
        for (DWORD t = 0; t < ms; t += 5) {
            g_clock += 5;
            app.m_engineGlobal.Tick();
            if (CVexloraDoc* doc = GetCurrentDocument())
                doc->OnIdle();
        }
    }

    CjeInterface layer;
    CjeFace& face = layer.m_face;

private:
    MillisecondClock m_previousClock = nullptr;
};

TEST_F(ReadingsKept, AFreshSensingDocumentHoldsNoDataAndStartsWithoutAQuestion) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    ASSERT_NE(doc, nullptr);
    CjeDoc& engine = doc->GetEngineDoc();
    // The timespan's grid of empty items is there, but no reading.
    engine.Recalculate(false);
    EXPECT_GT(engine.GetItemCount(), 0);
    EXPECT_FALSE(engine.HasData());

    Command(32824);
    EXPECT_EQ(g_questions, 0);
    EXPECT_NE(ActiveLogger()->GetState(), CjeLoggerState::Idle);
    RunFor(400);
    Command(32825);
    ASSERT_GT(engine.GetItemsRecorded(), 0);
    EXPECT_TRUE(engine.HasData());

    // What was recorded is data: the next Start asks, and "no" keeps it.
    const Readings before = Take(engine);
    Command(32824);
    EXPECT_EQ(g_questions, 1);
    EXPECT_EQ(ActiveLogger()->GetState(), CjeLoggerState::Idle);
    EXPECT_TRUE(Take(engine) == before);
}

TEST_F(ReadingsKept, EveryClearingCommandAsksFirstAndANoKeepsEverySamplesReadings) {
    struct Clearing {
        const char* name;
        std::function<void()> run;
    };
    const Clearing commands[] = {
        {"Logging > Start", [this] { Command(32824); }},
        {"Logging > Test", [this] { Command(32826); }},
        {"Logging > Snapshot", [this] { Command(32832); }},
        {"Edit > Delete All Data", [this] { Command(32841); }},
        {"Logging > Interface...", [this] { face.ChooseAndConnect(); }},
        {"Logging > Inputs...", [this] { face.ChangeInputSensor(0, 0); }},
        {"Logging > Calibration...", [this] { face.Calibrate(); }},
    };
    const std::vector<fs::path> samples = Samples();
    ASSERT_FALSE(samples.empty());
    for (const fs::path& sample : samples) {
        SCOPED_TRACE(sample.filename().string());
        boxAnswers = {IDNO};
        auto* doc = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(Utf8ToUtf16(sample.string()).c_str()));
        boxAnswers.clear();
        ASSERT_NE(doc, nullptr);
        CjeDoc& engine = doc->GetEngineDoc();
        EXPECT_TRUE(engine.HasData());
        const Readings before = Take(engine);
        ASSERT_GT(before.items, 0);
        for (const Clearing& command : commands) {
            SCOPED_TRACE(command.name);
            g_questions = 0;
            command.run();
            RunFor(300);
            EXPECT_EQ(g_questions, 1);
            EXPECT_EQ(engine.GetActiveLogger()->GetState(), CjeLoggerState::Idle);
            EXPECT_TRUE(Take(engine) == before);
        }
        EXPECT_FALSE(doc->IsModified());
        app.CloseAllDocuments(true);
    }
}

} // namespace

} // namespace readings_kept_test
