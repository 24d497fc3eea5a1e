#include "core/CxxSID.h"
#include "core/CxxSIDFile.h"

#include "core/CxxArchive.h"
#include "core/CxxDateText.h"
#include "core/CxxDynamic.h"
#include "core/CxxFileSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxTextFile.h"
#include "platform/base/Exceptions.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/CFile.h"
#include "platform/system/CodePage.h"
#include "resources/resource.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const CxxTString CxxSID::kCsvSeparator = u",";
const CxxTString CxxSID::kCsvLineEnd = u"\r\n";
const CxxTString CxxSID::kTsvSeparator = u"\t";
const CxxTString CxxSID::kTsvLineEnd = u"\r\n";
const CxxTString CxxSID::kSidSeparator = u",";
const CxxTString CxxSID::kSidLineEnd = u"\r\n";
const CxxTString CxxSID::kQuote = u"\"";
const CxxTString CxxSID::kListSeparator = u";";

namespace {

// The part of a string-table text before its first ";" ("Time;Elapsed time" gives Time).
CxxTString FirstListPart(UINT id) {
    CxxTString text;
    if (!CxxMessages().LoadText(id, text))
        text.clear();
    auto end = text.find(CxxSID::kListSeparator);
    if (end != CxxTString::npos)
        text.erase(end);
    return text;
}

// The name a column shows: a time column is called by the program's word for time.
CxxTString ShownName(const CxxSIDCol& column, bool evenWhenEmpty) {
    if (column.m_timeColumn) {
        CxxTString time = FirstListPart(IDS_TIME_COLUMN_NAMES);
        if (evenWhenEmpty || !time.empty())
            return time;
    }
    return column.m_name;
}

// A quoted cell: the quotes inside are doubled, so that the cell reads back as written.
void AppendQuoted(std::u16string& out, std::u16string_view value) {
    out += u'"';
    std::size_t start = 0;
    for (std::size_t q = value.find(u'"'); q != std::u16string_view::npos; q = value.find(u'"', q + 1)) {
        out.append(value.data() + start, q + 1 - start);
        out += u'"';
        start = q + 1;
    }
    out.append(value.data() + start, value.size() - start);
    out += u'"';
}

void WriteQuoted(CxxTStringStream& stream, std::u16string_view value) {
    std::u16string quoted;
    AppendQuoted(quoted, value);
    stream << quoted;
}

bool NeedsQuotes(std::u16string_view value, const CxxTString& separator) {
    for (char16_t c : value) {
        if (c == u'"' || c == u'\r' || c == u'\n' || (!separator.empty() && c == separator[0]))
            return true;
    }
    return false;
}

int CountFields(const CxxTString& record, char16_t separator) {
    int n = 1;
    std::size_t pos = 0;
    while (record.FindSeparator(separator, pos)) {
        ++n;
        ++pos;
    }
    return n;
}

// A field trimmed and without its enclosing quotes. A field quoted as a whole is a CSV
// cell whose doubled quotes stand for one; any other quotes go as the string's own
// unquoting removes them.
void FieldValue(const CxxTString& record, std::size_t begin, std::size_t end, CxxTString& out) {
    out.assign(record, begin, end - begin);
    out.Trim();
    if (out.size() >= 2 && out.front() == u'"' && out.back() == u'"') {
        CxxTString inner(out.substr(1, out.size() - 2));
        inner.Replace(u"\"\"", u"\"");
        out = std::move(inner);
    } else {
        out.Unquote(1);
    }
}

// The columns read from delimited text, before they take the table's place.
using TableParts = std::vector<CxxSIDTextV>;

bool IsAsciiSpace(unsigned c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20;
}

// The code point at p (UTF-8) and its length, read as the UTF-8 conversion reads it: a byte
// that starts no valid sequence is one character of its own.
std::size_t Utf8Char(const char* p, const char* end, char32_t& c) {
    const unsigned char b = static_cast<unsigned char>(*p);
    std::size_t len = 1;
    if (b < 0x80) {
        c = b;
        return 1;
    }
    if ((b & 0xE0) == 0xC0) {
        c = b & 0x1F;
        len = 2;
    } else if ((b & 0xF0) == 0xE0) {
        c = b & 0x0F;
        len = 3;
    } else if ((b & 0xF8) == 0xF0) {
        c = b & 0x07;
        len = 4;
    } else {
        c = 0xFFFD;
        return 1;
    }
    if (static_cast<std::size_t>(end - p) < len) {
        c = 0xFFFD;
        return 1;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char cb = static_cast<unsigned char>(p[k]);
        if ((cb & 0xC0) != 0x80) {
            c = 0xFFFD;
            return 1;
        }
        c = (c << 6) | (cb & 0x3F);
    }
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        c = 0xFFFD;
        return 1;
    }
    return len;
}

bool IsSpaceAt(const char* p, const char* end, std::size_t& length) {
    char32_t c = 0;
    length = Utf8Char(p, end, c);
    return c < 0x10000 && CxxIsSpace(static_cast<char16_t>(c));
}

bool IsSpaceAt(const char16_t* p, const char16_t*, std::size_t& length) {
    length = 1;
    return CxxIsSpace(*p);
}

