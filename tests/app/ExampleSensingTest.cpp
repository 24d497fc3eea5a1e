// Logging as a user does it with the example interface: the shipped example driver plays
// "Charging a capacitor" with a voltage and a current sensor, Start records the
// recording's rows into the open document through the program's tick, and Stop ends a
// run early. The millisecond clock is the test's.
#include "core/CxxNumberFormat.h"
#include "engine/acquisition/CjeFrameBars.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeInterface.h"
#include "engine/records/CjdSensor.h"
#include "platform/system/Clock.h"
#include "tests/app/CommandTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

DWORD g_clock = 1000;

bool Continue(CjeDataLossQuestion& question) {
    question.choice = 1;
    return true;
}

class ExampleSensing : public CommandTest, public CjeFaceApp {
protected:
    ExampleSensing() {
        g_clock = 1000;
        m_previousClock = SetMillisecondClock([] { return g_clock; });
        // A Start after a recording asks before clearing it; these tests go on.
        app.docDialogs.dataLoss = &Continue;
        layer.SetApp(this, nullptr);
        Connect();
        doc = NewDocument(CjeDocMode::Sensing);
        CjdTimespan timespan;
        timespan.SetByItemPeriod(-100, 1, 101);
        Time().ApplyTimespan(timespan, false);
    }
    ~ExampleSensing() override {
        // The replayed and recorded data are the test's: nothing to keep.
        boxAnswers = {IDNO, IDNO};
        app.CloseAllDocuments(true);
        face.Disconnect();
        SetMillisecondClock(m_previousClock);
    }

    bool ConfirmDataLossInAllDocs() override { return true; }
    void NotifyAllDocsInterface() override {}
    void NotifyAllDocsInputs() override {
        if (CVexloraDoc* current = GetCurrentDocument())
            current->GetEngineDoc().ClearForNewSensors();
    }
    void NotifyAllDocsCalibration() override {}

    static int FindSensor(const CjdSenList& list, std::u16string_view name) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].GetName() == name)
                return static_cast<int>(i);
        return -1;
    }
    void Connect() {
        ASSERT_TRUE(layer.m_drivers.Discover());
        const int ports = static_cast<int>(layer.m_drivers.GetFaceInfoAt(0).m_ports.Count());
        for (int port = 0; port < ports; ++port) {
            CjdPortVector* list = nullptr;
            ASSERT_TRUE(layer.m_drivers.GetFaceSpecWithPort(face.m_spec, &list, 0, port, false));
            if (face.m_spec.GetPortName() == u"Charging a capacitor")
                break;
        }
        ASSERT_EQ(face.m_spec.GetPortName(), u"Charging a capacitor");
        ASSERT_TRUE(face.Connect());
        CjdSenList sensors;
        ASSERT_TRUE(face.ReadSensorList(0, sensors, 0));
        const std::u16string names[] = {u"Voltage", u"Current"};
        for (std::size_t i = 0; i < face.m_inputs.size(); ++i) {
            if (i < 2) {
                const int chosen = FindSensor(sensors, names[i]);
                ASSERT_GE(chosen, 0);
                SensorBlock block;
                sensors[static_cast<std::size_t>(chosen)].GetBlock(block);
                face.m_inputs[i].SetSensorBlock(block);
            }
            face.m_inputs[i].SetSelected(i < 2);
        }
        ASSERT_TRUE(face.SendInputSensors(face.m_inputs));
    }
    CjeChannelTime& Time() {
        return *static_cast<CjeChannelTime*>(doc->GetEngineDoc().GetSys()->GetTimeChannel());
    }
    // The program's tick every 5 ms: the interface link, then the document's idle step.
    void RunFor(DWORD ms) {
        for (DWORD t = 0; t < ms; t += 5) {
            g_clock += 5;
            app.m_engineGlobal.Tick();
            doc->OnIdle();
        }
    }
    // The recording's first column, the voltage.
    static std::vector<double> Voltages() {
        const std::filesystem::path file =
            std::filesystem::path(Utf16ToUtf8(CxxFileSpec::GetProgramDataFolder())) / "Drivers" / "Krevane" /
            "NULDEX" / "Data" / "Capacitor.csv";
        std::ifstream in(file);
        std::vector<double> values;
        std::string line;
        while (std::getline(in, line))
            values.push_back(TextToDouble(Utf8ToUtf16(line.substr(0, line.find(',')))));
        return values;
    }

    CjeInterface layer;
    CjeFace& face = layer.m_face;
    CVexloraDoc* doc = nullptr;

