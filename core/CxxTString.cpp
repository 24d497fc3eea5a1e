#include "core/CxxTString.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "platform/system/CaseFold.h"
#include "platform/system/Resources.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------------------------------
// Characters

char16_t CxxToLower(char16_t c) {
    return FoldCaseSimple(c);
}

char16_t CxxToUpper(char16_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 80);
    if (c == 0xFF)
        return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return static_cast<char16_t>(c & ~1u);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : static_cast<char16_t>(c - 1);
    return c;
}

bool CxxIsSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// ---------------------------------------------------------------------------------------
// Formatting

std::int64_t CxxFormatArg::AsInt() const {
    switch (m_kind) {
    case Signed:
    case Unsigned:
        return m_int;
    case Real:
        if (!std::isfinite(m_real))
            return 0;
        if (m_real >= 9.2e18)
            return INT64_MAX;
        if (m_real <= -9.2e18)
            return INT64_MIN;
        return static_cast<std::int64_t>(m_real);
    default:
        return 0;
    }
}

double CxxFormatArg::AsReal() const {
    switch (m_kind) {
    case Signed:
        return static_cast<double>(m_int);
    case Unsigned:
        return static_cast<double>(static_cast<std::uint64_t>(m_int));
    case Real:
        return m_real;
    default:
        return 0;
    }
}

namespace {

struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    int precision = -1;
    int size = 0; // -2 hh, -1 h, 0 default, 1 l, 2 ll/I64
    bool wideSize = false, narrowSize = false;
};

void Pad(std::u16string& out, std::size_t n, char16_t c) {
    out.append(n, c);
}

// Lays out sign, prefix and digits in the field width.
void EmitNumber(std::u16string& out, const Spec& s, std::u16string_view sign, std::u16string_view digits,
                bool allowZeroPad) {
    std::size_t len = sign.size() + digits.size();
    std::size_t width = s.width > 0 ? static_cast<std::size_t>(s.width) : 0;
    std::size_t fill = width > len ? width - len : 0;
    if (s.left) {
        out += sign;
        out += digits;
        Pad(out, fill, u' ');
    } else if (s.zero && allowZeroPad) {
        out += sign;
        Pad(out, fill, u'0');
        out += digits;
    } else {
        Pad(out, fill, u' ');
        out += sign;
        out += digits;
    }
}

void EmitText(std::u16string& out, const Spec& s, std::u16string_view text) {
    if (s.precision >= 0 && text.size() > static_cast<std::size_t>(s.precision))
        text = text.substr(0, static_cast<std::size_t>(s.precision));
    std::size_t width = s.width > 0 ? static_cast<std::size_t>(s.width) : 0;
    std::size_t fill = width > text.size() ? width - text.size() : 0;
    if (!s.left)
        Pad(out, fill, u' ');
    out += text;
    if (s.left)
        Pad(out, fill, u' ');
}

std::u16string Widen(std::string_view s) {
    std::u16string w;
    w.reserve(s.size());
    for (char c : s)
        w += static_cast<char16_t>(static_cast<unsigned char>(c));
    return w;
}

void FormatInteger(std::u16string& out, const Spec& s, char conv, const CxxFormatArg& arg) {
    std::int64_t v = arg.AsInt();
    bool isSigned = conv == 'd' || conv == 'i';
    std::uint64_t magnitude;
    bool negative = false;
    // Sizes narrower than the value cut it as the C conversion would; without a size, a
    // value that fits 32 bits is taken as the 32-bit int the original passed.
    auto cut = [&](std::int64_t x) -> std::int64_t {
        if (s.size == -2)
            return isSigned ? static_cast<std::int8_t>(x) : static_cast<std::uint8_t>(x);
        if (s.size == -1)
            return isSigned ? static_cast<std::int16_t>(x) : static_cast<std::uint16_t>(x);
        if (s.size < 2 && x >= INT32_MIN && x <= static_cast<std::int64_t>(UINT32_MAX))
            return isSigned ? static_cast<std::int64_t>(static_cast<std::int32_t>(x))
                            : static_cast<std::int64_t>(static_cast<std::uint32_t>(x));
        return x;
    };
    v = cut(v);
    if (isSigned) {
        negative = v < 0;
        magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    } else {
        magnitude = static_cast<std::uint64_t>(v);
    }
    int base = (conv == 'x' || conv == 'X') ? 16 : conv == 'o' ? 8 : 10;
    char buf[72];
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, base);
    std::string digits(buf, r.ptr);
    if (conv == 'X')
        std::transform(digits.begin(), digits.end(), digits.begin(), [](char c) { return std::toupper(c); });
    if (s.precision >= 0) {
        if (s.precision == 0 && magnitude == 0)
            digits.clear();
        else if (digits.size() < static_cast<std::size_t>(s.precision))
            digits.insert(0, static_cast<std::size_t>(s.precision) - digits.size(), '0');
    }
    std::string prefix;
    if (isSigned)
        prefix = negative ? "-" : s.plus ? "+" : s.space ? " " : "";
    if (s.alt && magnitude != 0) {
        if (base == 16)
            prefix += conv == 'X' ? "0X" : "0x";
        else if (base == 8 && (digits.empty() || digits[0] != '0'))
            digits.insert(0, "0");
    }
    EmitNumber(out, s, Widen(prefix), Widen(digits), s.precision < 0);
}