CxxTString Widened(std::string_view units) {
    std::u16string wide;
    DecodeCodePage(CP_UTF8, units, wide);
    return CxxTString(std::move(wide));
}

CxxTString Widened(std::u16string_view units) {
    return CxxTString(units);
}

// Where the record that starts at `begin` ends: at the first line break outside a field
// that began with a quote, or at the end of the text. A field starts at its first
// character that is not white space; quotes toggle the quoted state wherever they stand.
template <class Unit>
const Unit* RecordEnd(const Unit* begin, const Unit* end, char16_t separator) {
    bool inQuotes = false;
    bool fieldStarted = false;
    bool fieldQuoted = false;
    for (const Unit* p = begin; p < end;) {
        const auto ch = static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(*p));
        if (ch == u'\r' || ch == u'\n') {
            if (!(inQuotes && fieldQuoted))
                return p;
            ++p;
            continue;
        }
        std::size_t length = 1;
        if (!fieldStarted && !IsSpaceAt(p, end, length)) {
            fieldStarted = true;
            fieldQuoted = ch == u'"';
        }
        if (ch == u'"') {
            inQuotes = !inQuotes;
        } else if (ch == separator && !inQuotes) {
            fieldStarted = false;
            fieldQuoted = false;
        }
        p += length;
    }
    return end;
}

// Builds the columns of delimited text (UTF-16 units or UTF-8 bytes) in one pass: every
// record that is not empty is a row, its fields trimmed and unquoted as FieldValue does,
// columns added as wider records come, and cells a short record lacks left empty. A
// record without quotes (nearly all of them) goes straight from the text into the
// columns; one with quotes is taken as a string and split by the string rules.
template <class Unit>
class TableReader {
public:
    // `expectedRecords`, when known (else 0), is what ExpectedRecords would count.
    TableReader(std::basic_string_view<Unit> text, char16_t separator, TableParts& parts,
                std::size_t expectedRecords)
        : m_text(text), m_separator(separator), m_parts(parts), m_expected(expectedRecords) {
        m_marked[static_cast<unsigned char>('\r')] = true;
        m_marked[static_cast<unsigned char>('\n')] = true;
        m_marked[static_cast<unsigned char>('"')] = true;
        if (separator < 0x80)
            m_marked[separator] = true;
        if constexpr (sizeof(Unit) == 1) {
            for (std::size_t b = 0x80; b < 0x100; ++b)
                m_marked[b] = true;
        }
    }

    // False when the text holds no record; `consumed` is where the last row ended.
    bool Read(std::size_t& consumed) {
        ReadRecords(consumed);
        return m_rows > 0;
    }

    // For text that comes in pieces: reads the complete records of `text` and answers where
    // the first incomplete one starts (the caller keeps it for the next piece); with `last`
    // every record is complete. A record is complete once the unit after its line break
    // is there too, so that a CR LF split between two pieces is still one line break.
    std::size_t ReadPiece(std::basic_string_view<Unit> text, bool last) {
        m_text = text;
        m_last = last;
        std::size_t ignored = 0;
        return ReadRecords(ignored);
    }
    bool HasRows() const { return m_rows > 0; }
    // The whole text's size when it comes in pieces: the columns' room is judged by it.
    void SetTotalSize(std::size_t size) { m_totalSize = size; }

private:
    // Reads records from the start of the text; answers where reading stopped.
    std::size_t ReadRecords(std::size_t& consumed) {
        const Unit* const begin = m_text.data();
        const Unit* const end = begin + m_text.size();
        const Unit* p = begin;
        while (p < end) {
            const std::size_t rowsBefore = m_rows;
            const Unit* recordEnd = nullptr;
            if (!ReadPlainRecord(p, end, recordEnd)) {
                recordEnd = RecordEnd(p, end, m_separator);
                if (Incomplete(recordEnd, end))
                    return static_cast<std::size_t>(p - begin);
                ReadQuotedRecord(p, recordEnd);
            } else if (recordEnd == nullptr) {
                return static_cast<std::size_t>(p - begin);
            }
            p = recordEnd;
            if (p < end) {
                if (*p == '\r' && p + 1 < end && p[1] == '\n')
                    ++p;
                ++p;
            }
            if (m_rows != rowsBefore)
                consumed = static_cast<std::size_t>(p - begin);
        }
        return static_cast<std::size_t>(p - begin);
    }

    // Whether a record ending at `recordEnd` may go on in the next piece.
    bool Incomplete(const Unit* recordEnd, const Unit* end) const {
        return !m_last && (recordEnd == end || (recordEnd + 1 == end && *recordEnd == '\r'));
    }

