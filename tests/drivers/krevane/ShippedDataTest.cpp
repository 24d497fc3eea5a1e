// The data shipped beside Krevane.so, as the build (and install) lays it out: every table
// reads with the readers that use it, and the recordings are plain numeric CSV to other
// tools too.
#include "core/CxxFileSpec.h"
#include "core/CxxSID.h"
#include "core/CxxTextFile.h"
#include "drivers/example/none/CjdSensorInfo.h"
#include "drivers/example/none/CnoneData.h"
#include "engine/document/settings/CjeUnitTables.h"
#include "engine/records/CjdTimespan.h"
#include "platform/gdi/ImageCodec.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <sstream>
#include <string>

namespace {

const std::string kDriverFolder = std::filesystem::path(UPEX_KREVANE_PATH).parent_path().string();
// Built from kDriverFolder, which must stay defined above it, since these strings are set up in
// order of definition. The closing slash lets a name be appended directly.
const std::string kBase = kDriverFolder + "/NULDEX/";

CxxFileSpec Shipped(const std::string& name) {
    return CxxFileSpec(CxxTString().AssignNarrow(kBase + name));
}

// Characters from 0x80 up become a question mark, so the result suits messages and plain ASCII
// names but cannot be turned back.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Each line of the file on its own.
std::vector<CxxTString> Lines(const CxxFileSpec& file) {
    // A failed read is recorded without stopping, because a fatal check cannot be used in a
    // function that returns a value. The tests on sensors.csv and timespan.csv then demand a least
    // number of lines.
    CxxTStringStream text;
    EXPECT_TRUE(ReadTextFileUtf8(text, file)) << file.GetNativePath();
    std::vector<CxxTString> lines;
    CxxTString line;
    while (ReadWideLine(text, line))
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(ShippedData, RecordingsAreRectangularNumericCsvForPythonAndTheDriver) {
    UPEX_REQUIRE_PROGRAM(python, "python3");
    // Per file: its rows and columns, or the reason it is refused.
    const char* script = R"(
import csv, os, sys
root = sys.argv[1]
for folder, _, names in sorted(os.walk(root)):
    for name in sorted(names):
        path = os.path.join(folder, name)
        with open(path, newline="", encoding="cp1252") as f:
            rows = list(csv.reader(f))
        widths = {len(r) for r in rows}
        try:
            [float(v) for r in rows for v in r]
            numeric = True
        except ValueError:
            numeric = False
        ok = rows and len(widths) == 1 and numeric
        shape = len(rows[0]) if ok else "widths=" + "/".join(map(str, sorted(widths)))
        print(os.path.relpath(path, root), len(rows) if ok else "bad", shape)
)";
    // One line per file: path, row count and column count, such as a.csv 1000 2, or path, bad and
    // the widths found, such as a.csv bad widths=2/3.
    std::string output;
    ASSERT_EQ(RunProgram({python, "-c", script, kBase + "Data"}, &output), 0) << output;

    std::istringstream lines(output);
    std::string name, rows, columns;
    int files = 0;
    // The words are split at white space, so a recording with a space in its name would shift the
    // fields.
    while (lines >> name >> rows >> columns) {
        SCOPED_TRACE(name);
        ++files;
        // It must stop here, since stoi throws on the word bad; the widths are shown as the
        // reason.
        ASSERT_NE(rows, "bad") << columns;
        const int rowCount = std::stoi(rows);
        const int columnCount = std::stoi(columns);
        EXPECT_GE(rowCount, 200);
        EXPECT_LE(rowCount, 5000);
        EXPECT_GE(columnCount, 2);
        EXPECT_LE(columnCount, 4);

        // The driver's reader has to find the same shape as Python. It forgives surplus fields and
        // reads words as zeros, so it could not prove on its own that a file is rectangular and
        // numeric.
        CnoneData data;
        ASSERT_TRUE(data.LoadFile(Shipped("Data/" + name)));
        EXPECT_EQ(data.GetColumnCount(), columnCount);
        EXPECT_EQ(data.channels[0].values.size(), static_cast<std::size_t>(rowCount));
    }
    // The count also catches an empty folder, for which the loop would not run and nothing would
    // be checked.
    EXPECT_GE(files, 4);
    EXPECT_LE(files, 6);
}

TEST(ShippedData, EverySensorLineIsOneDefinitionWithAKnownClassAndUnit) {
    const std::vector<CxxTString> lines = Lines(Shipped("sensors.csv"));
    ASSERT_GE(lines.size(), 15u);
    CxxTStringStream text;
    ASSERT_TRUE(ReadTextFileUtf8(text, Shipped("sensors.csv")));
    CjdSenList list;
    CjdSensorInfo::ReadNineFieldLines(text, list);
    // A refused line ends the reading and a wildcard match overwrites an entry, so either one
    // leaves the list shorter than the file.
    ASSERT_EQ(list.size(), lines.size()) << "a line was refused or replaced an earlier one";

    const CxxTString previous = CxxFileSpec::GetProgramDataFolder();
    // The class and unit tables belong to the program, not to the driver, so its data folder has
    // to be set before they load. The setting is global, which is why the old one is put back at
    // the end.
    CxxFileSpec::SetProgramDataFolder(CxxTString().AssignNarrow(UPEX_DATA_FOLDER));
    ASSERT_TRUE(LoadSensorClassTable());
    ASSERT_TRUE(LoadUnitTable());
    for (const CjdSensor& sensor : list) {
        SCOPED_TRACE(Narrow(sensor.GetName()));
        // A new text for each sensor, so that the class name of the one before cannot hide an
        // unknown keyword.
        CxxTString classText;
        CjdSensor::SensorClassName(classText, sensor.GetClassKeyword());
        EXPECT_FALSE(classText.empty()) << "class " << Narrow(sensor.GetClassKeyword());
        EXPECT_TRUE(IsKnownUnitInClass(sensor.GetUnit(), sensor.GetClassKeyword()))
            << Narrow(sensor.GetUnit());
        SensorCalibration c;
        sensor.GetCalibration(c);
        // Strictly less, so neither range may be empty or reversed. A heading line would fail
        // here, as its words read as 0 and 0.
        EXPECT_LT(c.axis0, c.axis1);
        EXPECT_LT(c.sig0, c.sig1);
    }
    FreeSensorClassTable();
    FreeUnitTable();
    CxxFileSpec::SetProgramDataFolder(previous);
}

TEST(ShippedData, EveryTimespanLineGivesAUsableInterval) {
    const std::vector<CxxTString> lines = Lines(Shipped("timespan.csv"));
    ASSERT_GE(lines.size(), 10u);
    for (const CxxTString& line : lines) {
        SCOPED_TRACE(Narrow(line));
        // Each line is read by itself, so a bad one is named by the trace and cannot stop the
        // others from being checked.
        CxxTStringStream one;
        one.str(line);
        CjdTimespanList list;
        ASSERT_TRUE(list.ReadText(one));
        ASSERT_EQ(list.size(), 1u);
        const TimespanBlock& b = list[0].m_block;
        // The small allowance keeps an interval of exactly 0.01 from failing through rounding.
        EXPECT_GE(CjdTimespan::ConvertTime(b.itemUnit, b.itemPeriod, 1), 0.01 - 1e-12);
        EXPECT_LE(b.items, 10001);
        EXPECT_GE(b.items, 2);
        // Both ends count: 10 s in steps of 0.1 s are 100 intervals and so 101 items. In the same
        // way, the limit of 10001 stands for 10000 intervals.
        if (line == u"10, s, 0.1") {
            EXPECT_EQ(b.items, 101);
        }
    }
    // Without this, dropping the line from the file would silently skip the check of 101 above.
    EXPECT_NE(std::find(lines.begin(), lines.end(), CxxTString(u"10, s, 0.1")), lines.end());
    EXPECT_EQ(ReadBytes(kBase + "timespan.csv"), ReadBytes(std::string(UPEX_DATA_FOLDER) + "timespan.csv"))
        << "the program's standard list is the driver's";
}

TEST(ShippedData, TheExampleListNamesFilesThatExistAndThePictureDecodes) {
    CxxSID list;
    ASSERT_TRUE(list.ReadCsvFile(Shipped("DATA.CSV")));
    ASSERT_EQ(list.GetColumnCount(), 2);
    ASSERT_GE(list.GetRowCount(), 4);
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const CxxTString& title = list.m_columns[0].m_values[static_cast<std::size_t>(row)];
        const CxxTString& file = list.m_columns[1].m_values[static_cast<std::size_t>(row)];
        SCOPED_TRACE(Narrow(title));
        EXPECT_LE(title.size(), 79u);
        // The two sides part at a character outside ASCII: for U+00E9, Narrow gives a question
        // mark while the plain copy keeps the byte E9.
        EXPECT_EQ(Narrow(title), std::string(title.begin(), title.end())) << "plain ASCII";
        EXPECT_TRUE(Shipped("Data/" + Narrow(file)).Exists());
    }