// The C conversion of a finite value; the buffer is sized for the largest fixed form
// (309 integer digits) plus the precision, so no precision can overrun it.
std::string ToChars(double v, std::chars_format format, int precision) {
    // Numbers for files are formatted by the million: the usual precisions need no buffer
    // from the heap.
    if (precision <= 60) {
        char small[400];
        auto r = std::to_chars(small, small + sizeof small, v, format, precision);
        if (r.ec != std::errc())
            return "0";
        return std::string(small, r.ptr);
    }
    std::string buf(static_cast<std::size_t>(precision) + 340, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, format, precision);
    if (r.ec != std::errc())
        return "0";
    buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
    return buf;
}

// printf's %g with the '#' flag keeps trailing zeros, which to_chars cannot do.
std::string FormatAltGeneral(double v, int precision) {
    int p = precision == 0 ? 1 : precision;
    std::string sci = ToChars(v, std::chars_format::scientific, p - 1);
    int exponent = std::atoi(sci.c_str() + sci.find('e') + 1);
    std::string s;
    if (exponent < p && exponent >= -4) {
        s = ToChars(v, std::chars_format::fixed, p - 1 - exponent);
    } else {
        s = sci;
    }
    if (s.find('.') == std::string::npos) {
        auto e = s.find('e');
        s.insert(e == std::string::npos ? s.size() : e, ".");
    }
    return s;
}

// The sign and digits of a number laid out in the field width, widened as they go.
void EmitNarrowNumber(std::u16string& out, const Spec& s, std::string_view sign, std::string_view digits,
                      bool allowZeroPad) {
    const std::size_t len = sign.size() + digits.size();
    const std::size_t width = s.width > 0 ? static_cast<std::size_t>(s.width) : 0;
    const std::size_t fill = width > len ? width - len : 0;
    const std::size_t at = out.size();
    out.resize(at + len + fill);
    char16_t* p = out.data() + at;
    auto put = [&p](std::string_view text) {
        for (char c : text)
            *p++ = static_cast<char16_t>(static_cast<unsigned char>(c));
    };
    auto pad = [&p](std::size_t n, char16_t c) {
        for (std::size_t k = 0; k < n; ++k)
            *p++ = c;
    };
    if (s.left) {
        put(sign);
        put(digits);
        pad(fill, u' ');
    } else if (s.zero && allowZeroPad) {
        put(sign);
        pad(fill, u'0');
        put(digits);
    } else {
        pad(fill, u' ');
        put(sign);
        put(digits);
    }
}

void FormatReal(std::u16string& out, const Spec& s, char conv, const CxxFormatArg& arg) {
    double v = arg.AsReal();
    bool upper = conv == 'E' || conv == 'G' || conv == 'F';
    // conv is one of eEfFgG: its lower case is one bit away, without the locale's table.
    char lower = static_cast<char>(conv | 0x20);
    bool negative = std::signbit(v) && !std::isnan(v);
    double a = std::fabs(v);
    // Numbers for files are formatted by the million: the usual forms are made on the
    // stack, the rare long ones in a string.
    char small[400];
    std::string large;
    std::string_view body;
    bool finite = std::isfinite(a);
    if (!finite) {
        body = std::isnan(a) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    } else {
        int precision = s.precision < 0 ? 6 : s.precision;
        const std::chars_format format = lower == 'f'   ? std::chars_format::fixed
                                         : lower == 'e' ? std::chars_format::scientific
                                                        : std::chars_format::general;
        const int used = lower == 'g' && precision == 0 ? 1 : precision;
        if (lower == 'g' && s.alt) {
            large = FormatAltGeneral(a, precision);
        } else if (used <= 60) {
            auto r = std::to_chars(small, small + sizeof small, a, format, used);
            if (r.ec == std::errc())
                body = std::string_view(small, static_cast<std::size_t>(r.ptr - small));
            else
                large = "0";
        } else {
            large = ToChars(a, format, used);
        }
        if (!large.empty() || body.empty()) {
            if (s.alt && precision == 0 && lower != 'g' && large.find('.') == std::string::npos) {
                auto e = large.find('e');
                large.insert(e == std::string::npos ? large.size() : e, ".");
            }
            body = large;
        } else if (s.alt && precision == 0 && lower != 'g' && body.find('.') == std::string_view::npos) {
            large.assign(body);
            auto e = large.find('e');
            large.insert(e == std::string::npos ? large.size() : e, ".");
            body = large;
        }
        if (upper) {
            char* p = body.data() == small ? small : large.data();
            for (std::size_t k = 0; k < body.size(); ++k)
                p[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[k])));
        }
    }
    const std::string_view sign = negative ? "-" : s.plus ? "+" : s.space ? " " : "";
    EmitNarrowNumber(out, s, sign, body, finite);
}

} // namespace