    // A record without quotes from p: its cells go straight into the columns. False, with
    // nothing taken, when a quote comes first; true with no end, and nothing taken, when
    // the record may go on in the next piece.
    bool ReadPlainRecord(const Unit* p, const Unit* end, const Unit*& recordEnd) {
        const Unit* q = p;
        m_cells.clear();
        const Unit* cell = p;
        bool plain = true; // only ASCII so far
        for (;;) {
            q = NextMarked(q, end);
            if (q == end)
                break;
            const auto ch = static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(*q));
            if (ch == u'\r' || ch == u'\n')
                break;
            if (ch == u'"')
                return false;
            if (ch == m_separator) {
                m_cells.emplace_back(cell, q);
                cell = q + 1;
            } else {
                plain = false;
            }
            ++q;
        }
        if (Incomplete(q, end)) {
            recordEnd = nullptr;
            return true;
        }
        recordEnd = q;
        if (q == p)
            return true; // an empty record is no row
        m_cells.emplace_back(cell, q);
        StartRow(m_cells.size(), static_cast<std::size_t>(q - p));
        for (std::size_t i = 0; i < m_cells.size(); ++i)
            PutPlain(m_parts[i], m_cells[i].first, m_cells[i].second, plain);
        EndRow(m_cells.size());
        return true;
    }

    // The first unit from q on that a plain record's scan stops at, or `end`. Bytes are
    // looked at sixteen at a time: a field of a table of numbers is some twenty bytes, and
    // byte by byte the scan cost more than turning the fields into texts.
    const Unit* NextMarked(const Unit* q, const Unit* end) const {
#if defined(__SSE2__)
        if constexpr (sizeof(Unit) == 1) {
            const __m128i separator = _mm_set1_epi8(static_cast<char>(m_separator));
            const __m128i quote = _mm_set1_epi8('"');
            const __m128i cr = _mm_set1_epi8('\r');
            const __m128i lf = _mm_set1_epi8('\n');
            while (end - q >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                const __m128i hit =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, separator), _mm_cmpeq_epi8(v, quote)),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
                // The top bit: a byte of a character beyond ASCII.
                const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(hit, v)));
                if (mask != 0)
                    return q + std::countr_zero(mask);
                q += 16;
            }
        }
#endif
        while (q < end && !IsMarked(*q))
            ++q;
        return q;
    }

    // The units a plain record's scan stops at: line breaks, quotes, the separator and, in
    // bytes, the bytes of characters beyond ASCII.
    bool IsMarked(Unit unit) const {
        const auto u = static_cast<std::make_unsigned_t<Unit>>(unit);
        if constexpr (sizeof(Unit) == 1)
            return m_marked[u];
        else
            return u < 0x80 ? m_marked[u] : u == m_separator;
    }

    void PutPlain(CxxSIDTextV& column, const Unit* b, const Unit* e, bool plain) {
        if constexpr (sizeof(Unit) == 1) {
            if (!plain) {
                CxxTString value = Widened(std::string_view(b, static_cast<std::size_t>(e - b)));
                value.Trim();
                column.push_back(value);
                return;
            }
            while (b < e && IsAsciiSpace(static_cast<unsigned char>(*b)))
                ++b;
            while (e > b && IsAsciiSpace(static_cast<unsigned char>(e[-1])))
                --e;
            // Widened straight into the list's units, which are not cleared first.
            const auto length = static_cast<std::size_t>(e - b);
            CxxWidenBytes(b, length, column.AppendUnits(length));
        } else {
            while (b < e && CxxIsSpace(*b))
                ++b;
            while (e > b && CxxIsSpace(e[-1]))
                --e;
            column.push_back(std::u16string_view(b, static_cast<std::size_t>(e - b)));
        }
    }

    void ReadQuotedRecord(const Unit* b, const Unit* e) {
        const CxxTString record = Widened(std::basic_string_view<Unit>(b, static_cast<std::size_t>(e - b)));
        const std::size_t fields = static_cast<std::size_t>(CountFields(record, m_separator));
        StartRow(fields, static_cast<std::size_t>(e - b));
        std::size_t begin = 0;
        CxxTString value;
        for (std::size_t i = 0; i < fields; ++i) {
            std::size_t fieldEnd = begin;
            const bool more = record.FindSeparator(m_separator, fieldEnd);
            FieldValue(record, begin, fieldEnd, value);
            m_parts[i].push_back(value);
            if (!more) {
                EndRow(i + 1);
                return;
            }
            begin = fieldEnd + 1;
        }
        EndRow(fields);
    }

    // Columns for a record of `fields` cells: new ones are empty in the rows before.
    void StartRow(std::size_t fields, std::size_t length) {
        if (m_rows == 0)
            m_firstLength = length;
        if (fields <= m_parts.size())
            return;
        const std::size_t first = m_parts.size();
        m_parts.resize(fields);
        // Room for the rows to come: an even share of the text and a quarter more. A wider
        // column outgrows it, but a large list grows by moving its pages rather than copying
        // them, while room reserved and never filled keeps pages from the next table.
        const std::size_t total = m_totalSize ? m_totalSize : m_text.size();
        const std::size_t share = std::min(total, total / fields + total / (4 * fields)) + 16;
        for (std::size_t i = first; i < fields; ++i) {
            m_parts[i].resize(m_rows);
            if (m_rows == 0) {
                if (m_expected == 0)
                    m_expected = ExpectedRecords();
                m_parts[i].ReserveUnits(share);
                m_parts[i].reserve(m_expected);
            }
        }
    }

    // The records the text holds when none is empty and no quoted field spans lines (as
    // good as always): one per line. The columns' room for entries is then right at once,
    // and nothing need be moved to give them the room the stored forms write.
    std::size_t ExpectedRecords() const {
        // Text in pieces is judged by its first record's share of the whole.
        if (m_totalSize)
            return m_totalSize / (m_firstLength + 2) + 16;
        const Unit* p = m_text.data();
        const Unit* const end = p + m_text.size();
        std::size_t lines = 0;
        if constexpr (sizeof(Unit) == 1) {
            while ((p = static_cast<const Unit*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) {
                ++lines;
                ++p;
            }
        } else {
            lines = static_cast<std::size_t>(std::count(p, end, u'\n'));
        }
        if (lines == 0)
            return m_text.size() / (m_firstLength + 2) + 16;
        return lines + (m_text.back() == '\n' ? 0 : 1);
    }

    void EndRow(std::size_t fields) {
        for (std::size_t i = fields; i < m_parts.size(); ++i)
            m_parts[i].push_back(std::u16string_view());
        ++m_rows;
    }

    std::basic_string_view<Unit> m_text;
    char16_t m_separator;
    TableParts& m_parts;
    std::vector<std::pair<const Unit*, const Unit*>> m_cells;
    bool m_marked[256] = {};
    std::size_t m_rows = 0;
    std::size_t m_firstLength = 0;
    std::size_t m_expected;
    bool m_last = true;
    std::size_t m_totalSize = 0;
};

