// Sensing runs from the document's commands to the shipped example driver and back: the
// driver layer discovers Krevane in the build tree, the document records from one of its
// examples with the millisecond clock in the test's hand, and the items are the example's
// rows.
#include "core/CxxFileSpec.h"
#include "core/CxxNumberFormat.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeSenser.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeInterface.h"
#include "engine/records/CjdSensor.h"
#include "tests/engine/acquisition/LoggerTestSupport.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Rows = std::vector<std::vector<double>>;

// Splits each line at its commas, one inner vector per line. A file that cannot be opened gives no
// rows, which the size checks in the tests then report.
Rows ReadExample(const std::string& file) {
    std::ifstream in(std::string(UPEX_DATA_FOLDER) + "Drivers/Krevane/NULDEX/Data/" + file);
    Rows rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<double> values;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ','))
            values.push_back(TextToDouble(CxxTString().AssignNarrow(field))); // whatever the locale
        rows.push_back(values);
    }
    return rows;
}

// Returns the position of the first sensor with exactly this name, or -1, which callers must rule
// out before indexing.
int FindSensor(const CjdSenList& list, std::u16string_view name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].GetName() == name)
            return static_cast<int>(i);
    return -1;
}

// Answers the data-loss question at once, so no run waits for a user.
bool ContinueDialog(CjeDataLossQuestion& question) {
    question.choice = 1;
    return true;
}

CjeDocPartCreators SensingCreators() {
    CjeDocPartCreators c = CjeDocPartCreators::StandIns();
    c.senser = [] { return std::make_unique<CjeSenser>(); };
    c.monitor = [] { return std::make_unique<RecordingMonitor>(); };
    c.cursor = [] { return std::make_unique<RecordingCursor>(); };
    return c;
}

// A sensing document connected to "Charging a capacitor", voltage on input 0 and current on
// input 1, recording 101 items every 0.01 s.
class ExampleRun : public testing::Test, public CjeFaceApp {
protected:
    ExampleRun() {
        seams.services.loggerHost = &host;
        seams.services.face = &layer.m_face;
        m_previousFolder = CxxFileSpec::GetProgramDataFolder();
        // The data folder is a process-wide setting. It is redirected before Connect runs driver
        // discovery, and the old value is kept for the destructor to restore.
        CxxFileSpec::SetProgramDataFolder(CxxTString().AssignNarrow(UPEX_DATA_FOLDER));
        seams.dialogs.dataLoss = &ContinueDialog;
        seams.services.documentMode = CjeDocMode::Sensing;
        layer.SetApp(this, nullptr);
        Connect(u"Charging a capacitor", {u"Voltage", u"Current"});
        EXPECT_TRUE(doc.InitNewDocument());
        CjdTimespan timespan;
        // Items 0 to 100 at 0.01 s apart make a run of one second, which is why the tests can stop
        // waiting after a few seconds.
        timespan.SetByItemPeriod(-100, 1, 101);
        Time().ApplyTimespan(timespan, false);
        rows = ReadExample("Capacitor.csv");
    }
    // This body runs before the members are destroyed, so the face disconnects while the document
    // and the driver layer still exist.
    ~ExampleRun() override {
        face.Disconnect();
        CxxFileSpec::SetProgramDataFolder(m_previousFolder);
    }

    bool ConfirmDataLossInAllDocs() override { return true; }
    void NotifyAllDocsInterface() override {}
    // The one notification passed on: when the inputs change, the document drops what belonged to
    // the old sensors.
    void NotifyAllDocsInputs() override { doc.ClearForNewSensors(); }
    void NotifyAllDocsCalibration() override {}

