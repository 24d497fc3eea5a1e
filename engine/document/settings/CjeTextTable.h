// A comma-separated table beside the program (the sensor classes, the units), kept as the
// whole text of its file in one block of wide characters in which every line break has
// become a NUL, so that look-ups walk the lines without building anything per row.
//
// Rows are read the way the shipped tables were always read: no header, no quoting, a field
// runs to the next comma or the line's end and is cut at 255 characters, the first field is
// a decimal number. Fields beyond the row's format begin a new row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class CxxFileSpec;

class CjeTextTable {
public:
    static constexpr std::size_t kMaxField = 255;
    static constexpr int kMaxFields = 8;

    CjeTextTable() = default;
    CjeTextTable(const CjeTextTable&) = delete;
    CjeTextTable& operator=(const CjeTextTable&) = delete;
    ~CjeTextTable();

    // Reads the UTF-8 file into a new block (the old one is freed first). On failure the
    // table is left empty, the read error is shown with the file's path and the answer is
    // false.
    bool Load(const CxxFileSpec& file);
    void Free();

    bool IsEmpty() const { return m_length == 0; }
    // Characters in the block, line breaks (now NULs) included.
    std::size_t GetLength() const { return m_length; }
    const char16_t* GetBlock() const { return m_block; }

    // Walks the rows of a table from its start.
    class Reader {
    public:
        // `fields` per row, the number included (at most kMaxFields).
        Reader(const CjeTextTable& table, int fields);
        // The next row; false after the last.
        bool Next();
        // The first field as a number (0 when it is none).
        std::int32_t Code() const { return m_code; }
        // Field 1 is the one after the number; a field missing from a short row is empty.
        std::u16string_view Field(int index) const;

    private:
        const char16_t* m_block;
        std::size_t m_length;
        std::size_t m_position = 0;
        int m_fields;
        std::int32_t m_code = 0;
        std::u16string_view m_field[kMaxFields];
    };

private:
    char16_t* m_block = nullptr;
    std::size_t m_length = 0;
};

// The leading decimal number of a field as the C library's wcstol reads it (blanks, a sign,
// digits), held in 32 bits; 0 when the field does not begin with a number.
std::int32_t CjeTableNumber(std::u16string_view field);