template <class Unit>
bool ReadTableParts(std::basic_string_view<Unit> text, char16_t separator, TableParts& parts,
                    std::size_t& consumed, std::size_t expectedRecords = 0) {
    if constexpr (sizeof(Unit) == 1) {
        // Only a separator of one byte can be looked for in the bytes.
        if (separator >= 0x80) {
            const CxxTString wide = Widened(text);
            std::size_t ignored = 0;
            return ReadTableParts(std::u16string_view(wide), separator, parts, ignored);
        }
    }
    TableReader<Unit> reader(text, separator, parts, expectedRecords);
    return reader.Read(consumed);
}

void TakeParts(CxxSID& table, TableParts& parts) {
    const std::size_t rows = parts.empty() ? 0 : parts[0].size();
    for (auto& c : table.m_columns)
        c.m_values.clear();
    table.m_columns.resize(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        CxxSIDTextV& values = table.m_columns[i].m_values;
        // The room for entries is what sizing the emptied column to the rows leaves, as
        // the stored forms write it: the column's own, or the row count when that is more.
        const std::size_t capacity = std::max(values.capacity(), rows);
        parts[i].SetEntryRoom(capacity);
        values.swap(parts[i]);
        parts[i].clear();
    }
}

} // namespace

// --- text vectors and columns ----------------------------------------------------------------

CxxDynamic& CxxSIDTextV::Creator() {
    return CxxDynamicCreator<CxxSIDTextV>::Instance("CxxSIDTextV");
}

void CxxSIDTextV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteUInt32(static_cast<std::uint32_t>(capacity()));
        ar.WriteUInt32(static_cast<std::uint32_t>(size()));
        for (const CxxTStringView s : *this)
            CxxTString::WriteText(ar, s);
    } else {
        ar.ReadUInt32(); // the capacity: a hint, never trusted for an allocation
        std::uint32_t count = ar.ReadUInt32();
        ar.CheckCount(count, 1);
        // Room for the entries as reading in place would leave it (the stored forms write it).
        CxxSIDTextV read;
        read.reserve(std::max<std::size_t>(capacity(), count));
        for (std::uint32_t i = 0; i < count; ++i)
            read.ReadBack(ar);
        swap(read);
    }
}

CxxDynamic& CxxSIDCol::Creator() {
    return CxxDynamicCreator<CxxSIDCol>::Instance("CxxSIDCol");
}

void CxxSIDCol::Clear() {
    *this = CxxSIDCol();
}

void CxxSIDCol::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_values, m_name, m_units, m_description, m_maximum, m_minimum, m_textColumn, m_setting1,
                m_settingValues, m_settingFlag1, m_setting2, m_settingValues2, m_timeColumn, m_settingFlag2);
}

void CxxSIDCol::WriteHeaderLines(CxxTStringStream& stream, int index) const {
    const int n = index + 1;
    const CxxTString name = ShownName(*this, false);
    if (!name.empty())
        stream << CxxFormat(u"%%%%fieldname%s%d%s", CxxSID::kSidSeparator, n, CxxSID::kSidSeparator) << name
               << CxxSID::kSidLineEnd;
    CxxTString units = m_units;
    if (m_textColumn) {
        CxxTString word = FirstListPart(IDS_TEXT_COLUMN_UNITS);
        if (!word.empty())
            units = word;
    }
    if (!units.empty())
        stream << CxxFormat(u"%%%%fieldunits%s%d%s", CxxSID::kSidSeparator, n, CxxSID::kSidSeparator) << units
               << CxxSID::kSidLineEnd;
    if (!m_maximum.empty() && !m_minimum.empty())
        stream << CxxFormat(u"%%%%maxmin%s%d%s", CxxSID::kSidSeparator, n, CxxSID::kSidSeparator) << m_maximum
               << CxxSID::kSidSeparator << m_minimum << CxxSID::kSidLineEnd;
    if (!m_description.empty())
        stream << CxxFormat(u"%%%%fielddescription%s%d%s", CxxSID::kSidSeparator, n, CxxSID::kSidSeparator)
               << m_description << CxxSID::kSidLineEnd;
}