private:
    MillisecondClock m_previousClock = nullptr;
};

TEST_F(ExampleSensing, StartRecordsTheExamplesRows) {
    ASSERT_NE(doc, nullptr);
    CjeChannel* voltage = doc->GetEngineDoc().GetSys()->FindAnalogByInput(0);
    ASSERT_NE(voltage, nullptr);
    EXPECT_EQ(voltage->GetUnits(), u"V");
    ASSERT_TRUE(Shown(32824).enabled);
    Command(32824);
    ASSERT_NE(ActiveLogger()->GetState(), CjeLoggerState::Idle);
    EXPECT_FALSE(Shown(32824).enabled);
    EXPECT_TRUE(Shown(32825).enabled);
    for (int waited = 0; waited < 5000 && ActiveLogger()->GetState() != CjeLoggerState::Idle; waited += 50)
        RunFor(50);
    EXPECT_EQ(ActiveLogger()->GetState(), CjeLoggerState::Idle);
    ASSERT_EQ(doc->GetEngineDoc().GetItemsRecorded(), 101);
    const std::vector<double> expected = Voltages();
    ASSERT_GE(expected.size(), 101u);
    for (int item = 0; item < 101; ++item)
        ASSERT_NEAR(voltage->GetValue(item), expected[static_cast<std::size_t>(item)], 1e-4) << item;
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(Shown(32824).enabled);
}

TEST_F(ExampleSensing, StopEndsTheRunEarly) {
    ASSERT_NE(doc, nullptr);
    Command(32824);
    ASSERT_NE(ActiveLogger()->GetState(), CjeLoggerState::Idle);
    RunFor(300);
    Command(32825);
    EXPECT_EQ(ActiveLogger()->GetState(), CjeLoggerState::Idle);
    const int recorded = doc->GetEngineDoc().GetItemsRecorded();
    EXPECT_GT(recorded, 0);
    EXPECT_LT(recorded, 101);
    RunFor(1000);
    EXPECT_EQ(doc->GetEngineDoc().GetItemsRecorded(), recorded);
    EXPECT_FALSE(face.IsBusy());
}

// Logging > Test: the example interface's readings show in the Digits, the Bars and the panel,
// each one a reading of the recording the driver plays, and they follow it as it goes on;
// nothing is stored.
TEST_F(ExampleSensing, TestShowsTheLiveReadingsInTheDisplays) {
    ASSERT_NE(doc, nullptr);
    CjeChannel* voltage = doc->GetEngineDoc().GetSys()->FindAnalogByInput(0);
    ASSERT_NE(voltage, nullptr);
    ASSERT_TRUE(Shown(32826).enabled);
    const int itemsBefore = doc->GetEngineDoc().GetItemsRecorded();
    Command(32826);
    ASSERT_EQ(ActiveLogger()->GetState(), CjeLoggerState::Testing);
    const std::vector<double> expected = Voltages();
    cjebars::CbarDigits& digits = CjeFrameBarsOf(&doc->GetEngineDoc()).GetDigitsBar();
    cjebars::CbarBars& bars = CjeFrameBarsOf(&doc->GetEngineDoc()).GetBarsBar();
    // The row of the recording a shown value is, to the Digits' decimals.
    auto rowOf = [&](double shown, double tolerance) {
        for (std::size_t row = 0; row < expected.size(); ++row)
            if (std::fabs(expected[row] - shown) <= tolerance)
                return static_cast<int>(row);
        return -1;
    };
    cjebars::CbarCtrl& panel = CjeFrameBarsOf(&doc->GetEngineDoc()).GetCtrlBar();
    std::vector<int> rows;
    for (int reading = 0; reading < 3; ++reading) {
        RunFor(1000);
        ASSERT_EQ(ActiveLogger()->GetState(), CjeLoggerState::Testing);
        ASSERT_GE(digits.GetSlotCount(), 1);
        // The voltage's readout, wherever the bar puts it.
        int index = -1;
        for (int i = 0; i < digits.GetSlotCount(); ++i)
            if (digits.GetSlot(i).m_texts.name == voltage->GetName())
                index = i;
        ASSERT_GE(index, 0) << "reading " << reading << ": the Digits have no readout of the voltage";
        const CxxTString text = digits.GetSlot(index).m_texts.value;
        ASSERT_FALSE(text.empty()) << "reading " << reading << ": the Digits show no value";
        const double shown = TextToDouble(text);
        const int row = rowOf(shown, 0.0051);
        ASSERT_GE(row, 0) << Utf16ToUtf8(text) << " is no reading of the recording";
        rows.push_back(row);
        ASSERT_GT(bars.GetSlotCount(), index);
        EXPECT_NEAR(bars.GetSlot(index).m_value, shown, 0.0051) << "reading " << reading << ": the Bars";
        bool inPanel = false;
        for (int slot = 0; slot < cjebars::CbarCtrl::kSlots; ++slot)
            inPanel = inPanel || (panel.GetSlot(slot).m_symbol == voltage->GetSymbol() &&
                                  !panel.GetSlot(slot).m_value.empty() &&
                                  std::fabs(TextToDouble(panel.GetSlot(slot).m_value) - shown) <= 0.0051);
        EXPECT_TRUE(inPanel) << "reading " << reading << ": the control panel does not show "
                             << Utf16ToUtf8(text);
    }
    // The capacitor charges: each second's reading is a later one.
    EXPECT_LT(rows[0], rows[1]);
    EXPECT_LT(rows[1], rows[2]);
    EXPECT_EQ(doc->GetEngineDoc().GetItemsRecorded(), itemsBefore);
    Command(32825);
    EXPECT_EQ(ActiveLogger()->GetState(), CjeLoggerState::Idle);
    EXPECT_FALSE(face.IsBusy());
}

