// The recording the example face plays: a table of numeric columns read from one example
// file. Every example input takes the values of the column with its own index, one per
// sample, and starts again at the first row after the last. One table in the library,
// shared by the example face and its inputs.
#pragma once

#include "core/CxxFileSpec.h"
#include "core/CxxTString.h"

#include <cstddef>
#include <vector>

class CnoneChannel {
public:
    virtual ~CnoneChannel() = default;

    // The value at `position`, which then moves on and wraps after the last value;
    // -999999 for an empty column or a position outside it.
    double NextValue();
    // Smallest and largest value; both 0 for an empty column.
    void UpdateRange();

    std::vector<double> values;
    double minimum = 0;
    double maximum = 0;
    int position = 0;
};

class CnoneData {
public:
    static constexpr double kNoValue = -999999;
    // What one line of a recording may hold: a column for each input an interface can have
    // and room for any number written in full. A longer line, or one with more fields, is
    // no recording: the table is refused (Load fails with code 6).
    static constexpr std::size_t kMaxColumns = 256;
    static constexpr std::size_t kMaxLineLength = kMaxColumns * 64;

    virtual ~CnoneData() = default;

    // The column's next value; -999999 for a column the table does not have.
    double NextValue(int column);
    void Rewind();
    void UpdateRanges();
    void Clear();
    int GetColumnCount() const { return static_cast<int>(channels.size()); }

    // Comma-separated numbers, no header: the first line fixes the number of columns and is
    // the first row; a later line short of a field empties the table. True when the text
    // gave a table. A line beyond kMaxColumns or kMaxLineLength gives no table.
    bool ReadText(CxxTStringStream& stream);
    // The file as 8-bit text in the ANSI code page, then ReadText; false when unreadable.
    bool LoadFile(const CxxFileSpec& source);
    // LoadFile(file) and Rewind; on failure result code 6.
    bool Load();

    std::vector<CnoneChannel> channels;
    CxxFileSpec file;
};

// The library's one table.
CnoneData& ExampleData();
