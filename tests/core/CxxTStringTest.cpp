/*
 * Pins down the UTF-16 string class and the vectors and streams built on it: stored bytes, field
 * splitting, number parsing, formatting, resource texts and line reading. Most checks run a table
 * of cases through one call. Archive checks use a VectorArchive in memory: one opened for storing
 * collects bytes, and one built from bytes reads them back, raising ArchiveRaised on damaged data.
 * Two tests touch state outside themselves, the process locale and the resource handle. The random
 * stream test uses a fixed seed, so a failure can be repeated.
 */
#include "core/CxxTString.h"
#include "core/CxxArchive.h"
#include "platform/system/Resources.h"
#include "tests/common/TestSupport.h"
#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string_view>

namespace {

std::vector<unsigned char> Stored(const CxxTString& s) {
    VectorArchive ar(true);
    s.Write(ar);
    return ar.bytes;
}

// Checks that reading consumed the whole input, so a reader that stops early or misjudges the
// length fails even when the text looks right. The check is not fatal: the string is still
// returned for the caller to compare.
CxxTString LoadedFrom(std::vector<unsigned char> bytes) {
    VectorArchive ar(std::move(bytes));
    CxxTString s;
    s.Read(ar);
    EXPECT_EQ(ar.pos, ar.bytes.size());
    return s;
}

} // namespace

// A stored text is the marker FF FE FF, a length in units rather than bytes, then the units low
// byte first. "AB" therefore stores length 2 and four bytes of text.
TEST(CxxTString, ArchiveStringFormBytes) {
    EXPECT_EQ(Stored(u""), (std::vector<unsigned char>{0xFF, 0xFE, 0xFF, 0x00}));
    EXPECT_EQ(Stored(u"AB"), (std::vector<unsigned char>{0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0x42, 0x00}));
    EXPECT_EQ(LoadedFrom({0xFF, 0xFE, 0xFF, 0x00}), u"");

    // Lengths on both sides of each change of width. Up to 254 one byte holds the length; 255
    // writes FF and then 16 bits. 65534 already needs FF, FFFF and 32 bits, because FF followed by
    // a 16-bit FFFE would be the same bytes as the marker. 70000 is 0x00011170, stored as 70 11 01
    // 00.
    struct Case {
        std::size_t units;
        std::vector<unsigned char> prefix;
    } cases[] = {
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}},
        {65533, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        CxxTString text(c.units, u'\x263A');
        auto bytes = Stored(text);
        ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.units) << c.units;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.units;
        // U+263A must appear as 3A 26, which proves the byte order of the text itself and not just
        // that of its length.
        EXPECT_EQ(bytes[c.prefix.size()], 0x3A);
        EXPECT_EQ(bytes[c.prefix.size() + 1], 0x26);
        EXPECT_EQ(LoadedFrom(bytes), text) << c.units;
    }
}

TEST(CxxTString, ReadsEightBitStringsAsLatin1) {
    EXPECT_EQ(LoadedFrom({0x03, 0x41, 0xE9, 0x42}), u"A\u00E9B");
    // 16-bit length without the UTF-16 marker counts bytes.
    std::vector<unsigned char> bytes{0xFF, 0x00, 0x01};
    // The length bytes 00 01 are 0x0100, low byte first, so exactly 256 bytes must follow.
    bytes.insert(bytes.end(), 256, 'x');
    EXPECT_EQ(LoadedFrom(bytes), CxxTString(256, u'x'));
}

// The length passes through each width in turn: FF, then FFFF, then FF FF FF 7F, which is
// 0x7FFFFFFF. The four bytes after it make just two units, so Read has to raise.
TEST(CxxTString, HugeStoredLengthIsRefusedBeforeAllocating) {
    // Claims 2^31 - 1 code units but holds four bytes.
    VectorArchive ar(
        std::vector<unsigned char>{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4});
    CxxTString s;
    EXPECT_THROW(s.Read(ar), ArchiveRaised);
}

