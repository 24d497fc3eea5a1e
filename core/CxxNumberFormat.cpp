#include "core/CxxNumberFormat.h"

#include "core/CxxGlobal.h"
#include "resources/resource.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <iterator>
#include <string>

namespace {

// The separator may be read by worker threads that format numbers; it changes only at
// start-up (and in tests), so relaxed atomics are enough.
std::atomic<char16_t> g_decimalChar{u'.'};
std::atomic<bool> g_numberTextDone{false};

bool LocaleDecimal() {
    return g_decimalChar.load(std::memory_order_relaxed) != u'.';
}

void MapFirst(char16_t* text, char16_t from, char16_t to) {
    if (!text)
        return;
    for (; *text; ++text) {
        if (*text == from) {
            *text = to;
            return;
        }
    }
}

void MapFirst(CxxTString& text, char16_t from, char16_t to) {
    auto pos = text.find(from);
    if (pos != CxxTString::npos)
        text[pos] = to;
}

// --- narrow number texts -------------------------------------------------------------------
// Numbers are printed as ASCII first (std::to_chars writes what printf writes in the "C"
// locale, two-digit exponents included) and widened into the caller's output.

constexpr int kMaxPrecision = 340;
// Sign, 309 integer digits, the point and the most decimals allowed.
constexpr std::size_t kNarrowSize = 720;

struct NarrowText {
    enum State { Untouched, Text };
    State state = Untouched;
    char text[kNarrowSize];
    std::size_t length = 0;

    void Set(const char* s) {
        length = std::char_traits<char>::length(s);
        std::copy(s, s + length, text);
        state = Text;
    }
    void Fixed(double v, int decimals) {
        decimals = std::clamp(decimals, 0, kMaxPrecision);
        if (!FixedByScaling(v, decimals))
            Print(v, std::chars_format::fixed, decimals);
    }
    // The fixed text of the common number: at most 15 decimals, below 2^52 once scaled. One
    // multiplication rounds the exact product by at most half its last place, so whenever
    // the scaled number lies more than 2^-49 of itself away from a tie, it rounds to the same
    // integer as the exact product would; nearer, the product's exact error decides. The
    // text is what to_chars writes, without its long exact arithmetic: live values are
    // worded at every tick of a recording and every cell of a table. Anything else, false.
    bool FixedByScaling(double v, int decimals);
    // printf's %.*g: a precision of 0 means 1, a negative one means the default 6.
    void General(double v, int figures) {
        if (figures < 0)
            figures = 6;
        Print(v, std::chars_format::general, std::clamp(figures, 1, kMaxPrecision));
    }
    void Print(double v, std::chars_format format, int precision) {
        auto r = std::to_chars(text, text + kNarrowSize, v, format, precision);
        length = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - text) : 0;
        state = Text;
    }
};

// The exact decimal powers the field widths are measured against.
constexpr double kPowersOfTen[50] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16,
    1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33,
    1e34, 1e35, 1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47, 1e48, 1e49};

// Room for the longest text FixedByScaling makes: a sign, 16 digits, a point and more
// zeros in front of short numbers with many decimals.
constexpr int kScaledTextSize = 40;

// The fixed text of v with `decimals` decimals, the point written as `point`, at the end
// of text; where it begins, or null where one multiplication does not settle it.
template <class Char>
Char* FixedByScaling(double v, int decimals, Char (&text)[kScaledTextSize], Char point) {
    // Up to 10^15 the powers are exact and an integer below 2^52 has at most 16 digits.
    if (decimals < 0 || decimals > 15)
        return nullptr;
    const double scaled = std::fabs(v) * kPowersOfTen[decimals];
    if (!(scaled < 0x1p52)) // NaN and infinities as well
        return nullptr;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole; // exact below 2^52
    bool up = fraction > 0.5;
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-49) {
        // Close to a tie (0.05 to one decimal is one): the product's rounding error, exact
        // by the fused multiply-add, tells on which side of it the exact product lies; an
        // exact tie goes to the even neighbour.
        const double error = std::fma(std::fabs(v), kPowersOfTen[decimals], -scaled);
        const double beyond = (fraction - 0.5) + error; // its sign is that of the exact sum
        up = beyond > 0 || (beyond == 0 && std::fmod(whole, 2.0) != 0);
    }
    std::uint64_t n = static_cast<std::uint64_t>(whole) + (up ? 1 : 0);
    // Backwards from the end: the decimals, the point, at least one digit, the sign.
    Char* p = text + kScaledTextSize;
    for (int i = 0; i < decimals; ++i, n /= 10)
        *--p = static_cast<Char>('0' + n % 10);
    if (decimals > 0)
        *--p = point;
    do {
        *--p = static_cast<Char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (std::signbit(v))
        *--p = '-';
    return p;
}

