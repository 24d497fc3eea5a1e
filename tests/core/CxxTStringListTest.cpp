#include "core/CxxArchive.h"
#include "core/CxxArchiveMem.h"
#include "core/CxxFileSpec.h"
#include "core/CxxSID.h"
#include "core/CxxTString.h"
#include "core/CxxTextFile.h"
#include "platform/system/LargeMemory.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace cxx_t_string_list_test {

namespace {

std::vector<std::u16string> Texts(const CxxTStringList& list) {
    return std::vector<std::u16string>(list.begin(), list.end());
}

// Texts of every awkward kind: empty, one unit, odd lengths, a pair beyond the BMP, an
// embedded zero, and one longer than any buffer of the archive.
std::vector<std::u16string> Awkward() {
    return {u"",
            u"a",
            u"abc",
            u"\U0001F600x\U00010348",
            std::u16string(u"z\0y", 3),
            u"\u00E9t\u00E9",
            u"",
            std::u16string(9001, u'\u20AC'),
            u"last"};
}

// A transport that cannot tell how much is left, so texts arrive in pieces.
class StreamArchive : public VectorArchive {
public:
    using VectorArchive::VectorArchive;
    std::uint64_t BytesLeft() const override { return UINT64_MAX; }
};

// Random edits applied alike to the list and to a plain vector of strings: writes in place,
// writes that move a text to the end, texts taken from the list itself (whole or in part,
// even from the entry being written), insertions, removals and resizes with a fill of its
// own. Packing happens on the way, as rewrites leave unused units behind.
TEST(CxxTStringList, EditsKeepEveryText) {
    std::mt19937 random(7);
    CxxTStringList list;
    std::vector<std::u16string> model;
    auto text = [&] {
        std::u16string t(random() % 40, u'a');
        for (auto& c : t)
            c = static_cast<char16_t>(u'a' + random() % 26);
        if (random() % 5 == 0)
            t += u"\U0001F600";
        return t;
    };
    for (int step = 0; step < 20000; ++step) {
        const std::size_t n = model.size();
        const unsigned op = random() % 9;
        if (n == 0 || op == 0) {
            const std::u16string t = text();
            list.push_back(t);
            model.push_back(t);
        } else if (op <= 2) {
            const std::size_t i = random() % n;
            const std::u16string t = text();
            list[i] = t;
            model[i] = t;
        } else if (op == 3) {
            const std::size_t i = random() % n, j = random() % n;
            list[i] = list[j];
            model[i] = std::u16string(model[j]);
        } else if (op == 4) {
            const std::size_t i = random() % n;
            const std::size_t from = model[i].empty() ? 0 : random() % model[i].size();
            list[i] = std::as_const(list)[i].substr(from);
            model[i] = model[i].substr(from);
        } else if (op == 5) {
            const std::size_t i = random() % (n + 1);
            const std::u16string t = text();
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), t);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(i), t);
        } else if (op == 6) {
            const std::size_t i = random() % n;
            const std::size_t k = std::min<std::size_t>(random() % 4, n - i);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i),
                       list.begin() + static_cast<std::ptrdiff_t>(i + k));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i),
                        model.begin() + static_cast<std::ptrdiff_t>(i + k));
        } else if (op == 7) {
            const std::size_t size = random() % (n + 8);
            const std::size_t j = random() % n;
            list.resize(size, std::as_const(list)[j]);
            model.resize(size, std::u16string(model[j]));
        } else {
            const CxxTStringList copy(list);
            list = copy;
        }
        ASSERT_EQ(list.size(), model.size()) << "step " << step;
        if (step % 97 == 0 || step > 19900) {
            ASSERT_EQ(Texts(list), model) << "step " << step;
        }
    }
    EXPECT_EQ(Texts(list), model);
}

