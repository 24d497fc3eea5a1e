// One input of a face as the driver sees it: its index, whether the host uses it, its
// sensor, and how it reads, identifies and reports a value. Concrete faces derive their
// inputs from it and supply the hardware side (ReadSample, ReadIdentity, Clone).
#pragma once

#include "engine/driver/records/CjdRecords.h"
#include "engine/driver/records/CjdRoot.h"
#include "engine/driver/records/CjdSensor.h"

#include <cstdint>

class CjdInput : public CjdRoot {
public:
    CjdInput() = default;
    CjdInput(const CjdInput&) = default;
    CjdInput& operator=(const CjdInput&) = default;
    ~CjdInput() override = default;

    // Not in use, no reading; the sensor stays.
    virtual void Reset();
    virtual void SetIndex(int index) { m_index = index; }
    int GetIndex() const { return m_index; }
    virtual void SetInUse(bool inUse) { m_inUse = inUse; }
    bool IsInUse() const { return m_inUse; }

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
    virtual void SetRaw(std::int32_t raw) { m_raw = raw; }
    std::int32_t GetRaw() const { return m_raw; }
    // Raw reading, fraction of full scale and value by the sensor's calibration.
    virtual void WriteReading(InputReading& reading) const;
    virtual CjdInput* Clone() const = 0;
    // The input's sensor: the one below unless a face's inputs embed a sensor of their own.
    virtual CjdSensor& GetSensor() { return m_sensor; }
    virtual const CjdSensor& GetSensor() const { return m_sensor; }

    CjdSensor m_sensor;

protected:
    int m_index = 0;
    bool m_inUse = false;
    std::int32_t m_raw = -1;
};
