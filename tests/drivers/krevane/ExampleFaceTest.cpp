// The example interface through the entry point of a loaded Krevane.so, over base folders
// the tests fill: its ports, the example each port plays, its description and inputs.
#include "tests/drivers/DriverTestFace.h"
#include "tests/drivers/krevane/KrevaneFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using Names = std::vector<std::u16string>;

Names AllPortNames(const KrevaneCopy& k, std::int32_t* endResult = nullptr) {
    Names names;
    std::u16string name;
    std::int32_t result = 0;
    while ((result = k.PortName(static_cast<int>(names.size()), name)) == 0 && names.size() < 100)
        names.push_back(name);
    if (endResult)
        *endResult = result;
    return names;
}

// The value input 0 reads in the first live sample after opening the port.
double FirstLiveValue(const KrevaneCopy& k, const std::u16string& port, std::int32_t* startResult = nullptr) {
    EXPECT_EQ(k.Open(port) & DriverResult::kFailure, 0);
    FaceSessionRecord run;
    InitFaceSessionRecord(&run);
    InputReading readings[4];
    for (InputReading& r : readings)
        InitInputReading(&r);
    run.readingBuffer = readings;
    const std::int32_t started = k.Call(DriverCommand::kLiveStart, &run);
    if (startResult)
        *startResult = started;
    if (started != 0)
        return -1;
    ManualClock::now += 100;
    EXPECT_EQ(k.Call(DriverCommand::kPollLink, &run), 0);
    EXPECT_EQ(k.Call(DriverCommand::kLiveRead, &run), 0);
    EXPECT_EQ(k.Call(DriverCommand::kLiveStop, &run), 0);
    return readings[0].value;
}

class ExampleFace : public ::testing::Test {
protected:
    void SetUp() override {
        // One number per file tells which example plays.
        k.Write("Data/a.csv", "1,10\n");
        k.Write("Data/b.csv", "2,20\n");
        k.Write("Data/sub/c.csv", "3,30\n");
    }
    ManualClock clock;
    KrevaneCopy k;
};

} // namespace

TEST_F(ExampleFace, ARowListNamesThePortsAndAnyOtherListIsIgnored) {
    k.Write("DATA.CSV", "First,a.csv\r\nSecond,b.csv\r\nThird,sub\\c.csv\r\n");
    ASSERT_TRUE(k.Load());
    std::int32_t end = 0;
    EXPECT_EQ(AllPortNames(k, &end), (Names{u"First", u"Second", u"Third"}));
    EXPECT_EQ(end, DriverResult::kFailure) << "past the last port: failure without a reason";
    k.Unload();

    k.Write("DATA.CSV", "First,a.csv,x\r\n");
    // The walk skips linked folders and names too long for a port, and sorts what is left.
    k.Write("Data/" + std::string(80, 'z') + ".csv", "9\n");
    std::filesystem::create_directory_symlink(k.Data() + "/Data/sub", k.Data() + "/Data/linked");
    ASSERT_TRUE(k.Load());
    EXPECT_EQ(AllPortNames(k), (Names{u"a.csv", u"b.csv", u"sub\\c.csv"}));
    EXPECT_EQ(FirstLiveValue(k, u"b.csv"), 2) << "the ignored list does not choose the file either";
}

TEST_F(ExampleFace, APortPlaysTheFileItsRowNames) {
    k.Write("DATA.CSV", "First,a.csv\nSecond,SUB/C.CSV\nLast,b.csv\n");
    ASSERT_TRUE(k.Load());
    EXPECT_EQ(FirstLiveValue(k, u"second"), 3) << "names and file paths compare without regard to case";
    EXPECT_EQ(FirstLiveValue(k, u"Last"), 2);
    k.Unload();

    // A display name longer than a port holds is offered cut, and the cut name still finds it.
    const std::string longName(90, 'L');
    k.Write("DATA.CSV", "First,a.csv\n" + longName + ",b.csv\n");
    ASSERT_TRUE(k.Load());
    std::u16string offered;
    ASSERT_EQ(k.PortName(1, offered), 0);
    EXPECT_EQ(offered, std::u16string(79, u'L'));
    EXPECT_EQ(FirstLiveValue(k, offered), 2);
}

