/*
 * Keeps one input's record and reaches its sensor, which a derived class supplies through two
 * virtual getters. Reads go through ReadSensor, which falls back on a shared default sensor, while
 * changes go through GetSensor and are dropped when it returns null. A SensorInfoRecord carries
 * the pair in and out: FillSensorInfo builds one, ApplySensorInfo takes it over whole, and
 * ApplySensorChoice offers its code to the sensor, which may refuse it. Setting a checked code
 * also rewrites the selected flag, so the order of those steps matters.
 */
#include "engine/records/CjdInput.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"

#include <cstring>

namespace {
const CjdSensor& NoSensor() {
    // Built on the first call and shared by the inputs that have no sensor. It is const, so one
    // input cannot alter what another reads.
    static const CjdSensor sensor;
    return sensor;
}

// The plain input's archive has a sensor's place in it that the base cannot fill: a new
// sensor's archive is written there, and one read there is dropped, so that the stream
// stays readable either way.
void SerializeSensor(CxxArchive& ar, CjdSensor* sensor) {
    if (sensor) {
        sensor->Serialize(ar);
        return;
    }
    CjdSensor stand;
    stand.Serialize(ar);
}
} // namespace

CxxDynamic& CjdInput::Creator() {
    return CxxDynamicCreator<CjdInput>::Instance("CjdInput");
}

CjdInput::CjdInput() {
    // InitInputRecord sets the fields but not the padding after raw, so the whole record is zeroed
    // first and the byte copies below carry defined bytes.
    std::memset(&m_record, 0, sizeof m_record);
    InitInputRecord(&m_record);
}

// Only the record is copied. A derived class that has a sensor must copy that itself.
CjdInput::CjdInput(const CjdInput& other) {
    std::memcpy(&m_record, &other.m_record, sizeof m_record);
}

CjdInput& CjdInput::operator=(const CjdInput& other) {
    if (this != &other)
        std::memcpy(&m_record, &other.m_record, sizeof m_record);
    return *this;
}

CjdInput::~CjdInput() = default;

const CjdSensor& CjdInput::ReadSensor() const {
    const CjdSensor* sensor = GetSensorForReading();
    return sensor ? *sensor : NoSensor();
}

void CjdInput::Assign(const CjdInput& input) {
    if (this != &input)
        std::memcpy(&m_record, &input.m_record, sizeof m_record);
}

void CjdInput::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    // GetSensor serves both directions because loading changes the sensor. The order here is the
    // archive format, and the five numbers after the sensor take 4 + 4 + 4 + 8 + 8 = 28 bytes, the
    // figure in kMinArchiveBytes.
    SerializeSensor(ar, GetSensor());
    ar.Exchange(m_record.selected, m_record.number, m_record.reading.raw);
    ar.Exchange(m_record.reading.fraction, m_record.reading.value);
}

void CjdInput::FillSensorInfo(SensorInfoRecord& record) const {
    ReadSensor().GetBlock(record.sensor);
    std::memcpy(&record.input, &m_record, sizeof m_record);
}

bool CjdInput::IsSelectedAndValid() const {
    return IsSelected() && SensorAlwaysTrue();
}

bool CjdInput::HasSensorCode() const {
    return ReadSensor().GetCode1() != 0;
}

// Raw and fraction become 0, not the -1 and kMissingValue of an empty reading, so they do not show
// that only the value was given.
void CjdInput::SetValueOnly(double value) {
    SetReadingParts(0, 0.0, value);
}

// Fraction and value are worked out from the sensor as it is now. Changing the sensor later does
// not recompute them.
void CjdInput::SetRaw(std::int32_t raw) {
    SetReadingParts(raw, FractionOfRaw(raw), ValueOfRaw(raw));
}

void CjdInput::SetReadingParts(std::int32_t raw, double fraction, double value) {
    m_record.reading.raw = raw;
    m_record.reading.fraction = fraction;
    m_record.reading.value = value;
}

// Reverse of FillSensorInfo. The input's own number and reading are overwritten too, and without a
// sensor the sensor half of the record is dropped.
void CjdInput::ApplySensorInfo(const SensorInfoRecord& record) {
    SetSensorBlock(record.sensor);
    std::memcpy(&m_record, &record.input, sizeof m_record);
}

