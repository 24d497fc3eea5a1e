/*
 * Moves an input's sensor, in-use mark and reading between the object and the host's records, and
 * gives inputs without hardware their failing defaults. The sensor is reached through Sensor(),
 * which calls virtual getters, so a derived input with a sensor of its own has that one read and
 * written here.
 */
#include "drivers/example/CjdxInput.h"

CjdxInput::CjdxInput() {
    SetNumber(0);
}

void CjdxInput::Reset() {
    SetSelected(false);
    m_record.reading.raw = -1;
}

bool CjdxInput::ReadSample(std::int32_t& raw) {
    raw = -1;
    return false;
}

bool CjdxInput::ReadIdentity(SensorCode& code) {
    code = SensorCode{};
    return false;
}

bool CjdxInput::ApplyIdentity(const SensorCode& code) {
    // Only three zeros together count as empty: 5, 0, 0 still goes through to the sensor.
    if (code.code1 == 0 && code.code2 == 0 && code.code3 == 0)
        return false;
    Sensor().SetCode(code);
    return true;
}

bool CjdxInput::ReadSensorRecord(const SensorInfoRecord& record) {
    Sensor().SetBlock(record.sensor);
    SetSelected(record.input.selected != 0);
    return true;
}

bool CjdxInput::ReadSensorRecord2(const SensorInfoRecord& record) {
    SensorCalibration calibration;
    calibration.sig1 = record.sensor.sig1;
    calibration.axis1 = record.sensor.axis1;
    calibration.sig0 = record.sensor.sig0;
    calibration.axis0 = record.sensor.axis0;
    calibration.rangeMax = record.sensor.rangeMax;
    calibration.rangeMin = record.sensor.rangeMin;
    Sensor().SetCalibration(calibration);
    return true;
}

void CjdxInput::WriteSensorRecord(SensorInfoRecord& record) const {
    InitSensorInfoRecord(&record);
    Sensor().GetBlock(record.sensor);
    record.input.selected = IsInUse() ? 1 : 0;
    record.input.number = GetIndex();
    WriteReading(record.input.reading);
}

void CjdxInput::WriteReading(InputReading& reading) const {
    InitInputReading(&reading);
    // Read once, so that the fraction and the value belong to the raw number reported.
    const std::int32_t raw = GetRaw();
    reading.raw = raw;
    reading.fraction = Sensor().FractionOfRaw(raw);
    reading.value = Sensor().ValueOfRaw(raw);
}
