// A timed recording from the example interface with the driver linked in and the clock in
// the test's hand: the host's command sequence, row by row.
#include "drivers/example/CjdxGlobal.h"
#include "drivers/example/none/CjdnoneDriver.h"
#include "tests/common/TestSupport.h"
#include "tests/drivers/DriverTestFace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// The handle passed to kSetHostCallback: it answers 0x8000 to every request and ignores its
// arguments, so the test never sees what the driver asks.
std::int32_t Host(std::int32_t, void*, std::intptr_t, std::intptr_t) {
    return 0x8000;
}

class ExampleRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Each line of the list is a title and a file name; the title comes back as the port name,
        // and the file is looked for below Data.
        std::ofstream(dir.file("DATA.CSV")) << "Three rows,rows.csv\n";
        // The folder has to exist before the next stream opens, as ofstream makes no folders and
        // would write nothing without a word.
        std::filesystem::create_directories(dir.file("Data"));
        std::ofstream(dir.file("Data/rows.csv")) << "1.5,-2,7\r\n2.5,-4,8\r\n3.5,-6,9\r\n";
        CjdxGlobal::Get().SetBaseFolder(CxxTString().AssignNarrow(dir.path() + "/"));
        // What start-up does for the library's driver.
        driver.Init();
    }
    // The test sends no command to close the face, so shut-down ends the session, while the base
    // folder still points at the test's files.
    void TearDown() override {
        Call(DriverCommand::kShutDown);
        CjdxGlobal::Get().SetBaseFolder(u"");
    }
    static std::int32_t Call(std::int32_t code, void* p = nullptr, std::intptr_t a = 0, std::intptr_t b = 0) {
        return wjdx_VexloraDriver(code, p, a, b);
    }

    // One 118 after moving the clock by 100 ms and polling; inputs 2 and 3 keep `untouched`.
    std::vector<double> NextRow(FaceSessionRecord& run, InputReading* readings, std::int32_t* result) {
        // All four readings are marked afresh, so a value left from the row before cannot pass for
        // a new one. The mark goes in after InitInputReading, which could otherwise overwrite it.
        for (int i = 0; i < 4; ++i) {
            InitInputReading(&readings[i]);
            readings[i].value = kUntouched;
        }
        // One step equals the itemPeriod of 100 set by the test, so exactly one new row is due per
        // call.
        ManualClock::now += 100;
        EXPECT_EQ(Call(DriverCommand::kPollLink, &run), 0);
        *result = Call(DriverCommand::kTimedRead, &run);
        // The values arrive through run.readingBuffer, so `readings` must be the array that the
        // record points to.
        return {readings[0].value, readings[1].value, readings[2].value, readings[3].value};
    }

    static constexpr double kUntouched = 12345;
    TempDir dir;
    ManualClock clock;
    CjdnoneDriver driver;
};

} // namespace

TEST_F(ExampleRun, EveryPeriodDeliversTheNextRowToTheInputsInUse) {
    ASSERT_EQ(Call(DriverCommand::kSetHostCallback, reinterpret_cast<void*>(&Host)), 0);
    DriverHandshakeRecord handshake{};
    ASSERT_EQ(Call(DriverCommand::kHandshake, &handshake), 0);
    FaceInfoRecord info;
    InitFaceInfoRecord(&info);
    ASSERT_EQ(Call(DriverCommand::kDescribeFace, &info, 0, 0), 0);
    PortRecord port;
    InitPortRecord(&port);
    ASSERT_EQ(Call(DriverCommand::kDescribePort, &info, reinterpret_cast<std::intptr_t>(&port), 0), 0);
    EXPECT_EQ(std::u16string(RecordText(port.name)), u"Three rows");
    ASSERT_EQ(Call(DriverCommand::kOpenFace, &info, reinterpret_cast<std::intptr_t>(&port), 0), 0);
    EXPECT_EQ(driver.m_face.channelCount, 3);

    // The second run shows that starting goes back to the first row: after five periods the first
    // run stopped before 3.5, -6, yet the second must begin with 1.5, -2.
    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        SCOPED_TRACE(testing::Message() << "run " << runNumber);
        FaceSessionRecord run;
        InitFaceSessionRecord(&run);
        run.regime.timespan.itemUnit = -1000;
        run.regime.timespan.itemPeriod = 100;
        InputReading readings[4];
        run.readingBuffer = readings;
        ASSERT_EQ(Call(DriverCommand::kStartLogging, &run), 0);

        // Five periods over a file of three rows, so the fourth and fifth expect rows one and two
        // again. The third column (7, 8, 9) is left out, as inputs 2 and 3 receive nothing.
        const double rows[5][2] = {{1.5, -2}, {2.5, -4}, {3.5, -6}, {1.5, -2}, {2.5, -4}};
        for (const auto& row : rows) {
            std::int32_t result = -1;
            const std::vector<double> got = NextRow(run, readings, &result);
            ASSERT_EQ(result, 0);
            // A raw reading has ten million steps over the default sensor's 0 to 100.
            EXPECT_NEAR(got[0], row[0], 1e-5);
            EXPECT_NEAR(got[1], row[1], 1e-5);
            EXPECT_EQ(got[2], kUntouched);
            EXPECT_EQ(got[3], kUntouched);
        }
        EXPECT_EQ(Call(DriverCommand::kTimedRead, &run), 26) << "nothing new until the clock moves";
        EXPECT_EQ(Call(DriverCommand::kTimedStop, &run), 0);
    }
}
