/*
 * Checks how numbers become text and text becomes numbers, and the unit scaling and rounding used
 * with them. Most tests run a table of inputs and expected results through one function, and a
 * long pseudo-random sweep compares fixed-decimal texts with std::to_chars. Two separators are
 * kept apart throughout: the C locale's, which must have no influence, and the one from the string
 * table, which some formatters show and the parsers accept. Several helpers start from a marker
 * text or value, so that a call that writes nothing can be told from one that writes an empty or
 * zero result.
 */
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "platform/system/Resources.h"
#include "platform/system/Utf.h"
#include "tests/common/CommaSeparator.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

CxxTString Fixed(int width, double value, int decimals) {
    CxxTString s(u"untouched");
    FormatNumberFixed(s, width, value, decimals);
    return s;
}

CxxTString Integer(int width, LONG value) {
    CxxTString s(u"untouched");
    FormatIntegerWidth(s, width, value);
    return s;
}

TEST(CxxNumberFormatTest, FixedDecimalsInAWidth) {
    // Under a locale whose separator is ',' nothing may change.
    LocaleGuard german("de_DE.UTF-8");
    // Without this locale installed the test fails here instead of passing without having met a
    // ',' locale.
    ASSERT_TRUE(german.ok());
    InitNumberText();
    // A width includes room for the terminator: "12345.60" has eight characters and needs 9. At 8
    // one decimal is dropped, at 7 both are, rounding to 12346, and at 6 the result is "#". Width
    // 1 leaves room for the terminator alone, and widths of 0 or less leave the string as it was.
    struct Case {
        int width;
        double value;
        int decimals;
        // Null means that only the length of the text is checked.
        const char16_t* expected;
    } cases[] = {
        {20, 3.14159, 2, u"3.14"},
        {20, -3.14159, 0, u"-3"},
        {6, 12345.6, 2, u"#"},
        {7, 12345.6, 2, u"12346"},
        {8, 12345.6, 2, u"12345.6"},
        {9, 12345.6, 2, u"12345.60"},
        {10, 123456789.0, 2, u"1.23e+08"},
        {10, -123456789.0, 2, u"-1.2e+08"},
        {3, 99, 0, u"99"},
        // Too narrow for the decimals asked: fewer decimals first, never an exponent below 0.
        {4, 1.23456, 6, u"1.2"},
        {2, 5, 0, u"5"},
        {2, 5, 3, u"#"},
        {1, 5, 0, u""},
        {0, 5, 0, u"untouched"},
        {-3, 5, 0, u"untouched"},
        {400, 1e300, 2, nullptr},
        {20, 2.5, -1, u"2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.value << " " << c.decimals);
        CxxTString s = Fixed(c.width, c.value, c.decimals);
        if (c.expected)
            EXPECT_EQ(s, CxxTString(c.expected));
        else
            EXPECT_EQ(s.size(), 304u); // 301 digits, the point and two decimals
    }
    EXPECT_EQ(CxxTString().FormatNumber(2.0 / 3.0, 3), CxxTString(u"0.667"));
}

// A fixed text rounds the number's exact binary value, ties to even, as printf does: the
// halves that are exact, the ones that only look like halves (1.005 is a little below),
// carries through every digit, negative zero and numbers too small to show, and a sweep
// over magnitudes and decimals of numbers like those a recording or a table shows, each
// written over the one before.
TEST(CxxNumberFormatTest, FixedTextsRoundTheExactValue) {
    // The reference text: std::to_chars rounds the exact binary value and ignores the locale. It
    // writes no terminator, so the string is built from the end pointer.
    auto printed = [](double value, int decimals) {
        char text[512];
        auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        return CxxTString().AssignNarrow(std::string(text, r.ptr));
    };
    // One string for all, as a live value's text is made again in its place.
    CxxTString reused;
    // Width 400 is far more than these values need, so the narrowing to fewer decimals or an
    // exponent never takes part.
    auto shown = [&reused](double value, int decimals) {
        FormatNumberWidth(reused, 400, value, decimals);
        return reused;
    };
    // 0.125 and 0.375 are exact halves and go to the even digit, 0.12 and 0.38. 9.95 is stored
    // slightly below its decimal value and gives 9.9, while 0.05 is stored slightly above and
    // gives 0.1. 999.9996 carries through every digit and gains one.
    struct Case {
        double value;
        int decimals;
        const char16_t* expected;
    } cases[] = {
        {0.125, 2, u"0.12"},
        {0.375, 2, u"0.38"},
        {2.5, 0, u"2"},
        {3.5, 0, u"4"},
        {1.005, 2, u"1.00"},
        {1.015, 2, u"1.01"},
        {0.5, 0, u"0"},
        {999.9996, 3, u"1000.000"},
        {9.95, 1, u"9.9"},
        {-0.0, 2, u"-0.00"},
        {-0.004, 2, u"-0.00"},
        {0.0, 0, u"0"},
        {0.05, 1, u"0.1"},
        {-12.345, 2, u"-12.35"},
        {1e-300, 3, u"0.000"},
        {123456789.0, 2, u"123456789.00"},
        {0.1, 15, u"0.100000000000000"},
        {4503599627370495.5, 0, u"4503599627370496"},
        {0.1 + 0.2, 16, u"0.3000000000000000"},
        {1e16, 1, u"10000000000000000.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.decimals);
        EXPECT_EQ(shown(c.value, c.decimals), CxxTString(c.expected));
        // The second call writes the same text over itself and checks the table's expectation
        // against the reference too.
        EXPECT_EQ(shown(c.value, c.decimals), printed(c.value, c.decimals));
    }
    EXPECT_EQ(shown(std::numeric_limits<double>::infinity(), 2),
              printed(std::numeric_limits<double>::infinity(), 2));
    EXPECT_EQ(shown(std::nan(""), 2), printed(std::nan(""), 2));

    // A xorshift generator with a fixed seed repeats the same sequence in each run. The seed must
    // not be 0, since shifts and exclusive-ors would keep it 0 forever.
    std::uint64_t state = 88172645463325252u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int mismatches = 0;
    // Stops after five mismatches, so that a general error doesn't flood the log.
    for (int i = 0; i < 200000 && mismatches < 5; ++i) {
        const int decimals = static_cast<int>(next() % 18);
        // Exponents run from -12 to 17.
        const int exponent = static_cast<int>(next() % 30) - 12;
        // Values on a decimal grid, as readings and times are, and arbitrary ones.
        const double mantissa = static_cast<double>(next() % 2000001) / 1000.0 - 1000.0;
        double value = mantissa * std::pow(10.0, exponent);
        // Every second round uses a random 53-bit integer instead, which a double holds exactly,
        // scaled by a power of two from -100 to -21.
        if (i % 2)
            value = std::ldexp(static_cast<double>(next() >> 11), static_cast<int>(next() % 80) - 100);
        if (shown(value, decimals) != printed(value, decimals)) {
            ++mismatches;
            // Hexadecimal output shows the exact bits, so a failing value can be entered again
            // unchanged.
            ADD_FAILURE() << std::hexfloat << value << " with " << decimals << " decimals";
        }
    }
}

TEST(CxxNumberFormatTest, ShownSeparatorComesFromTheStringTable) {
    CommaSeparator comma;
    EXPECT_EQ(GetDecimalChar(), u',');
    EXPECT_EQ(Fixed(20, 3.14159, 2), CxxTString(u"3,14"));
    // FormatNumberWidth keeps '.' even now, unlike FormatNumberFixed just above and the formatters
    // below.
    CxxTString s;
    FormatNumberWidth(s, 20, 3.14159, 2);
    EXPECT_EQ(s, CxxTString(u"3.14"));
    FormatNumberG(s, 0.5);
    EXPECT_EQ(s, CxxTString(u"0,5"));
    FormatNumberFigures(s, 1234.5678, 6);
    EXPECT_EQ(s, CxxTString(u"1234,57"));
    EXPECT_EQ(Integer(8, 1234567), CxxTString(u"1234567"));
    // Nine digits don't fit into width 8, so the integer falls back to an exponent; seven digits
    // just fit.
    EXPECT_EQ(Integer(8, 123456789), CxxTString(u"1e+08"));

    EXPECT_EQ(ParseNumber(u"2,5"), 2.5);
    double v = 0;
    EXPECT_EQ(TryParseNumber(u"2,5", v), 1);
    EXPECT_EQ(v, 2.5);
    // A '.' is still accepted while ',' is the separator.
    EXPECT_EQ(TryParseNumber(u"1.5", v), 1);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(ParseNumberChecked(u"-0,25", v), 1);
    EXPECT_EQ(v, -0.25);
}

TEST(CxxNumberFormatTest, BuffersAreNeverOverrun) {
    char16_t buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    // A capacity of 4 holds three characters and the terminator, whatever number of figures is
    // asked for. The 'x' in the next element shows that nothing was written past it.
    FormatNumberFigures(buffer, 4, 3.14159265, 10);
    EXPECT_EQ(CxxTString(buffer), CxxTString(u"3.1"));
    EXPECT_EQ(buffer[4], u'x');
    FormatNumberFixed(buffer, 6, 20, 1.5, 1);
    EXPECT_EQ(CxxTString(buffer), CxxTString(u"1.5"));
    // The width limits the text even when the buffer is larger: 100 needs four places with its
    // terminator, 99 needs three.
    FormatIntegerWidth(buffer, 6, 3, 100);
    EXPECT_EQ(CxxTString(buffer), CxxTString(u"#"));
    FormatIntegerWidth(buffer, 6, 3, 99);
    EXPECT_EQ(CxxTString(buffer), CxxTString(u"99"));
}

TEST(CxxNumberFormatTest, IntegersInAWidth) {
    EXPECT_EQ(Integer(3, 99), CxxTString(u"99"));
    EXPECT_EQ(Integer(3, 100), CxxTString(u"#"));
    EXPECT_EQ(Integer(6, 99999), CxxTString(u"99999"));
    // The minus sign takes a place like a digit.
    EXPECT_EQ(Integer(6, -9999), CxxTString(u"-9999"));
    EXPECT_EQ(Integer(1, 0), CxxTString(u"0"));
    EXPECT_EQ(Integer(1, 5), CxxTString(u""));
    EXPECT_EQ(Integer(0, 0), CxxTString(u"untouched"));
    EXPECT_EQ(Integer(12, INT32_MIN), CxxTString(u"-2147483648"));
    // Written over one another, as an item number's text is at every tick.
    CxxTString reused(u"untouched");
    // The sequence makes the text grow, shrink and change sign in place. INT32_MIN is included
    // because its positive counterpart doesn't fit into 32 bits.
    for (LONG v : {998, 999, 1000, 1001, -1001, 7, 0, INT32_MAX, INT32_MIN}) {
        FormatIntegerWidth(reused, 12, v);
        EXPECT_EQ(reused, CxxTString().AssignNarrow(std::to_string(v)));
    }
}

TEST(CxxNumberFormatTest, ReadsNumbersWithoutTheLocale) {
    LocaleGuard german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok());
    EXPECT_EQ(ParseNumber(u"2.5"), 2.5);
    // With '.' as the separator a comma ends the number.
    EXPECT_EQ(ParseNumber(u"2,5"), 2);
    EXPECT_EQ(ParseNumber(u"  -1.5e3xyz"), -1500);
    EXPECT_EQ(ParseNumber(u"abc"), 0);
    // Only the first 19 characters are read.
    EXPECT_EQ(ParseNumber(u"1234567890123456789999"), 1234567890123456789.0);
    // TextToDouble has no such limit and reads all 22 digits. Beyond the range of a double it
    // returns HUGE_VAL, where TryParseNumber refuses.
    EXPECT_EQ(TextToDouble(u"1234567890123456789999"), 1234567890123456789999.0);
    EXPECT_EQ(TextToDouble(u"1e999"), HUGE_VAL);

    struct Case {
        const char16_t* text;
        int ok;
        double value;
    } cases[] = {
        {u" 1.5", 1, 1.5},
        {u"-.5", 1, -0.5},
        {u"2.5e-3", 1, 0.0025},
        {u"1.5 ", 0, 0},
        {u"", 0, 0},
        {u"1.5x", 0, 0},
        {u"inf", 0, 0},
        {u"nan", 0, 0},
        {u"0x10", 0, 0},
        // A number beyond a double is refused rather than read as infinity.
        {u"1e999", 0, 0},
    };
    for (const auto& c : cases) {
        // 7 is a marker: a refused text must leave the variable alone. Leading blanks are
        // accepted, but anything after the number, even a blank, refuses it.
        double v = 7;
        EXPECT_EQ(TryParseNumber(c.text, v), c.ok) << Utf16ToUtf8(c.text);
        EXPECT_EQ(v, c.ok ? c.value : 7) << Utf16ToUtf8(c.text);
    }
}

TEST(CxxNumberFormatTest, UnitFactors) {
    // A positive factor multiplies and a negative one divides by its magnitude, so fractions such
    // as 1/1000 can be written as whole numbers: 1500 with -1000 is 1.5.
    EXPECT_EQ(MultiplyByFactor(3, 60), 180);
    EXPECT_EQ(MultiplyByFactor(1500, -1000), 1.5);
    EXPECT_EQ(DivideByFactor(1.5, -1000), 1500);
    EXPECT_EQ(ScaleByRatio(2, 60, -1000), 120000); // two minutes in milliseconds

    // The result is n times factor b divided by factor c, cut toward zero only at the end: 7 * 3 /
    // 2 gives 10, and 1500 / 1000 * 10 gives 15, not 10. Zero factors leave n as it is, and a
    // result too large for a LONG stops at INT32_MAX.
    struct Case {
        LONG n, b, c, expected;
    } cases[] = {
        {1500, -1000, -10, 15},
        {7, 3, 2, 10},
        {5, 60, 1, 300},
        {300, 1, 60, 5},
        {7, 1, 60, 0},
        {2, 3600, -1000, 7200000},
        {1500, -1000, 1, 1},
        {15, -10, -1000, 1500},
        {7, -3, -2, 4},
        {10, 0, 0, 10},
        {INT32_MAX, 60, -1000, INT32_MAX},
        {INT32_MIN, -1, -1, INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleIntByRatio(c.n, c.b, c.c), c.expected) << c.n << " " << c.b << " " << c.c;

    // Both sides are scaled before comparing: 1500 / 1000 equals 1.5, 60 is below 61, and 2 is
    // above 1.999.
    EXPECT_EQ(CompareScaled(1500, -1000, 1.5, 1), 0);
    EXPECT_EQ(CompareScaled(1, 60, 61, 1), -1);
    EXPECT_EQ(CompareScaled(2, 1, 1999, -1000), 1);
}

TEST(CxxNumberFormatTest, DecimalPlaces) {
    // By magnitude, a fraction gets enough places to reach its first nonzero digit: 1 for 0.25 and
    // 5 for 0.000012. Without it, 0.25 gets 6 places while 0.1 and 0.2 get 1.
    struct Case {
        double value;
        bool byMagnitude;
        int expected;
    } cases[] = {
        {2.0, false, 0}, {0.1, false, 1}, {0.25, true, 1}, {0.25, false, 6},    {0.5, false, 6},
        {0.2, false, 1}, {1e-9, true, 9}, {-5, true, 9},   {0.000012, true, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalPlacesForValue(c.value, c.byMagnitude), c.expected)
            << c.value << " " << c.byMagnitude;

    // The places are those of the scaled number: 1500 / 1000 is 1.5 and needs one, 2000 / 1000 is
    // 2 and needs none.
    EXPECT_EQ(DecimalPlacesForScaled(1500, -1000, false), 1);
    EXPECT_EQ(DecimalPlacesForScaled(2000, -1000, false), 0);
    EXPECT_EQ(DecimalPlacesForScaled(0, -1000, false), 0);
    EXPECT_EQ(DecimalPlacesForScaled(1234567, -1000000, false), 6);
    EXPECT_EQ(DecimalPlacesForScaled(5, 60, false), 0);
    EXPECT_EQ(DecimalPlacesForScaled(8, -4, false), 0);
    EXPECT_EQ(DecimalPlacesForScaled(1, -4, true), 1);
}

TEST(CxxNumberFormatTest, Rounding) {
    EXPECT_EQ(PowerOfTen(0), 1);
    // Exact comparison is possible here because 1e22 is the largest power of ten that a double
    // holds exactly.
    EXPECT_EQ(PowerOfTen(22), 1e22);
    EXPECT_EQ(PowerOfTen(-3), 1e-3);
    EXPECT_EQ(PowerOfTen(5000), HUGE_VAL);
    EXPECT_EQ(PowerOfTen(-5000), 0);

    EXPECT_DOUBLE_EQ(RoundNearestFigures(0.012345, 3), 0.0123);
    // A half goes away from zero here, unlike in the formatted texts, where it goes to the even
    // digit.
    EXPECT_EQ(RoundNearestFigures(-2.5, 1), -3);
    EXPECT_EQ(RoundNearestFigures(123456, 2), 120000);
    EXPECT_EQ(RoundNearestFigures(5e-11, 3), 0);
    EXPECT_EQ(RoundNearestFigures(HUGE_VAL, 3), HUGE_VAL);
    EXPECT_TRUE(std::isnan(RoundFiguresByMode(std::nan(""), 3, 1)));

    // Mode 1 rounds away from zero, 2 toward zero, 3 up and 4 down; 0 and 7 round to the nearest.
    // Tiny excesses are ignored: at two decimals in mode 1, 2.000000001 stays 2.00, while
    // 2.0000001 is far enough above to become 2.01.
    struct Case {
        double value;
        int decimals;
        int mode;
        double expected;
    } cases[] = {
        {2.000000001, 2, 1, 2.00},   {2.0000001, 2, 1, 2.01}, {2.01, 1, 1, 2.1},   {-2.01, 1, 3, -2.0},
        {-2.01, 1, 4, -2.1},         {-2.01, 1, 1, -2.1},     {-2.09, 1, 2, -2.0}, {2.09999999, 1, 2, 2.1},
        {2.25, 1, 0, 2.3},           {-2.25, 1, 7, -2.3},     {2.04, 1, 3, 2.1},   {2.0000000004, 3, 3, 2.0},
        {-2.0000000004, 3, 4, -2.0}, {1e-11, 2, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(RoundDecimalsByMode(c.value, c.decimals, c.mode), c.expected)
            << c.value << " " << c.decimals << " mode " << c.mode;
    }
    EXPECT_DOUBLE_EQ(RoundFiguresByMode(1234, 2, 1), 1300);
    // Two figures mean steps of 100 here. Cutting toward zero would give 1200, but the value is so
    // close to 1300 that it counts as 1300.
    EXPECT_DOUBLE_EQ(RoundFiguresByMode(1299.9999999, 2, 2), 1300);
    EXPECT_DOUBLE_EQ(RoundFiguresByMode(-1234, 2, 3), -1200);
    EXPECT_DOUBLE_EQ(RoundFiguresByMode(-1234, 2, 4), -1300);
}

} // namespace
