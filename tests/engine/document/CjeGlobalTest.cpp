/*
 * Takes CjeGlobal through start-up, shut-down and its error boxes, with the parts it depends on
 * replaced by a recorder. The fixture supplies that recorder, a folder for the table files and a
 * catcher for message boxes. The tests compare the recorded calls with state that lives outside
 * the CjeGlobal object: the driver call waiter, the unit format hook, the host tables and the
 * class and unit tables. Because that state can outlast the object, each test that calls Init also
 * calls Exit.
 */
#include "engine/document/settings/CjeGlobal.h"

#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/settings/CjeTextTable.h"
#include "engine/records/CjdDriverEntry.h"
#include "engine/records/CjdHostCallback.h"
#include "framework/CaaGraphDC.h"
#include "platform/system/Paths.h"
#include "platform/system/Utf.h"
#include "resources/resource.h"
#include "tests/engine/document/CjeUnitTablesTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the globals asked of their parts, in order, and how the steps answer.
class RecordingParts : public CjeGlobalParts {
public:
    // The call is logged before the answer is chosen, so a step that throws still appears in the
    // list. timingThrows takes precedence over timingResult.
    bool BuildTimingCatalogue() override {
        calls.push_back("timing");
        if (timingThrows)
            throw std::runtime_error("timing");
        return timingResult;
    }
    void ReleaseTimingCatalogue() override { calls.push_back("release timing"); }
    bool LoadFormulaTexts() override {
        calls.push_back("formula");
        return formulaResult;
    }
    void PollLink() override { calls.push_back("poll"); }
    void DiscoverDrivers() override { calls.push_back("discover"); }
    void InterfaceProfile(bool storing) override { calls.push_back(storing ? "write face" : "read face"); }
    // Hands out the member itself, so a test can compare its address with the waiter that Init
    // installs.
    CjdDriverCallWaiter& DriverCallWaiter() override { return waiter; }

    std::vector<std::string> calls;
    CjdPlainDriverWait waiter;
    bool timingResult = true;
    bool timingThrows = false;
    bool formulaResult = true;
};

class EngineGlobal : public testing::Test {
protected:
    // The hook is a global pointer. A test that leaves early at a failed ASSERT never reaches its
    // Exit, and the hook would stay set for the next test.
    ~EngineGlobal() override { GraphUnitFormatHook = nullptr; }
    // The rows are the smallest set that fits together: the unit m/s2 belongs to the class
    // acceleration of the first file. Without units GUNIT.CSV is not written, which makes the
    // loading of the unit table fail.
    void WriteTables(bool withUnits) {
        folder.Write("GCLASS.CSV", "1,acceleration\n2,mass\n");
        if (withUnits)
            folder.Write("GUNIT.CSV", "47,m/s2,acceleration,ENG\n");
    }
    // The chart heading font away from its default, so that the last step shows.
    static void MoveChartHeading(CjeGlobal& global) {
        // Init sets both the size and the default size to 120, so both are moved to 77 to make
        // that step visible.
        CxxFontSpec& heading = global.GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kChartHeading);
        heading.m_size = 77;
        heading.m_defaultSize = 77;
    }
    static int ChartHeadingSize(CjeGlobal& global) {
        return global.GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kChartHeading).m_size;
    }

    // A CjeGlobal works on this object by reference. The tests create theirs as locals, which are
    // gone before the fixture's members are destroyed.
    RecordingParts log;
    TableFolder folder;
    RecordedBoxes boxes;
};