namespace {
// A formatted text ends at the limit, never with half of a surrogate pair.
void CutToFormatLimit(std::u16string& out) {
    if (out.size() > CxxTString::kFormatLimit) {
        std::size_t cut = CxxTString::kFormatLimit;
        if (out[cut - 1] >= 0xD800 && out[cut - 1] <= 0xDBFF)
            --cut;
        out.resize(cut);
    }
}
} // namespace

void CxxFormatAppend(std::u16string& out, const char16_t* format, const CxxFormatArg* args,
                     std::size_t count) {
    if (!format)
        return;
    std::size_t next = 0;
    static const CxxFormatArg kMissing;
    auto take = [&]() -> const CxxFormatArg& { return next < count ? args[next++] : kMissing; };
    const char16_t* p = format;
    while (*p) {
        if (*p != u'%') {
            const char16_t* q = p;
            while (*q && *q != u'%')
                ++q;
            out.append(p, static_cast<std::size_t>(q - p));
            p = q;
            continue;
        }
        const char16_t* start = p++;
        if (*p == u'%') {
            out += u'%';
            ++p;
            continue;
        }
        Spec s;
        for (;; ++p) {
            if (*p == u'-')
                s.left = true;
            else if (*p == u'+')
                s.plus = true;
            else if (*p == u' ')
                s.space = true;
            else if (*p == u'0')
                s.zero = true;
            else if (*p == u'#')
                s.alt = true;
            else
                break;
        }
        if (*p == u'*') {
            std::int64_t w = take().AsInt();
            if (w < 0) {
                s.left = true;
                w = -w;
            }
            s.width = static_cast<int>(std::min<std::int64_t>(w, 4096));
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9') {
                s.width = std::min(s.width * 10 + (*p - u'0'), 4096);
                ++p;
            }
        }
        if (*p == u'.') {
            ++p;
            s.precision = 0;
            if (*p == u'*') {
                std::int64_t pr = take().AsInt();
                s.precision = pr < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(pr, 4096));
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9') {
                    s.precision = std::min(s.precision * 10 + (*p - u'0'), 4096);
                    ++p;
                }
            }
        }
        for (bool more = true; more;) {
            switch (*p) {
            case u'h':
                s.size = s.size == -1 ? -2 : -1;
                s.narrowSize = true;
                ++p;
                break;
            case u'l':
                s.size = s.size == 1 ? 2 : 1;
                s.wideSize = true;
                ++p;
                break;
            case u'w':
                s.wideSize = true;
                ++p;
                break;
            case u'L':
            case u'j':
            case u'z':
            case u't':
            case u'q':
                s.size = 2;
                ++p;
                break;
            case u'I':
                if (p[1] == u'6' && p[2] == u'4') {
                    s.size = 2;
                    p += 3;
                } else if (p[1] == u'3' && p[2] == u'2') {
                    s.size = 0;
                    p += 3;
                } else {
                    s.size = 2;
                    ++p;
                }
                break;
            default:
                more = false;
            }
        }
        char16_t conv = *p;
        if (!conv) {
            // An unfinished conversion stays as it was written.
            out.append(start, static_cast<std::size_t>(p - start));
            break;
        }
        ++p;
        switch (conv) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o':
            FormatInteger(out, s, static_cast<char>(conv), take());
            break;
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
            FormatReal(out, s, static_cast<char>(conv), take());
            break;
        case u'c':
        case u'C': {
            const CxxFormatArg& a = take();
            std::int64_t v = a.AsInt();
            bool narrow = s.narrowSize || (conv == u'C' && !s.wideSize);
            char16_t c =
                narrow ? static_cast<char16_t>(static_cast<unsigned char>(v)) : static_cast<char16_t>(v);
            Spec t = s;
            t.precision = -1;
            EmitText(out, t, std::u16string_view(&c, 1));
            break;
        }
        case u's':
        case u'S': {
            const CxxFormatArg& a = take();
            if (a.IsNullText()) {
                EmitText(out, s, u"(null)");
            } else if (a.kind() == CxxFormatArg::Wide) {
                EmitText(out, s, a.WideText());
            } else if (a.kind() == CxxFormatArg::Narrow) {
                EmitText(out, s, Widen(a.NarrowText()));
            } else if (a.kind() == CxxFormatArg::Real) {
                std::u16string t;
                FormatReal(t, Spec{}, 'g', a);
                EmitText(out, s, t);
            } else if (a.kind() != CxxFormatArg::None) {
                std::u16string t;
                FormatInteger(t, Spec{}, a.kind() == CxxFormatArg::Signed ? 'd' : 'u', a);
                EmitText(out, s, t);
            }
            break;
        }
        case u'p': {
            Spec t = s;
            t.alt = true;
            t.size = 2;
            FormatInteger(out, t, 'x', take());
            break;
        }
        case u'n':
            // Writing through an argument is never honoured.
            take();
            break;
        default:
            out.append(start, static_cast<std::size_t>(p - start));
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// CxxTString

