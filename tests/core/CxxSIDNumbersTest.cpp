#include "core/CxxFileSpec.h"
#include "core/CxxSID.h"
#include "core/CxxSIDNumbers.h"
#include "core/CxxTextFile.h"
#include "platform/system/CodePage.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Limits = std::numeric_limits<double>;
const double kNaN = Limits::quiet_NaN();

CxxFileSpec Spec(const std::string& native) {
    return CxxFileSpec(Utf8ToUtf16(native));
}

std::string Text(const std::vector<unsigned char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The values that printing and reading get wrong first.
std::vector<double> Awkward() {
    return {0.0,
            -0.0,
            0.1,
            -2.5,
            1.0 / 3.0,
            123456789012345678.0,
            1e21,
            1e-5,
            0.0001,
            Limits::max(),
            Limits::lowest(),
            Limits::min(),
            -Limits::min(),
            Limits::denorm_min(),
            -Limits::denorm_min(),
            std::nextafter(Limits::min(), 0.0),
            Limits::infinity(),
            -Limits::infinity(),
            kNaN};
}

CxxSIDNumbers Sample(int figures) {
    CxxSIDNumbers table;
    table.m_figures = figures;
    // A comma and a quote inside a name are written unchanged, as the table writer does.
    table.m_names = {u"Time", u"Volts, measured", u"\u00B0 \"C\""};
    table.m_units = {u"s", u"V"};
    const std::vector<double> awkward = Awkward();
    table.m_columns.resize(3);
    for (std::size_t r = 0; r < awkward.size(); ++r) {
        table.m_columns[0].push_back(static_cast<double>(r) * 0.1);
        table.m_columns[1].push_back(awkward[r]);
        table.m_columns[2].push_back(-awkward[awkward.size() - 1 - r]);
    }
    // A short column gives empty cells at the end.
    table.m_columns[2].resize(awkward.size() - 3);
    return table;
}

// The same table the ordinary way: a value text per cell formatted with "%.*g" (a missing
// value an empty text), written by the table writer and converted by the text-file layer.
bool WriteThroughTexts(const CxxSIDNumbers& table, char16_t separator, UINT codePage,
                       const CxxFileSpec& file) {
    CxxSID sid;
    sid.SetSize(static_cast<int>(table.m_columns.size()), static_cast<int>(table.GetRowCount()));
    for (std::size_t c = 0; c < table.m_columns.size(); ++c) {
        CxxSIDCol& column = sid.m_columns[c];
        column.m_name = c < table.m_names.size() ? table.m_names[c] : CxxTString();
        column.m_units = c < table.m_units.size() ? table.m_units[c] : CxxTString();
        for (std::size_t r = 0; r < table.m_columns[c].size(); ++r) {
            const double v = table.m_columns[c][r];
            if (!std::isnan(v))
                column.m_values[r] = CxxFormat(u"%.*g", table.m_figures, v);
        }
    }
    const CxxTString sep(1, separator);
    CxxTStringStream text;
    sid.WriteNameLines(text, sep, CxxSID::kCsvLineEnd);
    sid.WriteRows(text, sep, CxxSID::kCsvLineEnd, true);
    return WriteTextFile(text, file, codePage);
}

void ExpectSameBits(const std::vector<double>& expected, const std::vector<double>& got) {
    ASSERT_EQ(expected.size(), got.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got[i])) << i;
        else
            EXPECT_EQ(std::bit_cast<std::uint64_t>(expected[i]), std::bit_cast<std::uint64_t>(got[i]))
                << i << ": " << expected[i] << " read back as " << got[i];
    }
}

} // namespace