// The lists write each text in the string form, one after another, exactly as a text of
// its own is written, in either byte order; and read that back whether the transport
// knows its length (one read per text) or not (texts in pieces).
TEST(CxxTStringList, ArchiveFormIsTheStringFormOfEachText) {
    const std::vector<std::u16string> texts = Awkward();
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        CxxSIDTextV values;
        values.reserve(12);
        for (const auto& t : texts)
            values.push_back(t);
        VectorArchive out(true);
        out.m_swapBytes = swapped;
        values.Serialize(out);

        VectorArchive expected(true);
        expected.m_swapBytes = swapped;
        expected.SerializeClass(CxxSIDTextV::Creator());
        expected.WriteUInt32(12);
        expected.WriteUInt32(static_cast<std::uint32_t>(texts.size()));
        for (const auto& t : texts)
            CxxTString(t).Write(expected);
        EXPECT_EQ(out.bytes, expected.bytes);

        for (bool knownLength : {true, false}) {
            SCOPED_TRACE(knownLength);
            std::unique_ptr<VectorArchive> in = knownLength ? std::make_unique<VectorArchive>(out.bytes)
                                                            : std::make_unique<StreamArchive>(out.bytes);
            in->m_swapBytes = swapped;
            CxxSIDTextV back{u"old", u"texts"};
            back.Serialize(*in);
            EXPECT_EQ(Texts(back), texts);
            EXPECT_EQ(in->pos, out.bytes.size());
        }
    }

    // The string vector leaves out its trailing empty texts but keeps the inner ones.
    CxxTStringVector strings;
    for (const auto& t : texts)
        strings.push_back(t);
    strings.resize(strings.size() + 3);
    VectorArchive out(true);
    strings.Serialize(out);
    for (bool knownLength : {true, false}) {
        std::unique_ptr<VectorArchive> in = knownLength ? std::make_unique<VectorArchive>(out.bytes)
                                                        : std::make_unique<StreamArchive>(out.bytes);
        CxxTStringVector back;
        back.Serialize(*in);
        EXPECT_EQ(back, strings);
    }
}

// Texts stored in the 8-bit form, in each length form, read into a list exactly as into a
// text of its own, in either byte order, whether the transport knows its length or not.
TEST(CxxTStringList, EightBitStoredTextsReadAsTextsOfTheirOwn) {
    const std::size_t lengths[] = {0, 3, 254, 255, 300, 70000};
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        VectorArchive out(true);
        out.m_swapBytes = swapped;
        out.SerializeClass(CxxSIDTextV::Creator());
        out.WriteUInt32(8);
        out.WriteUInt32(static_cast<std::uint32_t>(std::size(lengths) + 1));
        std::vector<unsigned char> texts;
        for (std::size_t length : lengths) {
            out.WriteStringLength(static_cast<std::uint32_t>(length), false);
            for (std::size_t k = 0; k < length; ++k)
                out.WriteByte(static_cast<std::uint8_t>(0x20 + (k * 7 + length) % 0xE0));
        }
        // One in the UTF-16 form among them.
        CxxTString(u"\u20AC\U0001F600").Write(out);

        std::vector<std::u16string> expected;
        {
            VectorArchive one(out.bytes);
            one.m_swapBytes = swapped;
            one.SerializeClass(CxxSIDTextV::Creator());
            one.ReadUInt32();
            one.ReadUInt32();
            for (std::size_t i = 0; i <= std::size(lengths); ++i) {
                CxxTString text(u"not read");
                text.Read(one);
                expected.push_back(text);
            }
        }
        EXPECT_EQ(expected[2].size(), 254u);
        EXPECT_EQ(expected[5][0], static_cast<char16_t>(0x20 + 70000 % 0xE0));
        for (bool knownLength : {true, false}) {
            SCOPED_TRACE(knownLength);
            std::unique_ptr<VectorArchive> in = knownLength ? std::make_unique<VectorArchive>(out.bytes)
                                                            : std::make_unique<StreamArchive>(out.bytes);
            in->m_swapBytes = swapped;
            CxxSIDTextV back;
            back.Serialize(*in);
            EXPECT_EQ(Texts(back), expected);
            EXPECT_EQ(in->pos, out.bytes.size());
        }
    }
}

TEST(CxxTStringList, TextCutShortFailsAndLeavesTheListAsItWas) {
    CxxTStringVector strings{u"one", u"two", u"three"};
    VectorArchive out(true);
    strings.Serialize(out);
    std::vector<unsigned char> cut(out.bytes.begin(), out.bytes.end() - 3);
    for (bool knownLength : {true, false}) {
        std::unique_ptr<VectorArchive> in =
            knownLength ? std::make_unique<VectorArchive>(cut) : std::make_unique<StreamArchive>(cut);
        CxxTStringVector back{u"kept"};
        EXPECT_THROW(back.Serialize(*in), ArchiveRaised);
        EXPECT_EQ(back, (CxxTStringVector{u"kept"}));
    }
}

// The stored forms write a list's room for entries, so it must be what the vectors of texts
// left before: a copy has room for its entries, a table read from text has room for its
// rows (or the column's earlier room when that was more), a list read in place keeps its.
TEST(CxxTStringList, RoomForEntriesIsWhatVectorsOfTextsLeft) {
    CxxTStringList list{u"a", u"b", u"c"};
    list.reserve(40);
    EXPECT_EQ(CxxTStringList(list).capacity(), 3u);

    CxxSID table;
    CxxTStringStream text(u"1,2\r\n3,4\r\n5,6\r\n");
    ASSERT_TRUE(table.ReadTable(text, CxxSID::kCsvSeparator));
    EXPECT_EQ(table.m_columns[0].m_values.capacity(), 3u);
    table.m_columns[1].m_values.reserve(10);
    CxxTStringStream shorter(u"7,8\r\n");
    ASSERT_TRUE(table.ReadTable(shorter, CxxSID::kCsvSeparator));
    EXPECT_EQ(table.m_columns[0].m_values.capacity(), 3u);
    EXPECT_EQ(table.m_columns[1].m_values.capacity(), 10u);
    EXPECT_EQ(table.m_columns[1].m_values[0], u"8");

    VectorArchive out(true);
    table.m_columns[1].m_values.Serialize(out);
    VectorArchive in(out.bytes);
    CxxSIDTextV back;
    back.reserve(20);
    back.Serialize(in);
    EXPECT_EQ(back.capacity(), 20u);
    EXPECT_EQ(Texts(back), std::vector<std::u16string>{u"8"});
}

