#include "drivers/example/none/CnoneData.h"

#include "core/CxxNumberFormat.h"
#include "core/CxxTextFile.h"
#include "drivers/example/CjdxGlobal.h"

#include <algorithm>
#include <exception>

double CnoneChannel::NextValue() {
    if (position < 0 || static_cast<std::size_t>(position) >= values.size())
        return CnoneData::kNoValue;
    const double value = values[static_cast<std::size_t>(position)];
    ++position;
    if (static_cast<std::size_t>(position) >= values.size())
        position = 0;
    return value;
}

void CnoneChannel::UpdateRange() {
    if (values.empty()) {
        minimum = maximum = 0;
        return;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    minimum = *low;
    maximum = *high;
}

double CnoneData::NextValue(int column) {
    if (column < 0 || column >= GetColumnCount())
        return kNoValue;
    return channels[static_cast<std::size_t>(column)].NextValue();
}

void CnoneData::Rewind() {
    for (auto& channel : channels)
        channel.position = 0;
}

void CnoneData::UpdateRanges() {
    for (auto& channel : channels)
        channel.UpdateRange();
}

void CnoneData::Clear() {
    channels.clear();
}

namespace {

// The fields of one line as CxxTString::GetTrimmedField gives them, found in one pass: asking
// for field i scans the line from its start again, which costs the square of the field count
// on a long line. False, with nothing split, for a line longer or with more fields than a
// recording may hold.
bool SplitLine(const CxxTString& line, std::vector<CxxTString>& fields) {
    fields.clear();
    if (line.size() > CnoneData::kMaxLineLength)
        return false;
    std::size_t start = 0;
    for (;;) {
        if (fields.size() == CnoneData::kMaxColumns) {
            fields.clear();
            return false;
        }
        std::size_t end = start;
        const bool more = line.FindSeparator(u',', end);
        CxxTString& field = fields.emplace_back();
        field.assign(line, start, end - start);
        field.TrimLeft();
        field.TrimRight();
        field.Unquote(1);
        if (!more)
            return true;
        start = end + 1;
    }
}

} // namespace

bool CnoneData::ReadText(CxxTStringStream& stream) {
    Clear();
    try {
        CxxTString line;
        if (!ReadWideLine(stream, line))
            return false;
        std::vector<CxxTString> fields;
        if (!SplitLine(line, fields))
            return false;
        channels.resize(fields.size());
        for (std::size_t c = 0; c < fields.size(); ++c)
            channels[c].values.push_back(TextToDouble(fields[c]));
        const std::size_t columns = channels.size();
        while (ReadWideLine(stream, line)) {
            // Fields beyond the columns are ignored; a line short of one empties the table.
            if (!SplitLine(line, fields) || fields.size() < columns) {
                Clear();
                return false;
            }
            for (std::size_t c = 0; c < columns; ++c)
                channels[c].values.push_back(TextToDouble(fields[c]));
        }
        UpdateRanges();
        return true;
    } catch (const std::exception&) {
        Clear();
        return false;
    }
}

bool CnoneData::LoadFile(const CxxFileSpec& source) {
    CxxTStringStream text;
    if (!ReadTextFileAnsi(text, source))
        return false;
    return ReadText(text);
}

bool CnoneData::Load() {
    if (!LoadFile(file)) {
        SetDriverResult(DriverError::kLinkLost);
        return false;
    }
    Rewind();
    return true;
}

CnoneData& ExampleData() {
    static CnoneData data;
    return data;
}
