// Columns of numbers as CSV or TSV text, for long recordings: the same text that CxxSID
// writes from value texts formatted with "%.*g", and the same table read back, but without
// a text per value on either way. The numbers go straight between the doubles and the
// file's bytes (std::to_chars and std::from_chars, so no locale can change them); the file
// is read and written through one reused buffer in large blocks, and replaced only when
// the new one is complete.
//
// A NaN is a missing value: it is written as an empty cell, as the exporter writes missing
// values, and an empty cell reads as NaN. Infinities are written "inf" and "-inf".
#pragma once

#include "core/CxxTString.h"
#include "platform/base/WinDef.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CxxFileSpec;

class CxxSIDNumbers {
public:
    // The figures that bring every double back with the same bits, as the program has
    // always written them ("%.17g": 0.1 is 0.10000000000000001).
    static constexpr int kExactFigures = 17;
    // The shortest text that brings the double back with the same bits (0.1 is 0.1).
    static constexpr int kShortestExact = 0;

    // The quoted names line and units line of CSV and TSV text (one entry per column;
    // missing entries are empty texts).
    std::vector<CxxTString> m_names;
    std::vector<CxxTString> m_units;
    // The values, column by column; the row count is that of the first column, as with
    // CxxSID, and shorter columns give empty cells.
    std::vector<std::vector<double>> m_columns;
    // Significant figures of the written numbers (1 to 40; larger are taken as 40), or
    // kShortestExact (0 or less).
    int m_figures = kExactFigures;

    std::size_t GetRowCount() const { return m_columns.empty() ? 0 : m_columns[0].size(); }

    // Appends the names line, the units line and one line per row, with `separator`
    // between cells and CR LF after each line, the texts in `codePage`. Byte for byte what
    // CxxSID::WriteNameLines and CxxSID::WriteRows give for value texts formatted with
    // "%.*g" and the same figures, converted by the text-file layer (without its zero);
    // with kShortestExact, the shortest exact forms in "%g" style instead.
    // False for an unknown code page.
    bool WriteText(std::string& out, char16_t separator, UINT codePage) const;
    // The same text followed by one zero byte (the text files' terminator), replacing the
    // file only when the new one is complete; false, with the file as it was, also when
    // memory runs out.
    bool WriteFile(const CxxFileSpec& file, char16_t separator, UINT codePage) const;

    // Reads delimited text: the first `headerLines` non-empty lines (0 to 2) give the names
    // and then the units, every other non-empty line a row. Cells are trimmed; a number may
    // stand in double quotes; an empty cell, and a cell a short line lacks, is NaN. The text
    // ends at its first zero byte; a UTF-8 byte-order mark is skipped. False, with the table
    // unchanged, for a text without lines, a cell that is not a number, or a table larger
    // than memory.
    bool ReadText(std::string_view bytes, char16_t separator, UINT codePage, int headerLines = 2);
    // The file's text as ReadText reads it, taken a block at a time so that the text never
    // stands whole in memory; false also when the file cannot be read.
    bool ReadFile(const CxxFileSpec& file, char16_t separator, UINT codePage, int headerLines = 2);

private:
    // WriteText, handing `out` to `flush` (and emptying it) whenever it holds a large block.
    bool WriteTextThrough(std::string& out, char16_t separator, UINT codePage,
                          const std::function<bool(const std::string&)>& flush) const;
    static bool ReadTextInto(CxxSIDNumbers& table, std::string_view bytes, char16_t separator, UINT codePage,
                             int headerLines);
};
