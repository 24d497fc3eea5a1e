#include "core/CxxSIDNumbers.h"

#include "core/CxxFileSpec.h"
#include "core/CxxSID.h"
#include "core/CxxTextFile.h"
#include "platform/base/Exceptions.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/CFile.h"
#include "platform/system/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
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

namespace {

// The table's text read piece by piece: the header lines from the start of the first
// piece, then the rows of every piece. Pieces after the headers end with a line break
// (the last one excepted), so that no number is ever cut in two; a CR LF split between two
// pieces reads as a line break followed by an empty line, and empty lines are skipped.
class NumberTableReader {
public:
    enum class Step { Done, NeedMore, Failed };

    NumberTableReader(char separator, char16_t wideSeparator, UINT codePage, int headerLines)
        : m_sep(separator), m_wideSep(wideSeparator), m_codePage(codePage),
          m_headerLines(std::clamp(headerLines, 0, 2)) {}

    // The header lines at the start of [p, end), read by the table reader so that their
    // texts come out as it gives them (trimmed, unquoted, doubled quotes as one); `p`
    // moves past them. NeedMore when a header runs on past `end` and more text comes:
    // the caller then reads on and asks again from the same start.
    Step ReadHeaders(const char*& p, const char* end, bool last) {
        m_names.clear();
        m_units.clear();
        m_any = false;
        const char* q = p;
        for (int h = 0; h < m_headerLines; ++h) {
            while (q < end && (*q == '\r' || *q == '\n'))
                q = SkipLineBreak(q, end);
            if (q == end) {
                if (!last)
                    return Step::NeedMore;
                break;
            }
            const char* e = NumberRecordEnd(q, end, m_sep);
            if (e == end && !last)
                return Step::NeedMore;
            std::u16string wide;
            if (!DecodeCodePage(m_codePage, std::string_view(q, static_cast<std::size_t>(e - q)), wide))
                return Step::Failed;
            CxxTStringStream line(std::move(wide));
            CxxSID table;
            if (table.ReadTable(line, CxxTString(1, m_wideSep))) {
                auto& target = h == 0 ? m_names : m_units;
                for (const CxxSIDCol& column : table.m_columns)
                    target.push_back(column.m_values.empty() ? CxxTString() : column.m_values[0].Str());
            }
            m_any = true;
            q = SkipLineBreak(e, end);
        }
        p = q;
        m_columns.assign(std::max(m_names.size(), m_units.size()), {});
        return Step::Done;
    }

    // The rows of [p, end), which ends with a line break unless it is the text's end.
    // `remaining` is how much text there is from p on, the last piece's end included, and
    // sizes the columns at the first call.
    bool ReadRows(const char* p, const char* end, std::size_t remaining) {
        if (!m_sized) {
            m_sized = true;
            Reserve(p, end, remaining);
        }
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
                    // A quoted number closes on its own line: anything that runs on past a
                    // line break cannot be a number, wherever its closing quote stands.
                    const char* close = static_cast<const char*>(
                        std::memchr(p + 1, '"', static_cast<std::size_t>(end - p - 1)));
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
                } else if (p < end && *p != m_sep && *p != '\r' && *p != '\n') {
                    if (!ParseNumber(p, end, v, p))
                        return false;
                }
                while (p < end && IsBlank(*p))
                    ++p;
                if (c >= m_columns.size()) {
                    m_columns.emplace_back(m_rows, kNoNumber);
                    if (m_columns.size() * m_rowsGuess <= m_remaining / 4)
                        m_columns.back().reserve(m_rowsGuess);
                }
                m_columns[c].push_back(v);
                if (p < end && *p == m_sep) {
                    ++p;
                    continue;
                }
                if (p == end || *p == '\r' || *p == '\n')
                    break;
                return false; // something after a number that is not a separator
            }
            for (++c; c < m_columns.size(); ++c)
                m_columns[c].push_back(kNoNumber);
            ++m_rows;
            m_any = true;
            p = SkipLineBreak(p, end);
        }
        return true;
    }

    // False for a text without lines; otherwise the table takes what was read.
    bool Finish(CxxSIDNumbers& table) {
        if (!m_any)
            return false;
        m_names.resize(m_columns.size());
        m_units.resize(m_columns.size());
        table.m_names = std::move(m_names);
        table.m_units = std::move(m_units);
        table.m_columns = std::move(m_columns);
        return true;
    }

private:
    // Room for the rows the first lines suggest, so that the columns rarely move: the
    // lines of the first mebibyte give the mean length, and a sixteenth more covers lines
    // that run longer further on. Room never touched costs no memory, a column moved
    // costs its copy.
    void Reserve(const char* p, const char* end, std::size_t remaining) {
        m_remaining = remaining;
        if (static_cast<std::size_t>(end - p) > (std::size_t{1} << 20))
            end = p + (std::size_t{1} << 20);
        std::size_t lines = 0;
        const char* afterLast = p;
        for (const char* q = p; q < end;) {
            q = static_cast<const char*>(std::memchr(q, '\n', static_cast<std::size_t>(end - q)));
            if (!q)
                break;
            ++lines;
            afterLast = ++q;
        }
        std::size_t rows = 1;
        if (lines > 0) {
            const std::size_t mean = static_cast<std::size_t>(afterLast - p) / lines;
            rows = remaining / std::max<std::size_t>(mean, 1);
            rows += rows / 16 + 16;
        }
        // A text of short lines must not make the guess claim more memory than the text
        // could ever fill: at most twice the text's size for all columns together.
        m_rowsGuess = std::min(rows, remaining / (4 * std::max<std::size_t>(1, m_columns.size())) + 1);
        for (auto& c : m_columns)
            c.reserve(m_rowsGuess);
    }

    char m_sep;
    char16_t m_wideSep;
    UINT m_codePage;
    int m_headerLines;
    std::vector<CxxTString> m_names, m_units;
    std::vector<std::vector<double>> m_columns;
    std::size_t m_rows = 0;
    std::size_t m_rowsGuess = 0;
    std::size_t m_remaining = 0;
    bool m_sized = false;
    bool m_any = false;
};