bool NarrowText::FixedByScaling(double v, int decimals) {
    char scaled[kScaledTextSize];
    const char* begin = ::FixedByScaling(v, decimals, scaled, '.');
    if (!begin)
        return false;
    length = static_cast<std::size_t>(scaled + kScaledTextSize - begin);
    std::copy(begin, static_cast<const char*>(scaled + kScaledTextSize), text);
    state = Text;
    return true;
}

void Emit(const NarrowText& n, bool localeSeparator, CxxTString& out) {
    if (n.state == NarrowText::Untouched)
        return;
    out.assign(n.length, u'\0');
    for (std::size_t i = 0; i < n.length; ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(n.text[i]));
    if (localeSeparator)
        DecimalPointToLocale(out);
}

void Emit(const NarrowText& n, bool localeSeparator, char16_t* buffer, std::size_t size) {
    if (n.state == NarrowText::Untouched || !buffer || size == 0)
        return;
    std::size_t len = std::min(n.length, size - 1);
    for (std::size_t i = 0; i < len; ++i)
        buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(n.text[i]));
    buffer[len] = 0;
    if (localeSeparator)
        DecimalPointToLocale(buffer);
}

// Whether |value| < 10^digits, the test of "fits in that many integer digits". A negative
// count of digits never fits, so the caller tries fewer decimals.
bool FitsDigits(double magnitude, std::int64_t digits) {
    if (digits < 0)
        return false;
    double limit = digits < 50 ? kPowersOfTen[digits] : PowerOfTen(static_cast<int>(digits));
    return magnitude < limit;
}

// What a value that fits nowhere shows: a shorter general form, "#", or nothing.
void Overflow(NarrowText& n, std::int64_t width, std::int64_t sign, double value) {
    std::int64_t figures = width - sign - 7;
    if (figures > 0)
        n.General(value, static_cast<int>(std::min<std::int64_t>(figures, kMaxPrecision)));
    else if (width > 1)
        n.Set("#");
    else if (width == 1)
        n.Set("");
}

// The decimals a fixed text of value in width characters has: those asked, fewer when the
// integer part needs their room; -1 when not even none fit.
std::int64_t FixedDecimalsInWidth(int width, double value, int decimals) {
    const std::int64_t w = width;
    const std::int64_t s = value < 0 ? 1 : 0;
    std::int64_t d = decimals;
    std::int64_t p = d <= 0 ? w - s - 1 : w - s - d - 2;
    // Integer budgets below zero never fit: skip straight to the first that could.
    if (d >= 0 && p < 0) {
        d += p;
        p = 0;
    }
    const double magnitude = std::fabs(value);
    for (; d >= 0; --d, ++p)
        if (p >= 308 || FitsDigits(magnitude, p))
            return d;
    return -1;
}

NarrowText FixedInWidth(int width, double value, int decimals) {
    NarrowText n;
    const std::int64_t d = FixedDecimalsInWidth(width, value, decimals);
    if (d >= 0)
        n.Fixed(value, static_cast<int>(std::min<std::int64_t>(d, kMaxPrecision)));
    else
        Overflow(n, width, value < 0 ? 1 : 0, value);
    return n;
}

// A fixed text straight into the caller's string where one multiplication settles it, as
// the live values of a recording and the cells of a table mostly are.
// Text that is mostly the length it was (a live value's, shown again) is overwritten in
// place.
void Place(CxxTString& out, const char16_t* begin, const char16_t* end) {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    if (out.size() != length) {
        out.assign(begin, length);
        return;
    }
    for (std::size_t i = 0; i < length; ++i)
        out[i] = begin[i];
}

void EmitFixed(int width, double value, int decimals, bool localeSeparator, CxxTString& out) {
    const std::int64_t d = FixedDecimalsInWidth(width, value, decimals);
    char16_t text[kScaledTextSize];
    const char16_t point = localeSeparator ? GetDecimalChar() : u'.';
    if (const char16_t* begin = d >= 0 ? FixedByScaling(value, static_cast<int>(d), text, point) : nullptr) {
        Place(out, begin, text + kScaledTextSize);
        return;
    }
    Emit(FixedInWidth(width, value, decimals), localeSeparator, out);
}