// A comma-separated file is read straight from its bytes; the table must be the one its
// decoded text gives to the text reader, whatever the bytes hold.
TEST(CxxSIDRead, FileBytesGiveTheTableOfTheDecodedText) {
    const std::string cases[] = {
        "a,b\r\nc,d\r\n",
        "\xEF\xBB\xBF x , \"q,\"\"r\"\"\" \n\n3,4,5\r6\r\n\r\n",
        "\"two\r\nlines\",z\r\nnext,\"open\n",
        " \xC2\xA0\"a\nb\",c\n",
        "x\xE2\x80\x83,\xE3\x80\x80y\n",
        "caf\xC3\xA9,\xF0\x9F\x98\x80\n",
        "bad\xC3,\xFF\xFEz,\xE2\x82\n",
        "5\" screen,7\nlast",
        "a,b\nc\0ignored,d\n",
        "\t1 ,\v2\f,3\n4",
        ",,\n,\n",
    };
    TempDir dir;
    const std::string path = dir.file("t.csv");
    CxxFileSpec file;
    file.SetPath(Utf8ToUtf16(path));
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        WriteBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
        CxxSID fromBytes;
        ASSERT_TRUE(fromBytes.ReadCsvFile(file));
        CxxTStringStream text;
        ASSERT_TRUE(ReadTextFileUtf8(text, file));
        CxxSID fromText;
        ASSERT_TRUE(fromText.ReadTable(text, CxxSID::kCsvSeparator));
        ASSERT_EQ(fromBytes.GetColumnCount(), fromText.GetColumnCount());
        for (int c = 0; c < fromText.GetColumnCount(); ++c) {
            EXPECT_EQ(Texts(fromBytes.m_columns[c].m_values), Texts(fromText.m_columns[c].m_values)) << c;
            // Room for the rows alone, however the lines end or the records span them.
            const auto rows = static_cast<std::size_t>(fromText.GetRowCount());
            EXPECT_EQ(fromBytes.m_columns[c].m_values.capacity(), rows) << c;
            EXPECT_EQ(fromText.m_columns[c].m_values.capacity(), rows) << c;
        }
    }

    // A no-break space before a quote does not start the field: the quotes hold the break.
    const std::string spaced = " \xC2\xA0\"a\nb\",c\n";
    WriteBytes(path, std::vector<unsigned char>(spaced.begin(), spaced.end()));
    CxxSID table;
    ASSERT_TRUE(table.ReadCsvFile(file));
    ASSERT_EQ(table.GetRowCount(), 1);
    EXPECT_EQ(table.m_columns[0].m_values[0], u"a\nb");
    EXPECT_EQ(table.m_columns[1].m_values[0], u"c");

    for (const std::string& bytes : {std::string(), std::string("\r\n\n"), std::string("\0a,b", 4)}) {
        WriteBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
        EXPECT_FALSE(table.ReadCsvFile(file));
        EXPECT_EQ(table.GetRowCount(), 1);
    }
}

} // namespace

