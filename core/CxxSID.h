// The program's one carrier of tabular text: columns of texts with a few header texts.
// The exporter fills one from the channels and writes it as SID text (key lines and then
// comma-separated rows), CSV or TSV; in the other direction any comma-separated table file
// is read into one. It is also stored inside driver records.
#pragma once

#include "core/CxxTString.h"

#include <cstdint>
#include <ctime>
#include <vector>

class CxxArchive;
class CxxDynamic;
class CxxFileSpec;

// A column's values, kept compactly (see CxxTStringList).
class CxxSIDTextV : public CxxTStringList {
public:
    using CxxTStringList::CxxTStringList;
    CxxSIDTextV() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

class CxxSIDCol {
public:
    CxxSIDCol() = default;
    CxxSIDCol(const CxxSIDCol&) = default;
    CxxSIDCol& operator=(const CxxSIDCol&) = default;
    virtual ~CxxSIDCol() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Texts emptied, values removed, numbers and flags as constructed.
    void Clear();
    // The key lines of the column in SID text; `index` counts from 0.
    void WriteHeaderLines(CxxTStringStream& stream, int index) const;

    CxxTString m_name;
    CxxTString m_units;
    CxxTString m_description;
    // The largest and smallest value shown on the column's scale, as text.
    CxxTString m_maximum;
    CxxTString m_minimum;
    CxxSIDTextV m_values;
    bool m_textColumn = false;
    // Settings carried for the driver records; no text form reads or writes them.
    std::int32_t m_setting1 = -1;
    double m_settingValues[4] = {-999999, -999999, -999999, -999999};
    bool m_settingFlag1 = false;
    std::int32_t m_setting2 = 2;
    double m_settingValues2[2] = {-999999, -999999};
    bool m_timeColumn = false;
    bool m_settingFlag2 = false;
};

class CxxSIDColV : public std::vector<CxxSIDCol> {
public:
    using std::vector<CxxSIDCol>::vector;
    virtual ~CxxSIDColV() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

class CxxSID {
public:
    // The text forms' separators and line ends.
    static const CxxTString kCsvSeparator;
    static const CxxTString kCsvLineEnd;
    static const CxxTString kTsvSeparator;
    static const CxxTString kTsvLineEnd;
    static const CxxTString kSidSeparator;
    static const CxxTString kSidLineEnd;
    static const CxxTString kQuote;
    static const CxxTString kListSeparator;

    // The start moment is the local time of construction.
    CxxSID();
    CxxSID(const CxxSID&) = default;
    CxxSID& operator=(const CxxSID&) = default;
    virtual ~CxxSID() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Removes every column and empties the header texts; the start moment stays.
    void Clear();
    // Resizes to `columns` columns of `rows` values each (new ones empty).
    void SetSize(int columns, int rows);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    // The number of values of the first column, which every writer takes as the row count.
    int GetRowCount() const { return m_columns.empty() ? 0 : static_cast<int>(m_columns[0].m_values.size()); }

    // Keeps the moment and sets the start time text (hhmmss) and start date text (yymmdd).
    void SetStartTime(const std::tm& time);

    // The SID identifier, size and key lines (the rows follow with WriteRows).
    void WriteSID(CxxTStringStream& stream) const;
    // The quoted names line and units line of CSV and TSV text.
    void WriteNameLines(CxxTStringStream& stream, const CxxTString& separator,
                        const CxxTString& lineEnd) const;
    // One line per row. With `quoteTextColumns` every value of a text column is quoted;
    // otherwise a text value is quoted only when it holds the separator, a quote or a line
    // break. Quotes inside quoted values are doubled; numbers are written as they are held.
    void WriteRows(CxxTStringStream& stream, const CxxTString& separator, const CxxTString& lineEnd,
                   bool quoteTextColumns) const;
    // Fills the table from delimited text (only the separator's first character counts).
    // Empty lines are skipped; fields are trimmed and unquoted, doubled quotes inside a
    // quoted field read as one, and a quoted field may span line breaks. False, with the
    // table unchanged, for a text without fields.
    bool ReadTable(CxxTStringStream& stream, const CxxTString& separator);
    // A UTF-8 comma-separated file, or the one of the program data folder named by a
    // message text; false when it cannot be read or holds no fields.
    bool ReadCsvFile(const CxxFileSpec& file);
    bool ReadCsvFileByMessage(UINT id);

    // The header texts, each with its SID key.
    CxxTString m_title;
    CxxTString m_fileDescription;
    CxxTString m_comment;
    CxxTString m_startTime;
    CxxTString m_startDate;
    CxxTString m_stopTime;
    CxxTString m_stopDate;
    CxxTString m_interval;
    CxxSIDColV m_columns;
    // Settings carried for the driver records; no text form reads or writes them.
    std::int32_t m_setting1 = 0;
    std::int32_t m_setting2 = -1;
    std::int32_t m_setting3 = -1;
    std::int32_t m_setting4 = 1;
    double m_settingValue = 0.0;
    std::int32_t m_setting5 = 0;
    std::int32_t m_setting6 = 1;
    bool m_settingFlag1 = false;
    bool m_settingFlag2 = false;
    std::tm m_start{};
};