// Logging > Snapshot: the readings show at once; each store (the panel's store button, then
// Space) adds the reading of that moment as the next item, at its time since the first store,
// and the stored voltage and current are a row of the recording the driver plays.
TEST_F(ExampleSensing, EachSnapshotStoreKeepsOneReading) {
    ASSERT_NE(doc, nullptr);
    CjeSys& sys = *doc->GetEngineDoc().GetSys();
    CjeChannel* voltage = sys.FindAnalogByInput(0);
    CjeChannel* current = sys.FindAnalogByInput(1);
    ASSERT_NE(voltage, nullptr);
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(Shown(32832).enabled);
    Command(32832);
    ASSERT_EQ(ActiveLogger()->GetState(), CjeLoggerState::Stepping);
    // The store button's command and Space are on offer while the snapshots run.
    EXPECT_TRUE(Shown(32805).enabled);
    EXPECT_TRUE(Shown(33565).enabled);
    const DWORD waits[] = {300, 700, 500};
    const UINT stores[] = {32805, 32805, 33565};
    for (int n = 0; n < 3; ++n) {
        RunFor(waits[n]);
        Command(stores[n]);
        ASSERT_EQ(ActiveLogger()->GetState(), CjeLoggerState::Stepping);
        ASSERT_EQ(doc->GetEngineDoc().GetItemsRecorded(), n + 1) << "store " << n;
    }
    RunFor(500);
    Command(32825);
    EXPECT_EQ(ActiveLogger()->GetState(), CjeLoggerState::Idle);
    EXPECT_FALSE(Shown(33565).enabled);
    ASSERT_EQ(doc->GetEngineDoc().GetItemsRecorded(), 3);

    // Stored at 0, 0.7 and 1.2 s from the first store.
    const double times[] = {0, 0.7, 1.2};
    CjeChannel* time = sys.GetTimeChannel();
    ASSERT_NE(time, nullptr);
    std::vector<std::vector<double>> rows;
    {
        const std::filesystem::path file =
            std::filesystem::path(Utf16ToUtf8(CxxFileSpec::GetProgramDataFolder())) / "Drivers" / "Krevane" /
            "NULDEX" / "Data" / "Capacitor.csv";
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t comma = line.find(',');
            rows.push_back({TextToDouble(Utf8ToUtf16(line.substr(0, comma))),
                            TextToDouble(Utf8ToUtf16(line.substr(comma + 1)))});
        }
    }
    int previous = -1;
    for (int n = 0; n < 3; ++n) {
        EXPECT_NEAR(time->GetValue(n), times[n], 1e-9) << "the time of store " << n;
        int row = -1;
        for (std::size_t r = 0; r < rows.size() && row < 0; ++r)
            if (static_cast<int>(r) > previous && std::fabs(rows[r][0] - voltage->GetValue(n)) <= 1e-4 &&
                std::fabs(rows[r][1] - current->GetValue(n)) <= 1e-4)
                row = static_cast<int>(r);
        ASSERT_GE(row, 0) << "store " << n << " holds " << voltage->GetValue(n) << " V and "
                          << current->GetValue(n) << " A, no later row of the recording";
        previous = row;
    }
    EXPECT_FALSE(face.IsBusy());
}

} // namespace
