// One socket of the interface box and the sensor plugged into it: the input's number,
// whether it records, and its latest reading. The boundary data is the 32-byte InputRecord
// kept as one plain member, so that an input and the sensor behind it copy into and out of
// a SensorInfoRecord byte for byte. The base owns no sensor; the engine's input, a remote
// recording's input and each driver library's input class bring their own.
#pragma once

#include "core/CxxTString.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdSensor.h"

#include <cstdint>
#include <vector>

class CxxArchive;
class CxxDynamic;

class CjdInput {
public:
    CjdInput();
    CjdInput(const CjdInput& other);
    CjdInput& operator=(const CjdInput& other);
    virtual ~CjdInput();

    // The base copies the record; classes with a sensor copy the other's sensor too.
    virtual void Assign(const CjdInput& input);
    // Class version 1; the sensor's own archive; then selected, number, raw, fraction and
    // value (the reading's padding is not stored).
    virtual void Serialize(CxxArchive& ar);
    virtual const CjdSensor* GetSensorForReading() const { return nullptr; }
    virtual CjdSensor* GetSensor() { return nullptr; }
    virtual bool IsSelected() const { return m_record.selected != 0; }
    virtual std::int32_t GetNumber() const { return m_record.number; }
    virtual void GetReading(InputReading& out) const { out = m_record.reading; }
    virtual std::int32_t GetRaw() const { return m_record.reading.raw; }
    virtual double GetFraction() const { return m_record.reading.fraction; }
    virtual double GetValue() const { return m_record.reading.value; }
    virtual void FillSensorInfo(SensorInfoRecord& record) const;
    virtual bool IsSelectedAndValid() const;
    virtual bool HasSensorCode() const;
    virtual void SetSelected(bool flag) { m_record.selected = flag ? 1 : 0; }
    virtual void SetNumber(std::int32_t number) { m_record.number = number; }
    virtual void SetReading(const InputReading& reading) { m_record.reading = reading; }
    virtual void SetValueOnly(double value);
    virtual void SetRaw(std::int32_t raw);
    virtual void SetReadingParts(std::int32_t raw, double fraction, double value);
    virtual void ApplySensorInfo(const SensorInfoRecord& record);
    virtual void Reset();
    virtual bool ReservedQuery() const { return false; }
    // Sampling hooks of a driver's input class: the base has no sample (-1, false).
    virtual bool SampleRawA(std::int32_t& out);
    virtual bool SampleRaw(std::int32_t& out);
    virtual bool GetDefaultTriple(SensorCode& out) const;
    // A full copy owned by the caller; none from the base, or when it cannot be made.
    virtual CjdInput* Clone() const { return nullptr; }
    // "%d: %s" with number + 1 and the sensor's name.
    virtual void FormatLabel(CxxTString& text) const;
    // A sensor chosen for this input coming back from the driver or a dialog: its code and
    // selected flag, and its calibration when the codes now agree. False only when the code
    // was refused and the input is selected.
    virtual bool ApplySensorChoice(const SensorInfoRecord& record);
    virtual bool ApplyCalibration(const SensorInfoRecord& record);

    // Forwarders to the sensor (reading ones through GetSensorForReading, changing ones
    // through GetSensor). Without a sensor a read answers as a new sensor would and a change
    // does nothing.
    virtual CxxTString GetSensorLabel() const;
    virtual CxxTString GetSensorName() const;
    virtual CxxTString GetSensorUnit() const;
    virtual CxxTString GetSensorClassKeyword() const;
    virtual void GetSensorCode(SensorCode& out) const;
    virtual std::int32_t GetSensorCode1() const;
    virtual std::int32_t GetSensorCode3() const;
    virtual std::int32_t GetSensorCode2() const;
    virtual std::int32_t GetSensorExtra() const;
    virtual bool IsSensorLinear() const;
    virtual void GetSensorCalibration(SensorCalibration& out) const;
    virtual std::int32_t GetSensorFullScale() const;
    virtual void GetSensorBlock(SensorBlock& out) const;
    virtual bool SensorAlwaysTrue() const;
    virtual bool SensorAlwaysFalse() const;
    virtual bool GetSensorOption1() const;
    virtual bool GetSensorOption2() const;
    virtual bool GetSensorOption3() const;
    virtual void SetSensorName(std::u16string_view text);
    virtual void SetSensorUnit(std::u16string_view text);
    virtual void SetSensorClassKeyword(std::u16string_view text);
    virtual void SetSensorCode(const SensorCode& code);
    virtual void SetSensorLinear(bool flag);
    virtual void SetSensorCalibration(const SensorCalibration& numbers);
    virtual void SetSensorFullScale(std::int32_t count);
    virtual void SetSensorBlock(const SensorBlock& block);
    virtual bool SetSensorCodeChecked(const SensorCode& code);
    virtual bool RefreshSelected();
    virtual double ValueOfRaw(std::int32_t raw) const;
    virtual double FractionOfRaw(std::int32_t raw) const;
    virtual int NearestRawStep(double value, double* step) const;
    virtual int NearestRaw(int stepSize, double value, double* step) const;
    virtual void GetValueRange(double& min, double& max) const;
    virtual int CompareCode(const CjdInput& other) const;
    virtual int CompareCodeTriple(const SensorCode& code) const;
    virtual int CompareByClass(const CjdInput& other, bool byClass) const;
    virtual int CompareByUnits(const CjdInput& other, bool useUnitTable) const;
    virtual bool IsGenericInput() const;

    static CxxDynamic& Creator();
    // Smallest number of bytes one input's archive takes, for checking stored counts.
    static constexpr std::uint64_t kMinArchiveBytes = 28;

    InputRecord m_record;

protected:
    // The sensor to read: the input's own, or a new sensor's answers when there is none.
    const CjdSensor& ReadSensor() const;
};

// Inputs by value, archived with their capacity and count. Nothing in the program fills
// one; it is kept so that archives that hold one read.
class CjdInputV : public std::vector<CjdInput> {
public:
    virtual ~CjdInputV() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};
