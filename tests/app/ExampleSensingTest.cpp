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
        doc = NewDocument(0);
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
    ASSERT_NE(ActiveLogger()->GetState(), 0);
    EXPECT_FALSE(Shown(32824).enabled);
    EXPECT_TRUE(Shown(32825).enabled);
    for (int waited = 0; waited < 5000 && ActiveLogger()->GetState() != 0; waited += 50)
        RunFor(50);
    EXPECT_EQ(ActiveLogger()->GetState(), 0);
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
    ASSERT_NE(ActiveLogger()->GetState(), 0);
    RunFor(300);
    Command(32825);
    EXPECT_EQ(ActiveLogger()->GetState(), 0);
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
    ASSERT_EQ(ActiveLogger()->GetState(), 3);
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
        ASSERT_EQ(ActiveLogger()->GetState(), 3);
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
    EXPECT_EQ(ActiveLogger()->GetState(), 0);
    EXPECT_FALSE(face.IsBusy());
}

} // namespace
