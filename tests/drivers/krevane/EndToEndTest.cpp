// The program's side and the shipped driver together: the driver layer discovers Krevane in
// the build tree, connects to each example as the user would, gives inputs 0 and 1 sensors
// from the driver's own list and reads live values.
#include "core/CxxFileSpec.h"
#include "core/CxxNumberFormat.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeInterface.h"
#include "engine/records/CjdSensor.h"
#include "platform/windows/MessageBox.h"
#include "tests/drivers/DriverTestFace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Every document agrees, nobody needs telling, every dialog is cancelled.
class QuietHost : public CjeFaceApp {
public:
    bool ConfirmDataLossInAllDocs() override { return true; }
    void NotifyAllDocsInterface() override {}
    void NotifyAllDocsInputs() override {}
    void NotifyAllDocsCalibration() override {}
};

// The first row of a shipped recording.
std::vector<double> FirstRow(const std::string& file) {
    // The stream is not checked here: a file that cannot be opened leaves the line empty and the
    // result without values, which the size check in the test reports.
    std::ifstream in(std::string(UPEX_DATA_FOLDER) + "Drivers/Krevane/NULDEX/Data/" + file);
    std::string line;
    std::getline(in, line);
    std::vector<double> values;
    std::istringstream fields(line);
    std::string field;
    // "12.5,80" gives two values. A comma at the very end adds no further field, while two commas
    // in a row pass an empty field on to be converted.
    while (std::getline(fields, field, ','))
        values.push_back(TextToDouble(CxxTString().AssignNarrow(field))); // whatever the locale
    return values;
}

// Gives the index of the first entry with that name, or -1 when there is none, so callers must
// test the result before indexing with it.
int FindSensor(const CjdSenList& list, std::u16string_view name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].GetName() == name)
            return static_cast<int>(i);
    return -1;
}

// Cuts each UTF-16 unit to one char, so only ASCII text comes through intact; here it serves
// failure messages alone.
std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

} // namespace

