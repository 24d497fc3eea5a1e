// One input of a face as the driver sees it: its index, whether the host uses it, its
// sensor, and how it reads, identifies and reports a value. Concrete faces derive their
// inputs from it and supply the hardware side (ReadSample, ReadIdentity, Clone).
//
// It is the shared input class of the driver records with the driver's operations added:
// the index is the record's input number, the in-use mark its selected flag and the raw
// reading its reading's raw value, so what crosses the boundary is the input itself.
#pragma once

#include "engine/records/CjdInput.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdSensor.h"

#include <cstdint>

class CjdxInput : public CjdInput {
public:
    CjdxInput();
    CjdxInput(const CjdxInput&) = default;
    CjdxInput& operator=(const CjdxInput&) = default;
    ~CjdxInput() override = default;

    // Not in use, no reading; the index and the sensor stay.
    void Reset() override;
    virtual void SetIndex(int index) { SetNumber(index); }
    int GetIndex() const { return GetNumber(); }
    virtual void SetInUse(bool inUse) { SetSelected(inUse); }
    bool IsInUse() const { return IsSelected(); }

    // A raw reading from the input itself; false when it failed (raw then holds what it
    // produced). The base has no hardware: -1 and false.
    virtual bool ReadSample(std::int32_t& raw);
    // The code of the sensor plugged in; false when it could not be read.
    virtual bool ReadIdentity(SensorCode& code);
    // Takes the sensor that an identity names; the base keeps its sensor and takes the
    // code, and refuses the empty code.
    virtual bool ApplyIdentity(const SensorCode& code);
    // The host's record of the input: sensor and in-use mark (first form), calibration
    // only (second form).
    virtual bool ReadSensorRecord(const SensorInfoRecord& record);
    virtual bool ReadSensorRecord2(const SensorInfoRecord& record);
    virtual void WriteSensorRecord(SensorInfoRecord& record) const;
    // Raw reading, fraction of full scale and value by the sensor's calibration.
    virtual void WriteReading(InputReading& reading) const;
    CjdxInput* Clone() const override = 0;

    // The input's sensor: the one below unless a face's inputs embed a sensor of their own.
    CjdSensor* GetSensor() override { return &m_sensor; }
    const CjdSensor* GetSensorForReading() const override { return &m_sensor; }
    CjdSensor& Sensor() { return *GetSensor(); }
    const CjdSensor& Sensor() const { return *GetSensorForReading(); }

    CjdSensor m_sensor;
};