NarrowText IntegerInWidth(int width, LONG value) {
    NarrowText n;
    const std::int64_t w = width;
    const std::int64_t v = value;
    const std::int64_t s = v < 0 ? 1 : 0;
    const std::int64_t p = w - s - 1;
    if (p >= 308 || FitsDigits(static_cast<double>(v < 0 ? -v : v), p)) {
        char* end = std::to_chars(n.text, n.text + kNarrowSize, v).ptr;
        n.length = static_cast<std::size_t>(end - n.text);
        n.state = NarrowText::Text;
        return n;
    }
    Overflow(n, w, s, static_cast<double>(v));
    return n;
}

locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The extent of a decimal number at `i`: digits, an optional fraction, an optional
// exponent with digits. Returns the end, or `i` when no digit of a mantissa is there.
std::size_t DecimalExtent(std::u16string_view t, std::size_t i) {
    std::size_t k = i;
    bool digits = false;
    while (k < t.size() && IsDigit(t[k])) {
        ++k;
        digits = true;
    }
    if (k < t.size() && t[k] == u'.') {
        ++k;
        while (k < t.size() && IsDigit(t[k])) {
            ++k;
            digits = true;
        }
    }
    if (!digits)
        return i;
    if (k < t.size() && (t[k] == u'e' || t[k] == u'E')) {
        std::size_t e = k + 1;
        if (e < t.size() && (t[e] == u'+' || t[e] == u'-'))
            ++e;
        if (e < t.size() && IsDigit(t[e])) {
            while (e < t.size() && IsDigit(t[e]))
                ++e;
            k = e;
        }
    }
    return k;
}

// 10^e by multiplying or dividing by 10, eight powers at a time, in extended precision.
long double PowerOfTenExtended(int exponent) {
    // Beyond these every double result is infinity or zero already.
    exponent = std::clamp(exponent, -400, 400);
    long double r = 1.0L;
    if (exponent >= 0) {
        for (; exponent >= 8; exponent -= 8)
            r *= 1e8L;
        for (; exponent > 0; --exponent)
            r *= 10.0L;
    } else {
        for (; exponent <= -8; exponent += 8)
            r /= 1e8L;
        for (; exponent < 0; ++exponent)
            r /= 10.0L;
    }
    return r;
}

// Rounds a non-negative scaled magnitude (modes 1, 2 and nearest) or a signed scaled value
// (modes 3 and 4) to a whole number.
double RoundScaled(double v, int mode) {
    constexpr double kTolerance = 1e-6;
    switch (mode) {
    case kRoundUp:
    case kRoundCeiling: {
        double f = std::floor(v);
        return v - f < kTolerance ? f : f + 1.0;
    }
    case kRoundDown:
    case kRoundFloor: {
        double c = std::ceil(v);
        return c - v < kTolerance ? c : std::floor(v);
    }
    default:
        return std::floor(v + 0.5);
    }
}

bool SignedMode(int mode) {
    return mode == kRoundCeiling || mode == kRoundFloor;
}

// Rounds the magnitude m (already scaled by 10^-k) by the mode, puts the sign of the value
// back (modes 3 and 4 round the signed value) and scales back by 10^k.
double RoundScaledMagnitude(double value, double m, int k, int mode) {
    const bool negative = value < 0;
    double whole;
    if (SignedMode(mode))
        whole = RoundScaled(negative ? -m : m, mode);
    else
        whole = negative ? -RoundScaled(m, mode) : RoundScaled(m, mode);
    return static_cast<double>(static_cast<long double>(whole) * PowerOfTenExtended(k));
}

double RoundFigures(double value, int figures, int mode) {
    const double m0 = std::fabs(value);
    if (!std::isfinite(value) || m0 < 1e-10)
        return std::isfinite(value) ? 0.0 : value;
    const double low = PowerOfTen(figures - 1);
    const double high = PowerOfTen(figures);
    double m = m0;
    int k = 0;
    while (m < low) {
        m *= 10.0;
        --k;
    }
    while (m > high) {
        m /= 10.0;
        ++k;
    }
    return RoundScaledMagnitude(value, m, k, mode);
}