// Fields count from 0 and a separator inside quotes does not split. The raw form keeps quotes and
// blanks, the trimmed form drops both. A separator at the end opens one more, empty field, and an
// empty line still has field 0.
TEST(CxxTString, FieldsQuotesTrimAndReplace) {
    struct FieldCase {
        const char16_t* line;
        int field;
        bool found;
        const char16_t* raw;
        const char16_t* trimmed;
    } fields[] = {
        {u"a,\"b,c\",d", 1, true, u"\"b,c\"", u"b,c"},
        {u"a,\"b,c\",d", 2, true, u"d", u"d"},
        {u"a,b", 2, false, u"", u""},
        {u"a,", 1, true, u"", u""},
        {u"\"x,y\",z", 0, true, u"\"x,y\"", u"x,y"},
        {u"  one  ,two", 0, true, u"  one  ", u"one"},
        {u"", 0, true, u"", u""},
    };
    for (const auto& c : fields) {
        // The output starts as junk so that a field that is not found, such as field 2 of "a,b",
        // is seen to empty it rather than leave the old text.
        CxxTString line(c.line), out(u"junk");
        EXPECT_EQ(line.GetField(out, u',', c.field), c.found) << std::string(line.begin(), line.end());
        EXPECT_EQ(out, c.raw);
        out = u"junk";
        EXPECT_EQ(line.GetTrimmedField(out, u',', c.field), c.found);
        EXPECT_EQ(out, c.trimmed);
    }

    // Paired quotes are removed wherever they stand, even mid-text. A lone quote makes the call
    // return false and leaves the text as it was.
    struct UnquoteCase {
        const char16_t* in;
        bool ok;
        const char16_t* out;
    } unquotes[] = {
        {u"\"abc\"", true, u"abc"},     {u"abc", true, u"abc"}, {u"ab\"c", false, u"ab\"c"},
        {u"x \"a\" y", true, u"x a y"}, {u"\"\"", true, u""},
    };
    for (const auto& c : unquotes) {
        CxxTString s(c.in);
        EXPECT_EQ(s.Unquote(1), c.ok);
        EXPECT_EQ(s, c.out);
    }

    // Trimming covers Unicode blanks too: the no-break space U+00A0 and the ideographic space
    // U+3000. Each side is trimmed on its own copy, so a call that touches the other end is
    // caught.
    struct TrimCase {
        const char16_t* in;
        const char16_t* right;
        const char16_t* left;
    } trims[] = {
        {u"  ", u"", u""},
        {u"a \t", u"a", u"a \t"},
        {u"\r\n a", u"\r\n a", u"a"},
        {u"", u"", u""},
        {u"\u00A0x\u3000", u"\u00A0x", u"x\u3000"},
    };
    for (const auto& c : trims) {
        CxxTString r(c.in), l(c.in);
        r.TrimRight();
        l.TrimLeft();
        EXPECT_EQ(r, c.right);
        EXPECT_EQ(l, c.left);
    }

    // The search goes on behind the inserted text, so replacing "a" by "aa" in "aa" ends at four
    // letters with a count of 2. An empty search text matches nothing and returns 0, where a naive
    // loop would never end.
    struct ReplaceCase {
        const char16_t* in;
        const char16_t* find;
        const char16_t* with;
        const char16_t* out;
        int count;
    } replaces[] = {
        {u"abab", u"ab", u"x", u"xx", 2},
        {u"aa", u"a", u"aa", u"aaaa", 2},
        {u"abc", u"", u"x", u"abc", 0},
        {u"abc", u"abc", u"", u"", 1},
    };
    for (const auto& c : replaces) {
        CxxTString s(c.in);
        EXPECT_EQ(s.Replace(c.find, c.with), c.count);
        EXPECT_EQ(s, c.out);
    }
}

// German writes a decimal comma, so a parser that followed the locale would accept "1,5" and stop
// at the point in "1.5". Without that locale the test would prove nothing, hence the fatal check.
TEST(CxxTString, ParseDoubleIgnoresTheProcessLocale) {
    LocaleGuard german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok()) << "the de_DE.UTF-8 locale is missing (scripts/install-deps.sh makes it)";
    // Blanks are accepted before the number but not after it. Overflow still counts as success and
    // gives HUGE_VAL, while hexadecimal and a doubled sign are refused.
    struct Case {
        const char16_t* text;
        bool ok;
        double value;
    } cases[] = {
        {u"1.5", true, 1.5},        {u" -2.5e3", true, -2500}, {u"+7", true, 7},   {u"1,5", false, 0},
        {u"1.5x", false, 0},        {u"", false, 0},           {u"  ", false, 0},  {u"1.5 ", false, 0},
        {u"1e999", true, HUGE_VAL}, {u"0x10", false, 0},       {u"+-1", false, 0},
    };
    for (const auto& c : cases) {
        // 42 stands for the caller's earlier value, which a failed parse must leave untouched.
        double v = 42;
        EXPECT_EQ(CxxTString(c.text).ParseDouble(v), c.ok) << std::string(c.text, c.text + 3);
        EXPECT_EQ(v, c.ok ? c.value : 42.0);
    }
    // Still under the German locale: formatting must write a point as well.
    EXPECT_EQ(CxxFormat(u"%.2f|%g|%e", 3.14159, 0.5, 12345.0), u"3.14|0.5|1.234500e+04");
}

