#include "core/CxxSIDNumbers.h"

#include "core/CxxFileSpec.h"
#include "core/CxxSID.h"
#include "core/CxxTextFile.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// Room for any number at the figures we allow: sign, digits, point and a four-digit
// exponent.
constexpr int kMaxFigures = 40;
constexpr std::size_t kNumberRoom = kMaxFigures + 12;

// A number as the program's "%.*g" writes it; the C conversion and std::to_chars agree
// on every finite value, the non-finite ones are spelt as the formatter spells them.
char* WriteNumber(char* out, double v, int figures) {
    if (std::isnan(v))
        return out;
    if (std::isinf(v)) {
        if (v < 0)
            *out++ = '-';
        std::memcpy(out, "inf", 3);
        return out + 3;
    }
    if (figures <= 0)
        return std::to_chars(out, out + kNumberRoom, v).ptr;
    return std::to_chars(out, out + kNumberRoom, v, std::chars_format::general, figures).ptr;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// A number in [p, end) that ends at `stop`, read as CxxTString::ParseDouble reads a whole
// text: an optional '+' (but not "+-"), the general form, and out-of-range values saturated
// as the C conversion saturates them.
bool ParseNumber(const char* p, const char* end, double& value, const char*& stop) {
    const char* b = p;
    if (b < end && *b == '+') {
        ++b;
        if (b == end || *b == '-' || *b == '+')
            return false;
    }
    auto r = std::from_chars(b, end, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        const bool negative = *b == '-';
        const char* e = std::find_if(b, r.ptr, [](char c) { return c == 'e' || c == 'E'; });
        const bool tiny = e != r.ptr && e + 1 < r.ptr && e[1] == '-';
        value = tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
    } else if (r.ec != std::errc()) {
        return false;
    }
    stop = r.ptr;
    return true;
}

// The end of one record that starts at p: its line break, except inside a field that
// starts with a quote, where line breaks belong to the field (as CxxSID::ReadTable reads).
const char* NumberRecordEnd(const char* p, const char* end, char separator) {
    bool inQuotes = false, fieldStarted = false, fieldQuoted = false;
    for (; p < end; ++p) {
        const char c = *p;
        if ((c == '\r' || c == '\n') && !(inQuotes && fieldQuoted))
            return p;
        if (!fieldStarted && !IsBlank(c) && c != '\r' && c != '\n') {
            fieldStarted = true;
            fieldQuoted = c == '"';
        }
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == separator && !inQuotes) {
            fieldStarted = fieldQuoted = false;
        }
    }
    return end;
}

const char* SkipLineBreak(const char* p, const char* end) {
    if (p < end && *p == '\r') {
        ++p;
        if (p < end && *p == '\n')
            ++p;
    } else if (p < end && *p == '\n') {
        ++p;
    }
    return p;
}

} // namespace

bool CxxSIDNumbers::WriteText(std::string& out, char16_t separator, UINT codePage) const {
    return WriteTextThrough(out, separator, codePage, nullptr);
}

bool CxxSIDNumbers::WriteTextThrough(std::string& out, char16_t separator, UINT codePage,
                                     const std::function<bool(const std::string&)>& flush) const {
    if (!IsCodePageSupported(codePage))
        return false;
    // The two header lines are few and may hold any text: they go the ordinary way.
    CxxSID header;
    header.SetSize(static_cast<int>(m_columns.size()), 0);
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        if (c < m_names.size())
            header.m_columns[c].m_name = m_names[c];
        if (c < m_units.size())
            header.m_columns[c].m_units = m_units[c];
    }
    const CxxTString sep(1, separator);
    CxxTStringStream text;
    header.WriteNameLines(text, sep, CxxSID::kCsvLineEnd);
    std::string narrow;
    if (!EncodeCodePage(codePage, text.str(), narrow))
        return false;
    std::string sepBytes;
    if (!EncodeCodePage(codePage, sep, sepBytes))
        return false;

    const int figures = std::min(std::max(m_figures, 0), kMaxFigures);
    const std::size_t rows = GetRowCount();
    const std::size_t columns = m_columns.size();
    const std::size_t lineRoom = columns * (kNumberRoom + sepBytes.size()) + 2;
    // Written through, one buffer of a mebibyte and a line is handed over again and again.
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    out.reserve(out.size() + narrow.size() +
                (flush ? kBlock + lineRoom : rows * std::min<std::size_t>(lineRoom, columns * 24 + 2)));
    out += narrow;
    std::vector<char> line(lineRoom);
    for (std::size_t r = 0; r < rows; ++r) {
        char* p = line.data();
        for (std::size_t c = 0; c < columns; ++c) {
            if (c > 0) {
                std::memcpy(p, sepBytes.data(), sepBytes.size());
                p += sepBytes.size();
            }
            const std::vector<double>& column = m_columns[c];
            if (r < column.size())
                p = WriteNumber(p, column[r], figures);
        }
        *p++ = '\r';
        *p++ = '\n';
        out.append(line.data(), static_cast<std::size_t>(p - line.data()));
        if (flush && out.size() >= kBlock) {
            if (!flush(out))
                return false;
            out.clear();
        }
    }
    return true;
}