CxxTString& CxxTString::AssignNarrow(const char* narrow) {
    return AssignNarrow(narrow ? std::string_view(narrow) : std::string_view());
}

CxxTString& CxxTString::AssignNarrow(std::string_view narrow) {
    clear();
    reserve(narrow.size());
    for (char c : narrow)
        push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return *this;
}

int CxxTString::CompareNoCase(std::u16string_view text) const {
    std::size_t n = std::min(size(), text.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t a = CxxToLower((*this)[i]);
        char16_t b = CxxToLower(text[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (size() == text.size())
        return 0;
    return size() < text.size() ? -1 : 1;
}

void CxxTString::MakeLower() {
    for (auto& c : *this)
        c = CxxToLower(c);
}

void CxxTString::MakeUpper() {
    for (auto& c : *this)
        c = CxxToUpper(c);
}

void CxxTString::TrimRight() {
    std::size_t n = size();
    while (n > 0 && CxxIsSpace((*this)[n - 1]))
        --n;
    erase(n);
}

void CxxTString::TrimLeft() {
    std::size_t n = 0;
    while (n < size() && CxxIsSpace((*this)[n]))
        ++n;
    erase(0, n);
}

void CxxTString::FormatList(bool append, const char16_t* format, const CxxFormatArg* args,
                            std::size_t count) {
    std::u16string out;
    out.reserve(32); // one allocation for a number or a short text
    CxxFormatAppend(out, format, args, count);
    CutToFormatLimit(out);
    if (append)
        this->append(out);
    else
        this->assign(std::move(out));
}

int CxxTString::Replace(std::u16string_view find, std::u16string_view replacement) {
    if (find.empty())
        return 0;
    int count = 0;
    std::size_t pos = 0;
    while ((pos = this->find(find, pos)) != npos) {
        replace(pos, find.size(), replacement);
        pos += replacement.size();
        ++count;
    }
    return count;
}

bool CxxTString::FindSeparator(char16_t separator, std::size_t& position) const {
    bool quoted = false;
    for (std::size_t i = position; i < size(); ++i) {
        char16_t c = (*this)[i];
        if (c == u'"')
            quoted = !quoted;
        else if (c == separator && !quoted) {
            position = i;
            return true;
        }
    }
    position = size();
    return false;
}

bool CxxTString::GetField(CxxTString& out, char16_t separator, int field) const {
    std::size_t start = 0;
    for (int k = 0; k < field; ++k) {
        std::size_t pos = start;
        if (!FindSeparator(separator, pos)) {
            out.clear();
            return false;
        }
        start = pos + 1;
    }
    std::size_t end = start;
    FindSeparator(separator, end);
    out.assign(*this, start, end - start);
    return true;
}

bool CxxTString::GetTrimmedField(CxxTString& out, char16_t separator, int field) const {
    if (!GetField(out, separator, field))
        return false;
    out.TrimLeft();
    out.TrimRight();
    out.Unquote(1);
    return true;
}

bool CxxTString::Unquote(int depth) {
    if (depth < 1)
        depth = 1;
    const std::size_t d = static_cast<std::size_t>(depth);
    std::size_t first = find(u'"');
    if (first == npos)
        return true;
    std::size_t last = rfind(u'"');
    if (first >= last)
        return false;
    // A group of D quotes at each end; the two groups may not overlap.
    if (last - first + 1 < 2 * d)
        return false;
    for (std::size_t k = 1; k < d; ++k)
        if ((*this)[first + k] != u'"' || (*this)[last - k] != u'"')
            return false;
    std::size_t innerStart = first + d;
    std::size_t innerEnd = last + 1 - d;
    CxxTString inner(substr(innerStart, innerEnd - innerStart));
    bool result = inner.empty() ? true : inner.Unquote(depth + 1);
    assign(substr(0, first) + inner + substr(last + 1));
    return result;
}

bool CxxParseDouble(std::u16string_view text, double& out) {
    std::size_t i = 0;
    while (i < text.size() && CxxIsSpace(text[i]))
        ++i;
    if (i == text.size())
        return false;
    // Numbers of tables are read by the million: a short one is narrowed on the stack.
    char small[64];
    std::string large;
    const std::size_t n = text.size() - i;
    char* ascii = small;
    if (n > sizeof small) {
        large.resize(n);
        ascii = large.data();
    }
    if (!CxxNarrowAscii(text.data() + i, n, ascii))
        return false;
    const char* b = ascii;
    const char* e = b + n;
    if (*b == '+') {
        ++b;
        if (b == e || *b == '-' || *b == '+')
            return false;
    }
    double v = 0;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Out-of-range values saturate as the C conversion does.
        bool neg = *b == '-';
        std::string_view digits(b, static_cast<std::size_t>(r.ptr - b));
        bool tiny = digits.find_first_of("eE") != std::string_view::npos &&
                    digits[digits.find_first_of("eE") + 1] == '-';
        v = tiny ? (neg ? -0.0 : 0.0) : (neg ? -HUGE_VAL : HUGE_VAL);
    } else if (r.ec != std::errc()) {
        return false;
    }
    if (r.ptr != e)
        return false;
    out = v;
    return true;
}

std::uint32_t CxxTString::ToULong() const {
    std::size_t i = 0;
    while (i < size() && CxxIsSpace((*this)[i]))
        ++i;
    bool negative = false;
    if (i < size() && ((*this)[i] == u'+' || (*this)[i] == u'-')) {
        negative = (*this)[i] == u'-';
        ++i;
    }
    std::uint64_t v = 0;
    bool overflow = false;
    for (; i < size() && (*this)[i] >= u'0' && (*this)[i] <= u'9'; ++i) {
        v = v * 10 + static_cast<std::uint64_t>((*this)[i] - u'0');
        if (v > 0xFFFFFFFFull) {
            overflow = true;
            v = 0xFFFFFFFFull;
        }
    }
    if (overflow)
        return 0xFFFFFFFFu;
    std::uint32_t r = static_cast<std::uint32_t>(v);
    return negative ? static_cast<std::uint32_t>(0u - r) : r;
}

bool CxxTString::LoadResourceText(UINT id) {
    std::u16string buffer(256, u'\0');
    for (;;) {
        int n = LoadStringW(AfxGetResourceHandle(), id, buffer.data(), static_cast<int>(buffer.size()));
        if (static_cast<std::size_t>(n) < buffer.size() - 1 || n == 0) {
            assign(buffer.data(), static_cast<std::size_t>(n));
            return n > 0;
        }
        buffer.assign(buffer.size() + 256, u'\0');
    }
}

void CxxTString::WriteText(CxxArchive& ar, std::u16string_view text) {
    ar.WriteStringLength(static_cast<std::uint32_t>(text.size()), true);
    // Code units are stored low byte first whatever the archive's byte order: on a
    // little-endian machine that is the string's own memory.
    if constexpr (std::endian::native == std::endian::little) {
        if (!text.empty())
            ar.WriteOrFail(text.data(), 2, text.size());
        return;
    }
    static constexpr std::size_t kChunk = 4096;
    unsigned char buf[kChunk * 2];
    for (std::size_t i = 0; i < text.size(); i += kChunk) {
        std::size_t n = std::min(kChunk, text.size() - i);
        for (std::size_t k = 0; k < n; ++k) {
            char16_t c = text[i + k];
            buf[2 * k] = static_cast<unsigned char>(c & 0xFF);
            buf[2 * k + 1] = static_cast<unsigned char>(c >> 8);
        }
        ar.WriteOrFail(buf, 1, n * 2);
    }
}

void CxxTString::Read(CxxArchive& ar) {
    clear();
    ar.ReadStringUnits(*this);
}

// ---------------------------------------------------------------------------------------
// CxxUnitBlock

CxxUnitBlock::~CxxUnitBlock() {
    FreeGrowableBlock(m_data, m_capacity * sizeof(char16_t));
}

void CxxUnitBlock::Reallocate(std::size_t capacity) {
    if (capacity > SIZE_MAX / sizeof(char16_t))
        throw std::bad_alloc();
    // A large block is pages of its own, in huge pages: growing it moves the pages instead
    // of copying the units into a fresh block, so a list filled text by text writes each
    // page once, and the blocks it outgrew are never faulted in at all.
    m_data = static_cast<char16_t*>(ResizeGrowableBlock(m_data, m_capacity * sizeof(char16_t),
                                                        capacity * sizeof(char16_t),
                                                        std::min(m_size, capacity) * sizeof(char16_t)));
    m_capacity = capacity;
}

void CxxUnitBlock::Grow(std::size_t count) {
    if (count > SIZE_MAX / 4 - m_size)
        throw std::bad_alloc();
    Reallocate(std::max({m_size + count, 2 * m_capacity, std::size_t{16}}));
}

void CxxUnitBlock::append(const char16_t* units, std::size_t count) {
    if (count == 0)
        return;
    if (units >= m_data && units < m_data + m_size) {
        // Our own units: found again by their place once the block has grown.
        const std::size_t from = static_cast<std::size_t>(units - m_data);
        char16_t* at = Extend(count);
        std::memmove(at, m_data + from, count * sizeof(char16_t));
        return;
    }
    std::memcpy(Extend(count), units, count * sizeof(char16_t));
}

// ---------------------------------------------------------------------------------------
// CxxTStringList

CxxTStringList::CxxTStringList(std::initializer_list<std::u16string_view> texts) {
    m_entries.reserve(texts.size());
    for (std::u16string_view text : texts)
        push_back(text);
}

CxxTStringList::CxxTStringList(const CxxTStringList& other) : CxxTStringList() {
    *this = other;
}

CxxTStringList& CxxTStringList::operator=(const CxxTStringList& other) {
    if (this == &other)
        return *this;
    // A copy is packed: only the texts in use are copied. Its room for entries is their
    // number, as a copied vector's is (the stored forms write it).
    CxxTStringList copy;
    copy.m_entries.reserve(other.size());
    copy.m_units.reserve(other.m_units.size() - other.m_unused);
    for (std::size_t i = 0; i < other.size(); ++i)
        copy.push_back(other[i]);
    swap(copy);
    return *this;
}

void CxxTStringList::swap(CxxTStringList& other) noexcept {
    m_entries.swap(other.m_entries);
    m_units.swap(other.m_units);
    std::swap(m_unused, other.m_unused);
}

void CxxTStringList::clear() {
    m_entries.clear();
    m_units.clear();
    m_unused = 0;
}

void CxxTStringList::resize(size_type count, std::u16string_view fill) {
    if (count <= size()) {
        erase(begin() + static_cast<difference_type>(count), end());
        return;
    }
    if (fill.empty()) {
        reserve(count);
        m_entries.resize(count);
        return;
    }
    // The fill may be one of our own texts: kept aside while the block grows.
    const CxxTString text(fill);
    reserve(count);
    m_units.reserve(m_units.size() + (count - size()) * text.size());
    while (size() < count)
        push_back(text);
}

void CxxTStringList::ThrowTooMuchText() {
    throw std::length_error("CxxTStringList: more text than a list can hold");
}

std::uint32_t CxxTStringList::Store(std::u16string_view text) {
    if (text.empty())
        return 0;
    const std::uint32_t start = NextStart(text.size());
    m_units.append(text);
    return start;
}

void CxxTStringList::Release(std::size_t length) {
    m_unused += length;
    if (m_unused > 4096 && m_unused > m_units.size() / 2)
        Pack();
}

void CxxTStringList::Pack() {
    CxxUnitBlock packed;
    packed.reserve(m_units.size() - m_unused);
    for (Entry& e : m_entries) {
        const std::size_t start = packed.size();
        packed.append(m_units.data() + e.start, e.length);
        e.start = e.length ? static_cast<std::uint32_t>(start) : 0;
    }
    m_units.swap(packed);
    m_unused = 0;
}

void CxxTStringList::push_back(std::u16string_view text) {
    Entry e;
    e.start = Store(text);
    e.length = static_cast<std::uint32_t>(text.size());
    m_entries.push_back(e);
}

void CxxTStringList::SetEntryRoom(size_type entries) {
    if (entries < m_entries.size() || entries == m_entries.capacity())
        return;
    std::vector<Entry, LargeBlockAllocator<Entry>> moved;
    moved.reserve(entries);
    moved.assign(m_entries.begin(), m_entries.end());
    m_entries.swap(moved);
}

void CxxTStringList::Set(size_type index, std::u16string_view text) {
    Entry& e = m_entries[index];
    if (text.size() <= e.length) {
        // In place; the text may overlap the entry's own.
        std::char_traits<char16_t>::move(m_units.data() + e.start, text.data(), text.size());
        m_unused += e.length - text.size();
        e.length = static_cast<std::uint32_t>(text.size());
        return;
    }
    const std::size_t old = e.length;
    const std::uint32_t start = Store(text);
    Entry& entry = m_entries[index];
    entry.start = start;
    entry.length = static_cast<std::uint32_t>(text.size());
    Release(old);
}

namespace {

// Room for the longest text FormatLoneReal lays out: a sign and 60 figures, or a fixed
// form of the largest double.
constexpr std::size_t kLoneRealRoom = 400;

// The forms tables are filled with by the million: "%g", "%.Ng" or "%.*g" (or e, f) alone,
// for a finite real. Laid out here as the formatter lays them out, without its parse of
// the format and its string; false for any other format or value, which the formatter
// then takes. The text is ASCII, laid out in bytes for the caller to widen where it keeps it.
bool FormatLoneReal(const char16_t* format, const CxxFormatArg* args, std::size_t count, char* digits,
                    std::size_t& length) {
    if (!format || format[0] != u'%')
        return false;
    const char16_t* p = format + 1;
    int precision = -1;
    std::size_t next = 0;
    if (*p == u'.') {
        ++p;
        if (*p == u'*') {
            if (count < 1 ||
                (args[0].kind() != CxxFormatArg::Signed && args[0].kind() != CxxFormatArg::Unsigned))
                return false;
            const std::int64_t asked = args[0].AsInt();
            precision = asked < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(asked, 4096));
            next = 1;
            ++p;
        } else {
            precision = 0;
            for (; *p >= u'0' && *p <= u'9'; ++p)
                precision = std::min(precision * 10 + (*p - u'0'), 4096);
        }
    }
    const char16_t conv = *p;
    if ((conv != u'g' && conv != u'e' && conv != u'f') || p[1] != 0)
        return false;
    if (count != next + 1 || args[next].kind() != CxxFormatArg::Real)
        return false;
    const double v = args[next].RealValue();
    if (!std::isfinite(v))
        return false;
    int used = precision < 0 ? 6 : precision;
    if (conv == u'g' && used == 0)
        used = 1;
    if (used > 60)
        return false;
    const std::chars_format form = conv == u'f'   ? std::chars_format::fixed
                                   : conv == u'e' ? std::chars_format::scientific
                                                  : std::chars_format::general;
    // The sign without a branch: in a column of readings around zero it is as likely one
    // way as the other, and a mispredicted jump cost more than the rest of the layout.
    digits[0] = '-';
    char* const d = digits + (std::signbit(v) ? 1 : 0);
    const auto r = std::to_chars(d, digits + kLoneRealRoom, std::fabs(v), form, used);
    if (r.ec != std::errc())
        return false;
    length = static_cast<std::size_t>(r.ptr - digits);
    return true;
}

} // namespace

// Sixteen bytes at a time, the last sixteen of a text overlapping the ones before (eight
// for a shorter one): a number of 17 figures is some twenty bytes, and unit by unit this
// copy cost a third of what formatting the number does. Nothing outside [0, length) is
// read or written, so the units may sit between other texts.
void CxxWidenBytes(const char* bytes, std::size_t length, char16_t* out) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    if (length >= 16) {
        const auto sixteen = [&](std::size_t k) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi8(b, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 8), _mm_unpackhi_epi8(b, zero));
        };
        std::size_t k = 0;
        for (; k + 16 <= length; k += 16)
            sixteen(k);
        if (k < length)
            sixteen(length - 16);
        return;
    }
    if (length >= 8) {
        const auto eight = [&](std::size_t k) {
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + k));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi8(b, zero));
        };
        eight(0);
        eight(length - 8);
        return;
    }