TEST(CxxSIDNumbers, WritesTheSameBytesAsTheTableWriter) {
    TempDir dir;
    struct Case {
        int figures;
        char16_t separator;
        UINT codePage;
    };
    for (const Case& c :
         {Case{17, u',', CP_ACP}, Case{17, u'\t', CP_UTF8}, Case{6, u',', CP_UTF8}, Case{1, u';', CP_ACP}}) {
        SCOPED_TRACE(testing::Message() << c.figures << " figures, separator " << int(c.separator));
        const CxxSIDNumbers table = Sample(c.figures);
        ASSERT_TRUE(table.WriteFile(Spec(dir.file("numbers.csv")), c.separator, c.codePage));
        ASSERT_TRUE(WriteThroughTexts(table, c.separator, c.codePage, Spec(dir.file("texts.csv"))));
        const std::string numbers = Text(ReadBytes(dir.file("numbers.csv")));
        EXPECT_EQ(numbers, Text(ReadBytes(dir.file("texts.csv"))));
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.back(), '\0');
    }
    // What "17 significant figures" looks like: trailing zeros dropped, two exponent digits
    // at least, the sign of a negative zero kept, missing values empty.
    CxxSIDNumbers small;
    small.m_columns = {{0.1, -0.0, 1e-5, 1e300, kNaN, 5e-324}};
    std::string text;
    ASSERT_TRUE(small.WriteText(text, u',', CP_UTF8));
    EXPECT_EQ(
        text,
        "\"\"\r\n\"\"\r\n0.10000000000000001\r\n-0\r\n1.0000000000000001e-05\r\n1.0000000000000001e+300\r\n"
        "\r\n4.9406564584124654e-324\r\n");
    // The shortest exact forms, for readers that need no more.
    small.m_figures = CxxSIDNumbers::kShortestExact;
    text.clear();
    ASSERT_TRUE(small.WriteText(text, u',', CP_UTF8));
    EXPECT_EQ(text, "\"\"\r\n\"\"\r\n0.1\r\n-0\r\n1e-05\r\n1e+300\r\n\r\n5e-324\r\n");
}

TEST(CxxSIDNumbers, RandomDoublesComeBackWithTheSameBits) {
    TempDir dir;
    // Any bit pattern but NaN (a missing value): subnormals, both zeros, both extremes.
    std::mt19937_64 random(49);
    CxxSIDNumbers table;
    table.m_names = {u"a", u"b", u"c", u"d"};
    table.m_columns.assign(4, {});
    for (int i = 0; i < 50000; ++i) {
        for (auto& column : table.m_columns) {
            double v;
            do {
                v = std::bit_cast<double>(random());
            } while (std::isnan(v));
            column.push_back(v);
        }
    }
    const std::vector<double> awkward = Awkward();
    for (double v : awkward) {
        for (auto& column : table.m_columns)
            column.push_back(v);
    }
    for (int figures : {CxxSIDNumbers::kShortestExact, CxxSIDNumbers::kExactFigures}) {
        SCOPED_TRACE(figures);
        table.m_figures = figures;
        ASSERT_TRUE(table.WriteFile(Spec(dir.file("r.csv")), u',', CP_ACP));
        CxxSIDNumbers back;
        ASSERT_TRUE(back.ReadFile(Spec(dir.file("r.csv")), u',', CP_ACP));
        ASSERT_EQ(back.m_columns.size(), 4u);
        EXPECT_EQ(back.m_names, table.m_names);
        for (std::size_t c = 0; c < 4; ++c)
            ExpectSameBits(table.m_columns[c], back.m_columns[c]);
    }

    // The file is ordinary CSV: the table reader and the string conversion agree with it.
    CxxSID sid;
    ASSERT_TRUE(sid.ReadCsvFile(Spec(dir.file("r.csv"))));
    ASSERT_EQ(sid.GetColumnCount(), 4);
    for (std::size_t r = 0; r < 2000; ++r) {
        double v = 0;
        ASSERT_TRUE(sid.m_columns[1].m_values[r + 2].ParseDouble(v));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(table.m_columns[1][r]));
    }
}

