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

bool CnoneData::ReadText(CxxTStringStream& stream) {
    Clear();
    try {
        CxxTString line;
        if (!ReadWideLine(stream, line))
            return false;
        CxxTString field;
        for (int i = 0; line.GetTrimmedField(field, u',', i); ++i) {
            channels.emplace_back();
            channels.back().values.push_back(TextToDouble(field));
        }
        const int columns = GetColumnCount();
        while (ReadWideLine(stream, line)) {
            for (int c = 0; c < columns; ++c) {
                if (!line.GetTrimmedField(field, u',', c)) {
                    Clear();
                    return false;
                }
                channels[static_cast<std::size_t>(c)].values.push_back(TextToDouble(field));
            }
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
        SetDriverResult(6);
        return false;
    }
    Rewind();
    return true;
}

CnoneData& ExampleData() {
    static CnoneData data;
    return data;
}