CxxDynamic& CxxSIDColV::Creator() {
    return CxxDynamicCreator<CxxSIDColV>::Instance("CxxSIDColV");
}

void CxxSIDColV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteUInt32(static_cast<std::uint32_t>(capacity()));
        ar.WriteUInt32(static_cast<std::uint32_t>(size()));
        for (auto& c : *this)
            c.Serialize(ar);
    } else {
        ar.ReadUInt32(); // the capacity: a hint only
        std::uint32_t count = ar.ReadUInt32();
        // Two counts, five texts, three flags, two numbers and six doubles at the least.
        ar.CheckCount(count, 73);
        clear();
        resize(count);
        for (auto& c : *this)
            c.Serialize(ar);
    }
}

// --- the table ----------------------------------------------------------------------------

CxxDynamic& CxxSID::Creator() {
    return CxxDynamicCreator<CxxSID>::Instance("CxxSID");
}

CxxSID::CxxSID() {
    GetLocalTimeNow(m_start);
}

void CxxSID::Clear() {
    for (auto& c : m_columns)
        c.Clear();
    m_columns.clear();
    for (CxxTString* s : {&m_title, &m_fileDescription, &m_comment, &m_startTime, &m_startDate, &m_stopTime,
                          &m_stopDate, &m_interval})
        s->clear();
    const CxxSID fresh;
    m_setting1 = fresh.m_setting1;
    m_setting2 = fresh.m_setting2;
    m_setting3 = fresh.m_setting3;
    m_setting4 = fresh.m_setting4;
    m_settingValue = fresh.m_settingValue;
    m_setting5 = fresh.m_setting5;
    m_setting6 = fresh.m_setting6;
    m_settingFlag1 = fresh.m_settingFlag1;
    m_settingFlag2 = fresh.m_settingFlag2;
}

void CxxSID::SetSize(int columns, int rows) {
    m_columns.resize(static_cast<std::size_t>(std::max(columns, 0)));
    for (auto& c : m_columns)
        c.m_values.resize(static_cast<std::size_t>(std::max(rows, 0)));
}

void CxxSID::SetStartTime(const std::tm& time) {
    m_start = time;
    m_startTime.Format(u"%2.2d%2.2d%2.2d", time.tm_hour, time.tm_min, time.tm_sec);
    m_startDate.Format(u"%2.2d%2.2d%2.2d", (time.tm_year + 1900) % 100, time.tm_mon + 1, time.tm_mday);
}

void CxxSID::WriteSID(CxxTStringStream& stream) const {
    stream << u"%%identifier" << kSidSeparator << u"SID" << kSidLineEnd;
    stream << CxxFormat(u"%%%%datasize,%d,%d\r\n", GetRowCount(), GetColumnCount());
    const std::pair<const char16_t*, const CxxTString*> headers[] = {
        {u"title", &m_title},         {u"filedescription", &m_fileDescription},
        {u"comment", &m_comment},     {u"starttime", &m_startTime},
        {u"startdate", &m_startDate}, {u"stoptime", &m_stopTime},
        {u"stopdate", &m_stopDate},   {u"interval", &m_interval}};
    for (const auto& [key, text] : headers) {
        if (!text->empty())
            stream << u"%%" << key << kSidSeparator << *text << kSidLineEnd;
    }
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i].WriteHeaderLines(stream, static_cast<int>(i));
}

void CxxSID::WriteNameLines(CxxTStringStream& stream, const CxxTString& separator,
                            const CxxTString& lineEnd) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            stream << separator;
        WriteQuoted(stream, ShownName(m_columns[i], true));
    }
    stream << lineEnd;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            stream << separator;
        WriteQuoted(stream, m_columns[i].m_units);
    }
    stream << lineEnd;
}

namespace {
// One row of the table as text: the cells between separators, text columns quoted where
// they must be, then the line end.
void AppendRow(std::u16string& piece, const CxxSIDColV& columns, std::size_t row, const CxxTString& separator,
               const CxxTString& lineEnd, bool quoteTextColumns) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CxxSIDCol& column = columns[i];
        if (i > 0)
            piece.append(separator);
        const CxxTStringView value = row < column.m_values.size() ? column.m_values[row] : CxxTStringView();
        if (column.m_textColumn && (quoteTextColumns || NeedsQuotes(value, separator)))
            AppendQuoted(piece, value);
        else
            piece.append(value);
    }
    piece.append(lineEnd);
}

// The rows of a table, laid out in a buffer of our own and handed to `take` in pieces of
// whole lines: for a table of numbers, a call per cell would cost more than the cell.
template <class Take>
void EmitRows(const CxxSIDColV& columns, std::size_t rows, const CxxTString& separator,
              const CxxTString& lineEnd, bool quoteTextColumns, Take&& take) {
    static constexpr std::size_t kPiece = 1 << 16;
    std::u16string piece;
    piece.reserve(kPiece);
    for (std::size_t row = 0; row < rows; ++row) {
        AppendRow(piece, columns, row, separator, lineEnd, quoteTextColumns);
        if (piece.size() >= kPiece) {
            take(std::u16string_view(piece));
            piece.clear();
        }
    }
    take(std::u16string_view(piece));
}