TEST_F(ExampleFace, AnUnknownPortNameFallsBackToTheLastRowsFirstColumnThenTheFirstFile) {
    k.Write("DATA.CSV", "First,a.csv\nb.csv,sub\\c.csv\n");
    ASSERT_TRUE(k.Load());
    EXPECT_EQ(FirstLiveValue(k, u"no such example"), 2) << "the last row's first column, b.csv";
    k.Unload();

    k.Write("DATA.CSV", "First,b.csv\nSecond,sub\\c.csv\n");
    ASSERT_TRUE(k.Load());
    EXPECT_EQ(FirstLiveValue(k, u"no such example"), 1) << "\"Second\" is no file: the first one";
}

TEST_F(ExampleFace, WithoutAListAPortIsTheFileOfThatExactPath) {
    ASSERT_TRUE(k.Load());
    EXPECT_EQ(FirstLiveValue(k, u"sub\\c.csv"), 3);
    EXPECT_EQ(FirstLiveValue(k, u"B.csv"), 1) << "case matters without a list: the first file";
}

TEST_F(ExampleFace, AnExampleThatDoesNotReadFailsTheStartWithCode5) {
    k.Write("Data/a.csv", "1,2\n3\n");
    ASSERT_TRUE(k.Load());
    EXPECT_EQ(k.Open(u"a.csv"), 6) << "the port opens; the failed look at the file is kept as its code";
    std::int32_t started = 0;
    FirstLiveValue(k, u"a.csv", &started);
    EXPECT_EQ(started, DriverResult::kFailure | 5);
}

TEST(ExampleFaceWithoutExamples, WithNoExampleLeftTheStartFailsWithCode5) {
    ManualClock clock;
    KrevaneCopy k;
    k.Write("Data/a.csv", "1\n");
    ASSERT_TRUE(k.Load());
    EXPECT_EQ(FirstLiveValue(k, u"a.csv"), 1);
    std::filesystem::remove(k.Data() + "/Data/a.csv");
    std::int32_t started = 0;
    FirstLiveValue(k, u"a.csv", &started);
    EXPECT_EQ(started, DriverResult::kFailure | 5);
}

TEST_F(ExampleFace, DescribesItselfAsTheNoneInterfaceWithFourInputs) {
    ASSERT_TRUE(k.Load());
    FaceInfoRecord info;
    InitFaceInfoRecord(&info);
    EXPECT_EQ(k.Call(DriverCommand::kDescribeFace, &info, 0, -1), DriverResult::kFailure) << "no face open";
    EXPECT_EQ(k.Call(DriverCommand::kDescribeFace, &info, 0, 1), DriverResult::kFailure);

    DriverHandshakeRecord handshake{7, 7, 7};
    EXPECT_EQ(k.Call(DriverCommand::kHandshake, &handshake), 0);
    EXPECT_EQ(handshake.status + handshake.reserved + handshake.flags, 0);

    for (int type : {0, -1}) {
        SCOPED_TRACE(type);
        if (type == -1) {
            ASSERT_EQ(k.Open(u"a.csv"), 0);
        }
        InitFaceInfoRecord(&info);
        ASSERT_EQ(k.Call(DriverCommand::kDescribeFace, &info, 0, type), 0);
        EXPECT_EQ(info.interfaceId, 7);
        EXPECT_EQ(std::u16string(RecordText(info.name)), u"None");
        EXPECT_EQ(info.inputCount, 8);
        const std::u16string picture(RecordText(info.picturePath));
        EXPECT_EQ(picture, CxxTString().AssignNarrow(k.Data() + "/NONE.PNG"));
    }

    std::int32_t count = 0;
    ASSERT_EQ(k.Call(DriverCommand::kReadInputSensors, nullptr, reinterpret_cast<std::intptr_t>(&count)), 0);
    EXPECT_EQ(count, 4) << "four inputs although the description says eight";
    SensorInfoRecord records[4];
    ASSERT_EQ(k.Call(DriverCommand::kReadInputSensors, records, reinterpret_cast<std::intptr_t>(&count)), 0);
    std::vector<int> inUse;
    for (const SensorInfoRecord& r : records)
        inUse.push_back(r.input.selected);
    EXPECT_EQ(inUse, (std::vector<int>{1, 1, 0, 0}));
}

