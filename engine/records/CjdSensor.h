// One kind of sensor: names, sensor class, the code an interface reads from it, a two-point
// linear calibration from raw readings to values, and the range shown. Its data is the
// 648-byte sensor block that crosses the driver boundary, kept as one plain member so that it
// copies into and out of the records byte for byte. The engine's sensor derives from it and
// every driver library compiles the same class.
#pragma once

#include "core/CxxTString.h"
#include "engine/records/CjdRecords.h"

#include <cstdint>
#include <vector>

class CxxArchive;
class CxxDynamic;

// The three code words, in the order the block keeps them.
struct SensorCode {
    std::int32_t code1 = 0;
    std::int32_t code3 = 0;
    std::int32_t code2 = 0;
};
static_assert(sizeof(SensorCode) == 12);

// The six calibration and range numbers, in block order.
struct SensorCalibration {
    double sig1 = 100;
    double axis1 = 100;
    double sig0 = 0;
    double axis0 = 0;
    double rangeMax = 100;
    double rangeMin = 0;
};

class CjdSensor {
public:
    static constexpr std::int32_t kDefaultFullScale = 65535;

    CjdSensor();
    CjdSensor(const CjdSensor& other);
    CjdSensor& operator=(const CjdSensor& other);
    virtual ~CjdSensor();

    virtual void Assign(const CjdSensor& other);
    // Version 3 is written; versions 1 and 2 are read too.
    virtual void Serialize(CxxArchive& ar);
    virtual CxxTString GetLabel() const;
    virtual CxxTString GetName() const;
    virtual CxxTString GetUnit() const;
    virtual CxxTString GetClassKeyword() const;
    virtual void GetCode(SensorCode& out) const;
    virtual std::int32_t GetCode1() const;
    virtual std::int32_t GetCode3() const;
    virtual std::int32_t GetCode2() const;
    virtual std::int32_t GetExtra() const;
    virtual bool IsLinear() const;
    virtual void GetCalibration(SensorCalibration& out) const;
    virtual void GetBlock(SensorBlock& out) const;
    virtual std::int32_t GetFullScale() const;
    virtual bool AlwaysTrue() const;
    virtual bool AlwaysFalse() const;
    virtual void GetClassText(CxxTString& out, const CxxTString& keyword) const;
    // Usable for sensing, in the scope, for fast block sensing; true without the tag.
    virtual bool GetOption1() const;
    virtual bool GetOption2() const;
    virtual bool GetOption3() const;
    virtual void SetLabel(std::u16string_view text);
    virtual void SetName(std::u16string_view text);
    virtual void SetUnit(std::u16string_view text);
    virtual void SetClassKeyword(std::u16string_view text);
    virtual void SetCode(const SensorCode& code);
    virtual void SetExtra(std::int32_t value);
    virtual void SetLinear(int flag);
    virtual void SetCalibration(const SensorCalibration& calibration);
    virtual void SetBlock(const SensorBlock& block);
    virtual void SetFullScale(std::int32_t value);
    virtual void SetOption1(std::int32_t value);
    virtual void SetOption2(std::int32_t value);
    virtual void SetOption3(std::int32_t value);
    // The block of a new sensor; fullScale is kept.
    virtual void Reset();
    // -999999 for the missing raw reading -1 (and for a full scale below 1, which only a
    // damaged archive gives); raw readings outside the full scale are not clamped.
    virtual double ValueOfRaw(std::int32_t raw) const;
    virtual double FractionOfRaw(std::int32_t raw) const;
    // -1 for a missing value or NaN; otherwise rounded and held within the int32 range.
    virtual std::int32_t RawOfValue(double value) const;
    // The coarse step i (raw i * 256) whose value lies nearest; width is the value span of
    // its neighbouring steps.
    virtual int NearestRawStep(double value, double* width) const;
    virtual int NearestRaw(int stepSize, double value, double* width) const;
    virtual void GetValueRange(double& min, double& max) const;
    virtual bool SetCodeChecked(const SensorCode& code);
    virtual bool CheckCode() const;
    virtual int CompareCode(const CjdSensor& other) const;
    // Code1, then code2, then code3, as unsigned numbers.
    virtual int CompareCodeTriple(const SensorCode& code) const;
    virtual int CompareByClass(const CjdSensor& other, bool byClass) const;
    virtual int CompareByUnits(const CjdSensor& other, bool flag) const;
    virtual bool IsGenericInput() const;
    // "5", "5\2" or "5\0\3".
    virtual void AppendCodeText(CxxTString& text) const;
    virtual void AppendRangeNumbers(CxxTString& text) const;
    virtual void AppendSixNumbers(CxxTString& text) const;
    virtual void AppendRow12(CxxTString& text) const;
    virtual void AppendRow11(CxxTString& text) const;
    // The "sensors.csv" row: name, code, unit, rangeMin, rangeMax, the signals at both,
    // linear, class.
    virtual void WriteCsvRow(CxxTString& text) const;
    virtual void WriteRow(CxxTString& text) const;
    virtual void WriteCsvHeader(CxxTString& text) const;
    // False for a row lacking a field or with an empty required one; what was stored before
    // the failure (name, unit, extra, linear) stays.
    virtual bool ReadRow11(const CxxTString& row);
    virtual bool ReadRow12(const CxxTString& row);
    virtual bool AlwaysTrue2() const;

    // The class's text (empty for a keyword not in the table).
    static void SensorClassName(CxxTString& out, std::u16string_view keyword);
    // "name (unit)" or, with range, "name ( min to max unit)"; the label stands for the name
    // when set.
    void Describe(CxxTString& out, bool withRange) const;
    void DescribeBoth(CxxTString& plainOut, CxxTString& rangeOut) const;
    // Decimal places for values: 3 - round(log10(|range|)) within 0..4; 2 for an empty range.
    int GetDecimals() const;
    // The signal (percent) at a value by the calibration line.
    double SignalAt(double value) const;

    // The code text read back: parts split at '\', missing ones 0.
    static SensorCode ParseCodeText(const CxxTString& text);

    static CxxDynamic& Creator();

    SensorBlock m_block;
    std::int32_t m_fullScale = kDefaultFullScale;

private:
    bool ReadRow(const CxxTString& row, bool withExtra);
    void AppendTexts(CxxTString& text, bool withExtra) const;
};

// The catalogue of sensors an input can be given.
class CjdSenList : public std::vector<CjdSensor> {
public:
    // Makes target a copy of the sensor at index (0 when outside) keeping target's code
    // through SetCode before and after; with an empty list target becomes a new sensor with
    // its own code, and the result is false.
    bool ApplySensor(CjdSensor& target, int index) const;
    // The plain name, or the ranged one when another sensor of the list reads the same.
    void GetDisplayName(int index, CxxTString& out, bool withRange) const;
};