// Text on its way to a file: each piece encoded and gathered in one block of bytes that is
// written whenever it passes a mebibyte. A text that ends with a zero ends at its first
// zero, as a text file's does; one that does not keeps every character.
class TextFileBlocks {
public:
    TextFileBlocks(AtomicFileWriter& writer, UINT codePage, bool endWithZero)
        : m_writer(writer), m_codePage(codePage), m_endWithZero(endWithZero),
          m_block(new char[kBlock + (kBlock >> 2)]), m_capacity(kBlock + (kBlock >> 2)) {}

    void Take(std::u16string_view text) {
        if (m_ended || !m_ok || text.empty())
            return;
        m_anyText = true;
        if (m_endWithZero) {
            const std::size_t zero = text.find(u'\0');
            if (zero != std::u16string_view::npos) {
                text = text.substr(0, zero);
                m_ended = true;
            }
        }
        if (!EncodeCodePage(m_codePage, text, m_bytes)) {
            m_ok = false;
            return;
        }
        std::memcpy(Room(m_bytes.size()), m_bytes.data(), m_bytes.size());
        m_size += m_bytes.size();
        if (m_size >= kBlock)
            Flush();
    }

    // Whether the text goes on: not past its zero, nor after a failed write.
    bool Open() const { return m_ok && !m_ended; }

    // Room for `count` bytes at the end of the block, which the caller fills and then
    // gives the length it used with Keep. The room is not cleared: a row of a table of
    // numbers asks for twice what it takes, and clearing that for every row would cost
    // more than writing the row.
    char* Room(std::size_t count) {
        if (count > m_capacity - m_size) {
            const std::size_t capacity = std::max(m_size + count, 2 * m_capacity);
            std::unique_ptr<char[]> larger(new char[capacity]);
            std::memcpy(larger.get(), m_block.get(), m_size);
            m_block = std::move(larger);
            m_capacity = capacity;
        }
        return m_block.get() + m_size;
    }
    void Keep(std::size_t count) {
        m_size += count;
        if (count > 0)
            m_anyText = true;
        if (m_size >= kBlock)
            Flush();
    }

    // The terminator (after a text of at least one character) and the last block.
    bool Finish() {
        if (m_endWithZero && m_anyText)
            m_block[m_size++] = '\0'; // every step leaves less than kBlock, so there is room
        Flush();
        return m_ok;
    }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;

    void Flush() {
        if (m_ok && m_size > 0)
            m_ok = m_writer.Write(m_block.get(), m_size);
        m_size = 0;
    }

    AtomicFileWriter& m_writer;
    UINT m_codePage;
    bool m_endWithZero;
    bool m_ok = true;
    bool m_ended = false;
    bool m_anyText = false;
    std::string m_bytes;
    std::unique_ptr<char[]> m_block;
    std::size_t m_capacity;
    std::size_t m_size = 0;
};

// Rows written straight as bytes, for a code page that leaves ASCII as it is, with a
// separator and line end of ASCII: a cell of ASCII units (as good as every cell of a
// table of numbers) is copied unit by unit into the file's block, quoted where it must
// be. A row with any other unit, or a zero, goes the way of any text: the separator and
// line end around it keep its characters apart from the rows' and cells' next to it, so
// it encodes as it would within the whole text.
class AsciiRows {
public:
    // False when the code page or the separator and line end do not allow it.
    static bool Usable(UINT codePage, const CxxTString& separator, const CxxTString& lineEnd) {
        if (separator.empty() || lineEnd.empty())
            return false;
        for (char16_t c : separator + lineEnd) {
            if (c == 0 || c >= 0x80)
                return false;
        }
        std::u16string ascii;
        for (char16_t c = 1; c < 0x80; ++c)
            ascii += c;
        std::string bytes;
        return EncodeCodePage(codePage, ascii, bytes) && bytes.size() == ascii.size() &&
               std::equal(bytes.begin(), bytes.end(), ascii.begin());
    }

    AsciiRows(const CxxSIDColV& columns, const CxxTString& separator, const CxxTString& lineEnd,
              bool quoteTextColumns)
        : m_columns(columns), m_separator(separator), m_lineEnd(lineEnd),
          m_quoteTextColumns(quoteTextColumns) {}