TEST(CxxSIDNumbers, ReadsWhatPeopleWrite) {
    struct Case {
        const char* name;
        std::string text;
        int headerLines;
        std::vector<std::vector<double>> columns;
    };
    const double inf = Limits::infinity();
    const std::vector<Case> cases = {
        {"blank lines and every line end",
         "\"x\",\"y\"\r\n\"m\",\"s\"\n\n1,2\r3,4\r\n\r\n5,6",
         2,
         {{1, 3, 5}, {2, 4, 6}}},
        {"spaces, quotes and a plus sign", " 1 , \"2.5\" \r\n+3,\" -4 \"\r\n", 0, {{1, 3}, {2.5, -4}}},
        {"empty cells and short lines",
         "1,,3\r\n4\r\n,,\r\n",
         0,
         {{1, 4, kNaN}, {kNaN, kNaN, kNaN}, {3, kNaN, kNaN}}},
        {"a longer line adds a column", "1\r\n2,3\r\n", 0, {{1, 2}, {kNaN, 3}}},
        {"out of range saturates", "1e999,-1e999,1e-999,-1e-999\r\n", 0, {{inf}, {-inf}, {0.0}, {-0.0}}},
        {"the text ends at its zero",
         std::string("7,8\r\n\0"
                     "9,x\r\n",
                     12),
         0,
         {{7}, {8}}},
        {"a byte-order mark is skipped", "\xEF\xBB\xBF\"t\"\r\n\"s\"\r\n1\r\n", 2, {{1}}},
        {"headers alone", "\"a\",\"b\"\r\n\"u\",\"v\"\r\n", 2, {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxxSIDNumbers table;
        ASSERT_TRUE(table.ReadText(c.text, u',', CP_UTF8, c.headerLines));
        ASSERT_EQ(table.m_columns.size(), c.columns.size());
        EXPECT_EQ(table.m_names.size(), c.columns.size());
        EXPECT_EQ(table.m_units.size(), c.columns.size());
        for (std::size_t i = 0; i < c.columns.size(); ++i)
            ExpectSameBits(c.columns[i], table.m_columns[i]);
    }

    // Header texts come out as the table reader gives them: a separator inside quotes, a
    // doubled quote and characters of the code page.
    CxxSIDNumbers table;
    ASSERT_TRUE(table.ReadText("\"Volts, measured\",\"say \"\"hi\"\"\"\r\n\"\xB0"
                               "C\",\r\n1,2\r\n",
                               u',', CP_ACP));
    EXPECT_EQ(table.m_names, (std::vector<CxxTString>{u"Volts, measured", u"say \"hi\""}));
    EXPECT_EQ(table.m_units, (std::vector<CxxTString>{u"\u00B0C", u""}));
}

TEST(CxxSIDNumbers, BadTextLeavesTheTableAsItWas) {
    CxxSIDNumbers table;
    table.m_names = {u"kept"};
    table.m_columns = {{42}};
    for (const char* text :
         {"", "\r\n\r\n", "1,abc\r\n", "1,2x\r\n", "1 2\r\n", "\"1\r\n", "++1\r\n", "0x10\r\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(table.ReadText(text, u',', CP_UTF8, 0));
        EXPECT_EQ(table.m_names, std::vector<CxxTString>{u"kept"});
        ASSERT_EQ(table.m_columns.size(), 1u);
        EXPECT_EQ(table.m_columns[0], std::vector<double>{42});
    }
    EXPECT_FALSE(table.ReadText("1\r\n", u'\u00B0', CP_UTF8, 0)); // a separator beyond ASCII
    EXPECT_FALSE(table.ReadText("1\r\n", u',', 437, 0));          // an unknown code page
    EXPECT_FALSE(table.ReadFile(Spec("/nonexistent/x.csv"), u',', CP_UTF8));
    std::string out;
    EXPECT_FALSE(table.WriteText(out, u',', 437));
    EXPECT_EQ(table.m_columns[0], std::vector<double>{42});
}

// Written through one buffer in blocks of a mebibyte, the file is the whole text and its
// terminator, byte for byte, and reads back to the same values.
TEST(CxxSIDNumbersTest, AFileWrittenInBlocksIsTheWholeText) {
    CxxSIDNumbers table;
    table.m_names = {u"Time", u"Voltage"};
    table.m_units = {u"s", u"V"};
    table.m_columns.assign(2, std::vector<double>(120000));
    for (std::size_t r = 0; r < table.m_columns[0].size(); ++r) {
        table.m_columns[0][r] = static_cast<double>(r) * 0.001;
        table.m_columns[1][r] = std::sin(static_cast<double>(r)) * 1e-3;
    }
    std::string whole;
    ASSERT_TRUE(table.WriteText(whole, u',', CP_UTF8));
    ASSERT_GT(whole.size(), std::size_t{3} << 20);
    TempDir dir;
    CxxFileSpec file;
    file.SetPath(Utf8ToUtf16(dir.file("table.csv")));
    ASSERT_TRUE(table.WriteFile(file, u',', CP_UTF8));
    const std::vector<unsigned char> bytes = ReadBytes(dir.file("table.csv"));
    ASSERT_EQ(bytes.size(), whole.size() + 1);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), bytes.begin()));
    EXPECT_EQ(bytes.back(), 0);
    CxxSIDNumbers back;
    ASSERT_TRUE(back.ReadFile(file, u',', CP_UTF8));
    EXPECT_EQ(back.m_columns, table.m_columns);
}