    // A failed ASSERT leaves only this function, not the constructor that calls it, so the fixture
    // would carry on with its setup.
    void Connect(std::u16string_view example, std::vector<std::u16string> sensorNames) {
        ASSERT_TRUE(layer.m_drivers.Discover());
        const int ports = static_cast<int>(layer.m_drivers.GetFaceInfoAt(0).m_ports.Count());
        // Tries the ports in turn, each call refilling the face's spec, and stops at the wanted
        // name. If none matches, the spec of the last port remains and the name check after the
        // loop fails.
        for (int port = 0; port < ports; ++port) {
            CjdPortVector* list = nullptr;
            ASSERT_TRUE(layer.m_drivers.GetFaceSpecWithPort(face.m_spec, &list, 0, port, false));
            if (face.m_spec.GetPortName() == example)
                break;
        }
        ASSERT_EQ(face.m_spec.GetPortName(), example);
        ASSERT_TRUE(face.Connect());
        CjdSenList sensors;
        ASSERT_TRUE(face.ReadSensorList(0, sensors, 0));
        for (std::size_t i = 0; i < face.m_inputs.size(); ++i) {
            // Inputs beyond the given names get -1 here and are deselected below, so exactly the
            // named ones take part.
            const int chosen = i < sensorNames.size() ? FindSensor(sensors, sensorNames[i]) : -1;
            if (i < sensorNames.size()) {
                ASSERT_GE(chosen, 0);
                SensorBlock block;
                sensors[static_cast<std::size_t>(chosen)].GetBlock(block);
                face.m_inputs[i].SetSensorBlock(block);
                SensorCalibration c;
                sensors[static_cast<std::size_t>(chosen)].GetCalibration(c);
                // One millionth of the sensor's range serves as the comparison tolerance: a range
                // of -10 to 10 gives 0.00002. Entries are added in input order, so the index is
                // the input number.
                resolution.push_back((c.rangeMax - c.rangeMin) / 1e6);
            }
            face.m_inputs[i].SetSelected(i < sensorNames.size());
        }
        ASSERT_TRUE(face.SendInputSensors(face.m_inputs));
    }

    CjeSenser& Senser() { return static_cast<CjeSenser&>(doc.GetSenser()); }
    CjeChannelTime& Time() { return *static_cast<CjeChannelTime*>(doc.GetSys()->GetTimeChannel()); }
    // The result is dereferenced directly, so this may only be called for an input that has an
    // analog channel; the tests use 0 and 1.
    CjeChannel& Input(int input) { return *doc.GetSys()->FindAnalogByInput(input); }
    // The application's tick every 5 ms: the link poll, then the document.
    void RunFor(DWORD ms) {
        for (DWORD t = 0; t < ms; t += 5) {
            // Time moves before the ticks, so both see the new moment. A duration that is not a
            // multiple of 5 is rounded up to the next one.
            HandClock::now += 5;
            global.Tick();
            doc.Tick();
        }
    }
    // Also returns when the limit is reached, without reporting it; the callers find a run that is
    // still going through ExpectStoppedCleanly.
    void RunUntilStopped(DWORD limitMs) {
        for (DWORD t = 0; t < limitMs && Senser().GetState() != CjeLoggerState::Idle; t += 5)
            RunFor(5);
    }
    // An idle state alone is not enough: the face must be released, the fast tick switched off and
    // a new start possible.
    void ExpectStoppedCleanly() {
        EXPECT_EQ(Senser().GetState(), CjeLoggerState::Idle);
        EXPECT_FALSE(face.IsBusy());
        EXPECT_FALSE(global.IsFast());
        EXPECT_TRUE(Senser().CanStart());
    }

    // Declaration order matters here. The face reference needs the layer, and the document needs
    // the seams; destruction in reverse order removes the document before everything it was given.
    CjeEngineGlobal global;
    HandClock clock;
    Boxes boxes;
    RecordingHost host;
    CjeInterface layer;
    CjeFace& face = layer.m_face;
    DocDouble seams{SensingCreators()};
    CjeDoc doc{seams.services, seams.dialogs};
    Rows rows;
    std::vector<double> resolution;

private:
    CxxTString m_previousFolder;
};