TEST(CxxTString, WideningAndNarrowingTouchOnlyTheirUnits) {
    // Every length a number's text takes and past it, so that the short forms and the
    // overlapping last steps all run; guards on both sides catch a step that writes beyond
    // the text, and a unit beyond ASCII at each place must refuse the narrowing.
    for (std::size_t length = 0; length <= 40; ++length) {
        SCOPED_TRACE(length);
        std::string bytes;
        // Odd places hold bytes from 0xC1 up, which are negative where char is signed. Each must
        // widen to the unit of the same value, 0xC1 to 0x00C1, and not be sign-extended to 0xFFC1.
        for (std::size_t k = 0; k < length; ++k)
            bytes += static_cast<char>(k % 2 ? 0xC0 + k : '0' + k % 10);
        // One guard unit stands at each end, and the text is written from index 1.
        std::u16string wide(length + 2, u'#');
        CxxWidenBytes(bytes.data(), length, wide.data() + 1);
        std::u16string want = u"#";
        for (unsigned char b : bytes)
            want += static_cast<char16_t>(b);
        EXPECT_EQ(wide, want + u"#");

        std::u16string ascii;
        for (std::size_t k = 0; k < length; ++k)
            ascii += static_cast<char16_t>(u'a' + k % 26);
        std::string narrow(length + 2, '#');
        ASSERT_TRUE(CxxNarrowAscii(ascii.data(), length, narrow.data() + 1));
        EXPECT_EQ(narrow, "#" + std::string(ascii.begin(), ascii.end()) + "#");
        for (std::size_t at = 0; at < length; ++at) {
            // U+0080 is the first value beyond ASCII. U+0100 has a low byte of zero, so a check
            // that looked at low bytes alone would let it through.
            for (const char16_t beyond : {u'\u0080', u'\u00E9', u'\u0100', u'\u20AC'}) {
                std::u16string bad = ascii;
                bad[at] = beyond;
                std::string out(length, '\0');
                EXPECT_FALSE(CxxNarrowAscii(bad.data(), length, out.data())) << at;
            }
        }
    }
    // A superscript two behind a valid number must fail the whole parse, not be dropped or taken
    // for a digit.
    double v = 0;
    EXPECT_FALSE(CxxTString(u"1.5\u00B2").ParseDouble(v));
    EXPECT_TRUE(CxxTString(u"  -0.00012345678901234567").ParseDouble(v));
    EXPECT_EQ(v, -0.00012345678901234567);
}

// Reading stops at the first unit that is not a digit, and a text without leading digits gives 0.
// 99999999999 does not fit 32 bits and is held at 0xFFFFFFFF instead of wrapping.
TEST(CxxTString, ToULong) {
    EXPECT_EQ(CxxTString(u"123abc").ToULong(), 123u);
    EXPECT_EQ(CxxTString(u"abc").ToULong(), 0u);
    EXPECT_EQ(CxxTString(u"  42").ToULong(), 42u);
    EXPECT_EQ(CxxTString(u"99999999999").ToULong(), 0xFFFFFFFFu);
}

