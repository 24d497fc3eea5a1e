/*
 * Checks how a CxxSID table is turned into text, files and archive bytes and back again. Small
 * tables are built in memory, written through WriteSID, WriteNameLines and WriteRows, and compared
 * with literal text; other text goes through ReadTable or ReadCsvFile into columns of cells. The
 * streaming file reader and writer are checked against the plain route, where the whole text is
 * held in memory first, so that route serves as the reference for block boundaries and encodings.
 * The archive tests store a table in a byte vector, sometimes patch the bytes, and load it again.
 * Several tests start from the same cooling table, so a change to it alters their expected texts.
 */
#include "core/CxxArchive.h"
#include "core/CxxDateText.h"
#include "core/CxxFileSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxSID.h"
#include "core/CxxSIDFile.h"
#include "core/CxxTextFile.h"
#include "platform/system/CodePage.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Two columns of three rows: elapsed time and a temperature with its scale range.
CxxSID CoolingRun() {
    // The time column is named Elapsed on purpose: the expected texts below show Time instead,
    // because m_timeColumn takes precedence over m_name when names are written.
    CxxSID sid;
    sid.m_title = u"Run 1";
    sid.SetSize(2, 3);
    CxxSIDCol& time = sid.m_columns[0];
    time.m_name = u"Elapsed";
    time.m_timeColumn = true;
    time.m_units = u"s";
    CxxSIDCol& temp = sid.m_columns[1];
    temp.m_name = u"Temperature";
    temp.m_units = u"\u00B0C";
    temp.m_maximum = u"100";
    temp.m_minimum = u"0";
    // The literal is laid out by rows, while the table stores cells by column, so the loops below
    // swap the two indices. The cells stay texts, which is why 22.0 keeps its trailing zero in the
    // output.
    const char16_t* values[3][2] = {{u"0", u"21.5"}, {u"1", u"21.7"}, {u"2", u"22.0"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            sid.m_columns[c].m_values[r] = values[r][c];
    return sid;
}

// WriteSID gives only the key lines, and the rows must follow in the same stream to make a
// complete text. The last argument, false, leaves out the forced quoting of text columns.
std::u16string AsSID(const CxxSID& sid) {
    CxxTStringStream s;
    sid.WriteSID(s);
    sid.WriteRows(s, CxxSID::kSidSeparator, CxxSID::kSidLineEnd, false);
    return s.str();
}

// Two header lines, names and then units, come before the rows. The CSV line end is used for
// tab-separated output too, so the expected texts differ only in their separator.
std::u16string AsDelimited(const CxxSID& sid, const CxxTString& separator) {
    CxxTStringStream s;
    sid.WriteNameLines(s, separator, CxxSID::kCsvLineEnd);
    sid.WriteRows(s, separator, CxxSID::kCsvLineEnd, true);
    return s.str();
}

TEST(CxxSIDTest, WritesSIDText) {
    // The datasize line gives rows before columns, so SetSize(2, 3) appears as 3,2, and field
    // numbers count from one. The maxmin line puts the maximum first; the time column has no
    // limits and therefore no such line.
    EXPECT_EQ(AsSID(CoolingRun()), std::u16string(u"%%identifier,SID\r\n"
                                                  u"%%datasize,3,2\r\n"
                                                  u"%%title,Run 1\r\n"
                                                  u"%%fieldname,1,Time\r\n"
                                                  u"%%fieldunits,1,s\r\n"
                                                  u"%%fieldname,2,Temperature\r\n"
                                                  u"%%fieldunits,2,\u00B0C\r\n"
                                                  u"%%maxmin,2,100,0\r\n"
                                                  u"0,21.5\r\n"
                                                  u"1,21.7\r\n"
                                                  u"2,22.0\r\n"));
}

// A key line is left out when its value is empty. Column 1 disappears from the key lines here, yet
// the other column keeps its number 2 instead of moving up.
TEST(CxxSIDTest, KeyLinesOnlyForWhatIsSet) {
    CxxSID sid = CoolingRun();
    sid.m_title.clear();
    sid.m_comment = u"cooled in air";
    sid.m_interval = u"1";
    // Clearing the minimum alone removes the whole maxmin line although the maximum is still 100,
    // as that line needs both limits.
    sid.m_columns[1].m_minimum.clear();
    sid.m_columns[1].m_description = u"probe 2";
    sid.m_columns[0].m_name.clear();
    // The flag has to go along with the name, since a time column is written as Time whatever
    // m_name holds.
    sid.m_columns[0].m_timeColumn = false;
    sid.m_columns[0].m_units.clear();
    CxxTStringStream s;
    sid.WriteSID(s);
    EXPECT_EQ(s.str(), std::u16string(u"%%identifier,SID\r\n"
                                      u"%%datasize,3,2\r\n"
                                      u"%%comment,cooled in air\r\n"
                                      u"%%interval,1\r\n"
                                      u"%%fieldname,2,Temperature\r\n"
                                      u"%%fieldunits,2,\u00B0C\r\n"
                                      u"%%fielddescription,2,probe 2\r\n"));
}

TEST(CxxSIDTest, WritesCsvAndTsv) {
    CxxSID sid = CoolingRun();
    EXPECT_EQ(AsDelimited(sid, CxxSID::kCsvSeparator), std::u16string(u"\"Time\",\"Temperature\"\r\n"
                                                                      u"\"s\",\"\u00B0C\"\r\n"
                                                                      u"0,21.5\r\n1,21.7\r\n2,22.0\r\n"));
    // Names and units stay quoted with tabs as well, while the cells are bare because neither
    // column is a text column.
    EXPECT_EQ(AsDelimited(sid, CxxSID::kTsvSeparator), std::u16string(u"\"Time\"\t\"Temperature\"\r\n"
                                                                      u"\"s\"\t\"\u00B0C\"\r\n"
                                                                      u"0\t21.5\r\n1\t21.7\r\n2\t22.0\r\n"));
}

TEST(CxxSIDTest, TextColumnsAreQuotedWhereTheyMustBe) {
    CxxSID sid;
    // Four notes cover the cases of quoting: nothing special, a comma, quotes to be doubled, and a
    // line break inside the cell.
    sid.SetSize(2, 4);
    sid.m_columns[0].m_name = u"n";
    sid.m_columns[1].m_name = u"Note";
    sid.m_columns[1].m_units = u"text";
    sid.m_columns[1].m_textColumn = true;
    const char16_t* notes[] = {u"plain", u"a,b", u"He said \"hi\"", u"two\r\nlines"};
    for (int r = 0; r < 4; ++r) {
        sid.m_columns[0].m_values[r] = CxxFormat(u"%d", r);
        sid.m_columns[1].m_values[r] = notes[r];
    }
    CxxTStringStream csv;
    // With the quoting argument true, each cell of the text column gets quotes, even plain. The
    // number column stays bare, because the flag of the column decides and not the content.
    sid.WriteRows(csv, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd, true);
    EXPECT_EQ(csv.str(), std::u16string(u"0,\"plain\"\r\n1,\"a,b\"\r\n2,\"He said \"\"hi\"\"\"\r\n"
                                        u"3,\"two\r\nlines\"\r\n"));
    CxxTStringStream tsv;
    // With the argument false, quotes appear only where the cell could not be read back without
    // them. The comma in a,b is harmless between tabs, but a quote or a line break still forces
    // quoting.
    sid.WriteRows(tsv, CxxSID::kTsvSeparator, CxxSID::kTsvLineEnd, false);
    EXPECT_EQ(tsv.str(), std::u16string(u"0\tplain\r\n1\ta,b\r\n2\t\"He said \"\"hi\"\"\"\r\n"
                                        u"3\t\"two\r\nlines\"\r\n"));
    CxxTStringStream sidText;
    sid.WriteSID(sidText);
    // In SID text a text column announces its units as string, in place of the units it was given.
    EXPECT_NE(sidText.str().find(u"%%fieldunits,2,string\r\n"), std::u16string::npos);
    // The names line of CSV keeps the units a text column has.
    CxxTStringStream names;
    // The first column has no units, yet it gets an empty quoted field so that text stays under
    // the second column.
    sid.WriteNameLines(names, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd);
    EXPECT_EQ(names.str(), std::u16string(u"\"n\",\"Note\"\r\n\"\",\"text\"\r\n"));
}

TEST(CxxSIDTest, ReadsDelimitedTables) {
    CxxSID sid;
    // The widest record sets the column count: the first has two fields and the last three, so the
    // first is padded with an empty cell. The empty line makes no row, and the blank before b is
    // trimmed.
    CxxTStringStream text(u"a, b\r\n\r\n1,2,3");
    ASSERT_TRUE(sid.ReadTable(text, CxxSID::kCsvSeparator));
    ASSERT_EQ(sid.GetColumnCount(), 3);
    ASSERT_EQ(sid.GetRowCount(), 2);
    EXPECT_EQ(sid.m_columns[0].m_values[0], CxxTString(u"a"));
    EXPECT_EQ(sid.m_columns[1].m_values[0], CxxTString(u"b"));
    EXPECT_EQ(sid.m_columns[2].m_values[0], CxxTString(u""));
    EXPECT_EQ(sid.m_columns[2].m_values[1], CxxTString(u"3"));

    // Quoted fields: separators inside, doubled quotes, line breaks, the zero at the end of
    // our text files; a quote inside an unquoted field opens nothing.
    std::u16string text2 = u"\"x,y\" , z\n\"He said \"\"a,b\"\"\",\"two\r\nlines\"\n5\" screen,7\r\"\"";
    // The zero is appended separately because a literal assigned to a string ends at its first
    // zero. It must not become part of the last cell.
    text2.push_back(u'\0');
    CxxTStringStream quoted(text2);
    // The same object is read into again: four rows afterwards, not six, show that a successful
    // read replaces the earlier table.
    ASSERT_TRUE(sid.ReadTable(quoted, CxxSID::kCsvSeparator));
    ASSERT_EQ(sid.GetRowCount(), 4);
    EXPECT_EQ(sid.m_columns[0].m_values[0], CxxTString(u"x,y"));
    EXPECT_EQ(sid.m_columns[1].m_values[0], CxxTString(u"z"));
    EXPECT_EQ(sid.m_columns[0].m_values[1], CxxTString(u"He said \"a,b\""));
    EXPECT_EQ(sid.m_columns[1].m_values[1], CxxTString(u"two\r\nlines"));
    // The comma and the 7 belong to the expected cell, so no split happens after the quote inside
    // this unquoted field. The lone CR then ends the record.
    EXPECT_EQ(sid.m_columns[0].m_values[2], CxxTString(u"5\" screen,7"));
    // A pair of quotes with nothing between them still counts as a record, unlike an empty line,
    // so there is a fourth row with an empty cell.
    EXPECT_EQ(sid.m_columns[0].m_values[3], CxxTString(u""));

    CxxTStringStream tabs(u"1\t2\n3\t4\n");
    ASSERT_TRUE(sid.ReadTable(tabs, CxxSID::kTsvSeparator));
    EXPECT_EQ(sid.GetColumnCount(), 2);
    EXPECT_EQ(sid.m_columns[1].m_values[1], CxxTString(u"4"));
}

// Text without a single record makes ReadTable return false. The old cells must survive that, so a
// caller can try a text without losing its table.
TEST(CxxSIDTest, EmptyTextLeavesTheTableAsItWas) {
    CxxSID sid = CoolingRun();
    for (const char16_t* text : {u"", u"\r\n\n\r"}) {
        CxxTStringStream s(text);
        EXPECT_FALSE(sid.ReadTable(s, CxxSID::kCsvSeparator));
        EXPECT_EQ(sid.GetColumnCount(), 2);
        EXPECT_EQ(sid.m_columns[1].m_values[2], CxxTString(u"22.0"));
    }
}

// ReadTable gives key lines no special treatment. The eight key lines and three data rows become
// 11 rows, and the widest line, %%maxmin,2,100,0, sets the four columns.
TEST(CxxSIDTest, SIDTextReadsBackAsRows) {
    CxxSID sid;
    CxxTStringStream s(AsSID(CoolingRun()));
    ASSERT_TRUE(sid.ReadTable(s, CxxSID::kCsvSeparator));
    EXPECT_EQ(sid.GetRowCount(), 11);
    EXPECT_EQ(sid.GetColumnCount(), 4);
    EXPECT_EQ(sid.m_columns[0].m_values[0], CxxTString(u"%%identifier"));
    EXPECT_EQ(sid.m_columns[1].m_values[10], CxxTString(u"22.0"));
}

std::string ReadWithPython(const std::string& python, const std::string& path) {
    // The single quotes keep the shell from splitting a path that contains blanks.
    std::string command = python + " '" + std::string(UPEX_TEST_SOURCE_DIR) + "/read_csv.py' '" + path + "'";
    std::string out;
    // A pipe that cannot be opened yields an empty string, which the caller's comparison then
    // reports as a mismatch.
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    std::size_t n;
    // Output is appended by the number of bytes read, not as a C string, so a zero byte in it
    // would not cut the result short.
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    pclose(p);
    return out;
}

// A CSV we write is read by another program's reader into the cells we wrote, and by ours.
TEST(CxxSIDTest, CsvReadsBackElsewhereAndHere) {
    UPEX_REQUIRE_PROGRAM(python, "python3");
    CxxSID sid;
    sid.SetSize(3, 3);
    // The time column is left without a name to show that the flag alone produces the heading
    // Time.
    sid.m_columns[0].m_timeColumn = true;
    sid.m_columns[0].m_units = u"s";
    sid.m_columns[1].m_name = u"Length \"L\"";
    sid.m_columns[1].m_units = u"m";
    sid.m_columns[2].m_name = u"Note, free";
    sid.m_columns[2].m_textColumn = true;
    // The cells hold what a CSV reader is likely to stumble on: a separator and quotes together, a
    // line break inside a cell, an exponent, and characters beyond ASCII.
    const char16_t* cells[3][3] = {{u"0", u"1.5", u"He said \"a,b\""},
                                   {u"0.5", u"-2e-05", u"two\r\nlines"},
                                   {u"1", u"3", u"\u00B0C \u00E9t\u00E9"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            sid.m_columns[c].m_values[r] = cells[r][c];
    std::u16string csv = AsDelimited(sid, CxxSID::kCsvSeparator);

    TempDir dir;
    std::string path = dir.file("table.csv");
    std::string utf8 = Utf16ToUtf8(csv);
    WriteBytes(path, std::vector<unsigned char>(utf8.begin(), utf8.end()));

    // The script's output is expected with 0x1F between cells and 0x1E after each record. Neither
    // occurs in the cells, so commas, quotes and line breaks inside them cannot be mistaken for
    // structure. The third column has no units, hence the empty last field of the second record.
    std::string expected = Utf16ToUtf8(u"Time\x1fLength \"L\"\x1fNote, free\x1e"
                                       u"s\x1fm\x1f\x1e");
    for (auto& row : cells)
        expected += Utf16ToUtf8(std::u16string(row[0]) + u"\x1f" + row[1] + u"\x1f" + row[2] + u"\x1e");
    EXPECT_EQ(ReadWithPython(python, path), expected);

    CxxSID back;
    CxxTStringStream in(csv);
    ASSERT_TRUE(back.ReadTable(in, CxxSID::kCsvSeparator));
    // ReadTable has no notion of headings, so names and units come back as rows 0 and 1 and the
    // data starts at row 2, which is the offset used in the loop below.
    ASSERT_EQ(back.GetRowCount(), 5);
    EXPECT_EQ(back.m_columns[1].m_values[0], CxxTString(u"Length \"L\""));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back.m_columns[c].m_values[r + 2], CxxTString(cells[r][c])) << r << " " << c;
}

TEST(CxxSIDTest, ReadsCsvFilesOfTheDataFolder) {
    TempDir dir;
    // UTF-8 with a byte-order mark, as other programs write it.
    const std::string bytes = "\xEF\xBB\xBF"
                              "Cooling,cool.jrd\r\n\xC2\xB0"
                              "C scale,\"deg, 2.jrd\"\r\n";
    WriteBytes(dir.file("Demos.csv"), std::vector<unsigned char>(bytes.begin(), bytes.end()));
    // The program data folder is shared by the whole process, so the old value is kept here and
    // put back at the end, just as the added message is erased.
    const CxxTString previous = CxxFileSpec::GetProgramDataFolder();
    CxxFileSpec::SetProgramDataFolder(Utf8ToUtf16(dir.path()));
    constexpr UINT kName = 60001;
    CxxMessages().Insert(kName, u"Demos.csv");

    CxxSID sid;
    // The message supplies only a file name, which is looked up in the program data folder set
    // above.
    EXPECT_TRUE(sid.ReadCsvFileByMessage(kName));
    ASSERT_EQ(sid.GetRowCount(), 2);
    // Equality with the bare word also shows that the byte-order mark did not end up in the first
    // cell.
    EXPECT_EQ(sid.m_columns[0].m_values[0], CxxTString(u"Cooling"));
    EXPECT_EQ(sid.m_columns[0].m_values[1], CxxTString(u"\u00B0C scale"));
    EXPECT_EQ(sid.m_columns[1].m_values[1], CxxTString(u"deg, 2.jrd"));

    CxxFileSpec missing;
    missing.SetPath(Utf8ToUtf16(dir.file("none.csv")));
    // A file that cannot be read leaves the table alone, like a text without records.
    EXPECT_FALSE(sid.ReadCsvFile(missing));
    EXPECT_EQ(sid.GetRowCount(), 2);

    CxxMessages().erase(kName);
    CxxFileSpec::SetProgramDataFolder(previous);
}

// The texts are six digits, hhmmss and yymmdd, padded with zeros: 14:05:09 becomes 140509 and 3
// March 2009 becomes 090303. The century is lost there, so the full moment is kept in m_start as
// well.
TEST(CxxSIDTest, StartTimeTexts) {
    struct Case {
        int hour, minute, second, day, month, year;
        const char16_t* time;
        const char16_t* date;
    } cases[] = {
        {14, 5, 9, 3, 3, 2009, u"140509", u"090303"},
        {23, 59, 1, 31, 12, 1999, u"235901", u"991231"},
    };
    for (const auto& c : cases) {
        std::tm t{};
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        t.tm_mday = c.day;
        // A std::tm counts months from zero and years from 1900, while the cases use calendar
        // numbers: March 2009 is stored as 2 and 109.
        t.tm_mon = c.month - 1;
        t.tm_year = c.year - 1900;
        CxxSID sid;
        sid.SetStartTime(t);
        EXPECT_EQ(sid.m_startTime, CxxTString(c.time));
        EXPECT_EQ(sid.m_startDate, CxxTString(c.date));
        EXPECT_EQ(sid.m_start.tm_year, c.year - 1900);
    }
}

// The stored moment of a table whose fields are patched after the columns and texts.
std::vector<unsigned char> StoredWithMoment(int year, int month, int day) {
    CxxSID sid = CoolingRun();
    VectorArchive out(true);
    sid.Serialize(out);
    std::vector<unsigned char> bytes = out.bytes;
    // The moment is the last seven 32-bit numbers: year, month, day, hour, minute, second, dst.
    std::size_t at = bytes.size() - 7 * 4;
    const int fields[7] = {year, month, day, 12, 0, 0, -1};
    // Each number is written with its lowest byte first: 2009 is 0x07D9 and becomes D9 07 00 00.
    // The conversion to unsigned comes before the shift so that -1 gives four FF bytes in a
    // well-defined way.
    for (int i = 0; i < 7; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[at + 4 * i + b] = static_cast<unsigned char>(static_cast<unsigned>(fields[i]) >> (8 * b));
    return bytes;
}

TEST(CxxSIDTest, ArchiveRoundTrip) {
    CxxSID sid = CoolingRun();
    // Flags and settings are moved away from the values CoolingRun leaves, so that a field skipped
    // by Serialize shows up as a difference after loading.
    sid.m_columns[1].m_textColumn = true;
    sid.m_columns[1].m_settingValues[2] = 4.5;
    sid.m_setting4 = 9;
    sid.m_settingFlag2 = true;
    std::tm t{};
    // MakeTimeValue takes calendar numbers and fills the std::tm form, which is why month 3 and
    // year 2009 are checked below as 2 and 109.
    ASSERT_TRUE(MakeTimeValue(t, 2009, 3, 3, 14, 5, 9, -1));
    sid.SetStartTime(t);
    VectorArchive out(true);
    sid.Serialize(out);
    VectorArchive in(out.bytes);
    CxxSID back;
    back.Serialize(in);
    // Loading must consume exactly the bytes that storing produced. A field read in another width
    // or left out would leave the position short of the end or beyond it.
    EXPECT_EQ(in.pos, in.bytes.size());
    // Comparing the texts covers names, units, limits and cells in one step; the settings and the
    // binary moment have to be checked one by one below.
    EXPECT_EQ(AsSID(back), AsSID(sid));
    EXPECT_TRUE(back.m_columns[1].m_textColumn);
    EXPECT_TRUE(back.m_columns[0].m_timeColumn);
    EXPECT_EQ(back.m_columns[1].m_settingValues[2], 4.5);
    // The test never assigns this field, so the 2 comes from the table's own code and has to be
    // present after loading too.
    EXPECT_EQ(back.m_columns[1].m_setting2, 2);
    EXPECT_EQ(back.m_setting4, 9);
    EXPECT_TRUE(back.m_settingFlag2);
    EXPECT_EQ(back.m_start.tm_year, 109);
    EXPECT_EQ(back.m_start.tm_mon, 2);
    EXPECT_EQ(back.m_start.tm_hour, 14);
    EXPECT_EQ(back.m_startTime, CxxTString(u"140509"));
}

TEST(CxxSIDTest, StoredMomentOutOfRangeBecomesTheTimeOfReading) {
    // Only the first element needs to name the tuple type, as the braced ones after it are
    // converted to it. The cases are a month of 13, a day of 32, and a valid date whose year,
    // 2037, is not accepted.
    for (auto [year, month, day] : {std::tuple{2009, 13, 1}, {2009, 1, 32}, {2037, 1, 1}}) {
        VectorArchive in(StoredWithMoment(year, month, day));
        CxxSID back;
        std::time_t before = std::time(nullptr);
        back.Serialize(in);
        // std::mktime may rewrite its argument, so it works on a copy. The few seconds allowed
        // below cover the clock moving on between the two readings.
        std::tm copy = back.m_start;
        std::time_t read = std::mktime(&copy);
        EXPECT_LE(std::abs(read - before), 5) << year << "-" << month << "-" << day;
    }
    // A day of 30 in February is within the range allowed for days, so it is rolled over instead
    // of being replaced by the present. February 2009 has 28 days, which gives 2 March; 2008 is a
    // leap year with 29, which gives 1 March.
    struct Case {
        int year, month, day;
    } normalised[] = {{2009, 3, 2}, {2008, 3, 1}};
    for (const auto& c : normalised) {
        VectorArchive in(StoredWithMoment(c.year, 2, 30));
        CxxSID back;
        back.Serialize(in);
        EXPECT_EQ(back.m_start.tm_year, c.year - 1900);
        EXPECT_EQ(back.m_start.tm_mon, c.month - 1);
        EXPECT_EQ(back.m_start.tm_mday, c.day);
    }
}

TEST(CxxSIDTest, DamagedCountsAreRefusedBeforeAllocating) {
    CxxSID sid = CoolingRun();
    VectorArchive out(true);
    sid.Serialize(out);
    // The first count after the class headers is the columns' capacity, then their count.
    std::vector<unsigned char> bytes = out.bytes;
    // The copy as a string exists only to search for the class name that the archive stores among
    // its binary data.
    std::string text(bytes.begin(), bytes.end());
    // The four bytes added after the name step over the capacity, so the count of columns itself
    // is overwritten. Four FF bytes make it 4294967295.
    std::size_t at = text.find("CxxSIDColV") + std::string("CxxSIDColV").size() + 4;
    for (int b = 0; b < 4; ++b)
        bytes[at + b] = 0xFF;
    VectorArchive in(bytes);
    CxxSID back;
    // Only the archive's own format error is accepted. An allocation failure would be another
    // exception type, would pass this handler and fail the test, so the count has to be refused
    // before memory is requested for it.
    try {
        back.Serialize(in);
        FAIL() << "a column count of 4294967295 was accepted";
    } catch (const ArchiveRaised& e) {
        EXPECT_EQ(e.code, CxxArchive::kErrorFormat);
    }
}

// Clear empties the columns and texts, including the text of the start time, and resets settings
// to zero. The binary moment in m_start is the exception, and code that clears a table for reuse
// can rely on it.
TEST(CxxSIDTest, ClearKeepsTheStartMoment) {
    CxxSID sid = CoolingRun();
    std::tm t{};
    ASSERT_TRUE(MakeTimeValue(t, 2001, 1, 2, 3, 4, 5, -1));
    sid.SetStartTime(t);
    sid.m_setting1 = 5;
    sid.Clear();
    EXPECT_EQ(sid.GetColumnCount(), 0);
    EXPECT_TRUE(sid.m_title.empty());
    EXPECT_TRUE(sid.m_startTime.empty());
    EXPECT_EQ(sid.m_setting1, 0);
    EXPECT_EQ(sid.m_start.tm_year, 101);
}

} // namespace

namespace {

// Reads the bytes as a table file, and the same text through the table reader of a wide
// stream, which takes the whole text at once.
void ExpectFileReadsAsText(const std::string& bytes, const std::string& what) {
    // The trace names the input in each failure message. The fatal assertions below leave only
    // this helper, so the caller goes on with its next input.
    SCOPED_TRACE(what);
    TempDir dir;
    WriteBytes(dir.file("table.csv"), std::vector<unsigned char>(bytes.begin(), bytes.end()));
    CxxFileSpec file;
    file.SetPath(Utf8ToUtf16(dir.file("table.csv")));
    CxxSID fromFile;
    const bool fileRead = fromFile.ReadCsvFile(file);

    // The reference text is prepared the way the file reader treats bytes: cut at the first zero,
    // then freed of a leading byte-order mark. Without a zero, find returns npos and substr keeps
    // everything.
    std::string text = bytes.substr(0, bytes.find('\0'));
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    CxxTStringStream stream(Utf8ToUtf16(text));
    CxxSID fromText;
    const bool textRead = fromText.ReadTable(stream, CxxSID::kCsvSeparator);
    // Input without records must be refused by both readers alike, so the two answers are compared
    // instead of expecting success.
    ASSERT_EQ(fileRead, textRead);
    ASSERT_EQ(fromFile.GetColumnCount(), fromText.GetColumnCount());
    for (int c = 0; c < fromText.GetColumnCount(); ++c) {
        const CxxSIDTextV& got = fromFile.m_columns[static_cast<std::size_t>(c)].m_values;
        const CxxSIDTextV& want = fromText.m_columns[static_cast<std::size_t>(c)].m_values;
        ASSERT_EQ(got.size(), want.size()) << c;
        // Capacity is compared as well as size, so the file reader must also end up with the same
        // memory reserved for each column as the text reader.
        EXPECT_EQ(got.capacity(), want.capacity()) << c;
        for (std::size_t r = 0; r < want.size(); ++r)
            ASSERT_EQ(CxxTString(got[r]), CxxTString(want[r])) << c << " " << r;
    }
}

} // namespace

TEST(CxxSIDTest, AFileReadInBlocksGivesTheCellsOfItsWholeText) {
    // Records of every kind repeated past the reader's block of a mebibyte, so that each
    // kind in turn lands across a block's end: plain rows, quoted cells with separators,
    // doubled quotes and line breaks inside, CR LF split between blocks, text beyond ASCII,
    // empty lines and short rows.
    const std::string records[] = {
        "1.25,-3e-07,0.1\r\n",
        "\"a, b\",\"say \"\"hi\"\"\",x\r\n",
        "\"two\r\nlines\",\xC2\xB0"
        "C,\xE2\x82\xAC 5\n",
        "\r\n",
        "7\r\n",
        "  padded , \"quoted  \" ,z\n",
    };
    std::string big;
    // The loop stops once the text has passed 5 * 2^19 bytes, that is two and a half mebibytes, so
    // more than one block end falls inside the records.
    for (std::size_t i = 0; big.size() < (std::size_t{5} << 19); ++i) {
        big += records[i % std::size(records)];
        // Shift the pattern against the block's end now and then.
        if (i % 97 == 0)
            big += std::string(i % 7, 'w') + "\n";
    }
    ExpectFileReadsAsText(big, "mebibytes of mixed records");
    ExpectFileReadsAsText("\xEF\xBB\xBF" + big + "tail,without,break",
                          "a mark, and a last line without a break");
    // The first part is exactly 2^20 bytes, which makes the zero the first byte after a full
    // block. The length of 21 has to be given because a string built from the bare literal would
    // be empty, ending at its leading zero.
    ExpectFileReadsAsText(big.substr(0, 1 << 20) + std::string("\0ignored,after,zero\r\n", 21),
                          "a zero ends it");
    // One quoted cell longer than the reader's block.
    ExpectFileReadsAsText("head\r\n\"" + std::string(3 << 20, 'q') + "\",end\r\nlast\r\n",
                          "a cell of megabytes");
    // Long plain fields with what ends or spoils them at every place across the reader's
    // sixteen-byte steps: a separator, a quote, line breaks, a character beyond ASCII and
    // white space to trim.
    std::string steps;
    for (const char* mark : {",", "\"", "\r\n", "\n", "\xC3\xA9", " ", "\t,"}) {
        // Each field has 40 letters around the mark, so the mark moves through positions 0 to 40
        // and crosses more than two steps of sixteen. A quote at position 0 opens a quoted field
        // that runs on past its own line, and both readers must agree on that too.
        for (std::size_t at = 0; at <= 40; ++at)
            steps += std::string(at, 'd') + mark + std::string(40 - at, 'e') + ",tail\r\n";
    }
    ExpectFileReadsAsText(steps, "marks at every place of long fields");
    ExpectFileReadsAsText("", "nothing at all");
    ExpectFileReadsAsText("\r\n\r\n", "only line breaks");
    // A smaller file gets a block of its own size: a last record without a break that is
    // most of the file makes that block grow, and files either side of the smallest block
    // still end where their text does.
    for (const std::size_t cell : {std::size_t{10}, std::size_t{2000}, std::size_t{4090}, std::size_t{4100},
                                   std::size_t{9000}, std::size_t{300000}}) {
        const std::string quoted = "\"" + std::string(cell, 'q') + "\"";
        // The long cell comes once as the last record without a line break and once as the first
        // record after a mark, so the block has to cope with it at either end of the file.
        ExpectFileReadsAsText("a,b\r\n" + quoted, "a long last record of " + std::to_string(cell));
        ExpectFileReadsAsText("\xEF\xBB\xBF" + quoted + ",x\r\n1,2\r\n",
                              "a long first cell of " + std::to_string(cell));
    }
}

TEST(CxxSIDTest, ATableStreamedToAFileHasTheBytesOfItsWholeText) {
    // Rows past the writer's block of a mebibyte, with cells that need quotes, text beyond
    // ASCII (a pair of surrogates too) and, in some tables, a zero inside a cell: the file
    // holds what the whole text written as a text file holds (cut at the zero, then a
    // zero), or without the terminator the whole text's UTF-8.
    const auto table = [](int rows, bool withZero) {
        CxxSID sid;
        sid.SetSize(3, rows);
        sid.m_columns[0].m_name = u"Time";
        sid.m_columns[0].m_units = u"s";
        sid.m_columns[1].m_name = u"Temperature \"T\"";
        sid.m_columns[1].m_units = u"\u00B0C";
        sid.m_columns[2].m_name = u"Note";
        sid.m_columns[2].m_textColumn = true;
        // Rows repeat in fives: a cell with a separator and quotes, one with accents and a
        // surrogate pair, one with a line break, and two empty ones.
        for (int r = 0; r < rows; ++r) {
            sid.m_columns[0].m_values[r].Format(u"%d", r);
            sid.m_columns[1].m_values[r].Format(u"%.17g", r * 0.1 - 7);
            sid.m_columns[2].m_values[r] = r % 5 == 0   ? u"a, \"b\""
                                           : r % 5 == 1 ? u"\u00E9t\u00E9 \U0001F600"
                                           : r % 5 == 2 ? u"two\r\nlines"
                                                        : u"";
        }
        // The length of 8 keeps the zero and the letters after it in the cell. With three rows the
        // cell is in row 1, so rows follow the cut and must be missing from a file written with
        // the terminator.
        if (withZero)
            sid.m_columns[2].m_values[rows / 2] = std::u16string(u"cut\0here", 8);
        return sid;
    };
    TempDir dir;
    CxxFileSpec streamed;
    streamed.SetPath(Utf8ToUtf16(dir.file("streamed.csv")));
    CxxFileSpec whole;
    whole.SetPath(Utf8ToUtf16(dir.file("whole.csv")));
    const auto bytesOf = [](const CxxFileSpec& file) {
        std::vector<unsigned char> bytes = ReadBytes(Utf16ToUtf8(file.GetPath()));
        return std::string(bytes.begin(), bytes.end());
    };
    for (const int rows : {0, 3, 60000}) {
        for (const bool withZero : {false, true}) {
            // An empty table has no cell to hold the zero, and indexing row 0 would be out of
            // range.
            if (rows == 0 && withZero)
                continue;
            const CxxSID sid = table(rows, withZero);
            for (const UINT codePage : {UINT{CP_UTF8}, UINT{CP_WINDOWS_1252}}) {
                SCOPED_TRACE(testing::Message()
                             << rows << " rows, zero " << withZero << ", page " << codePage);
                CxxTStringStream text;
                sid.WriteNameLines(text, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd);
                sid.WriteRows(text, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd, true);
                // The reference file comes from the complete text in memory. The final true passed
                // to WriteDelimitedFile asks for the same zero at the end, so the two files can be
                // compared byte for byte.
                ASSERT_TRUE(WriteTextFile(text, whole, codePage));
                ASSERT_TRUE(WriteDelimitedFile(sid, streamed, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd,
                                               true, codePage, true));
                ASSERT_EQ(bytesOf(streamed), bytesOf(whole));
            }
            CxxTStringStream text;
            sid.WriteNameLines(text, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd);
            sid.WriteRows(text, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd, true);
            // With the final argument false there is no terminator, and a zero inside a cell is
            // ordinary data: the rows after it must be in the file.
            ASSERT_TRUE(WriteDelimitedFile(sid, streamed, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd, true,
                                           CP_UTF8, false));
            ASSERT_EQ(bytesOf(streamed), Utf16ToUtf8(text.str())) << rows << " rows, zero " << withZero;
        }
    }
    // Any separator and line end, quoted text columns or not: the same bytes as the whole
    // text, with a lone half of a surrogate pair at a cell's end or start, and cells that
    // meet without a separator.
    CxxSID mixed;
    mixed.SetSize(3, 6);
    mixed.m_columns[2].m_textColumn = true;
    // The halves D800 and DC00 sit in neighbouring cells and meet when the separator is empty;
    // D83D and DE00 end one row and start the next, and meet when the line end is empty and the
    // text cell is unquoted. Encoding the whole text then sees one pair, so a writer working cell
    // by cell must join them across the boundary.
    const std::u16string cells[6][3] = {
        {u"1.5", u"-2", u"plain"},
        {u"x\xD800", u"\xDC00y", u"\xD83D"},
        {u"\xDE00", u"\u00E9", u"say \"hi\""},
        {u"a\tb", u"", u"c,d"},
        {std::u16string(u"z\0w", 3), u"7", u"after the zero"},
        {u"8", u"9", u"10"},
    };
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 3; ++c)
            mixed.m_columns[c].m_values[r] = cells[r][c];
    }
    struct Form {
        CxxTString separator, lineEnd;
    };
    // The section sign as separator takes two bytes in UTF-8 and one in page 1252, so the
    // separator has to be encoded like the cells. The last two forms leave out the separator or
    // the line end altogether.
    const Form forms[] = {{CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd},
                          {CxxSID::kTsvSeparator, u"\n"},
                          {u"\u00A7", u"\r\n"},
                          {u"", u"\r\n"},
                          {u";", u""}};
    for (const Form& form : forms) {
        for (const bool quote : {true, false}) {
            CxxTStringStream text;
            mixed.WriteNameLines(text, form.separator, form.lineEnd);
            mixed.WriteRows(text, form.separator, form.lineEnd, quote);
            for (const UINT codePage : {UINT{CP_UTF8}, UINT{CP_WINDOWS_1252}}) {
                SCOPED_TRACE(testing::Message()
                             << "separator " << Utf16ToUtf8(form.separator) << ", line end "
                             << form.lineEnd.size() << ", quote " << quote << ", page " << codePage);
                ASSERT_TRUE(WriteTextFile(text, whole, codePage));
                ASSERT_TRUE(
                    WriteDelimitedFile(mixed, streamed, form.separator, form.lineEnd, quote, codePage, true));
                EXPECT_EQ(bytesOf(streamed), bytesOf(whole));
                std::string all;
                // This encodes the text without any cut, to be compared with the file written
                // without a terminator; the comparison above covers the file with one.
                ASSERT_TRUE(EncodeCodePage(codePage, text.str(), all));
                ASSERT_TRUE(WriteDelimitedFile(mixed, streamed, form.separator, form.lineEnd, quote, codePage,
                                               false));
                EXPECT_EQ(bytesOf(streamed), all);
            }
        }
    }

    // Cells of numbers are narrowed several units at a time: one unit that is not plain
    // ASCII, wherever it falls in a cell of any length, sends its row the long way, and a
    // unit whose low byte is ASCII is never taken for that byte.
    const std::u16string odd[] = {u"\u0141", u"\u0100", u"\u00FF", u"\u0080", std::u16string(1, u'\0'),
                                  u"\xD83D"};
    CxxSID numbers;
    // The table starts with no rows, and both columns then grow together, one cell each per row,
    // so their lengths stay equal.
    numbers.SetSize(2, 0);
    for (std::size_t length = 1; length <= 20; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            std::u16string cell(length, u'7');
            // Adding length and position rotates through the six odd units: for length 5 and
            // position 2 the index is 7 % 6 = 1, which puts U+0100 between two pairs of sevens.
            // U+0141 has the low byte 0x41, the letter A, and so catches narrowing that looks at
            // the low byte only.
            cell.replace(at, 1, odd[(length + at) % std::size(odd)]);
            numbers.m_columns[0].m_values.push_back(u"1.25");
            numbers.m_columns[1].m_values.push_back(cell);
            // A row of pure ASCII follows each odd one, so the writer has to return to its quick
            // way afterwards. The unit 0x7F is the last one in ASCII and must still count as
            // plain.
            numbers.m_columns[0].m_values.push_back(std::u16string(length, u'9'));
            numbers.m_columns[1].m_values.push_back(std::u16string(length + 3, u'\x7F'));
        }
    }
    // The table as CSV streamed to the file, without a mark, against its whole text encoded;
    // answers the whole text's bytes.
    const auto expectCsvAsWholeText = [&](const CxxSID& table, UINT codePage) {
        // The checks here are the non-fatal kind because the fatal ones return without a value,
        // which a function returning a string does not allow. The parameter table hides the table
        // maker of the same name above.
        CxxTStringStream text;
        table.WriteNameLines(text, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd);
        table.WriteRows(text, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd, true);
        std::string all;
        EXPECT_TRUE(EncodeCodePage(codePage, text.str(), all));
        EXPECT_TRUE(WriteDelimitedFile(table, streamed, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd, true,
                                       codePage, false));
        EXPECT_EQ(bytesOf(streamed), all);
        return all;
    };
    for (const UINT codePage : {UINT{CP_UTF8}, UINT{CP_WINDOWS_1252}}) {
        SCOPED_TRACE(testing::Message() << "odd units, page " << codePage);
        expectCsvAsWholeText(numbers, codePage);
    }

    // Columns of different lengths, the first (which counts the rows) the longest: the
    // rows past a shorter column's end have an empty cell there, as in the whole text.
    CxxSID ragged;
    ragged.SetSize(3, 0);
    for (int r = 0; r < 40; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Integer division gives lengths of 40, 20 - 1 = 19 and 13 - 2 = 11, so the columns
            // end at different rows.
            if (r < 40 / (c + 1) - c)
                ragged.m_columns[c].m_values.push_back(CxxFormat(u"%.17g", r / (c + 3.0)));
        }
    }
    const std::string all = expectCsvAsWholeText(ragged, CP_UTF8);
    // Row 19 is the first one where both shorter columns have ended, since the second holds rows 0
    // to 18. Its value is followed by two empty cells, and the line break in front ties the match
    // to the start of a row.
    const std::string row19 = "\r\n" + Utf16ToUtf8(CxxFormat(u"%.17g", 19 / 3.0)) + ",,\r\n";
    EXPECT_NE(all.find(row19), std::string::npos);

    // A folder that cannot take the file: false, and nothing left behind.
    CxxFileSpec nowhere;
    // The folder named missing is never created inside the temporary one, so the file cannot be
    // opened for writing there.
    nowhere.SetPath(Utf8ToUtf16(dir.file("missing/table.csv")));
    EXPECT_FALSE(WriteDelimitedFile(table(3, false), nowhere, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd,
                                    true, CP_UTF8, true));
}