TEST_F(EngineGlobal, InitRunsItsStepsInOrderAndExitUndoesThem) {
    WriteTables(true);
    {
        // The inner block ends the life of the global, so that what its destructor leaves behind
        // can be checked afterwards.
        CjeGlobal global(log);
        EXPECT_EQ(CjeGlobal::Get(), &global);
        EXPECT_FALSE(global.IsFast());
        EXPECT_EQ(global.GetQuietDepth(), 0);
        MoveChartHeading(global);

        EXPECT_EQ(GetDriverCallWaiter(), nullptr);
        ASSERT_TRUE(global.Init());
        // Init calls only these two parts. Polling the link and discovering drivers wait for Tick
        // and RediscoverDrivers below.
        EXPECT_EQ(log.calls, (std::vector<std::string>{"timing", "formula"}));
        EXPECT_TRUE(global.m_started);
        EXPECT_EQ(GetDriverCallWaiter(), &log.waiter) << "the parts' waiter serves the driver calls";
        EXPECT_TRUE(IsSensorClass(u"mass"));
        // ASSERT, because the next lines call through this pointer.
        ASSERT_EQ(GraphUnitFormatHook, &GraphUnitFormat);
        // m/s2 stands in the unit file and gets a format other than 0. furlong does not, and 0 is
        // the answer for an unknown unit.
        EXPECT_NE(GraphUnitFormatHook(u"m/s2", nullptr), 0);
        EXPECT_EQ(GraphUnitFormatHook(u"furlong", nullptr), 0);
        const CxxFontSpec& heading =
            global.GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kChartHeading);
        // The 77 set before Init has been replaced in both fields. This is the last step, which a
        // failed Init never reaches, as the next test shows.
        EXPECT_EQ(heading.m_size, 120);
        EXPECT_EQ(heading.m_defaultSize, 120);

        // A driver asks the same tables through the host callback.
        HostServiceRecord record{};
        // The request is in capitals while the file says "2,mass", so the lookup has to ignore
        // case. It answers 0 for success and puts the class number 2 into the record.
        record.textB = u"MASS";
        EXPECT_EQ(HostCallback(1, &record, 0, 0), 0);
        EXPECT_EQ(record.number, 2);

        global.Tick();
        EXPECT_TRUE(global.RediscoverDrivers());
        EXPECT_EQ(log.calls.back(), "discover");
        // Tick ran first and logged "poll", then RediscoverDrivers logged "discover", which makes
        // them the last two entries.
        EXPECT_EQ(log.calls[log.calls.size() - 2], "poll");

        global.Exit();
        EXPECT_EQ(GetDriverCallWaiter(), nullptr);
        EXPECT_EQ(GraphUnitFormatHook, nullptr);
        EXPECT_EQ(GetHostTables(), nullptr);
        // The same request that returned 0 before now has to come back with bit 0x8000 set, since
        // Exit has withdrawn the tables it was answered from.
        EXPECT_NE(HostCallback(1, &record, 0, 0) & 0x8000, 0);
        EXPECT_TRUE(SensorClassTable().IsEmpty());
        EXPECT_TRUE(UnitTable().IsEmpty());
    }
    // Checked only after the block, so the release may come from Exit or from the destructor, as
    // long as no other part is called after it.
    EXPECT_EQ(log.calls.back(), "release timing");
    EXPECT_EQ(CxxGlobal::Get(), nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(EngineGlobal, InitStopsAtTheFirstStepThatFails) {
    // Each row breaks one step and keeps the others good, so the results show how far Init came.
    // In the last row only the unit file is missing: both parts were called, the classes are
    // loaded and one box reports the file. A refusing part shows no box, because readError
    // concerns the table files alone.
    struct Case {
        const char* what;
        bool timingResult;
        bool timingThrows;
        bool formulaResult;
        bool classFile;
        bool unitFile;
        std::vector<std::string> calls;
        bool classesLoaded;
        bool readError;
    } cases[] = {
        {"timing catalogue refuses", false, false, true, true, true, {"timing"}, false, false},
        {"timing catalogue throws", true, true, true, true, true, {"timing"}, false, false},
        {"formula texts fail", true, false, false, true, true, {"timing", "formula"}, false, false},
        {"class table missing", true, false, true, false, true, {"timing", "formula"}, false, true},
        {"unit table missing", true, false, true, true, false, {"timing", "formula"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The files of the previous row are still in the folder. On the first row there are none,
        // so the result of remove is ignored.
        std::remove(folder.dir.file("GCLASS.CSV").c_str());
        std::remove(folder.dir.file("GUNIT.CSV").c_str());
        if (c.classFile)
            folder.Write("GCLASS.CSV", "1,acceleration\n");
        if (c.unitFile)
            folder.Write("GUNIT.CSV", "47,m/s2,acceleration,ENG\n");
        // A fresh object clears the recorded calls and also puts the answers back to success
        // before the row sets its own.
        log = RecordingParts{};
        log.timingResult = c.timingResult;
        log.timingThrows = c.timingThrows;
        log.formulaResult = c.formulaResult;
        boxes.boxes.clear();
        {
            CjeGlobal global(log);
            MoveChartHeading(global);
            // In the throwing row this also requires Init to catch the exception and turn it into
            // a plain failure.
            EXPECT_FALSE(global.Init());
            EXPECT_EQ(log.calls, c.calls);
            // The class table is read before the unit table, so it is filled only where the unit
            // table is what fails.
            EXPECT_EQ(IsSensorClass(u"acceleration"), c.classesLoaded);
            EXPECT_TRUE(UnitTable().IsEmpty());
            EXPECT_EQ(GraphUnitFormatHook, nullptr);
            // Still the size from MoveChartHeading: the font step must not run once an earlier
            // step has failed.
            EXPECT_EQ(ChartHeadingSize(global), 77);
            EXPECT_EQ(boxes.boxes.size(), c.readError ? 1u : 0u);
            // Exit has to cope with an Init that came only part of the way.
            global.Exit();
        }
    }
}

TEST_F(EngineGlobal, AMissingUnitTableShowsItsPath) {
    WriteTables(false);
    CjeGlobal global(log);
    EXPECT_FALSE(global.Init());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The message quotes the whole path, so the expected text is built from this test's own
    // folder.
    EXPECT_EQ(boxes.boxes[0].text, u"Could not read file '" + folder.Path("GUNIT.CSV") + u"'");
    // The type combines button and icon flags, and the mask keeps only the icon bits.
    EXPECT_EQ(boxes.boxes[0].type & MB_ICONMASK, MB_ICONERROR);
    global.Exit();
}

TEST_F(EngineGlobal, InitLoadsTheShippedTablesFromTheBuildTree) {
    // The build tree's own data folder, not the test's.
    CxxFileSpec::SetProgramDataFolder(GetProgramDataFolder());
    CjeGlobal global(log);
    ASSERT_TRUE(global.Init());
    ASSERT_NE(GraphUnitFormatHook, nullptr);
    // These two units have to be in the shipped table, and the third must not be.
    EXPECT_NE(GraphUnitFormatHook(u"m/s2", nullptr), 0);
    EXPECT_NE(GraphUnitFormatHook(u"cm3", nullptr), 0);
    EXPECT_EQ(GraphUnitFormatHook(u"furlong/fortnight", nullptr), 0);
    EXPECT_TRUE(IsKnownUnitInClass(u"m/s2", u"acceleration"));
    global.Exit();
}

TEST_F(EngineGlobal, InterfaceErrorCodesShowTheirMessages) {
    CjeGlobal global(log);
    // This recorder answers its boxes with IDCANCEL. That differs from the 0 returned when nothing
    // is shown, so the test can tell whether the box's answer is passed on.
    RecordedBoxes answered(IDCANCEL);
    // A null text stands for a code that shows no box and returns 0, such as 4 and 24 between
    // known codes. 0x8001 is among them so that it is not taken for code 1 by dropping its high
    // bit.
    struct Case {
        std::int32_t code;
        const char16_t* text; // null: nothing is shown
    } cases[] = {
        {1, u"Not supported"},
        {2, u"Not enough memory"},
        // The host's own code for what a driver library threw.
        {3, u"The driver of the interface failed."},
        {4, nullptr},
        {5, u"Sorry! Could not link to the interface."},
        {6, u"The link to the interface has been lost."},
        {7, u"Information for sensor not found"},
        {8, u"This logger does not support remote or fast logging."},
        {9, u"No suitable sensors selected."},
        {10, u"The timespan is too fast with the selected number of sensors."},
        {11, u"Time condition cannot be used. The logger has no clock or the time is not correct."},
        {12, u"The logger reports that a parameter in the logging regime is not supported. For example, the "
             u"timespan may be too fast with the selected number of sensors."},
        {13, u"The timespan is not suitable for remote logging."},
        {14,
         u"The logger reports that its memory is full, which may mean that the memory is full or that the "
         u"logger is logging or that a parameter in the logging regime is not supported."},
        {15, u"The start condition trigger input must be logged."},
        {16, u"There are no data files available for downloading"},
        {17, u"The remote file is not available"},
        {18, u"Remote files cannot be read while the interface is logging"},
        {19, u"Cannot understand the remote file"},
        {20, u"There is no data in the remote file"},
        {21, u"The remote file data has been overwritten"},
        {22, u"There are no known sensors in the remote file"},
        {23, u"Could not identify the connected sensors."},
        {24, nullptr},
        {33, u"The remote file cannot be deleted"},
        {34, u"Information for sensor not found.\nPlease check that the power supply is connected."},
        {35, u"The timespan is too fast."},
        {36, u"Scope is not supported with the selected interface or connection"},
        {37, nullptr},
        {0, nullptr},
        {-1, nullptr},
        {0x8001, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared for each row, so that the count below covers this one call.
        answered.boxes.clear();
        int result = CjeGlobal::ReportInterfaceError(c.code);
        if (!c.text) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(answered.boxes.empty());
            continue;
        }
        EXPECT_EQ(result, IDCANCEL); // the box's own answer
        ASSERT_EQ(answered.boxes.size(), 1u);
        EXPECT_EQ(answered.boxes[0].text, c.text);
        EXPECT_EQ(answered.boxes[0].type & MB_ICONMASK, MB_ICONERROR);
    }
}

TEST_F(EngineGlobal, ReportOperationsShowTheirTextsAndAnswerZero) {
    CjeGlobal global(log);
    // The operations are held as plain function pointers. ReportDriverMissing needs an argument,
    // so it is wrapped in a lambda without captures, which converts to such a pointer. The %s in
    // its name has to appear unchanged in the box, which shows that the name is not used as a
    // format.
    struct Case {
        int (*report)();
        const char16_t* text;
        UINT icon;
    } cases[] = {
        {&CjeGlobal::ReportTimespanListError, u"Could not read the timespan list.", MB_ICONERROR},
        {&CjeGlobal::ReportTimespanListFallback,
         u"Could not read the timespan list. The standard list will be used instead.", MB_ICONWARNING},
        {&CjeGlobal::ReportSensorListError, u"Could not read the interface sensors list.", MB_ICONERROR},
        {&CjeGlobal::ReportIdentifyError, u"Could not identify the connected sensors.", MB_ICONERROR},
        {&CjeGlobal::ReportInputsError, u"Could not read the interface inputs.", MB_ICONERROR},
        {&CjeGlobal::ReportCalibrationError, u"Could not set the interface calibration.", MB_ICONERROR},
        {[] { return CjeGlobal::ReportDriverMissing(u"Bench 100%s"); },
         u"The driver for 'Bench 100%s' is not installed.", MB_ICONERROR},
        {&CjeGlobal::ReportOutOfMemory, u"Not enough memory", MB_ICONERROR},
        {&CjeGlobal::ReportLinkLost, u"The link to the interface has been lost.", MB_ICONERROR},
        {&CjeGlobal::ReportLinkFailed, u"Sorry! Could not link to the interface.", MB_ICONERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        boxes.boxes.clear();
        // Unlike ReportInterfaceError, these return 0 whatever the box answered.
        EXPECT_EQ(c.report(), 0);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.text);
        EXPECT_EQ(boxes.boxes[0].type & MB_ICONMASK, c.icon);
    }
}

} // namespace