    void Write(std::size_t rows, TextFileBlocks& blocks) {
        for (std::size_t row = 0; row < rows && blocks.Open(); ++row) {
            if (!WriteRow(row, blocks)) {
                m_row.clear();
                AppendRow(m_row, m_columns, row, m_separator, m_lineEnd, m_quoteTextColumns);
                blocks.Take(m_row);
            }
        }
    }

private:
    // Writes the `n` units as bytes at `out`; false when any is not plain ASCII or is a
    // zero (what was written is then left for the caller to drop). Eight units at a time,
    // the last eight of a cell overlapping the ones before, as a cell of a number is some
    // twenty units: unit by unit, this pass cost as much as formatting the numbers.
    static bool NarrowPlain(const char16_t* units, std::size_t n, char* out) {
        if (n < 8) {
            bool plain = true;
            for (std::size_t k = 0; k < n; ++k) {
                plain &= static_cast<char16_t>(units[k] - 1) < 0x7F; // 1 to 0x7F
                out[k] = static_cast<char>(units[k]);
            }
            return plain;
        }
        using Units = std::uint16_t __attribute__((vector_size(16)));
        using Bytes = std::uint8_t __attribute__((vector_size(8)));
        Units outside = {};
        const auto eight = [&](std::size_t k) {
            Units v;
            std::memcpy(&v, units + k, sizeof v);
            outside |= static_cast<Units>(v - 1 >= 0x7F);
            const Bytes b = __builtin_convertvector(v, Bytes);
            std::memcpy(out + k, &b, sizeof b);
        };
        std::size_t k = 0;
        for (; k + 8 <= n; k += 8)
            eight(k);
        if (k < n)
            eight(n - 8);
        std::uint64_t halves[2];
        std::memcpy(halves, &outside, sizeof halves);
        return (halves[0] | halves[1]) == 0;
    }

    // Puts one narrow unit; false for a unit that is not plain ASCII (or is a zero).
    static bool Put(char*& p, char16_t c) {
        if (c == 0 || c >= 0x80)
            return false;
        *p++ = static_cast<char>(c);
        return true;
    }

    bool WriteRow(std::size_t row, TextFileBlocks& blocks) {
        // The most a row can take: every unit of a quoted cell doubled, and its quotes. Each
        // cell is looked up once, here, and the rows a little further on are asked for: the
        // columns are read side by side, a stream each, and a table of a million rows is
        // far larger than the caches, so without the request each cell waited for memory.
        std::size_t most = m_lineEnd.size() + m_columns.size() * (m_separator.size() + 2);
        m_cells.resize(m_columns.size());
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const CxxSIDTextV& values = m_columns[i].m_values;
            m_cells[i] = row < values.size() ? values[row] : CxxTStringView();
            most += 2 * m_cells[i].size();
            if (row + kAhead < values.size())
                __builtin_prefetch(values[row + kAhead].data());
            values.PrefetchEntry(row + 2 * kAhead);
        }
        char* const start = blocks.Room(most);
        char* p = start;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const CxxSIDCol& column = m_columns[i];
            if (i > 0) {
                for (char16_t c : m_separator)
                    *p++ = static_cast<char>(c);
            }
            const CxxTStringView value = m_cells[i];
            if (column.m_textColumn && (m_quoteTextColumns || NeedsQuotes(value, m_separator))) {
                *p++ = '"';
                for (char16_t c : value) {
                    if (c == u'"')
                        *p++ = '"';
                    if (!Put(p, c)) {
                        blocks.Keep(0);
                        return false;
                    }
                }
                *p++ = '"';
            } else {
                if (!NarrowPlain(value.data(), value.size(), p)) {
                    blocks.Keep(0);
                    return false;
                }
                p += value.size();
            }
        }
        for (char16_t c : m_lineEnd)
            *p++ = static_cast<char>(c);
        blocks.Keep(static_cast<std::size_t>(p - start));
        return true;
    }

    const CxxSIDColV& m_columns;
    const CxxTString& m_separator;
    const CxxTString& m_lineEnd;
    bool m_quoteTextColumns;
    std::u16string m_row;
    // The cells of the row being written.
    std::vector<CxxTStringView> m_cells;
    // How many rows ahead a row's texts are asked for; their entries twice as far.
    static constexpr std::size_t kAhead = 8;
};
} // namespace

void CxxSID::WriteRows(CxxTStringStream& stream, const CxxTString& separator, const CxxTString& lineEnd,
                       bool quoteTextColumns) const {
    const std::size_t rows = static_cast<std::size_t>(GetRowCount());
    // The whole text's length, counted first, so that the stream grows once.
    std::size_t length =
        rows * (lineEnd.size() + (m_columns.empty() ? 0 : (m_columns.size() - 1) * separator.size()));
    for (const CxxSIDCol& column : m_columns) {
        const std::size_t n = std::min(rows, column.m_values.size());
        for (std::size_t row = 0; row < n; ++row)
            length += column.m_values[row].size() + (column.m_textColumn ? 2 : 0);
    }
    stream.reserve_more(length);
    EmitRows(m_columns, rows, separator, lineEnd, quoteTextColumns,
             [&stream](std::u16string_view piece) { stream.write(piece.data(), piece.size()); });
}

bool WriteDelimitedFile(const CxxSID& table, const CxxFileSpec& file, const CxxTString& separator,
                        const CxxTString& lineEnd, bool quoteTextColumns, UINT codePage, bool endWithZero) {
    if (file.IsEmpty())
        return false;
    AtomicFileWriter writer;
    if (!writer.Open(file.GetNativePath()))
        return false;
    TextFileBlocks blocks(writer, codePage, endWithZero);
    CxxTStringStream names;
    table.WriteNameLines(names, separator, lineEnd);
    blocks.Take(names.str());
    const std::size_t rows = static_cast<std::size_t>(table.GetRowCount());
    if (AsciiRows::Usable(codePage, separator, lineEnd)) {
        AsciiRows(table.m_columns, separator, lineEnd, quoteTextColumns).Write(rows, blocks);
    } else {
        EmitRows(table.m_columns, rows, separator, lineEnd, quoteTextColumns,
                 [&blocks](std::u16string_view piece) { blocks.Take(piece); });
    }
    if (!blocks.Finish()) {
        writer.Abandon();
        return false;
    }
    return writer.Commit();
}