#endif
    for (std::size_t k = 0; k < length; ++k)
        out[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[k]));
}

bool CxxNarrowAscii(const char16_t* units, std::size_t length, char* out) {
#if defined(__SSE2__)
    if (length >= 8) {
        // Eight units a step, the last eight overlapping the ones before.
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        const auto eight = [&](std::size_t k) {
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + k));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(u, high), zero)) != 0xFFFF)
                return false;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(u, u));
            return true;
        };
        std::size_t k = 0;
        for (; k + 8 <= length; k += 8) {
            if (!eight(k))
                return false;
        }
        return k == length || eight(length - 8);
    }
#endif
    for (std::size_t k = 0; k < length; ++k) {
        if (units[k] > 0x7F)
            return false;
        out[k] = static_cast<char>(units[k]);
    }
    return true;
}

void CxxTStringList::SetFormatted(size_type index, const char16_t* format, const CxxFormatArg* args,
                                  std::size_t count) {
    char digits[kLoneRealRoom];
    std::size_t length = 0;
    if (FormatLoneReal(format, args, count, digits, length)) {
        // Widened straight into the block, as Set would place it: a column of a million
        // numbers formatted cell by cell copies each text once.
        Entry& e = m_entries[index];
        if (length <= e.length) {
            CxxWidenBytes(digits, length, m_units.data() + e.start);
            m_unused += e.length - length;
            e.length = static_cast<std::uint32_t>(length);
            return;
        }
        const std::size_t old = e.length;
        const std::uint32_t start = NextStart(length);
        if (length > m_units.capacity() - m_units.size()) {
            // A column filled number by number, as a table is: room for the rest of it in
            // numbers of this one's form and a little longer, at once, where doubling would
            // copy the column's texts again and again into ever fresher memory. Room that
            // is never written costs no memory.
            const std::size_t rest = size() - index;
            const std::size_t guess =
                std::min<std::size_t>(m_units.size() + rest * (length + length / 4 + 1), UINT32_MAX);
            if (guess > 2 * m_units.capacity())
                m_units.reserve(guess);
        }
        CxxWidenBytes(digits, length, m_units.Extend(length));
        Entry& entry = m_entries[index];
        entry.start = start;
        entry.length = static_cast<std::uint32_t>(length);
        if (old != 0)
            Release(old); // last: packing moves the texts
        return;
    }
    // One buffer per thread serves every formatting, so a column of numbers formatted
    // value by value allocates nothing per value.
    thread_local std::u16string scratch;
    scratch.clear();
    CxxFormatAppend(scratch, format, args, count);
    CutToFormatLimit(scratch);
    Set(index, scratch);
}

