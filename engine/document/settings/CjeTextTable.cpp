/*
 * Loads a comma-separated text file into one block and walks it row by row without copying. Load
 * fills a new block and hands it to the table only once it is complete. A Reader takes over the
 * block's pointer and length and moves a position forward through it, giving out views of the
 * fields. Those views point into the block, so a Reader and its fields last only until the table
 * is loaded again or freed.
 */
#include "engine/document/settings/CjeTextTable.h"

#include "core/CxxFileSpec.h"
#include "core/CxxRuntime.h"
#include "core/CxxTextFile.h"

#include <algorithm>
#include <limits>

CjeTextTable::~CjeTextTable() {
    Free();
}

void CjeTextTable::Free() {
    FreeBlock(m_block);
    m_length = 0;
}

bool CjeTextTable::Load(const CxxFileSpec& file) {
    Free();
    CxxTStringStream text;
    bool ok = ReadTextFileUtf8(text, file);
    std::size_t length = ok ? CountStreamChars(text) : 0;
    char16_t* block = nullptr;
    // Room for a NUL after the last line, so a row never runs off the block.
    if (ok && length > (std::numeric_limits<std::size_t>::max() - 2) / 2)
        ok = false;
    // Two bytes for each character and two for the closing NUL: 10 characters need 22.
    if (ok)
        ok = AllocateBlock(block, 2 * length + 2);
    if (ok) {
        std::size_t read = 0;
        char16_t c;
        while (read < length && text.get(c))
            block[read++] = (c == u'\r' || c == u'\n') ? u'\0' : c;
        block[read] = u'\0';
        // A stream that ends before the counted length is a failure, so a partly filled block
        // never becomes the table.
        ok = read == length;
    }
    if (!ok) {
        FreeBlock(block);
        file.ReportReadError();
        return false;
    }
    m_block = block;
    m_length = length;
    return true;
}

CjeTextTable::Reader::Reader(const CjeTextTable& table, int fields)
    : m_block(table.m_block), m_length(table.m_block ? table.m_length : 0),
      m_fields(std::clamp(fields, 1, kMaxFields)) {}

bool CjeTextTable::Reader::Next() {
    // Skipping runs of NULs passes over blank lines and the second half of a CR LF pair.
    while (m_position < m_length && m_block[m_position] == u'\0')
        ++m_position;
    if (m_position >= m_length)
        return false;
    bool lineEnded = false;
    // With four fields to a row, "7,V" gives 7, V and two empty fields, while "7,V,a,b,9" gives
    // one full row and then a row whose code is 9.
    for (int i = 0; i < m_fields; ++i) {
        if (lineEnded) {
            // A short row ends at its line: the next line is a row of its own, not the rest
            // of this one.
            m_field[i] = {};
            continue;
        }
        std::size_t start = m_position;
        while (m_position < m_length && m_block[m_position] != u',' && m_block[m_position] != u'\0')
            ++m_position;
        // Only the view is cut; the position already stands at the field's real end, so the
        // cut-off rest is not taken for another field.
        m_field[i] = std::u16string_view(m_block + start, std::min(m_position - start, kMaxField));
        if (m_position >= m_length || m_block[m_position] == u'\0')
            lineEnded = true;
        else
            ++m_position; // past the comma: surplus fields begin the next row
    }
    m_code = CjeTableNumber(m_field[0]);
    return true;
}

std::u16string_view CjeTextTable::Reader::Field(int index) const {
    return index >= 0 && index < m_fields ? m_field[index] : std::u16string_view();
}

std::int32_t CjeTableNumber(std::u16string_view field) {
    std::size_t i = 0;
    auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (i < field.size() && blank(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == u'+' || field[i] == u'-'))
        negative = field[i++] == u'-';
    std::int64_t value = 0;
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    // Capping after each digit keeps a number of whatever length from overflowing. The cap is one
    // above the 32-bit maximum so that -2147483648 survives; a positive 2147483648 is clamped to
    // 2147483647 at the end.
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i)
        value = std::min(value * 10 + (field[i] - u'0'), limit);
    if (negative)
        value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