TEST_F(ExampleFace, OffersTheSensorsOfItsDefinitionFile) {
    k.Write("sensors.csv", "Light,3,lux,0,1000,0,100,Y,light\nVolts,12,V,-10,10,0,100,Y,voltage\n");
    ASSERT_TRUE(k.Load());
    ASSERT_EQ(k.Open(u"a.csv"), 0);
    std::int32_t count = 0;
    ASSERT_EQ(k.Call(DriverCommand::kSensorsForSensing, nullptr, reinterpret_cast<std::intptr_t>(&count), 0),
              0);
    EXPECT_EQ(count, 2);
    SensorBlock blocks[3];
    ASSERT_EQ(k.Call(DriverCommand::kSensorsForSensing, blocks, reinterpret_cast<std::intptr_t>(&count), 0),
              0);
    EXPECT_EQ(std::u16string(RecordText(blocks[1].name)), u"Volts");
    count = 3;
    EXPECT_EQ(k.Call(DriverCommand::kSensorsForSensing, blocks, reinterpret_cast<std::intptr_t>(&count), 0),
              DriverResult::kException)
        << "more than the list holds";
}

namespace {

// The sensor names and units input by input, as the host reads them after opening a port.
std::vector<std::u16string> InputSensors(const KrevaneCopy& k) {
    std::int32_t count = 4;
    SensorInfoRecord records[4];
    EXPECT_EQ(k.Call(DriverCommand::kReadInputSensors, records, reinterpret_cast<std::intptr_t>(&count)), 0);
    std::vector<std::u16string> shown;
    for (const SensorInfoRecord& r : records)
        shown.push_back(std::u16string(RecordText(r.sensor.name)) + u" (" +
                        std::u16string(RecordText(r.sensor.unit)) + u")");
    return shown;
}

} // namespace

// A recording plays to inputs that carry the sensors it was made with, so that the host
// names and scales its readings as temperatures, light, ... and not as a plain "Sensor".
TEST_F(ExampleFace, EachInputCarriesTheSensorItsColumnWasRecordedWith) {
    k.Write("sensors.csv", "Temperature probe,2\\1\\1,\xC2\xB0"
                           "C,-20,110,0,100,Y,temperature\nLight,3\\1\\1,lux,0,1000,0,100,Y,light\n");
    k.Write("DATA.CSV", "Warm,a.csv\nBright,b.csv\nPlain,sub\\c.csv\n");
    k.Write("INPUTS.CSV", "a.csv,Temperature probe,Light\nB.CSV, light , no such sensor\n");
    ASSERT_TRUE(k.Load());
    // What an input that was never given a sensor reports.
    ASSERT_EQ(k.Open(u"Plain"), 0);
    const std::u16string plain = InputSensors(k)[0];

    ASSERT_EQ(k.Open(u"Warm"), 0);
    EXPECT_EQ(InputSensors(k),
              (std::vector<std::u16string>{u"Temperature probe (\u00B0C)", u"Light (lux)", plain, plain}));
    EXPECT_NEAR(FirstLiveValue(k, u"Warm"), 1, 130.0 / 1e7)
        << "played through the temperature sensor's scale";

    // Names compare without regard to case or surrounding blanks; an unknown name and a column
    // without a name leave the plain sensor, also where the example before had given one.
    ASSERT_EQ(k.Open(u"Bright"), 0);
    EXPECT_EQ(InputSensors(k), (std::vector<std::u16string>{u"Light (lux)", plain, plain, plain}));

    // A recording the table does not name keeps the inputs as they are.
    ASSERT_EQ(k.Open(u"Plain"), 0);
    EXPECT_EQ(InputSensors(k), (std::vector<std::u16string>{u"Light (lux)", plain, plain, plain}));
}