// Lists, streams and memory archives of many megabytes take their room in huge pages where
// the system gives them: every text must come through growth, a memory archive and a text
// stream as it went in, whatever the blocks' alignment.
TEST(CxxTStringList, ListsOfManyMegabytesKeepEveryText) {
    constexpr std::size_t kCount = 300000; // texts of 6 MB and entries of 2.4 MB
    std::vector<std::u16string> texts;
    texts.reserve(kCount);
    std::mt19937 random(3);
    for (std::size_t i = 0; i < kCount; ++i) {
        std::u16string t = CxxFormat(u"%.17g", static_cast<double>(random()) * 1e-7);
        t.resize(t.size() + random() % 5, static_cast<char16_t>(u'a' + i % 26));
        texts.push_back(std::move(t));
    }
    // Filled as a table's column is: room for every entry first, then each one written.
    CxxSIDTextV column;
    column.resize(kCount);
    for (std::size_t i = 0; i < kCount; ++i)
        column[i] = texts[i];
    EXPECT_EQ(Texts(column), texts);

    CxxArchiveMem ar;
    ar.m_storing = true;
    column.Serialize(ar);
    ar.m_storing = false;
    ar.Seek(0);
    CxxSIDTextV back;
    back.Serialize(ar);
    EXPECT_EQ(Texts(back), texts);

    CxxTStringStream stream;
    stream.reserve_more(kCount * 24);
    for (const auto& t : texts)
        stream << t << u'\n';
    std::string_view bytes;
    ASSERT_TRUE(stream.NarrowText(bytes));
    std::size_t at = 0;
    for (const auto& t : texts) {
        ASSERT_EQ(bytes.substr(at, t.size()), std::string(t.begin(), t.end()));
        at += t.size() + 1;
    }
    EXPECT_EQ(at, bytes.size());

    // Advice for blocks of any size and alignment leaves what they hold alone.
    std::vector<unsigned char> block((5u << 20) + 77);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 31);
    for (const std::size_t offset : {0u, 1u, 4095u, 70000u})
        AdviseLargeBlock(block.data() + offset, block.size() - offset);
    AdviseLargeBlock(nullptr, 1u << 30);
    AdviseLargeBlock(block.data(), 10);
    for (std::size_t i = 0; i < block.size(); ++i)
        ASSERT_EQ(block[i], static_cast<unsigned char>(i * 31)) << i;
}

} // namespace cxx_t_string_list_test

// A cell formatted in place is the text the formatter gives, whatever the form and value:
// the forms tables use by the million take a shorter way, every other one the formatter's.
TEST(CxxTStringList, ACellFormattedInPlaceIsTheFormattersText) {
    // The largest finite values give the widest fixed form: 309 integer digits and the sign.
    const double values[] = {0.0,
                             -0.0,
                             0.1,
                             -2.5,
                             1.0 / 3.0,
                             123456789012345678.0,
                             1e300,
                             -1e-300,
                             5e-324,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max()};
    const char16_t* const forms[] = {u"%g",    u"%.17g", u"%.0g",  u"%.3f", u"%.0f",  u"%e",  u"%.60f",
                                     u"%.61g", u"%G",    u"%8.3g", u"%+g",  u"%.3gV", u"%lg", u"%.4e"};
    CxxTStringList list(1);
    for (const double v : values) {
        for (const char16_t* form : forms) {
            SCOPED_TRACE(testing::Message() << Utf16ToUtf8(form) << " of " << v);
            list[0].Format(form, v);
            EXPECT_EQ(std::u16string(list[0]), CxxFormat(form, v));
        }
        for (const int figures : {17, 0, -1, 70}) {
            SCOPED_TRACE(testing::Message() << "%.*g, " << figures << " figures, of " << v);
            list[0].Format(u"%.*g", figures, v);
            EXPECT_EQ(std::u16string(list[0]), CxxFormat(u"%.*g", figures, v));
        }
    }
    // Not a real, or more arguments than the form takes: as the formatter has it.
    list[0].Format(u"%g", 3);
    EXPECT_EQ(std::u16string(list[0]), CxxFormat(u"%g", 3));
    list[0].Format(u"%.*g", 2.5, 1.0);
    EXPECT_EQ(std::u16string(list[0]), CxxFormat(u"%.*g", 2.5, 1.0));
    list[0].Format(u"%g", 1.5, 2.5);
    EXPECT_EQ(std::u16string(list[0]), CxxFormat(u"%g", 1.5, 2.5));

    // Among other texts: a number formatted over and over, longer and shorter, moves to
    // the block's end and back into its own place, and packing the block on the way loses
    // none of its neighbours.
    CxxTStringList row{u"before", u"", u"after"};
    for (int i = 0; i < 3000; ++i) {
        const double v = i % 2 ? 1.0 / (i + 3) : i;
        row[1].Format(u"%.17g", v);
        ASSERT_EQ(std::u16string(row[1]), CxxFormat(u"%.17g", v)) << i;
    }
    EXPECT_EQ(std::u16string(row[0]), u"before");
    EXPECT_EQ(std::u16string(row[2]), u"after");

    // A number copied in place, over a longer one, ends where it ends: the text stored
    // right behind it stays whole, whatever the lengths (the copy goes by blocks of units).
    for (int decimals = 0; decimals < 40; ++decimals) {
        SCOPED_TRACE(testing::Message() << decimals << " decimals");
        CxxTStringList pair(2);
        pair[0].Format(u"%.*f", decimals + 2, -2.0 / 3.0);
        pair[1] = u"neighbour";
        pair[0].Format(u"%.*f", decimals, 2.0 / 3.0);
        EXPECT_EQ(std::u16string(pair[0]), CxxFormat(u"%.*f", decimals, 2.0 / 3.0));
        EXPECT_EQ(std::u16string(pair[1]), u"neighbour");
    }
}
