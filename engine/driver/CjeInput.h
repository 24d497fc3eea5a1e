// The engine's sensor (class and unit texts through the engine's tables), the engine's
// input with a sensor of its own, and the archived list of them that the face, the
// documents, the scope and the input dialogs keep.
#pragma once

#include "engine/records/CjdInput.h"
#include "engine/records/CjdSensor.h"

#include <cstdint>
#include <vector>

class CxxArchive;
class CxxDynamic;

class CjeSensor : public CjdSensor {
public:
    CjeSensor() = default;
    CjeSensor(const CjeSensor& other) = default;
    CjeSensor& operator=(const CjeSensor& other);
    ~CjeSensor() override = default;

    // The keyword as the sensor-class table spells it, then its display text.
    void GetClassText(CxxTString& out, const CxxTString& keyword) const override;
    // By the classes' order in the class table when both are listed, else as the base does.
    int CompareByClass(const CjdSensor& other, bool byClass) const override;
    // By the units' rows in the unit table when asked and both are listed, else as texts.
    int CompareByUnits(const CjdSensor& other, bool useUnitTable) const override;
    virtual void AssignFrom(const CjdSensor& sensor);
};

class CjeInput : public CjdInput {
public:
    CjeInput() = default;
    CjeInput(const CjeInput& other) = default;
    CjeInput& operator=(const CjeInput& other);
    ~CjeInput() override = default;

    const CjdSensor* GetSensorForReading() const override { return &m_sensor; }
    CjdSensor* GetSensor() override { return &m_sensor; }
    void Assign(const CjdInput& input) override;
    CjdInput* Clone() const override;
    virtual void CopyFrom(const CjeInput& input);

    CjeSensor m_sensor;
};

class CjeInputs : public std::vector<CjeInput> {
public:
    virtual ~CjeInputs() = default;
    // Class version, the count, then each input. Loading keeps the inputs already there in
    // front and overwrites them; a negative count, or one the bytes left cannot hold, is
    // damage.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Gives input i the i-th reading for the first min(count, size) inputs.
    void SetReadings(const InputReading* buffer, std::int32_t count);
};