namespace {

// The file reader takes the text a mebibyte at a time; the first block ends at this offset.
constexpr std::size_t kFirstBlock = std::size_t{1} << 20;

// A table whose line `probe` stands so that `before` of its bytes fall in the first block:
// headers, then rows of filler up to that point, the probe, and one more row after it.
std::string Straddling(const std::string& probe, std::size_t before, const std::string& lineEnd = "\r\n") {
    std::string text = "\"a\",\"b\"" + lineEnd + "\"u\",\"v\"" + lineEnd;
    const std::string row = "1,2" + lineEnd;
    const std::size_t target = kFirstBlock - before;
    while (text.size() + 2 * row.size() <= target)
        text += row;
    // The last filler row takes the rest in blanks, which the reader trims.
    text += "1,2" + std::string(target - text.size() - row.size(), ' ') + lineEnd;
    return text + probe + lineEnd + "5,6" + lineEnd;
}

} // namespace

// Read from a file in blocks, a text gives what it gives read whole: wherever a block ends
// (in a number, between CR and LF, inside quotes, in a header or a line longer than a
// block), with every line end, and when it is no table of numbers.
TEST(CxxSIDNumbers, AFileReadInBlocksReadsAsTheWholeText) {
    struct Case {
        const char* name;
        std::string text;
        bool readable;
    };
    const std::string longName(kFirstBlock + kFirstBlock / 2, 'N');
    const std::vector<Case> cases = {
        {"a number cut in two", Straddling("3.25,-4.5e-3", 3), true},
        {"the cut after the separator", Straddling("3,4", 2), true},
        {"CR and LF in two blocks", Straddling("3,4", 4), true},
        {"a quoted number cut", Straddling("\"3.5\",\" 4 \"", 3), true},
        {"empty cells at the cut", Straddling(",,7", 1), true},
        {"LF line ends", Straddling("3.25,8", 2, "\n"), true},
        {"CR line ends only", Straddling("3.25,8", 2, "\r"), true},
        {"the last line without a line end", Straddling("3,4", 1) + "9,10", true},
        {"a zero after the first block", Straddling("3,4", 1) + std::string("11,12\r\n\0x,y\r\n", 13), true},
        {"a byte-order mark", "\xEF\xBB\xBF" + Straddling("3,4", 2), true},
        {"a header longer than a block", "\"" + longName + "\",\"b\"\r\n\"s\",\"\"\r\n1,2\r\n", true},
        {"a line longer than a block",
         "\"a\"\r\n\"u\"\r\n1\r\n" + std::string(3 * kFirstBlock, ' ') + "2\r\n", true},
        {"a quote that runs past the cut", Straddling("\"3\r\n4\"", 2), false},
        {"a word after the cut", Straddling("3,4x", 1), false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxxSIDNumbers whole;
        ASSERT_EQ(whole.ReadText(c.text, u',', CP_UTF8), c.readable);
        const std::string path = dir.file("blocks.csv");
        WriteBytes(path, std::vector<unsigned char>(c.text.begin(), c.text.end()));
        CxxSIDNumbers read;
        read.m_columns = {{42}};
        ASSERT_EQ(read.ReadFile(Spec(path), u',', CP_UTF8), c.readable);
        if (!c.readable) {
            EXPECT_EQ(read.m_columns, std::vector<std::vector<double>>{{42}});
            continue;
        }
        EXPECT_EQ(read.m_names, whole.m_names);
        EXPECT_EQ(read.m_units, whole.m_units);
        ASSERT_EQ(read.m_columns.size(), whole.m_columns.size());
        for (std::size_t i = 0; i < whole.m_columns.size(); ++i)
            ExpectSameBits(whole.m_columns[i], read.m_columns[i]);
    }

    // The rows at the cut are the rows written, not merely the same as the whole text's.
    CxxSIDNumbers table;
    ASSERT_TRUE(table.ReadText(Straddling("3.25,-4.5e-3", 3), u',', CP_UTF8));
    const std::size_t rows = table.GetRowCount();
    ASSERT_GE(rows, 3u);
    EXPECT_EQ(table.m_columns[0][rows - 2], 3.25);
    EXPECT_EQ(table.m_columns[1][rows - 2], -4.5e-3);
    EXPECT_EQ(table.m_columns[1][rows - 1], 6);
}