// One face object plays all six ports in turn. A failed ASSERT leaves the whole test, so later
// examples are not played, while a failed EXPECT lets the loop go on.
TEST(EndToEnd, EveryShippedExamplePlaysItsFirstRowThroughTheDriverLayer) {
    // Port name -> file and the sensors its first two columns were recorded with.
    struct Example {
        std::string file;
        std::u16string sensor0, sensor1;
    };
    const std::map<std::u16string, Example> examples = {
        {u"Cooling of hot water", {"Cooling.csv", u"Temperature probe", u"Temperature probe"}},
        {u"Charging a capacitor", {"Capacitor.csv", u"Voltage", u"Current"}},
        {u"Damped pendulum", {"Pendulum.csv", u"Distance", u"Force"}},
        {u"Acid-base titration", {"Titration.csv", u"pH", u"Temperature probe"}},
        {u"Light and temperature outdoors", {"Outdoors.csv", u"Light (outdoor)", u"Temperature probe"}},
        {u"Heart rate during exercise", {"HeartRate.csv", u"Heart rate", u"Sound level"}},
    };

    const CxxTString previousFolder = CxxFileSpec::GetProgramDataFolder();
    CxxFileSpec::SetProgramDataFolder(CxxTString().AssignNarrow(UPEX_DATA_FOLDER));
    {
        // The inner block makes the engine objects end before the program data folder is put back.
        CjeEngineGlobal global;
        AnsweringBoxes boxes(IDOK);
        CjeInterface layer;
        QuietHost host;
        layer.SetApp(&host, nullptr);
        CjeFace& face = layer.m_face;
        ManualClock clock;

        ASSERT_TRUE(layer.m_drivers.Discover());
        ASSERT_EQ(layer.m_drivers.GetDriverCount(), 1);
        const std::string driverPath = layer.m_drivers.GetDriverAt(0).m_file.GetNativePath();
        EXPECT_EQ(std::filesystem::path(driverPath).filename(), "Krevane.so");
        ASSERT_EQ(layer.m_drivers.GetFaceCount(), 1);
        CjeFaceInfo& type = layer.m_drivers.GetFaceInfoAt(0);
        EXPECT_EQ(type.m_record.interfaceId, 7);
        // Together with the name lookup in the loop this keeps table and data in step: a seventh
        // port fails here instead of lacking expected values.
        ASSERT_EQ(type.m_ports.Count(), examples.size()) << "one port per row of DATA.CSV";

        for (std::size_t port = 0; port < examples.size(); ++port) {
            CjdPortVector* ports = nullptr;
            // Fills the specification inside the face itself, which Connect then works from. The
            // name read back picks the expected values, so the driver's port order need not match
            // the map's sorted order.
            ASSERT_TRUE(
                layer.m_drivers.GetFaceSpecWithPort(face.m_spec, &ports, 0, static_cast<int>(port), false));
            const std::u16string name(face.m_spec.GetPortName());
            SCOPED_TRACE(Narrow(name));
            const auto found = examples.find(name);
            ASSERT_NE(found, examples.end());
            const Example& example = found->second;

            ASSERT_TRUE(face.Connect());
            ASSERT_GE(face.m_inputs.size(), 2u);
            CjdSenList sensors;
            ASSERT_TRUE(face.ReadSensorList(0, sensors, 0));
            // Both indexes point into the same list; for the cooling example they are equal, as
            // both columns use the temperature probe.
            const int chosen[2] = {FindSensor(sensors, example.sensor0),
                                   FindSensor(sensors, example.sensor1)};
            for (int i = 0; i < 2; ++i) {
                // Must come before the cast below, which would turn -1 into a huge index.
                ASSERT_GE(chosen[i], 0) << Narrow(i == 0 ? example.sensor0 : example.sensor1);
                SensorBlock block;
                sensors[static_cast<std::size_t>(chosen[i])].GetBlock(block);
                face.m_inputs[static_cast<std::size_t>(i)].SetSensorBlock(block);
                face.m_inputs[static_cast<std::size_t>(i)].SetSelected(true);
            }
            // Until this call the chosen blocks are set only on the program's own inputs.
            ASSERT_TRUE(face.SendInputSensors(face.m_inputs));
            EXPECT_EQ(face.m_inputs[0].GetSensorName(), example.sensor0) << "the driver kept the choice";
            // A separate list, so that the check sees what is read back and not the values set
            // above.
            CjeInputs offered;
            ASSERT_TRUE(face.ReadInputList(0, offered, true)) << "the inputs as the sensor dialog reads them";
            ASSERT_GE(offered.size(), 2u);
            EXPECT_EQ(offered[1].GetSensorName(), example.sensor1);

            LoggingRegimeRecord regime;
            std::memset(&regime, 0, sizeof regime);
            InitLoggingRegime(&regime);
            ASSERT_TRUE(face.StartLiveValues(regime));
            // Time is moved by hand between start and poll, and the poll comes before the read.
            ManualClock::now += 100;
            ASSERT_TRUE(face.PollLink());
            ASSERT_TRUE(face.ReadLiveValues());

            const std::vector<double> row = FirstRow(example.file);
            ASSERT_GE(row.size(), 2u);
            for (int i = 0; i < 2; ++i) {
                const CjdSensor& sensor = sensors[static_cast<std::size_t>(chosen[i])];
                SensorCalibration c;
                sensor.GetCalibration(c);
                // The tolerance is a ten-millionth of the sensor's range: -20 to 110 would allow
                // 130 / 1e7 = 0.000013.
                const double resolution = (c.rangeMax - c.rangeMin) / 1e7;
                EXPECT_NEAR(face.m_inputs[static_cast<std::size_t>(i)].GetValue(),
                            row[static_cast<std::size_t>(i)], resolution)
                    << "input " << i;
            }
            // Stopped and disconnected in this order, so that the next port begins with a new
            // connection.
            EXPECT_TRUE(face.StopLiveValues());
            face.Disconnect();
        }
        EXPECT_TRUE(boxes.texts.empty()) << Narrow(boxes.texts.empty() ? u"" : boxes.texts.front());
    }
    CxxFileSpec::SetProgramDataFolder(previousFolder);
}