// Arguments carry their own type, so a mismatch is defined: %s given 12 prints "12", and missing
// arguments print as 0 or as nothing. %n takes its argument but writes nothing, so 3 is skipped
// and 4 printed. A null text prints "(null)", and a single % at the end is kept.
TEST(CxxTString, FormatConversions) {
    struct Case {
        CxxTString got;
        const char16_t* want;
    } cases[] = {
        {CxxFormat(u"%s=%d", u"x", 5), u"x=5"},
        {CxxFormat(u"[%5d|%-5d|%05d]", 42, 42, -42), u"[   42|42   |-0042]"},
        {CxxFormat(u"%u %x %X %#x %o", -1, 255, 255, 255, 8), u"4294967295 ff FF 0xff 10"},
        {CxxFormat(u"%ld %li %lld", 7L, -7L, 1LL << 40), u"7 -7 1099511627776"},
        {CxxFormat(u"%c%c", u'\u00E9', 'A'), u"\u00E9A"},
        {CxxFormat(u"%*.*f", 8, 3, 2.5), u"   2.500"},
        {CxxFormat(u"%g %g %g", 1e-5, 123456789.0, 100.0), u"1e-05 1.23457e+08 100"},
        {CxxFormat(u"%+.1e %E", 1234.5, 0.25), u"+1.2e+03 2.500000E-01"},
        {CxxFormat(u"%#g", 1.0), u"1.00000"},
        {CxxFormat(u"100%%"), u"100%"},
        {CxxFormat(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)"},
        {CxxFormat(u"%S|%hs", "narrow", "also"), u"narrow|also"},
        {CxxFormat(u"%.2s", u"abcdef"), u"ab"},
        {CxxFormat(u"%d %s"), u"0 "},
        {CxxFormat(u"%s", 12), u"12"},
        {CxxFormat(u"%f", std::nan("")), u"nan"},
        {CxxFormat(u"%5.1f%%", -0.04), u" -0.0%"},
        {CxxFormat(u"%n%d", 3, 4), u"4"},
        {CxxFormat(u"end %"), u"end %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);

    // Large precisions are honoured, not cut off at a fixed buffer.
    std::u16string wide;
    // 1e300 has 301 digits before the point, so with the point and 200 decimals the text has 502
    // units. A double this large is a whole number, so its decimals are zeros.
    CxxFormatArg big300(1e300);
    CxxFormatAppend(wide, u"%.200f", &big300, 1);
    EXPECT_EQ(wide.size(), 301u + 1 + 200);
    EXPECT_EQ(wide.substr(0, 5), u"10000");
    EXPECT_EQ(wide.substr(wide.size() - 3), u"000");

    CxxTString s(u"a");
    s.AppendFormat(u"%d", 1);
    EXPECT_EQ(s, u"a1");
    // Results are limited to 1023 units, never splitting a surrogate pair.
    CxxTString big(2000, u'x');
    EXPECT_EQ(CxxFormat(u"%s", big).size(), 1023u);
    CxxTString pairs;
    // Each character takes two units, 1200 in total. A cut at 1023 would fall inside a pair, so
    // the result steps back to 1022 units, 511 whole pairs, and must end in a low surrogate.
    for (int i = 0; i < 600; ++i)
        pairs += u"\U0001F600";
    CxxTString cut = CxxFormat(u"%s", pairs);
    EXPECT_EQ(cut.size(), 1022u);
    EXPECT_TRUE(cut.back() >= 0xDC00 && cut.back() <= 0xDFFF);
}

// Case folding reaches beyond ASCII, as the accented letters show, and a text sorts after its own
// prefix. Contains, by contrast, does tell case apart.
TEST(CxxTString, CaseInsensitiveCompare) {
    EXPECT_EQ(CxxTString(u"SRun").CompareNoCase(u"srun"), 0);
    EXPECT_EQ(CxxTString(u"\u00C9t\u00E9").CompareNoCase(u"\u00E9T\u00C9"), 0);
    EXPECT_LT(CxxTString(u"abc").CompareNoCase(u"ABD"), 0);
    EXPECT_GT(CxxTString(u"abcd").CompareNoCase(u"ABC"), 0);
    EXPECT_TRUE(CxxTString(u"hello").Contains(u"ell"));
    EXPECT_FALSE(CxxTString(u"hello").Contains(u"ELL"));
}

TEST(CxxTString, LoadResourceTextGrowsPastItsBuffer) {
    std::u16string longText(700, u'q');
    // The table holds the pointer from longText.c_str(), so longText must stay alive and unchanged
    // while the module is in use.
    const ResStringEntry entries[] = {{5, u"five", 4}, {9, longText.c_str(), 700}};
    const ResourceModule module{"test", entries, 2};
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(&module);
    CxxTString s;
    EXPECT_TRUE(s.LoadResourceText(5));
    EXPECT_EQ(s, u"five");
    EXPECT_TRUE(s.LoadResourceText(9));
    EXPECT_EQ(s, longText);
    // An unknown id returns false and also clears the text left from the previous load.
    EXPECT_FALSE(s.LoadResourceText(6));
    EXPECT_EQ(s, u"");
    // The handle outlives this test, so it is put back before the program's own table is read. The
    // checks above are not fatal, so this line is reached even when one of them fails.
    AfxSetResourceHandle(previous);
    // The program's own table.
    EXPECT_TRUE(s.LoadResourceText(26110));
    EXPECT_EQ(s, u".");
}

// CR LF, a lone CR and a lone LF each end one line, and CR LF must not yield an empty line in
// between. The later streams pass an explicit length of 6, since a plain literal would lose the
// zero at its end.
TEST(CxxTString, ReadWideLineReturnsTheLastLineToo) {
    CxxTStringStream in(u"a\r\nb\rc\nd");
    CxxTString line;
    std::vector<CxxTString> lines;
    while (ReadWideLine(in, line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<CxxTString>{u"a", u"b", u"c", u"d"}));

    // Our text files end with one zero after the last line break: no extra line.
    CxxTStringStream terminated(std::u16string(u"x,y\r\n\0", 6));
    lines.clear();
    while (ReadWideLine(terminated, line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<CxxTString>{u"x,y"}));

    // Without a final line break, the zero is dropped from the last row and the row kept.
    CxxTStringStream unterminated(std::u16string(u"r1\nr2\0", 6));
    lines.clear();
    while (ReadWideLine(unterminated, line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<CxxTString>{u"r1", u"r2"}));

    // After a CR the reader has to look for an LF and meets the end instead. The line still
    // counts, and the next call reports that nothing is left.
    CxxTStringStream crAtEnd(u"z\r");
    EXPECT_TRUE(ReadWideLine(crAtEnd, line));
    EXPECT_EQ(line, u"z");
    EXPECT_FALSE(ReadWideLine(crAtEnd, line));
}

TEST(CxxTString, StreamsCountAndRewind) {
    CxxTStringStream s;
    s << u"abc" << u'd';
    EXPECT_EQ(s.get(), u'a');
    // One unit has already been read, yet the count covers the whole text. Afterwards the read
    // position is at the start and the stream is good, so a caller can count first and then read.
    EXPECT_EQ(CountStreamChars(s), 4u);
    EXPECT_EQ(s.tellg(), 0u);
    EXPECT_TRUE(s.good());
    CxxStringStream n("xyz");
    EXPECT_EQ(CountStreamChars(n), 3u);
    // Text given at construction is kept and writing goes on behind it; a default
    // std::stringstream would overwrite it from the start.
    n << "w";
    EXPECT_EQ(n.str(), "xyzw");
}

TEST(CxxTStringVector, TrailingEmptyEntriesAreNotStoredButComeBack) {
    CxxTStringVector v{u"a", u"", u"c", u"", u""};
    VectorArchive out(true);
    v.Serialize(out);
    // Class header, then capacity, size 5, used 3.
    std::size_t header = 4 + std::string("CxxTStringVector").size();
    // Fatal, because u32 below indexes the bytes without a check of its own.
    ASSERT_GE(out.bytes.size(), header + 12);
    // Joins four bytes, low byte first: 05 00 00 00 gives 5. The bytes promote to int, so the
    // result compares with plain int literals.
    auto u32 = [&](std::size_t at) {
        return out.bytes[at] | (out.bytes[at + 1] << 8) | (out.bytes[at + 2] << 16) |
               (out.bytes[at + 3] << 24);
    };
    EXPECT_EQ(u32(header + 4), 5);
    EXPECT_EQ(u32(header + 8), 3);

    VectorArchive in(out.bytes);
    // Starts with an entry of its own, to show that reading replaces the contents rather than
    // adding to them.
    CxxTStringVector back{u"old"};
    back.Serialize(in);
    EXPECT_EQ(back, v);
}

TEST(CxxTStringVector, EightBitEntriesReadToTheLastByte) {
    // As another program writes it, in the 8-bit string form: the data ends with the last
    // stored string, whose length byte is all there is of it.
    std::vector<unsigned char> bytes{0xFF, 0xFF, 0x01, 0x00, 0x10, 0x00};
    for (char c : std::string("CxxTStringVector"))
        bytes.push_back(static_cast<unsigned char>(c));
    // Capacity 4, size 4 and used 3, then three strings: an empty one, "Q" and another empty one.
    // The fourth entry is not stored and must come back from the size alone.
    for (int b : {4, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0x00, 0x01, int('Q'), 0x00})
        bytes.push_back(static_cast<unsigned char>(b));
    VectorArchive in(bytes);
    std::unique_ptr<CxxTStringVector> v = ArchiveReadOwnedPtr<CxxTStringVector>(in);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(*v, (CxxTStringVector{u"", u"Q", u"", u""}));
    EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST(CxxTStringVector, DamagedCountsAreRefusedWithoutAllocating) {
    // Builds a stored vector with the given counts but writes at most two texts, so a large used
    // count is not backed by data.
    auto make = [](std::uint32_t size, std::uint32_t used) {
        VectorArchive ar(true);
        ar.SerializeClass(CxxTStringVector::Creator());
        ar.WriteUInt32(0xFFFFFFFF); // capacity hint: never trusted
        ar.WriteUInt32(size);
        ar.WriteUInt32(used);
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(used, 2); ++i)
            CxxTString(u"x").Write(ar);
        return ar.bytes;
    };
    // Used may not exceed size, as in 3 of 2, and a size of 0x80000000 is refused whatever the
    // used count says.
    struct Case {
        std::uint32_t size, used;
    } bad[] = {{2, 3}, {0x80000000u, 0}, {0x80000000u, 2}, {10, 0x7FFFFFFF}};
    for (const auto& c : bad) {
        VectorArchive in(make(c.size, c.used));
        CxxTStringVector v;
        // Just ArchiveRaised is caught, so a std::bad_alloc from believing a count would fail the
        // test instead of passing as a refusal.
        try {
            v.Serialize(in);
            ADD_FAILURE() << "size " << c.size << " used " << c.used << " was accepted";
        } catch (const ArchiveRaised& e) {
            EXPECT_EQ(e.code, CxxArchive::kErrorFormat);
        }
    }
    // Sound counts with the same huge capacity hint must still load, so the hint alone does not
    // cause a refusal.
    VectorArchive ok(make(4, 2));
    CxxTStringVector v;
    v.Serialize(ok);
    EXPECT_EQ(v, (CxxTStringVector{u"x", u"x", u"", u""}));
}

// A wide stream holds ASCII as bytes until something needs its units; whatever is done to
// it, it must behave as a stream that held units from the start.
TEST(CxxTString, StreamsHoldingBytesBehaveAsStreamsOfUnits) {
    // Both streams get the same operations, with each random value drawn once and shared. State is
    // compared after each step, so a failure names the step that parted them.
    std::mt19937 random(49);
    for (int round = 0; round < 200; ++round) {
        CxxTStringStream bytes;
        CxxTStringStream units{std::u16string()};
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(::testing::Message() << "round " << round << " step " << step);
            const unsigned op = random() % 12;
            if (op <= 4) {
                // Mostly ASCII pieces; some with a character beyond it, a zero or a break.
                std::u16string piece(random() % 6, u'a');
                for (auto& c : piece)
                    c = static_cast<char16_t>(u'0' + random() % 40);
                if (op == 4 && !piece.empty())
                    piece[random() % piece.size()] = random() % 2 ? u'\u00E9' : u'\0';
                bytes << piece;
                units << piece;
            } else if (op == 5) {
                // 0x7F is the highest ASCII value, the last one that can still be held as a byte.
                bytes.put(u'\x7F');
                units.put(u'\x7F');
            } else if (op == 6) {
                EXPECT_EQ(bytes.get(), units.get());
            } else if (op == 7) {
                EXPECT_EQ(bytes.peek(), units.peek());
                bytes.unget();
                units.unget();
            } else if (op == 8) {
                // The position may lie one past the end, at size + 1. Clearing both streams
                // afterwards keeps a failed state from blocking the rest of the round.
                const std::size_t at = random() % (units.size() + 2);
                bytes.seekg(at);
                units.seekg(at);
                bytes.clear();
                units.clear();
            } else if (op == 9) {
                // A write before the end replaces what is there.
                const std::size_t at = random() % (units.size() + 1);
                bytes.seekp(at);
                units.seekp(at);
            } else if (op == 10) {
                bytes.reserve_more(random() % 100);
                units.reserve_more(random() % 100);
            } else if (random() % 4 == 0) {
                EXPECT_EQ(bytes.str(), units.str());
            }
            // Fatal, since later steps pick positions for both streams from the size of one.
            ASSERT_EQ(bytes.size(), units.size());
            EXPECT_EQ(bytes.tellg(), units.tellg());
            EXPECT_EQ(bytes.tellp(), units.tellp());
            EXPECT_EQ(bytes.good(), units.good());
        }
        EXPECT_EQ(bytes.str(), units.str());
    }

    std::string_view held;
    CxxTStringStream ascii;
    ascii << u"1.5,2\r\n";
    // The result is a view, not a copy, so it is compared before the next write. Once a degree
    // sign arrives the narrow form is refused, while str() still returns the whole text.
    ASSERT_TRUE(ascii.NarrowText(held));
    EXPECT_EQ(held, "1.5,2\r\n");
    ascii << u"\u00B0";
    EXPECT_FALSE(ascii.NarrowText(held));
    EXPECT_EQ(ascii.str(), u"1.5,2\r\n\u00B0");
}