bool UsableForNumbers(char16_t separator, UINT codePage) {
    return separator < 0x80 && separator != u'"' && separator != u'\r' && separator != u'\n' &&
           IsCodePageSupported(codePage);
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

} // namespace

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
    if (!UsableForNumbers(separator, codePage))
        return false;
    if (auto zero = bytes.find('\0'); zero != std::string_view::npos)
        bytes = bytes.substr(0, zero);
    if (codePage == CP_UTF8 && bytes.substr(0, 3) == kUtf8Mark)
        bytes.remove_prefix(3);
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    NumberTableReader reader(static_cast<char>(separator), separator, codePage, headerLines);
    if (reader.ReadHeaders(p, end, true) != NumberTableReader::Step::Done)
        return false;
    return reader.ReadRows(p, end, static_cast<std::size_t>(end - p)) && reader.Finish(table);
}

bool CxxSIDNumbers::ReadFile(const CxxFileSpec& file, char16_t separator, UINT codePage, int headerLines) {
    if (!UsableForNumbers(separator, codePage))
        return false;
    // The file comes a mebibyte at a time into one buffer, and the numbers are read from
    // there as they come: a recording of hundreds of megabytes never stands whole in
    // memory as text. Only the part of a line that runs on past a block's end is kept
    // for the next block.
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    try {
        CFile in;
        if (file.IsEmpty() || !in.Open(file.GetPath(), CFile::modeRead | CFile::shareDenyNone))
            return false;
        // The length is a hint for the columns' room: a file that grows or shrinks meanwhile
        // is read to its end all the same.
        const std::size_t length =
            static_cast<std::size_t>(std::min<ULONGLONG>(in.GetLength(), SIZE_MAX / 2));
        NumberTableReader reader(static_cast<char>(separator), separator, codePage, headerLines);
        std::size_t capacity = kBlock;
        std::unique_ptr<char[]> buffer(new char[capacity]);
        std::size_t size = 0;     // bytes held in the buffer
        std::size_t consumed = 0; // bytes of the file before the buffer's first
        bool last = false, first = true, headersRead = false;
        for (;;) {
            // The text ends at its first zero, or with the file.
            while (!last && size < capacity) {
                const UINT want = static_cast<UINT>(std::min<std::size_t>(capacity - size, 1u << 30));
                const UINT n = in.Read(buffer.get() + size, want);
                if (n == 0) {
                    last = true;
                    break;
                }
                if (const void* zero = std::memchr(buffer.get() + size, '\0', n)) {
                    size = static_cast<std::size_t>(static_cast<const char*>(zero) - buffer.get());
                    last = true;
                    break;
                }
                size += n;
            }
            if (first) {
                first = false;
                if (codePage == CP_UTF8 && std::string_view(buffer.get(), size).substr(0, 3) == kUtf8Mark) {
                    std::memmove(buffer.get(), buffer.get() + 3, size - 3);
                    size -= 3;
                    consumed += 3;
                }
            }
            const char* const begin = buffer.get();
            const char* p = begin;
            const char* const end = begin + size;
            bool grow = false;
            if (!headersRead) {
                const auto step = reader.ReadHeaders(p, end, last);
                if (step == NumberTableReader::Step::Failed)
                    return false;
                headersRead = step == NumberTableReader::Step::Done;
                grow = !headersRead; // a header longer than the buffer: read on from its start
            }
            if (headersRead) {
                // Complete lines only, until the text's end.
                const char* stop = end;
                if (!last) {
                    while (stop > p && stop[-1] != '\n' && stop[-1] != '\r')
                        --stop;
                }
                const std::size_t remaining = length > consumed + static_cast<std::size_t>(p - begin)
                                                  ? length - consumed - static_cast<std::size_t>(p - begin)
                                                  : static_cast<std::size_t>(end - p);
                if (stop > p && !reader.ReadRows(p, stop, remaining))
                    return false;
                if (last)
                    break;
                grow = stop == begin; // one line longer than the buffer
                p = stop;
            }
            const std::size_t used = static_cast<std::size_t>(p - begin);
            std::memmove(buffer.get(), p, size - used);
            size -= used;
            consumed += used;
            if (grow && size == capacity) {
                std::unique_ptr<char[]> larger(new char[capacity * 2]);
                std::memcpy(larger.get(), buffer.get(), size);
                buffer = std::move(larger);
                capacity *= 2;
            }
        }
        return reader.Finish(*this);
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}