CxxTStringList::iterator CxxTStringList::insert(const_iterator position, std::u16string_view text) {
    const std::size_t index = position.Index();
    Entry e;
    e.start = Store(text);
    e.length = static_cast<std::uint32_t>(text.size());
    m_entries.insert(m_entries.begin() + static_cast<difference_type>(index), e);
    return iterator(this, index);
}

CxxTStringList::iterator CxxTStringList::erase(const_iterator first, const_iterator last) {
    const std::size_t from = first.Index();
    const std::size_t to = last.Index();
    if (from >= to)
        return iterator(this, from);
    std::size_t released = 0;
    for (std::size_t i = from; i < to; ++i)
        released += m_entries[i].length;
    m_entries.erase(m_entries.begin() + static_cast<difference_type>(from),
                    m_entries.begin() + static_cast<difference_type>(to));
    if (m_entries.empty())
        clear();
    else
        Release(released);
    return iterator(this, from);
}

void CxxTStringList::ReadBack(CxxArchive& ar) {
    const std::size_t start = m_units.size();
    ar.ReadStringUnits(m_units);
    const std::size_t length = m_units.size() - start;
    Entry e;
    if (length) {
        m_units.truncate(start);
        e.start = NextStart(length);
        m_units.Extend(length); // the units read are still there
        e.length = static_cast<std::uint32_t>(length);
    }
    m_entries.push_back(e);
}

