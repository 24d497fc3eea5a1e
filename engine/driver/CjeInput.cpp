/*
 * Orders sensors by their places in the engine's tables, copies inputs together with their
 * sensors, and stores and feeds the list of inputs. A copy goes in two steps: the base class's
 * Assign takes the base part, then m_sensor is filled through AssignFrom. Assign accepts any
 * CjdInput, while CopyFrom needs a CjeInput and serves the assignment operator and Clone.
 */
#include "engine/driver/CjeInput.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "engine/document/settings/CjeUnitTables.h"

#include <algorithm>

namespace {
// Compares instead of subtracting, so that values far apart cannot overflow; 3 against 7 gives -1.
int Order(std::int32_t mine, std::int32_t theirs) {
    if (theirs < mine)
        return 1;
    if (mine < theirs)
        return -1;
    return 0;
}
} // namespace

CjeSensor& CjeSensor::operator=(const CjeSensor& other) {
    AssignFrom(other);
    return *this;
}

void CjeSensor::GetClassText(CxxTString& out, const CxxTString& keyword) const {
    CxxTString translated;
    SensorClassText(std::u16string_view(keyword), translated);
    // Caps the table's text at 79 characters before it is used to look up the display text.
    if (translated.size() > 79)
        translated.resize(79);
    SensorClassName(out, translated);
}

int CjeSensor::CompareByClass(const CjdSensor& other, bool byClass) const {
    if (byClass) {
        std::int32_t mine = 0;
        std::int32_t theirs = 0;
        const CxxTString myKeyword = GetClassKeyword();
        const CxxTString otherKeyword = other.GetClassKeyword();
        // Both keywords must be listed; with just one index known there is no common order, so the
        // base decides.
        if (SensorClassIndex(std::u16string_view(myKeyword), mine) &&
            SensorClassIndex(std::u16string_view(otherKeyword), theirs))
            return Order(mine, theirs);
    }
    return CjdSensor::CompareByClass(other, byClass);
}

int CjeSensor::CompareByUnits(const CjdSensor& other, bool useUnitTable) const {
    const CxxTString myUnit = GetUnit();
    const CxxTString otherUnit = other.GetUnit();
    if (useUnitTable) {
        std::int32_t mine = 0;
        std::int32_t theirs = 0;
        const CxxTString myClass = GetClassKeyword();
        const CxxTString otherClass = other.GetClassKeyword();
        if (UnitTableLookup(mine, myUnit, myClass) && UnitTableLookup(theirs, otherUnit, otherClass))
            return Order(mine, theirs);
    }
    const int c = myUnit.compare(otherUnit);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void CjeSensor::AssignFrom(const CjdSensor& sensor) {
    CjdSensor::Assign(sensor);
}

CjeInput& CjeInput::operator=(const CjeInput& other) {
    CopyFrom(other);
    return *this;
}

void CjeInput::Assign(const CjdInput& input) {
    if (this == &input)
        return;
    CjdInput::Assign(input);
    // An input that offers no sensor leaves the present m_sensor as it was.
    if (const CjdSensor* sensor = input.GetSensorForReading())
        m_sensor.AssignFrom(*sensor);
}

// The caller owns the copy and must test for null, which stands for any exception raised while
// making it.
CjdInput* CjeInput::Clone() const {
    try {
        auto* copy = new CjeInput();
        copy->CopyFrom(*this);
        return copy;
    } catch (...) {
        return nullptr;
    }
}

void CjeInput::CopyFrom(const CjeInput& input) {
    if (this == &input)
        return;
    CjdInput::Assign(input);
    m_sensor.AssignFrom(input.m_sensor);
}

CxxDynamic& CjeInputs::Creator() {
    return CxxDynamicCreator<CjeInputs>::Instance("CjeInputs");
}

void CjeInputs::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(size()));
        for (CjeInput& input : *this)
            input.Serialize(ar);
        return;
    }
    const std::int32_t count = ar.ReadInt32();
    if (count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    // Comes before the resize, so that the count is held against the smallest size of an input
    // before memory is taken for it.
    ar.CheckCount(static_cast<std::uint64_t>(count), CjdInput::kMinArchiveBytes);
    resize(static_cast<std::size_t>(count));
    for (CjeInput& input : *this)
        input.Serialize(ar);
}

void CjeInputs::SetReadings(const InputReading* buffer, std::int32_t count) {
    if (!buffer || count <= 0)
        return;
    // With 8 readings for 5 inputs the last 3 are ignored; with 3 readings the last 2 inputs keep
    // theirs.
    const std::size_t n = std::min(static_cast<std::size_t>(count), size());
    // The list holds inputs of its own class by value, whose reading is the plain record: a
    // timed run takes every input's reading at every item, so it is stored with a direct
    // call, not one through the table for each.
    CjeInput* inputs = data();
    for (std::size_t i = 0; i < n; ++i)
        inputs[i].CjeInput::SetReading(buffer[i]);
}
