// The example recording tables and the driver's sensor definitions, read from text.
#include "core/CxxTString.h"
#include "drivers/example/CjdxEntry.h"
#include "drivers/example/CjdxGlobal.h"
#include "drivers/example/none/CjdSensorInfo.h"
#include "drivers/example/none/CjdnoneDriver.h"
#include "drivers/example/none/CnoneData.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

namespace example_tables_test {

namespace {

CxxTStringStream Stream(const std::u16string& text) {
    CxxTStringStream stream;
    stream.str(text);
    return stream;
}

// The index is not checked, so a caller must know that the column exists. The values are copied,
// so the result stays good after the table changes.
std::vector<double> Column(const CnoneData& data, int c) {
    return data.channels[static_cast<std::size_t>(c)].values;
}

using Values = std::vector<double>;

} // namespace

// The first line's field count binds all later lines: a longer line loses its surplus, a shorter
// one voids the whole table. A trailing comma counts as one more, empty field, which reads as 0. A
// blank line is one empty field, so it adds a 0 to a one-column table but is too short for two
// columns.
TEST(ExampleTable, FirstLineFixesTheColumnsAndIsTheFirstRow) {
    struct Case {
        const char* what;
        std::u16string text;
        // One entry per column, not per row: the three lines of the first case become {1, 3, 5}
        // and {2, 4, 6}. In the quoted case, the field 7,x reads as 7 because the number ends at
        // the comma, and "1"0 reads as 10 because the quotes drop out and the rest joins up.
        std::vector<Values> columns; // empty: no table
    } cases[] = {
        {"surplus field ignored", u"1,2\n3,4\n5,6,7", {{1, 3, 5}, {2, 4, 6}}},
        {"CR LF and spaces", u" 1 , 2\r\n3,\t4\r\n", {{1, 3}, {2, 4}}},
        {"short line", u"1,2\n3", {}},
        {"empty text", u"", {}},
        {"trailing comma on the first line", u"1,2,\n3,4,5\n", {{1, 3}, {2, 4}, {0, 5}}},
        {"blank last line, one column", u"1\n2\n\n", {{1, 2, 0}}},
        {"blank last line, two columns", u"1,2\n3,4\n\n", {}},
        {"header words read as zeros", u"time,volts\n1,2\n", {{0, 1}, {0, 2}}},
        {"one line", u"7,8", {{7}, {8}}},
        {"a comma inside quotes does not split", u"\"7,x\" , 8\n9,\"1\"0", {{7, 9}, {8, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CnoneData data;
        data.channels.resize(3); // whatever was there goes first
        auto stream = Stream(c.text);
        EXPECT_EQ(data.ReadText(stream), !c.columns.empty());
        // A refused text expects 0 here, so the three columns put in beforehand must be gone after
        // a failure as well as after a success. The check is fatal because the loop below indexes
        // the expected columns by this count.
        ASSERT_EQ(data.GetColumnCount(), static_cast<int>(c.columns.size()));
        for (int i = 0; i < data.GetColumnCount(); ++i)
            EXPECT_EQ(Column(data, i), c.columns[static_cast<std::size_t>(i)]) << "column " << i;
    }
}

// Each column keeps a position of its own, so reading columns 0 and 1 in turn moves neither past a
// row of the other.
TEST(ExampleTable, PlaybackWrapsAndMissingColumnsGiveNoValue) {
    CnoneData data;
    auto stream = Stream(u"1,10\n2,20\n3,30\n");
    ASSERT_TRUE(data.ReadText(stream));
    std::vector<double> first, second;
    for (int i = 0; i < 5; ++i) {
        first.push_back(data.NextValue(0));
        second.push_back(data.NextValue(1));
    }
    EXPECT_EQ(first, (Values{1, 2, 3, 1, 2}));
    EXPECT_EQ(second, (Values{10, 20, 30, 10, 20}));
    // An index past the last column and a negative one both give -999999 instead of reaching into
    // the vector.
    EXPECT_EQ(data.NextValue(2), -999999);
    EXPECT_EQ(data.NextValue(-1), -999999);
    EXPECT_EQ(data.channels[0].minimum, 1);
    EXPECT_EQ(data.channels[1].maximum, 30);

    // Five reads of three rows leave column 0 due to give 3, so the 1 expected next can only come
    // from the rewind.
    data.Rewind();
    EXPECT_EQ(data.NextValue(0), 1);
    data.channels[0].position = -1;
    EXPECT_EQ(data.NextValue(0), -999999) << "a negative position reads nothing";
}

TEST(ExampleTable, LoadRewindsAndReportsFailuresWithCode6) {
    TempDir dir;
    WriteBytes(dir.file("a.csv"), {'1', ',', '2', '\n', '3', ',', '4', '\n'});
    WriteBytes(dir.file("empty.csv"), {});
    CnoneData data;
    data.file = CxxFileSpec(CxxTString().AssignNarrow(dir.file("a.csv")));
    // The last result is shared by the whole driver, so it is set to success first; otherwise the
    // 0 or 6 checked later could be left over from an earlier call.
    SetDriverResult(DriverResult::kSuccess);
    ASSERT_TRUE(data.Load());
    EXPECT_EQ(Column(data, 1), (Values{2, 4}));
    EXPECT_EQ(DriverLastResult(), 0);

    // One file opens but holds no line, the other cannot be opened, and both must end alike. The
    // same object still holds the two columns of a.csv when the loop begins, so the count of 0
    // also shows that a failed load drops the old table.
    for (const char* name : {"empty.csv", "missing.csv"}) {
        SCOPED_TRACE(name);
        data.file = CxxFileSpec(CxxTString().AssignNarrow(dir.file(name)));
        SetDriverResult(DriverResult::kSuccess);
        EXPECT_FALSE(data.Load());
        EXPECT_EQ(DriverLastResult(), 6);
        EXPECT_EQ(data.GetColumnCount(), 0);
    }
}

namespace {

// A line of `fields` numbers: field i holds i.
std::u16string NumberedLine(std::size_t fields) {
    // Three fields give 0,1,2. The text is only digits and commas, so copying it character by
    // character into UTF-16 changes nothing.
    std::string text;
    for (std::size_t i = 0; i < fields; ++i)
        text += (i ? "," : "") + std::to_string(i);
    return std::u16string(text.begin(), text.end());
}

} // namespace

// A recording's line is split once, and what a line may hold is bounded: a line of 100,000
// fields held the start for most of a minute. The bound's own line still reads, every field
// in its column; a line of one field more, or one too long, is refused as the driver refuses any
// unreadable recording.
TEST(ExampleTable, ALineBeyondTheBoundIsRefusedAndOneAtItReads) {
    const std::size_t most = CnoneData::kMaxColumns;
    {
        CnoneData data;
        // The line is given twice so that the bound is tried both on the line that fixes the
        // columns and on a later one; column c must then hold c twice.
        auto stream = Stream(NumberedLine(most) + u"\n" + NumberedLine(most) + u"\n");
        ASSERT_TRUE(data.ReadText(stream));
        ASSERT_EQ(static_cast<std::size_t>(data.GetColumnCount()), most);
        for (std::size_t c = 0; c < most; ++c)
            ASSERT_EQ(Column(data, static_cast<int>(c)), (Values{double(c), double(c)})) << "column " << c;
    }
    // Surplus fields on a later line are normally dropped, as with 5,6,7 under a two-column first
    // line, but past the bound the whole table is refused. The last case has one field only, so it
    // is the length and not the field count that stops it.
    struct Case {
        const char* what;
        std::u16string text;
    } cases[] = {
        {"first line of 100,000 fields", NumberedLine(100000)},
        {"first line one field over", NumberedLine(most + 1)},
        {"later line one field over", u"1,2\n" + NumberedLine(most + 1)},
        {"line too long", u"1\n" + std::u16string(CnoneData::kMaxLineLength + 1, u'5')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CnoneData data;
        auto stream = Stream(c.text);
        EXPECT_FALSE(data.ReadText(stream));
        EXPECT_EQ(data.GetColumnCount(), 0);
    }

    // The same refusal seen through Load, where it must show as code 6 like an empty or missing
    // file.
    TempDir dir;
    const std::u16string wide = NumberedLine(100000) + u"\n";
    WriteBytes(dir.file("wide.csv"), std::vector<unsigned char>(wide.begin(), wide.end()));
    CnoneData data;
    data.file = CxxFileSpec(CxxTString().AssignNarrow(dir.file("wide.csv")));
    SetDriverResult(DriverResult::kSuccess);
    EXPECT_FALSE(data.Load());
    EXPECT_EQ(DriverLastResult(), 6);
}

// --- sensor definitions ----------------------------------------------------------------------

namespace {

// Lines read before a refused one stay in the list, so the result shows how far reading got.
CjdSenList ReadDefinitions(const std::u16string& text) {
    CjdSenList list;
    auto stream = Stream(text);
    CjdSensorInfo::ReadNineFieldLines(stream, list);
    return list;
}

// Parts left out are 0, which in a search matches any value of that part.
SensorCode Code(std::int32_t a, std::int32_t b = 0, std::int32_t c = 0) {
    SensorCode code;
    code.code1 = a;
    code.code2 = b;
    code.code3 = c;
    return code;
}

std::vector<std::u16string> Names(const CjdSenList& list) {
    std::vector<std::u16string> names;
    for (const CjdSensor& s : list)
        names.push_back(s.GetName());
    return names;
}

// A sensors.csv in a temporary base folder of the linked-in library.
class DefinitionFile : public ::testing::Test {
protected:
    // The definitions are one shared object, so whatever an earlier test loaded is dropped here;
    // otherwise the first request would be answered from that list and not from this folder's
    // file.
    void SetUp() override {
        CjdxGlobal::Get().SetResources(KrevaneResources());
        CjdxGlobal::Get().SetBaseFolder(CxxTString().AssignNarrow(dir.path() + "/"));
        SensorDefinitions().Unload();
    }
    // The shared list is emptied before the base folder is reset, so no definitions from the
    // temporary file reach the next test.
    void TearDown() override {
        SensorDefinitions().Unload();
        CjdxGlobal::Get().SetBaseFolder(u"");
    }
    // This changes only the file; a list already loaded stays as it is until a forced load.
    void Write(const std::string& bytes) {
        WriteBytes(dir.file("sensors.csv"), std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    TempDir dir;
};

} // namespace

// A 0 is a wildcard only in the code searched for, not in the stored one. A new 5\2 does not match
// a stored 5, because 2 differs from 0, so both stay. A new 5 does match a stored 5\2, so it takes
// that line's place.
TEST(SensorDefinitionList, WildcardCodesDecideWhatALaterLineReplaces) {
    const CjdSenList both = ReadDefinitions(u"Five,5,V,0,5,0,100,Y,voltage\n"
                                            u"Five two,5\\2,V,0,5,0,100,Y,voltage\n");
    ASSERT_EQ(Names(both), (std::vector<std::u16string>{u"Five", u"Five two"}));
    // Code 5 matches both definitions and the first is answered, while 5\2 skips the first and
    // finds the second.
    EXPECT_EQ(CjdSensorInfo::Find(both, Code(5)), 0);
    EXPECT_EQ(CjdSensorInfo::Find(both, Code(5, 2)), 1);
    EXPECT_EQ(CjdSensorInfo::Find(both, Code(5, 3)), -1);
    EXPECT_EQ(CjdSensorInfo::Find(both, Code(6)), -1);

    // Find gives -1 for code 6, and ApplyTo takes that as a request for the first definition and
    // still returns true.
    CjdSensor sensor;
    sensor.SetCode(Code(6));
    EXPECT_TRUE(CjdSensorInfo::ApplyTo(both, sensor, CjdSensorInfo::Find(both, Code(6))));
    EXPECT_EQ(sensor.GetName(), u"Five") << "no match applies the first definition";
    EXPECT_EQ(sensor.GetCode1(), 6) << "and the sensor keeps its own code";

    const CjdSenList one = ReadDefinitions(u"Five two,5\\2,V,0,5,0,100,Y,voltage\n"
                                           u"Five,5\\0\\0,V,0,5,0,100,Y,voltage\n");
    EXPECT_EQ(Names(one), (std::vector<std::u16string>{u"Five"})) << "5 matches 5\\2: replaced";

    // With an empty list there is no first definition to fall back on: the call fails and the name
    // returns to a new sensor's, but the code is kept.
    CjdSensor blank;
    blank.SetName(u"kept?");
    blank.SetCode(Code(9, 1));
    EXPECT_FALSE(CjdSensorInfo::ApplyTo(CjdSenList{}, blank, 0));
    EXPECT_EQ(blank.GetName(), CjdSensor().GetName());
    EXPECT_EQ(blank.GetCode2(), 1);
}

// A long file is read by look-ups, not by a walk over the lines before each one; what it
// leaves must be what adding the lines one by one leaves, wildcards and all.
TEST(SensorDefinitionList, ALongFileEndsAsAddingItsLinesOneByOneWould) {
    // The fixed seed gives the same lines on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 random(73);
    // The first part is never 0, the other two are 0 in about a quarter of the lines. That makes
    // 64 possible codes for 3000 lines, so replacement, by equal codes and by wildcards, happens
    // all the time.
    std::uniform_int_distribution<int> first(1, 4);
    std::uniform_int_distribution<int> other(0, 3);
    std::u16string text;
    CjdSenList expected;
    for (int i = 0; i < 3000; ++i) {
        const int a = first(random);
        const int b = other(random);
        const int c = other(random);
        // The name carries the line's number, so comparing names shows which line won each place,
        // and in what order.
        const std::string line = "S" + std::to_string(i) + "," + std::to_string(a) + "\\" +
                                 std::to_string(b) + "\\" + std::to_string(c) + ",V,0,1,0,100,Y,x\n";
        text += std::u16string(line.begin(), line.end());
        // Only the name and code are filled in, as nothing else is compared below.
        CjdSensor sensor;
        sensor.SetName(CxxTString().AssignNarrow("S" + std::to_string(i)));
        sensor.SetCode(Code(a, b, c));
        CjdSensorInfo::AddOrReplace(expected, sensor);
    }
    const CjdSenList read = ReadDefinitions(text);
    // Fatal on purpose: equal names mean equal lengths, which the loop relies on when it indexes
    // both lists.
    ASSERT_EQ(Names(read), Names(expected));
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].GetCode1(), expected[i].GetCode1());
        EXPECT_EQ(read[i].GetCode2(), expected[i].GetCode2());
        EXPECT_EQ(read[i].GetCode3(), expected[i].GetCode3());
    }
}

TEST(SensorDefinitionList, FieldsAndTheLinesThatEndReading) {
    // The heading is not skipped but becomes a definition whose words read as zeros. An empty unit
    // and an empty class are allowed. The line Short has eight fields instead of nine, which ends
    // the reading, so After is missing although it is well formed.
    const CjdSenList list =
        ReadDefinitions(u"name,code,unit,axis0,axis1,sig0,sig1,linear,class\n"
                        u" Probe , 2\\1\\3 , \u00B0C , -20 , 110 , 10 , 90 , y , temperature \n"
                        u"No unit,3,,0,1,0,100,N,\n"
                        u"Short,4,V,0,1,0,100,Y\n"
                        u"After,5,V,0,1,0,100,Y,voltage\n");
    ASSERT_EQ(Names(list), (std::vector<std::u16string>{u"name", u"Probe", u"No unit"}));

    const CjdSensor& header = list[0];
    EXPECT_EQ(header.GetCode1(), 0);
    EXPECT_EQ(header.GetCode2(), 0);
    EXPECT_EQ(header.GetCode3(), 0);
    EXPECT_FALSE(header.IsLinear());
    SensorCalibration zero;
    header.GetCalibration(zero);
    EXPECT_EQ(zero.axis1, 0);
    EXPECT_EQ(zero.sig1, 0);

    const CjdSensor& probe = list[1];
    EXPECT_EQ(probe.GetUnit(), u"\u00B0C");
    EXPECT_EQ(probe.GetClassKeyword(), u"temperature");
    EXPECT_EQ(probe.GetCode1(), 2);
    EXPECT_EQ(probe.GetCode2(), 1);
    EXPECT_EQ(probe.GetCode3(), 3);
    EXPECT_TRUE(probe.IsLinear());
    SensorCalibration c;
    probe.GetCalibration(c);
    EXPECT_EQ(c.axis0, -20);
    EXPECT_EQ(c.axis1, 110);
    EXPECT_EQ(c.sig0, 10);
    EXPECT_EQ(c.sig1, 90);
    EXPECT_EQ(c.rangeMin, -20) << "the range is the axis values";
    EXPECT_EQ(c.rangeMax, 110);

    // The lines lack, in turn, the name, the code, the first axis value and the linear flag. Each
    // ends the reading: Before stays, and Later is never reached.
    const char16_t* badLines[] = {u",1,V,0,1,0,100,Y,x", u"A,,V,0,1,0,100,Y,x", u"A,1,V,,1,0,100,Y,x",
                                  u"A,1,V,0,1,0,100,,x"};
    // The element is taken by reference so that its address minus the array's start gives its
    // index; a copy would have an unrelated address.
    for (const char16_t* const& bad : badLines) {
        SCOPED_TRACE(testing::Message() << "bad line " << (&bad - badLines));
        EXPECT_EQ(Names(ReadDefinitions(std::u16string(u"Before,9,V,0,1,0,100,Y,x\n") + bad +
                                        u"\nLater,8,V,0,1,0,100,Y,x")),
                  (std::vector<std::u16string>{u"Before"}));
    }
}

TEST_F(DefinitionFile, LoadsOnceSkipsTheByteOrderMarkAndAnswersThroughIdentify) {
    Write("\xEF\xBB\xBF"
          "Light,3\\1\\1,lux,0,1000,0,100,Y,light\n"
          "Volts,12\\1\\1,V,-10,10,0,100,Y,voltage\n");
    std::int32_t count = -1;
    // No load comes first: the request itself reads the file. A null list asks for the count
    // alone.
    ASSERT_TRUE(SensorDefinitions().GetSensors(nullptr, &count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(SensorDefinitions().GetList()->front().GetName(), u"Light") << "no mark in the first name";

    Write("Other,1,V,0,1,0,100,Y,voltage\n");
    ASSERT_TRUE(SensorDefinitions().GetSensors(nullptr, &count));
    EXPECT_EQ(count, 2) << "kept until a forced load";
    ASSERT_TRUE(SensorDefinitions().Load(true));
    ASSERT_TRUE(SensorDefinitions().GetSensors(nullptr, &count));
    EXPECT_EQ(count, 1);

    Write("Light,3\\1\\1,lux,0,1000,0,100,Y,light\nVolts,12\\1\\1,V,-10,10,0,100,Y,voltage\n");
    SensorDefinitions().Load(true);
    CjdSensor asked;
    // Code 12 with zeros matches 12\1\1. Identify fills the block from that definition but leaves
    // the code as asked, hence 0 and not 1 for the second part.
    asked.SetCode(Code(12));
    SensorBlock block;
    asked.GetBlock(block);
    EXPECT_TRUE(SensorDefinitions().Identify(&block));
    EXPECT_EQ(RecordText(block.name), u"Volts");
    EXPECT_EQ(block.code2, 0) << "the asked code stays";

    // Without a match the answer is false, yet the block still takes the first definition's name,
    // so a caller must look at the result and not at the name.
    asked.SetCode(Code(40));
    asked.GetBlock(block);
    EXPECT_FALSE(SensorDefinitions().Identify(&block));
    EXPECT_EQ(RecordText(block.name), u"Light");
    EXPECT_EQ(block.code1, 40);
}

TEST_F(DefinitionFile, WithoutAFileNothingIsListedAndIdentifyLeavesABlankSensor) {
    // The 5 is there to show that a failed request leaves the caller's count alone.
    std::int32_t count = 5;
    EXPECT_FALSE(SensorDefinitions().GetSensors(nullptr, &count));
    EXPECT_EQ(count, 5);
    CjdSensor asked;
    asked.SetName(u"old");
    asked.SetCode(Code(7, 1));
    SensorBlock block;
    asked.GetBlock(block);
    EXPECT_FALSE(SensorDefinitions().Identify(&block));
    EXPECT_EQ(RecordText(block.name), RecordText(CjdSensor().m_block.name));
    EXPECT_EQ(block.code1, 7);
    EXPECT_EQ(block.code2, 1);
}

TEST_F(DefinitionFile, HoldersKeepTheDefinitionsLoaded) {
    Write("Light,3,lux,0,1000,0,100,Y,light\n");
    // A separate object with its own count of holders, so the shared definitions play no part in
    // this test.
    CjdSensorInfo info;
    // If this went below 0, the two Retain calls would bring the count only to 1 and the first
    // Release after loading would already unload.
    info.Release(); // at 0: nothing
    EXPECT_EQ(info.GetReferences(), 0);
    info.Retain();
    info.Retain();
    ASSERT_TRUE(info.Load(false));
    info.Release();
    EXPECT_TRUE(info.loaded);
    info.Release();
    EXPECT_FALSE(info.loaded) << "the last holder unloads";
    EXPECT_EQ(info.GetList(), nullptr);
}

} // namespace example_tables_test