    const std::vector<unsigned char> png = ReadBytes(kBase + "NONE.PNG");
    DibPixels picture;
    ASSERT_TRUE(ImageCodecDecode(png.data(), png.size(), picture));
    EXPECT_GT(picture.width, 16);
    EXPECT_GT(picture.height, 16);
}

// Every recording names, column by column, a sensor the driver defines, so that its readings
// reach the program as temperatures, voltages, ... with their units.
TEST(ShippedData, EveryRecordingNamesADefinedSensorForEachOfItsColumns) {
    std::vector<CxxTString> defined;
    CxxTString field;
    for (const CxxTString& line : Lines(Shipped("sensors.csv")))
        if (line.GetTrimmedField(field, u',', 0))
            defined.push_back(field);
    // Each row holds a recording's file name first and then its sensors in column order. The field
    // loop ends when GetTrimmedField finds no further field.
    std::vector<std::vector<CxxTString>> named;
    for (const CxxTString& line : Lines(Shipped("INPUTS.CSV"))) {
        named.emplace_back();
        for (int i = 0; line.GetTrimmedField(field, u',', i); ++i)
            named.back().push_back(field);
    }
    CxxSID list;
    ASSERT_TRUE(list.ReadCsvFile(Shipped("DATA.CSV")));
    ASSERT_EQ(list.GetColumnCount(), 2);
    for (const CxxTString& file : list.m_columns[1].m_values) {
        SCOPED_TRACE(Narrow(file));
        CnoneData recording;
        ASSERT_TRUE(recording.LoadFile(Shipped("Data/" + Narrow(file))));
        // The name must match the one in DATA.CSV exactly, including case. Empty rows are passed
        // over before their first entry is touched.
        const auto row = std::find_if(named.begin(), named.end(),
                                      [&](const auto& names) { return !names.empty() && names[0] == file; });
        ASSERT_NE(row, named.end());
        // One is taken off for the file name at the front, which is also why the loop below starts
        // at 1.
        ASSERT_EQ(static_cast<int>(row->size()) - 1, recording.GetColumnCount()) << "one sensor per column";
        for (std::size_t i = 1; i < row->size(); ++i)
            EXPECT_NE(std::find(defined.begin(), defined.end(), (*row)[i]), defined.end())
                << Narrow((*row)[i]);
    }
}