LONG Saturate(std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// --- decimal separator -------------------------------------------------------------------

int InitNumberText() {
    if (g_numberTextDone.load(std::memory_order_acquire))
        return 1;
    CxxTString text;
    if (!CxxMessages().LoadText(IDS_DECIMAL_SEPARATOR, text))
        text.clear();
    char16_t c = text.empty() ? u'.' : static_cast<char16_t>(text[0] & 0xFF);
    // A separator of NUL would end every number text; keep the point then.
    g_decimalChar.store(c ? c : u'.', std::memory_order_relaxed);
    g_numberTextDone.store(true, std::memory_order_release);
    return 1;
}

void ResetNumberText() {
    g_decimalChar.store(u'.', std::memory_order_relaxed);
    g_numberTextDone.store(false, std::memory_order_release);
}

char16_t GetDecimalChar() {
    return g_decimalChar.load(std::memory_order_relaxed);
}

void DecimalPointToLocale(char16_t* text) {
    if (LocaleDecimal())
        MapFirst(text, u'.', GetDecimalChar());
}

void DecimalPointToLocale(CxxTString& text) {
    if (LocaleDecimal())
        MapFirst(text, u'.', GetDecimalChar());
}

void LocaleDecimalToPoint(char16_t* text) {
    if (LocaleDecimal())
        MapFirst(text, GetDecimalChar(), u'.');
}

void LocaleDecimalToPoint(CxxTString& text) {
    if (LocaleDecimal())
        MapFirst(text, GetDecimalChar(), u'.');
}

// --- formatting ----------------------------------------------------------------------------

void FormatNumberG(CxxTString& out, double value) {
    NarrowText n;
    n.General(value, 6);
    Emit(n, true, out);
}

void FormatNumberG(char16_t* buffer, std::size_t size, double value) {
    NarrowText n;
    n.General(value, 6);
    Emit(n, true, buffer, size);
}

void FormatNumberFigures(CxxTString& out, double value, int figures) {
    NarrowText n;
    n.General(value, figures);
    Emit(n, true, out);
}

void FormatNumberFigures(char16_t* buffer, std::size_t size, double value, int figures) {
    NarrowText n;
    n.General(value, figures);
    Emit(n, true, buffer, size);
}

void FormatNumberFixed(CxxTString& out, int width, double value, int decimals) {
    EmitFixed(width, value, decimals, true, out);
}

void FormatNumberFixed(char16_t* buffer, std::size_t size, int width, double value, int decimals) {
    Emit(FixedInWidth(width, value, decimals), true, buffer, size);
}

void FormatNumberWidth(CxxTString& out, int width, double value, int decimals) {
    EmitFixed(width, value, decimals, false, out);
}

void FormatNumberWidth(char16_t* buffer, std::size_t size, int width, double value, int decimals) {
    Emit(FixedInWidth(width, value, decimals), false, buffer, size);
}

void FormatIntegerWidth(CxxTString& out, int width, LONG value) {
    // Straight into the caller's string: the item numbers of a recording are shown so at
    // every tick.
    const std::int64_t v = value;
    const std::int64_t room = static_cast<std::int64_t>(width) - (v < 0 ? 1 : 0) - 1;
    std::uint64_t n = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    if (room < 308 && !FitsDigits(static_cast<double>(n), room)) {
        Emit(IntegerInWidth(width, value), true, out);
        return;
    }
    char16_t text[24];
    char16_t* p = std::end(text);
    do {
        *--p = static_cast<char16_t>(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (v < 0)
        *--p = u'-';
    Place(out, p, std::end(text));
}

void FormatIntegerWidth(char16_t* buffer, std::size_t size, int width, LONG value) {
    Emit(IntegerInWidth(width, value), true, buffer, size);
}

CxxTString& CxxTString::FormatNumber(double value, int decimals) {
    FormatNumberFixed(*this, 19, value, decimals);
    return *this;
}

// --- reading -------------------------------------------------------------------------------

bool ScanDecimalText(std::u16string_view text, double& value, std::size_t& consumed, bool& rangeError) {
    value = 0.0;
    consumed = 0;
    rangeError = false;
    std::size_t i = 0;
    while (i < text.size() && CxxIsSpace(text[i]))
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    std::size_t end = DecimalExtent(text, i);
    if (end == i)
        return false;
    std::string ascii;
    ascii.reserve(end - start);
    for (std::size_t k = start; k < end; ++k)
        ascii += static_cast<char>(text[k]);
    char* stop = nullptr;
    errno = 0;
    locale_t c = CLocale();
    value = c ? strtod_l(ascii.c_str(), &stop, c) : std::strtod(ascii.c_str(), &stop);
    rangeError = errno == ERANGE;
    consumed = start + static_cast<std::size_t>(stop - ascii.c_str());
    return consumed > start;
}

double TextToDouble(std::u16string_view text) {
    double v;
    std::size_t consumed;
    bool range;
    ScanDecimalText(text, v, consumed, range);
    return v;
}

double ParseNumber(std::u16string_view text) {
    CxxTString t(text.substr(0, 19));
    LocaleDecimalToPoint(t);
    return TextToDouble(t);
}

int ParseNumberChecked(std::u16string_view text, double& out) {
    CxxTString t(text.substr(0, 19));
    LocaleDecimalToPoint(t);
    return TryParseNumber(t, out);
}

int TryParseNumber(std::u16string_view text, double& out) {
    CxxTString mapped;
    if (LocaleDecimal()) {
        auto sep = text.find(GetDecimalChar());
        auto point = text.find(u'.');
        if (sep != std::u16string_view::npos && (point == std::u16string_view::npos || point > sep)) {
            mapped.assign(text.substr(0, 19));
            MapFirst(mapped, GetDecimalChar(), u'.');
            text = mapped;
        }
    }
    if (text.empty())
        return 0;
    double v;
    std::size_t consumed;
    bool range;
    if (!ScanDecimalText(text, v, consumed, range) || consumed != text.size())
        return 0;
    // A number too large for a double is no number the user can have meant.
    if (!std::isfinite(v))
        return 0;
    out = v;
    return 1;
}

// --- unit factors ----------------------------------------------------------------------------

double MultiplyByFactor(double value, LONG factor) {
    return factor < 0 ? value / -static_cast<double>(factor) : value * static_cast<double>(factor);
}

double DivideByFactor(double value, LONG factor) {
    return factor < 0 ? value * -static_cast<double>(factor) : value / static_cast<double>(factor);
}

double ScaleByRatio(double value, LONG a, LONG b) {
    return DivideByFactor(MultiplyByFactor(value, a), b);
}

LONG ScaleIntByRatio(LONG n32, LONG b32, LONG c32) {
    // 64 bits hold every product of two 32-bit numbers; a 0 factor would divide by zero.
    const std::int64_t n = n32;
    const std::int64_t b = b32 == 0 ? 1 : b32;
    const std::int64_t c = c32 == 0 ? 1 : c32;
    if (b >= 0 && c < 0) {
        // n × b × |c| may leave 64 bits only in a three-way product; do it in long double.
        long double r =
            static_cast<long double>(n) * static_cast<long double>(b) * static_cast<long double>(-c);
        if (r >= INT32_MAX)
            return INT32_MAX;
        if (r <= INT32_MIN)
            return INT32_MIN;
        return static_cast<LONG>(r);
    }
    if (b >= 0) {
        if (b % c == 0)
            return Saturate(n * (b / c));
        if (c % b == 0 && n % (c / b) == 0)
            return Saturate(n / (c / b));
        return Saturate(n * b / c);
    }
    const std::int64_t bm = -b;
    if (c >= 0)
        return Saturate(n / bm / c);
    const std::int64_t cm = -c;
    if (cm % bm == 0)
        return Saturate(n * (cm / bm));
    const std::int64_t e = bm / cm;
    if (e != 0 && e * cm == bm && n % e == 0)
        return Saturate(n / e);
    return Saturate(cm * n / bm);
}

int CompareScaled(double a, LONG fa, double c, LONG fc) {
    if (fa < fc)
        a = ScaleByRatio(a, fa, fc);
    else if (fc < fa)
        c = ScaleByRatio(c, fc, fa);
    if (a == c)
        return 0;
    return c > a ? -1 : 1;
}

int DecimalPlacesForValue(double value, bool byMagnitude) {
    static constexpr double kSteps[9] = {1.0, 0.1, 0.01, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
    for (int i = 0; i < 9; ++i) {
        if (byMagnitude ? value >= kSteps[i] : std::fmod(value, kSteps[i]) < 1e-9)
            return i;
    }
    return 9;
}

int DecimalPlacesForScaled(LONG n, LONG factor, bool byMagnitude) {
    if (factor > 0)
        return 0;
    int r;
    switch (factor) {
    case -10:
        r = 1;
        break;
    case -100:
        r = 2;
        break;
    case -1000:
        r = 3;
        break;
    case -1000000:
        r = 6;
        break;
    case -1000000000:
        r = 9;
        break;
    default:
        return DecimalPlacesForValue(MultiplyByFactor(n, factor), byMagnitude);
    }
    for (std::int64_t v = n; r > 0 && v % 10 == 0; v /= 10)
        --r;
    return r;
}

// --- rounding ------------------------------------------------------------------------------

double PowerOfTen(int exponent) {
    return static_cast<double>(PowerOfTenExtended(exponent));
}

double RoundNearestFigures(double value, int figures) {
    return RoundFigures(value, figures, kRoundNearest);
}

double RoundFiguresByMode(double value, int figures, int mode) {
    return RoundFigures(value, figures, mode);
}

double RoundDecimalsByMode(double value, int decimals, int mode) {
    const double m = std::fabs(value);
    if (!std::isfinite(value) || m < 1e-10)
        return std::isfinite(value) ? 0.0 : value;
    return RoundScaledMagnitude(value, static_cast<double>(m * PowerOfTenExtended(decimals)), -decimals,
                                mode);
}