TEST_F(ExampleRun, ATimedRunRecordsTheExamplesFirstRows) {
    ASSERT_TRUE(Senser().CanStart());
    doc.Start();
    ASSERT_EQ(Senser().GetState(), CjeLoggerState::Running);
    EXPECT_FALSE(Senser().CanStart());
    EXPECT_FALSE(Senser().CanTest());
    EXPECT_TRUE(face.IsBusy());
    RunUntilStopped(5000);
    ExpectStoppedCleanly();
    ASSERT_EQ(doc.GetItemsRecorded(), 101);
    // Guards the row indexing in the loop below, where item n is compared with row n of the file.
    ASSERT_GE(rows.size(), 101u);
    for (int item = 0; item < 101; ++item)
        for (int input = 0; input < 2; ++input)
            ASSERT_NEAR(Input(input).GetValue(item),
                        rows[static_cast<std::size_t>(item)][static_cast<std::size_t>(input)],
                        resolution[static_cast<std::size_t>(input)])
                << "item " << item << " input " << input;
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ExampleRun, ARisingConditionBeginsAtTheFirstCrossing) {
    const double level = 1.0;
    std::size_t crossing = 1;
    // A crossing needs a row at or below the level followed by one above it, so the search starts
    // at row 1. With 0.9 followed by 1.1, the crossing is the row of 1.1.
    while (crossing < rows.size() && !(rows[crossing - 1][0] <= level && rows[crossing][0] > level))
        ++crossing;
    // Recording starts at the crossing, so the file must still have a full run of 101 rows from
    // there.
    ASSERT_LT(crossing + 101, rows.size());
    Senser().m_start.m_block.enabled = 1;
    Senser().m_start.m_block.mode = kStartRises;
    Senser().m_start.m_block.input = 0;
    Senser().m_start.m_block.threshold = level;
    doc.Start();
    ASSERT_EQ(Senser().GetPhase(), 2);
    RunUntilStopped(20000);
    ExpectStoppedCleanly();
    ASSERT_EQ(doc.GetItemsRecorded(), 101);
    // Item 0 is the row that went above the level, not the one before it. The current on input 1
    // comes from the same row, though only the voltage is watched.
    EXPECT_NEAR(Input(0).GetValue(0), rows[crossing][0], resolution[0]);
    EXPECT_NEAR(Input(0).GetValue(1), rows[crossing + 1][0], resolution[0]);
    EXPECT_NEAR(Input(1).GetValue(0), rows[crossing][1], resolution[1]);
}

TEST_F(ExampleRun, AOneMinuteDelayBeginsRecordingAtSixtySeconds) {
    Senser().m_start.m_block.enabled = 1;
    Senser().m_start.m_block.mode = kStartDelay;
    Senser().m_start.m_block.delayMinutes = 1;
    const DWORD start = HandClock::now;
    doc.Start();
    ASSERT_EQ(Senser().GetPhase(), 3);
    EXPECT_EQ(Senser().m_delayMs, 60000);
    // 11999 ticks of 5 ms stop one tick short of the minute, so the next tick alone must begin the
    // recording.
    RunFor(59995);
    EXPECT_EQ(Senser().GetPhase(), 3);
    EXPECT_EQ(doc.GetItemsRecorded(), 0);
    RunFor(5);
    EXPECT_EQ(HandClock::now - start, 60000u);
    EXPECT_EQ(Senser().GetPhase(), 0) << "recording begins at 60 s";
    RunUntilStopped(5000);
    ExpectStoppedCleanly();
    EXPECT_EQ(doc.GetItemsRecorded(), 101);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ExampleRun, TestAndSnapshotShowReadingsAndRecordNothing) {
    struct Case {
        const char* name;
        void (CjeDoc::*command)();
        CjeLoggerState state;
    };
    const Case cases[] = {{"test", &CjeDoc::Test, CjeLoggerState::Testing},
                          {"snapshot", &CjeDoc::Step, CjeLoggerState::Stepping}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Plants a value that a reading has to replace, so the checks below can tell whether one
        // arrived.
        face.m_inputs[0].SetValueOnly(-1);
        (doc.*c.command)();
        ASSERT_EQ(Senser().GetState(), c.state);
        EXPECT_FALSE(Senser().CanStart());
        RunFor(1000);
        EXPECT_NEAR(face.m_inputs[0].GetValue(), rows[0][0], 1.0) << "a reading of the example arrived";
        // The tolerance of 1.0 would let the planted -1 pass if the first row were 0, so it is
        // excluded separately.
        EXPECT_NE(face.m_inputs[0].GetValue(), -1);
        EXPECT_EQ(Senser().m_itemsDone, 0);
        doc.Stop();
        ExpectStoppedCleanly();
        // An item without a recorded value reads as -999999, so the readings shown were not stored
        // in the channel.
        EXPECT_EQ(Input(0).GetValue(0), -999999) << "nothing was recorded";
    }
    EXPECT_TRUE(boxes.texts.empty());
}

} // namespace