void CjdInput::Reset() {
    // The number goes back to -1 as well, so an input that stays in use must be numbered again.
    InitInputRecord(&m_record);
    if (CjdSensor* sensor = GetSensor()) {
        SensorBlock block;
        std::memset(&block, 0, sizeof block);
        InitSensorInfo(&block);
        sensor->SetBlock(block);
    }
}

bool CjdInput::SampleRawA(std::int32_t& out) {
    out = -1;
    return false;
}

bool CjdInput::SampleRaw(std::int32_t& out) {
    out = -1;
    return false;
}

bool CjdInput::GetDefaultTriple(SensorCode& out) const {
    out = SensorCode{};
    return true;
}

void CjdInput::FormatLabel(CxxTString& text) const {
    // Number 0 is shown as 1, and a reset input, whose number is -1, as 0. The temporary name
    // lives to the end of the statement, so its c_str() stays valid during Format.
    text.Format(u"%d: %s", GetNumber() + 1, GetSensorName().c_str());
}

bool CjdInput::ApplySensorChoice(const SensorInfoRecord& record) {
    const SensorCode code{record.sensor.code1, record.sensor.code3, record.sensor.code2};
    const bool accepted = SetSensorCodeChecked(code);
    // SetSensorCodeChecked has just set the flag by its own rule; the record's choice must come
    // after it to win.
    SetSelected(record.input.selected != 0);
    // The test is on the codes the sensor now holds, not on the accepted result: a refused code
    // may still equal the one already in place, and its calibration then applies.
    if (GetSensorCode1() == record.sensor.code1 && GetSensorCode2() == record.sensor.code2 &&
        GetSensorCode3() == record.sensor.code3)
        ApplyCalibration(record);
    return accepted || !IsSelected();
}

// Takes only the six scale numbers from the block. It returns true even without a sensor, when
// nothing is changed.
bool CjdInput::ApplyCalibration(const SensorInfoRecord& record) {
    const SensorBlock& b = record.sensor;
    SensorCalibration numbers;
    numbers.sig1 = b.sig1;
    numbers.axis1 = b.axis1;
    numbers.sig0 = b.sig0;
    numbers.axis0 = b.axis0;
    numbers.rangeMax = b.rangeMax;
    numbers.rangeMin = b.rangeMin;
    SetSensorCalibration(numbers);
    return true;
}

CxxTString CjdInput::GetSensorLabel() const {
    return ReadSensor().GetLabel();
}
CxxTString CjdInput::GetSensorName() const {
    return ReadSensor().GetName();
}
CxxTString CjdInput::GetSensorUnit() const {
    return ReadSensor().GetUnit();
}
CxxTString CjdInput::GetSensorClassKeyword() const {
    return ReadSensor().GetClassKeyword();
}
void CjdInput::GetSensorCode(SensorCode& out) const {
    ReadSensor().GetCode(out);
}
std::int32_t CjdInput::GetSensorCode1() const {
    return ReadSensor().GetCode1();
}
std::int32_t CjdInput::GetSensorCode3() const {
    return ReadSensor().GetCode3();
}
std::int32_t CjdInput::GetSensorCode2() const {
    return ReadSensor().GetCode2();
}
std::int32_t CjdInput::GetSensorExtra() const {
    return ReadSensor().GetExtra();
}
bool CjdInput::IsSensorLinear() const {
    return ReadSensor().IsLinear();
}
void CjdInput::GetSensorCalibration(SensorCalibration& out) const {
    ReadSensor().GetCalibration(out);
}
std::int32_t CjdInput::GetSensorFullScale() const {
    return ReadSensor().GetFullScale();
}
void CjdInput::GetSensorBlock(SensorBlock& out) const {
    ReadSensor().GetBlock(out);
}
bool CjdInput::SensorAlwaysTrue() const {
    return ReadSensor().AlwaysTrue();
}
bool CjdInput::SensorAlwaysFalse() const {
    return ReadSensor().AlwaysFalse();
}
bool CjdInput::GetSensorOption1() const {
    return ReadSensor().GetOption1();
}
bool CjdInput::GetSensorOption2() const {
    return ReadSensor().GetOption2();
}
bool CjdInput::GetSensorOption3() const {
    return ReadSensor().GetOption3();
}
void CjdInput::SetSensorName(std::u16string_view text) {
    if (CjdSensor* sensor = GetSensor())
        sensor->SetName(text);
}
void CjdInput::SetSensorUnit(std::u16string_view text) {
    if (CjdSensor* sensor = GetSensor())
        sensor->SetUnit(text);
}
void CjdInput::SetSensorClassKeyword(std::u16string_view text) {
    if (CjdSensor* sensor = GetSensor())
        sensor->SetClassKeyword(text);
}
void CjdInput::SetSensorCode(const SensorCode& code) {
    if (CjdSensor* sensor = GetSensor())
        sensor->SetCode(code);
}
void CjdInput::SetSensorLinear(bool flag) {
    if (CjdSensor* sensor = GetSensor())
        sensor->SetLinear(flag ? 1 : 0);
}
void CjdInput::SetSensorCalibration(const SensorCalibration& numbers) {
    if (CjdSensor* sensor = GetSensor())
        sensor->SetCalibration(numbers);
}
void CjdInput::SetSensorFullScale(std::int32_t count) {
    if (CjdSensor* sensor = GetSensor())
        sensor->SetFullScale(count);
}
void CjdInput::SetSensorBlock(const SensorBlock& block) {
    if (CjdSensor* sensor = GetSensor())
        sensor->SetBlock(block);
}

