/*
 * Supplies what an input does without hardware: both reads fail, while identities and host records
 * pass through the virtual GetSensor, so a derived input that embeds its own sensor can reuse
 * these methods. Reports are built from m_raw and the sensor, with -1 standing for no reading.
 */
#include "drivers/example/CjdInput.h"

void CjdInput::Reset() {
    m_inUse = false;
    m_raw = -1;
}

bool CjdInput::ReadSample(std::int32_t& raw) {
    raw = -1;
    return false;
}

bool CjdInput::ReadIdentity(SensorCode& code) {
    code = SensorCode{};
    return false;
}

bool CjdInput::ApplyIdentity(const SensorCode& code) {
    // A failed base ReadIdentity leaves the code all zero, so passing that code on ends here and
    // the current sensor is kept.
    if (code.code1 == 0 && code.code2 == 0 && code.code3 == 0)
        return false;
    GetSensor().SetCode(code);
    return true;
}

bool CjdInput::ReadSensorRecord(const SensorInfoRecord& record) {
    GetSensor().SetBlock(record.sensor);
    m_inUse = record.input.selected != 0;
    return true;
}

bool CjdInput::ReadSensorRecord2(const SensorInfoRecord& record) {
    SensorCalibration calibration;
    calibration.sig1 = record.sensor.sig1;
    calibration.axis1 = record.sensor.axis1;
    calibration.sig0 = record.sensor.sig0;
    calibration.axis0 = record.sensor.axis0;
    calibration.rangeMax = record.sensor.rangeMax;
    calibration.rangeMin = record.sensor.rangeMin;
    GetSensor().SetCalibration(calibration);
    return true;
}

void CjdInput::WriteSensorRecord(SensorInfoRecord& record) const {
    InitSensorInfoRecord(&record);
    GetSensor().GetBlock(record.sensor);
    record.input.selected = m_inUse ? 1 : 0;
    record.input.number = m_index;
    WriteReading(record.input.reading);
}

void CjdInput::WriteReading(InputReading& reading) const {
    // Initialised first, so a field not set below holds its initial value.
    InitInputReading(&reading);
    reading.raw = m_raw;
    reading.fraction = GetSensor().FractionOfRaw(m_raw);
    reading.value = GetSensor().ValueOfRaw(m_raw);
}
