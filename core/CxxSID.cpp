#include "core/CxxSID.h"

#include "core/CxxArchive.h"
#include "core/CxxDateText.h"
#include "core/CxxDynamic.h"
#include "core/CxxFileSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxTextFile.h"
#include "resources/resource.h"

#include <utility>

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
void WriteQuoted(CxxTStringStream& stream, const CxxTString& value) {
    stream << CxxSID::kQuote;
    std::size_t start = 0;
    for (std::size_t q = value.find(u'"'); q != CxxTString::npos; q = value.find(u'"', q + 1)) {
        stream.write(value.data() + start, q + 1 - start);
        stream.put(u'"');
        start = q + 1;
    }
    stream.write(value.data() + start, value.size() - start);
    stream << CxxSID::kQuote;
}

bool NeedsQuotes(const CxxTString& value, const CxxTString& separator) {
    for (char16_t c : value) {
        if (c == u'"' || c == u'\r' || c == u'\n' || (!separator.empty() && c == separator[0]))
            return true;
    }
    return false;
}

// One record of delimited text: a line, except that a field that starts with a quote
// keeps the line breaks inside its quotes. CR, LF and CR LF end a record; a last record
// without a line break still counts (the terminating zero of our text files dropped).
// The record is found in the stream's text and taken in one piece.
bool ReadRecord(CxxTStringStream& stream, char16_t separator, CxxTString& record) {
    record.clear();
    const std::u16string& text = stream.str();
    const std::size_t start = stream.tellg();
    if (stream.fail() || start >= text.size()) {
        stream.clear();
        return false;
    }
    bool inQuotes = false;
    bool fieldStarted = false;
    bool fieldQuoted = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (ch == u'\r' || ch == u'\n') {
            if (inQuotes && fieldQuoted)
                continue;
            record.assign(text, start, i - start);
            ++i;
            if (ch == u'\r' && i < text.size() && text[i] == u'\n')
                ++i;
            stream.seekg(i);
            return true;
        }
        if (!fieldStarted && !CxxIsSpace(ch)) {
            fieldStarted = true;
            fieldQuoted = ch == u'"';
        }
        if (ch == u'"') {
            inQuotes = !inQuotes;
        } else if (ch == separator && !inQuotes) {
            fieldStarted = false;
            fieldQuoted = false;
        }
    }
    record.assign(text, start, text.size() - start);
    stream.seekg(text.size());
    if (!record.empty() && record.back() == u'\0')
        record.pop_back();
    return true;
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
        for (const auto& s : *this)
            s.Write(ar);
    } else {
        ar.ReadUInt32(); // the capacity: a hint, never trusted for an allocation
        std::uint32_t count = ar.ReadUInt32();
        ar.CheckCount(count, 1);
        clear();
        resize(count);
        for (auto& s : *this)
            s.Read(ar);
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

void CxxSID::WriteRows(CxxTStringStream& stream, const CxxTString& separator, const CxxTString& lineEnd,
                       bool quoteTextColumns) const {
    static const CxxTString kEmpty;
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
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const CxxSIDCol& column = m_columns[i];
            if (i > 0)
                stream << separator;
            const CxxTString& value = row < column.m_values.size() ? column.m_values[row] : kEmpty;
            if (column.m_textColumn && (quoteTextColumns || NeedsQuotes(value, separator)))
                WriteQuoted(stream, value);
            else
                stream << value;
        }
        stream << lineEnd;
    }
}

bool CxxSID::ReadTable(CxxTStringStream& stream, const CxxTString& separator) {
    const char16_t sep = separator.empty() ? u',' : separator[0];
    const std::size_t start = stream.tellg();
    CxxTString record;
    int rows = 0;
    int columns = 0;
    while (ReadRecord(stream, sep, record)) {
        if (record.empty())
            continue;
        ++rows;
        columns = std::max(columns, CountFields(record, sep));
    }
    stream.clear();
    stream.seekg(start);
    if (rows == 0 || columns == 0)
        return false;

    for (auto& c : m_columns)
        c.m_values.clear();
    SetSize(columns, rows);
    int row = 0;
    while (row < rows && ReadRecord(stream, sep, record)) {
        if (record.empty())
            continue;
        std::size_t begin = 0;
        for (int i = 0; i < columns; ++i) {
            std::size_t end = begin;
            const bool more = record.FindSeparator(sep, end);
            FieldValue(record, begin, end,
                       m_columns[static_cast<std::size_t>(i)].m_values[static_cast<std::size_t>(row)]);
            if (!more)
                break;
            begin = end + 1;
        }
        ++row;
    }
    return row == rows;
}

bool CxxSID::ReadCsvFile(const CxxFileSpec& file) {
    CxxTStringStream text;
    return ReadTextFileUtf8(text, file) && ReadTable(text, kCsvSeparator);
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