namespace {
template <class List>
bool SameTexts(const CxxTStringList& a, const List& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != std::u16string_view(b[i]))
            return false;
    }
    return true;
}
} // namespace

bool operator==(const CxxTStringList& a, const CxxTStringList& b) {
    return SameTexts(a, b);
}

bool operator==(const CxxTStringList& a, const std::vector<CxxTString>& b) {
    return SameTexts(a, b);
}

// ---------------------------------------------------------------------------------------
// CxxTStringVector

CxxDynamic& CxxTStringVector::Creator() {
    return CxxDynamicCreator<CxxTStringVector>::Instance("CxxTStringVector");
}

void CxxTStringVector::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        std::uint32_t used = static_cast<std::uint32_t>(size());
        while (used > 0 && (*this)[used - 1].empty())
            --used;
        ar.WriteUInt32(static_cast<std::uint32_t>(capacity()));
        ar.WriteUInt32(static_cast<std::uint32_t>(size()));
        ar.WriteUInt32(used);
        for (std::uint32_t i = 0; i < used; ++i)
            CxxTString::WriteText(ar, std::as_const(*this)[i]);
    } else {
        ar.ReadUInt32(); // capacity: only a hint, never trusted for an allocation
        std::uint32_t count = ar.ReadUInt32();
        std::uint32_t used = ar.ReadUInt32();
        if (used > count)
            ar.Fail(CxxArchive::kErrorFormat);
        ar.CheckCount(count - used, 0);
        // The shortest stored string is its one length byte (an empty 8-bit string).
        ar.CheckCount(used, 1);
        // The list read keeps this one's room for entries, as reading in place would.
        CxxTStringVector read;
        read.reserve(capacity());
        // Room for the stored strings at once, where the data left has vouched for them:
        // the entries, and text for a few dozen characters each (never more than the data
        // left could hold), so that a long list is not copied again and again as it grows.
        if (const std::uint64_t left = ar.BytesLeft(); left != UINT64_MAX) {
            read.reserve(count);
            read.ReserveUnits(static_cast<std::size_t>(std::min<std::uint64_t>(left, used * 32ull)));
        }
        for (std::uint32_t i = 0; i < used; ++i)
            read.ReadBack(ar);
        read.resize(count);
        swap(read);
    }
}

// ---------------------------------------------------------------------------------------
// Streams

bool ReadWideLine(CxxTStringStream& stream, CxxTString& line) {
    line.clear();
    bool any = false;
    for (;;) {
        auto c = stream.get();
        if (c == CxxTStringStream::eof_value)
            break;
        any = true;
        if (c == u'\r') {
            auto d = stream.get();
            if (d != CxxTStringStream::eof_value && d != u'\n')
                stream.unget();
            if (d == CxxTStringStream::eof_value)
                stream.clear();
            return true;
        }
        if (c == u'\n')
            return true;
        line.push_back(static_cast<char16_t>(c));
    }
    if (!any)
        return false;
    if (!line.empty() && line.back() == u'\0')
        line.pop_back();
    return !line.empty();
}