bool CxxSIDNumbers::WriteFile(const CxxFileSpec& file, char16_t separator, UINT codePage) const {
    if (file.IsEmpty())
        return false;
    AtomicFileWriter writer;
    if (!writer.Open(file.GetNativePath()))
        return false;
    std::string bytes;
    const auto flush = [&writer](const std::string& block) {
        return writer.Write(block.data(), block.size());
    };
    try {
        if (!WriteTextThrough(bytes, separator, codePage, flush))
            return false; // the writer abandons the new file: the old one is left as it was
        bytes.push_back('\0');
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return flush(bytes) && writer.Commit();
}

bool CxxSIDNumbers::ReadText(std::string_view bytes, char16_t separator, UINT codePage, int headerLines) {
    // A text whose rows and columns need more memory than there is fails like any other
    // text that cannot be read; the table keeps what it held.
    try {
        return ReadTextInto(*this, bytes, separator, codePage, headerLines);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

bool CxxSIDNumbers::ReadTextInto(CxxSIDNumbers& table, std::string_view bytes, char16_t separator,
                                 UINT codePage, int headerLines) {
    if (separator >= 0x80 || separator == u'"' || separator == u'\r' || separator == u'\n' ||
        !IsCodePageSupported(codePage))
        return false;
    const char sep = static_cast<char>(separator);
    if (auto zero = bytes.find('\0'); zero != std::string_view::npos)
        bytes = bytes.substr(0, zero);
    if (codePage == CP_UTF8 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    const char* p = bytes.data();
    const char* const end = p + bytes.size();

    // The header lines, read by the table reader so that their texts come out as it gives
    // them (trimmed, unquoted, doubled quotes as one).
    std::vector<CxxTString> names, units;
    bool any = false;
    headerLines = std::clamp(headerLines, 0, 2);
    for (int h = 0; h < headerLines; ++h) {
        while (p < end && (*p == '\r' || *p == '\n'))
            p = SkipLineBreak(p, end);
        if (p == end)
            break;
        const char* e = NumberRecordEnd(p, end, sep);
        std::u16string wide;
        if (!DecodeCodePage(codePage, std::string_view(p, static_cast<std::size_t>(e - p)), wide))
            return false;
        CxxTStringStream line(std::move(wide));
        CxxSID table;
        if (table.ReadTable(line, CxxTString(1, separator))) {
            auto& target = h == 0 ? names : units;
            for (const CxxSIDCol& column : table.m_columns)
                target.push_back(column.m_values.empty() ? CxxTString() : column.m_values[0].Str());
        }
        any = true;
        p = SkipLineBreak(e, end);
    }

    std::vector<std::vector<double>> columns(std::max(names.size(), units.size()));
    // Room for the rows the first line suggests, so that the columns rarely move.
    const char* firstBreak =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const std::size_t lineLength = firstBreak ? static_cast<std::size_t>(firstBreak - p) + 1 : 0;
    const std::size_t remaining = static_cast<std::size_t>(end - p);
    // A short first line must not make the guess claim more memory than the text could
    // ever fill: at most twice the text's size for all columns together.
    const std::size_t rowsGuess = std::min(lineLength ? remaining / lineLength + 1 : 1,
                                           remaining / (4 * std::max<std::size_t>(1, columns.size())) + 1);
    for (auto& c : columns)
        c.reserve(rowsGuess);

    std::size_t rows = 0;
    while (p < end) {
        if (*p == '\r' || *p == '\n') {
            p = SkipLineBreak(p, end);
            continue;
        }
        std::size_t c = 0;
        for (;; ++c) {
            while (p < end && IsBlank(*p))
                ++p;
            double v = kNoNumber;
            if (p < end && *p == '"') {
                const char* close =
                    static_cast<const char*>(std::memchr(p + 1, '"', static_cast<std::size_t>(end - p - 1)));
                if (!close)
                    return false;
                const char* a = p + 1;
                const char* b = close;
                while (a < b && IsBlank(*a))
                    ++a;
                while (b > a && IsBlank(b[-1]))
                    --b;
                const char* stop = nullptr;
                if (a < b && (!ParseNumber(a, b, v, stop) || stop != b))
                    return false;
                p = close + 1;
            } else if (p < end && *p != sep && *p != '\r' && *p != '\n') {
                if (!ParseNumber(p, end, v, p))
                    return false;
            }
            while (p < end && IsBlank(*p))
                ++p;
            if (c >= columns.size()) {
                columns.emplace_back(rows, kNoNumber);
                if (columns.size() * rowsGuess <= remaining / 4)
                    columns.back().reserve(rowsGuess);
            }
            columns[c].push_back(v);
            if (p < end && *p == sep) {
                ++p;
                continue;
            }
            if (p == end || *p == '\r' || *p == '\n')
                break;
            return false; // something after a number that is not a separator
        }
        for (++c; c < columns.size(); ++c)
            columns[c].push_back(kNoNumber);
        ++rows;
        any = true;
        p = SkipLineBreak(p, end);
    }
    if (!any)
        return false;
    names.resize(columns.size());
    units.resize(columns.size());
    table.m_names = std::move(names);
    table.m_units = std::move(units);
    table.m_columns = std::move(columns);
    return true;
}

bool CxxSIDNumbers::ReadFile(const CxxFileSpec& file, char16_t separator, UINT codePage, int headerLines) {
    std::string bytes;
    return ReadFileBytes(bytes, file) && ReadText(bytes, separator, codePage, headerLines);
}