// The input ends up selected only when the sensor took the code and its code1 is then non-zero.
// With an accepted code and code1 at 0 the result is true but the input is deselected. The code is
// set through GetSensor and tested through GetSensorForReading, so a derived class must return the
// same sensor from both.
bool CjdInput::SetSensorCodeChecked(const SensorCode& code) {
    CjdSensor* sensor = GetSensor();
    const bool result = sensor && sensor->SetCodeChecked(code);
    SetSelected(result && HasSensorCode());
    return result;
}

// Applies the same rule to the code already in the sensor, so it can select an input as well as
// deselect one.
bool CjdInput::RefreshSelected() {
    const bool result = ReadSensor().CheckCode();
    SetSelected(result && HasSensorCode());
    return result;
}

double CjdInput::ValueOfRaw(std::int32_t raw) const {
    return ReadSensor().ValueOfRaw(raw);
}
double CjdInput::FractionOfRaw(std::int32_t raw) const {
    return ReadSensor().FractionOfRaw(raw);
}
int CjdInput::NearestRawStep(double value, double* step) const {
    return ReadSensor().NearestRawStep(value, step);
}
int CjdInput::NearestRaw(int stepSize, double value, double* step) const {
    return ReadSensor().NearestRaw(stepSize, value, step);
}
void CjdInput::GetValueRange(double& min, double& max) const {
    ReadSensor().GetValueRange(min, max);
}
int CjdInput::CompareCode(const CjdInput& other) const {
    return ReadSensor().CompareCode(other.ReadSensor());
}
int CjdInput::CompareCodeTriple(const SensorCode& code) const {
    return ReadSensor().CompareCodeTriple(code);
}
int CjdInput::CompareByClass(const CjdInput& other, bool byClass) const {
    return ReadSensor().CompareByClass(other.ReadSensor(), byClass);
}
int CjdInput::CompareByUnits(const CjdInput& other, bool useUnitTable) const {
    return ReadSensor().CompareByUnits(other.ReadSensor(), useUnitTable);
}
bool CjdInput::IsGenericInput() const {
    return ReadSensor().IsGenericInput();
}

CxxDynamic& CjdInputV::Creator() {
    return CxxDynamicCreator<CjdInputV>::Instance("CjdInputV");
}

void CjdInputV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(capacity()));
        ar.WriteInt32(static_cast<std::int32_t>(size()));
        for (CjdInput& input : *this)
            input.Serialize(ar);
        return;
    }
    // The stored capacity says only how much the writer had reserved: nothing is reserved
    // from it, and a count that the bytes left cannot hold is damage.
    const std::int32_t capacity = ar.ReadInt32();
    const std::int32_t count = ar.ReadInt32();
    if (capacity < 0 || count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    // A count of 1000 needs at least 28000 bytes left. The check must come before the resize,
    // which allocates from the count.
    ar.CheckCount(static_cast<std::uint64_t>(count), CjdInput::kMinArchiveBytes);
    // Read into a local vector, so an exception part way leaves the current inputs as they were
    // until the swap.
    CjdInputV read;
    read.resize(static_cast<std::size_t>(count));
    for (CjdInput& input : read)
        input.Serialize(ar);
    swap(read);
}