bool CxxSID::ReadTable(CxxTStringStream& stream, const CxxTString& separator) {
    const char16_t sep = separator.empty() ? u',' : separator[0];
    const std::size_t start = std::min(stream.tellg(), stream.str().size());
    if (stream.fail()) {
        stream.clear();
        return false;
    }
    std::u16string_view text(stream.str());
    text.remove_prefix(start);
    // Our text files end with a zero, which is not part of the last record.
    if (!text.empty() && text.back() == u'\0')
        text.remove_suffix(1);
    TableParts parts;
    std::size_t consumed = 0;
    if (!ReadTableParts(text, sep, parts, consumed))
        return false;
    TakeParts(*this, parts);
    stream.seekg(consumed == text.size() ? stream.str().size() : start + consumed);
    return true;
}

bool CxxSID::ReadCsvFile(const CxxFileSpec& file) {
    // The file is read a block at a time into one buffer and its records are taken from
    // there as they come, so a table of hundreds of megabytes never needs a copy of itself:
    // only a record that runs on past a block's end is kept for the next one. A small file
    // (the driver's lists, read at every start) gets a block of its own size rather than a
    // mebibyte; a file longer than it said still reads whole, a block at a time.
    constexpr std::size_t kLargestBlock = std::size_t{1} << 20;
    constexpr std::size_t kSmallestBlock = std::size_t{4} << 10;
    TableParts parts;
    try {
        CFile in;
        if (file.IsEmpty() || !in.Open(file.GetPath(), CFile::modeRead | CFile::shareDenyNone))
            return false;
        TableReader<char> reader(std::string_view(), u',', parts, 0);
        const std::size_t length =
            static_cast<std::size_t>(std::min<ULONGLONG>(in.GetLength(), SIZE_MAX / 2));
        reader.SetTotalSize(length + 1);
        const std::size_t block = std::clamp(length + 1, kSmallestBlock, kLargestBlock);
        std::unique_ptr<char[]> buffer(new char[block]);
        std::size_t capacity = block;
        std::size_t kept = 0;
        bool first = true;
        bool last = false;
        while (!last) {
            if (capacity - kept < block / 2) {
                // One record longer than the buffer: the buffer grows for it.
                std::unique_ptr<char[]> larger(new char[capacity * 2]);
                std::memcpy(larger.get(), buffer.get(), kept);
                buffer = std::move(larger);
                capacity *= 2;
            }
            const UINT n = in.Read(buffer.get() + kept, static_cast<UINT>(capacity - kept));
            // The text ends at the first zero, or with the file.
            const char* zero = static_cast<const char*>(std::memchr(buffer.get() + kept, '\0', n));
            std::size_t size = kept + n;
            if (zero != nullptr)
                size = static_cast<std::size_t>(zero - buffer.get());
            last = n == 0 || zero != nullptr;
            std::string_view text(buffer.get(), size);
            // A UTF-8 byte-order mark is not part of the text.
            if (first && (size >= 3 || last)) {
                first = false;
                if (text.substr(0, 3) == "\xEF\xBB\xBF") {
                    text.remove_prefix(3);
                    std::memmove(buffer.get(), buffer.get() + 3, size - 3);
                    size -= 3;
                    text = std::string_view(buffer.get(), size);
                }
            } else if (first) {
                kept = size;
                continue;
            }
            const std::size_t used = reader.ReadPiece(text, last);
            kept = size - used;
            std::memmove(buffer.get(), buffer.get() + used, kept);
        }
        if (!reader.HasRows())
            return false;
    } catch (const CException&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
    TakeParts(*this, parts);
    return true;
}

bool CxxSID::ReadCsvFileByMessage(UINT id) {
    CxxFileSpec file;
    file.SetFromMessage(id);
    return ReadCsvFile(file);
}

void CxxSID::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_columns, m_title, m_fileDescription, m_comment, m_startTime, m_startDate, m_stopTime,
                m_stopDate, m_interval, m_setting1, m_setting2, m_setting3, m_setting4, m_settingValue,
                m_setting5, m_setting6, m_settingFlag1, m_settingFlag2);
    // The start is stored as calendar fields, and read back through the range check.
    if (ar.IsStoring()) {
        for (int v : {m_start.tm_year + 1900, m_start.tm_mon + 1, m_start.tm_mday, m_start.tm_hour,
                      m_start.tm_min, m_start.tm_sec, m_start.tm_isdst})
            ar.WriteInt32(v);
    } else {
        std::int32_t t[7];
        for (auto& v : t)
            v = ar.ReadInt32();
        // A moment out of range becomes the local time of reading.
        MakeTimeValue(m_start, t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
    }
}
