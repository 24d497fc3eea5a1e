/*
 * Keeps a sensor's data in one plain block plus a full scale, converts raw readings to values and
 * back, compares sensors, and carries them through archives and comma-separated rows. Conversion
 * takes a raw reading as a percent of the full scale and puts that percent on the line through
 * (sig0, axis0) and (sig1, axis1). The range numbers take no part in this; they serve the
 * descriptions, the decimals and the rows. The list class at the end copies a chosen sensor into a
 * target and builds names that tell similar sensors apart.
 */
#include "engine/records/CjdSensor.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "resources/resource.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {
struct ClassEntry {
    const char16_t* keyword;
    UINT message;
};
// Searched from the top by SensorClassName without regard to case, so the order of the entries
// does not matter as long as no keyword appears twice.
const ClassEntry kClasses[] = {
    {u"input", IDS_DRV_CLASS_INPUT},         {u"temperature", IDS_DRV_CLASS_TEMPERATURE},
    {u"light", IDS_DRV_CLASS_LIGHT},         {u"pH", IDS_DRV_CLASS_PH},
    {u"position", IDS_DRV_CLASS_POSITION},   {u"angle", IDS_DRV_CLASS_ANGLE},
    {u"sound", IDS_DRV_CLASS_SOUND},         {u"rotation", IDS_DRV_CLASS_ROTATION},
    {u"humidity", IDS_DRV_CLASS_HUMIDITY},   {u"oxygen", IDS_DRV_CLASS_OXYGEN},
    {u"pressure", IDS_DRV_CLASS_PRESSURE},   {u"voltage", IDS_DRV_CLASS_VOLTAGE},
    {u"current", IDS_DRV_CLASS_CURRENT},     {u"magnetism", IDS_DRV_CLASS_MAGNETISM},
    {u"pulse", IDS_DRV_CLASS_PULSE},         {u"heart", IDS_DRV_CLASS_HEART},
    {u"force", IDS_DRV_CLASS_FORCE},         {u"thermaflow", IDS_DRV_CLASS_THERMAFLOW},
    {u"heat-loss", IDS_DRV_CLASS_HEAT_LOSS}, {u"conductivity", IDS_DRV_CLASS_CONDUCTIVITY},
    {u"infrared", IDS_DRV_CLASS_INFRARED},   {u"ultraviolet", IDS_DRV_CLASS_ULTRAVIOLET},
    {u"pendulum", IDS_DRV_CLASS_PENDULUM},   {u"digital", IDS_DRV_CLASS_DIGITAL},
    {u"count", IDS_DRV_CLASS_COUNT},         {u"manual", IDS_DRV_CLASS_MANUAL},
    {u"speed", IDS_DRV_CLASS_SPEED},         {u"acceleration", IDS_DRV_CLASS_ACCELERATION},
    {u"output", IDS_DRV_CLASS_OUTPUT},       {u"time", IDS_DRV_CLASS_TIME},
    {u"mass", IDS_DRV_CLASS_MASS},           {u"radiation", IDS_DRV_CLASS_RADIATION},
    {u"sonic", IDS_DRV_CLASS_SONIC},         {u"resistance", IDS_DRV_CLASS_RESISTANCE},
};

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Compares the stored words as unsigned, so -1 counts as 4294967295 and sorts last. Comparing
// instead of subtracting keeps large differences from wrapping.
int CompareUnsigned(std::int32_t a, std::int32_t b) {
    auto x = static_cast<std::uint32_t>(a);
    auto y = static_cast<std::uint32_t>(b);
    return x > y ? 1 : (x < y ? -1 : 0);
}

// A text field of a row: quoted when it holds the separator, so that the row reads back
// (our reader and any CSV reader take the quotes off).
void AppendTextField(CxxTString& row, std::u16string_view text) {
    if (text.find(u',') != std::u16string_view::npos && text.find(u'"') == std::u16string_view::npos) {
        row += u'"';
        row += text;
        row += u'"';
    } else {
        row += text;
    }
}

// Ends with the separator, so the next field can follow at once. %g keeps six significant digits:
// 0.1234567 is written as 0.123457.
void AppendNumber(CxxTString& row, double v) {
    row.AppendFormat(u"%g,", v);
}

// The four display formats, loaded once and reused.
const CxxTString& DescribeFormat(UINT id) {
    // Static, so the returned reference stays valid after the call. An id other than the first
    // three takes the last slot.
    static CxxTString formats[4];
    static bool loaded[4] = {};
    const int i = id == IDS_DRV_NAME_UNIT         ? 0
                  : id == IDS_DRV_NAME            ? 1
                  : id == IDS_DRV_NAME_RANGE_UNIT ? 2
                                                  : 3;
    if (!loaded[i]) {
        CxxMessages().LoadText(id, formats[i]);
        loaded[i] = true;
    }
    return formats[i];
}
} // namespace

CxxDynamic& CjdSensor::Creator() {
    return CxxDynamicCreator<CjdSensor>::Instance("CjdSensor");
}

CjdSensor::CjdSensor() {
    InitSensorInfo(&m_block);
    // Copies take the block whole, padding included, so these bytes are given a known value.
    std::memset(&m_block.padding, 0, sizeof m_block.padding);
}

CjdSensor::CjdSensor(const CjdSensor& other) : m_fullScale(other.m_fullScale) {
    std::memcpy(&m_block, &other.m_block, sizeof m_block);
}

CjdSensor& CjdSensor::operator=(const CjdSensor& other) {
    Assign(other);
    return *this;
}

CjdSensor::~CjdSensor() = default;

// Takes the full scale along with the block, unlike SetBlock, which leaves the full scale as it
// was.
void CjdSensor::Assign(const CjdSensor& other) {
    if (&other == this)
        return;
    std::memcpy(&m_block, &other.m_block, sizeof m_block);
    m_fullScale = other.m_fullScale;
}

// Both branches must keep the same order, which is not that of the numbers in a row: code3 comes
// before code2, the upper calibration point before the lower, and the full scale, which lies
// outside the block, between extra and tag.
void CjdSensor::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    SensorBlock& b = m_block;
    if (ar.IsStoring()) {
        ar.WriteTString(CxxTString(RecordText(b.name)));
        ar.WriteTString(CxxTString(RecordText(b.unit)));
        ar.WriteTString(CxxTString(RecordText(b.classKeyword)));
        ar.WriteInt32(b.code1);
        ar.WriteInt32(b.code3);
        ar.WriteInt32(b.code2);
        ar.WriteInt32(b.linear);
        for (double v : {b.sig1, b.axis1, b.sig0, b.axis0, b.rangeMax, b.rangeMin})
            ar.WriteDouble(v);
        ar.WriteInt32(b.extra);
        ar.WriteInt32(m_fullScale);
        ar.WriteInt32(b.tag);
        ar.WriteTString(CxxTString(RecordText(b.label)));
        ar.WriteInt32(b.option1);
        ar.WriteInt32(b.option2);
        ar.WriteInt32(b.option3);
        return;
    }
    CxxTString text;
    ar.ReadTString(text);
    SetRecordText(b.name, text);
    ar.ReadTString(text);
    SetRecordText(b.unit, text);
    if (version == 1) {
        ar.ReadInt32(); // two numbers and a text of the first layout that nothing reads
        ar.ReadInt32();
    }
    ar.ReadTString(text);
    SetRecordText(b.classKeyword, text);
    // Reuses the scratch text, so it must come after the class keyword has been stored.
    if (version == 1)
        ar.ReadTString(text);
    b.code1 = ar.ReadInt32();
    b.code3 = ar.ReadInt32();
    b.code2 = ar.ReadInt32();
    b.linear = ar.ReadInt32();
    b.sig1 = ar.ReadDouble();
    b.axis1 = ar.ReadDouble();
    b.sig0 = ar.ReadDouble();
    b.axis0 = ar.ReadDouble();
    b.rangeMax = ar.ReadDouble();
    b.rangeMin = ar.ReadDouble();
    b.extra = ar.ReadInt32();
    m_fullScale = ar.ReadInt32();
    if (version >= 3) {
        b.tag = ar.ReadInt32();
        ar.ReadTString(text);
        SetRecordText(b.label, text);
        b.option1 = ar.ReadInt32();
        b.option2 = ar.ReadInt32();
        b.option3 = ar.ReadInt32();
    } else {
        // Older archives hold no tag, label or options. Setting the tag with all three options at
        // 1 makes the option getters answer true, and the empty label makes Describe fall back to
        // the name.
        b.tag = kSensorBlockTag;
        SetRecordText(b.label, u"");
        b.option1 = b.option2 = b.option3 = 1;
    }
}

CxxTString CjdSensor::GetLabel() const {
    return CxxTString(RecordText(m_block.label));
}
CxxTString CjdSensor::GetName() const {
    return CxxTString(RecordText(m_block.name));
}
CxxTString CjdSensor::GetUnit() const {
    return CxxTString(RecordText(m_block.unit));
}
CxxTString CjdSensor::GetClassKeyword() const {
    return CxxTString(RecordText(m_block.classKeyword));
}
void CjdSensor::GetCode(SensorCode& out) const {
    out.code1 = m_block.code1;
    out.code3 = m_block.code3;
    out.code2 = m_block.code2;
}
std::int32_t CjdSensor::GetCode1() const {
    return m_block.code1;
}
std::int32_t CjdSensor::GetCode3() const {
    return m_block.code3;
}
std::int32_t CjdSensor::GetCode2() const {
    return m_block.code2;
}
std::int32_t CjdSensor::GetExtra() const {
    return m_block.extra;
}
bool CjdSensor::IsLinear() const {
    return m_block.linear != 0;
}
void CjdSensor::GetCalibration(SensorCalibration& out) const {
    out = {m_block.sig1, m_block.axis1, m_block.sig0, m_block.axis0, m_block.rangeMax, m_block.rangeMin};
}
void CjdSensor::GetBlock(SensorBlock& out) const {
    std::memcpy(&out, &m_block, sizeof out);
}
std::int32_t CjdSensor::GetFullScale() const {
    return m_fullScale;
}
bool CjdSensor::AlwaysTrue() const {
    return true;
}
bool CjdSensor::AlwaysFalse() const {
    return false;
}
void CjdSensor::GetClassText(CxxTString& out, const CxxTString& keyword) const {
    SensorClassName(out, keyword);
}
bool CjdSensor::GetOption1() const {
    return m_block.tag != kSensorBlockTag || m_block.option1 != 0;
}
bool CjdSensor::GetOption2() const {
    return m_block.tag != kSensorBlockTag || m_block.option2 != 0;
}
bool CjdSensor::GetOption3() const {
    return m_block.tag != kSensorBlockTag || m_block.option3 != 0;
}
void CjdSensor::SetLabel(std::u16string_view text) {
    SetRecordText(m_block.label, text);
}
void CjdSensor::SetName(std::u16string_view text) {
    SetRecordText(m_block.name, text);
}
void CjdSensor::SetUnit(std::u16string_view text) {
    SetRecordText(m_block.unit, text);
}
void CjdSensor::SetClassKeyword(std::u16string_view text) {
    SetRecordText(m_block.classKeyword, text);
}
void CjdSensor::SetCode(const SensorCode& code) {
    m_block.code1 = code.code1;
    m_block.code3 = code.code3;
    m_block.code2 = code.code2;
}
void CjdSensor::SetExtra(std::int32_t value) {
    m_block.extra = value;
}
void CjdSensor::SetLinear(int flag) {
    // Only the low byte counts: 257 is stored as 1, but 256 becomes 0 and reads as not linear.
    m_block.linear = flag & 0xff;
}
void CjdSensor::SetCalibration(const SensorCalibration& c) {
    m_block.sig1 = c.sig1;
    m_block.axis1 = c.axis1;
    m_block.sig0 = c.sig0;
    m_block.axis0 = c.axis0;
    m_block.rangeMax = c.rangeMax;
    m_block.rangeMin = c.rangeMin;
}
void CjdSensor::SetBlock(const SensorBlock& block) {
    std::memcpy(&m_block, &block, sizeof m_block);
}
void CjdSensor::SetFullScale(std::int32_t value) {
    m_fullScale = value;
}
void CjdSensor::SetOption1(std::int32_t value) {
    m_block.option1 = value;
}
void CjdSensor::SetOption2(std::int32_t value) {
    m_block.option2 = value;
}
void CjdSensor::SetOption3(std::int32_t value) {
    m_block.option3 = value;
}
void CjdSensor::Reset() {
    InitSensorInfo(&m_block);
}

// With a full scale of 1000, signals 0 to 100 and axis values -20 to 110, raw 500 is 50 percent
// and gives -20 + 50 * 130 / 100 = 45.
double CjdSensor::ValueOfRaw(std::int32_t raw) const {
    if (raw == -1 || m_fullScale < 1)
        return kMissingValue;
    const SensorBlock& b = m_block;
    // Two equal signals give no slope and would divide by zero, so each reading then has the value
    // axis0.
    if (b.sig1 == b.sig0)
        return b.axis0;
    const double pct = static_cast<double>(raw) / m_fullScale * 100.0;
    return b.axis0 + (pct - b.sig0) * (b.axis1 - b.axis0) / (b.sig1 - b.sig0);
}

// Unlike ValueOfRaw this is held within 0 to 1, and the missing reading -1 gives 0.
double CjdSensor::FractionOfRaw(std::int32_t raw) const {
    if (raw < 0 || m_fullScale < 1)
        return 0;
    if (raw > m_fullScale)
        return 1;
    return static_cast<double>(raw) / m_fullScale;
}

// The inverse of the line in ValueOfRaw: with axis values -20 to 110 over signals 0 to 100, value
// 45 gives 65 * 100 / 130 = 50 percent. Equal axis values would divide by zero, so sig0 stands in.
double CjdSensor::SignalAt(double value) const {
    const SensorBlock& b = m_block;
    if (b.axis1 == b.axis0)
        return b.sig0;
    return b.sig0 + (value - b.axis0) * (b.sig1 - b.sig0) / (b.axis1 - b.axis0);
}

std::int32_t CjdSensor::RawOfValue(double value) const {
    if (IsMissing(value) || std::isnan(value))
        return -1;
    // Adding 0.5 before floor rounds halves upwards: 2.5 becomes 3 and -2.5 becomes -2.
    const double raw = std::floor(SignalAt(value) / 100.0 * m_fullScale + 0.5);
    // The calibration numbers can themselves produce NaN. This test and the two limits come before
    // the cast because converting a double that does not fit into an int32 is undefined.
    if (std::isnan(raw))
        return -1;
    if (raw >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (raw <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(raw);
}

// Tries the 256 readings 0, 256, ... 65280 and returns the step number, not the reading. On a tie
// the lower step stays, as only a strictly smaller distance replaces it. If no step has a value,
// both the result and the width are 0; width may be null.
int CjdSensor::NearestRawStep(double value, double* width) const {
    double values[256];
    bool valid[256];
    int best = -1;
    for (int i = 0; i < 256; ++i) {
        values[i] = ValueOfRaw(i * 256);
        valid[i] = !IsMissing(values[i]);
        if (valid[i] && (best < 0 || std::fabs(values[i] - value) < std::fabs(values[best] - value)))
            best = i;
    }
    if (best < 0) {
        if (width)
            *width = 0;
        return 0;
    }
    if (width) {
        // Both start at the found value, so at either end of the scale the width covers one step
        // instead of two. With the default calibration and full scale a middle step gives 512 /
        // 65535 * 100, about 0.78. The width is negative when values fall as readings rise.
        double above = values[best], below = values[best];
        for (int i = best + 1; i < 256; ++i)
            if (valid[i]) {
                above = values[i];
                break;
            }
        for (int i = best - 1; i >= 0; --i)
            if (valid[i]) {
                below = values[i];
                break;
            }
        *width = above - below;
    }
    return best;
}

// Like NearestRawStep but with a chosen spacing, and it returns the reading itself: with a spacing
// of 256 the third candidate is 512, not 2. A spacing of 1 works through all 65536 readings, so
// calls are costly.
int CjdSensor::NearestRaw(int stepSize, double value, double* width) const {
    // A step of 0 would never end the loops below.
    const int step = stepSize < 1 ? 1 : stepSize;
    int best = -1;
    double bestValue = 0;
    for (int raw = 0; raw < 65536; raw += step) {
        const double v = ValueOfRaw(raw);
        if (IsMissing(v))
            continue;
        if (best < 0 || std::fabs(v - value) < std::fabs(bestValue - value)) {
            best = raw;
            bestValue = v;
        }
    }
    if (best < 0) {
        if (width)
            *width = 0;
        return 0;
    }
    if (width) {
        // Neighbours with the same value are skipped, so the width reaches to the nearest readings
        // that really differ. On a flat calibration none do, and the width is 0.
        double above = bestValue, below = bestValue;
        for (int raw = best + step; raw < 65536; raw += step) {
            const double v = ValueOfRaw(raw);
            if (!IsMissing(v) && v != bestValue) {
                above = v;
                break;
            }
        }
        for (int raw = best - step; raw >= 0; raw -= step) {
            const double v = ValueOfRaw(raw);
            if (!IsMissing(v) && v != bestValue) {
                below = v;
                break;
            }
        }
        *width = above - below;
    }
    return best;
}

// Gives the values at both ends of the full scale, not the range shown, and orders them because a
// calibration may fall. With a full scale below 1 both come out as the missing value.
void CjdSensor::GetValueRange(double& min, double& max) const {
    const double a = ValueOfRaw(0);
    const double b = ValueOfRaw(m_fullScale);
    min = a < b ? a : b;
    max = a < b ? b : a;
}

// The code is stored before it is checked, so when an override of CheckCode refuses it, the new
// code is still in place.
bool CjdSensor::SetCodeChecked(const SensorCode& code) {
    SetCode(code);
    return CheckCode();
}

bool CjdSensor::CheckCode() const {
    return true;
}

// Reads the other sensor through its virtual GetCode, so an override there decides what is
// compared.
int CjdSensor::CompareCode(const CjdSensor& other) const {
    SensorCode code;
    other.GetCode(code);
    return CompareCodeTriple(code);
}

int CjdSensor::CompareCodeTriple(const SensorCode& code) const {
    if (int c = CompareUnsigned(m_block.code1, code.code1))
        return c;
    if (int c = CompareUnsigned(m_block.code2, code.code2))
        return c;
    return CompareUnsigned(m_block.code3, code.code3);
}

// Ignores case and falls back to the names as soon as either sensor has no class keyword.
int CjdSensor::CompareByClass(const CjdSensor& other, bool byClass) const {
    if (!byClass)
        return CompareCode(other);
    const CxxTString mine = GetClassKeyword();
    const CxxTString theirs = other.GetClassKeyword();
    if (mine.empty() || theirs.empty())
        return Sign(GetName().CompareNoCase(other.GetName()));
    return Sign(mine.CompareNoCase(theirs));
}

// Case matters here, unlike in CompareByClass. Sign reduces the result to -1, 0 or 1.
int CjdSensor::CompareByUnits(const CjdSensor& other, bool) const {
    return Sign(GetUnit().compare(other.GetUnit()));
}

bool CjdSensor::IsGenericInput() const {
    return GetClassKeyword().EqualsNoCase(u"INPUT");
}

void CjdSensor::AppendCodeText(CxxTString& text) const {
    // Written unsigned, as it is read back.
    text.AppendFormat(u"%u", static_cast<std::uint32_t>(m_block.code1));
    // A zero code2 is still written when code3 follows; otherwise code3 would be read back as
    // code2.
    if (m_block.code2 != 0 || m_block.code3 != 0)
        text.AppendFormat(u"\\%u", static_cast<std::uint32_t>(m_block.code2));
    if (m_block.code3 != 0)
        text.AppendFormat(u"\\%u", static_cast<std::uint32_t>(m_block.code3));
}

// "5\2" gives code1 5, code2 2 and code3 0; a fourth part is ignored. The text order is code1,
// code2, code3, unlike the field order of SensorCode, so the parts are assigned by name.
SensorCode CjdSensor::ParseCodeText(const CxxTString& text) {
    std::uint32_t parts[3] = {0, 0, 0};
    std::size_t start = 0;
    // A trailing separator leaves start equal to the size, where substr still yields an empty
    // part; past the size it would throw.
    for (int i = 0; i < 3 && start <= text.size(); ++i) {
        std::size_t end = text.find(u'\\', start);
        parts[i] = CxxTString(text.substr(start, end == CxxTString::npos ? CxxTString::npos : end - start))
                       .ToULong();
        if (end == CxxTString::npos)
            break;
        start = end + 1;
    }
    SensorCode code;
    code.code1 = static_cast<std::int32_t>(parts[0]);
    code.code2 = static_cast<std::int32_t>(parts[1]);
    code.code3 = static_cast<std::int32_t>(parts[2]);
    return code;
}

// Gives the line by its points at the range ends. With axis values -20 to 110 over signals 0 to
// 100 and a range of 0 to 45, it appends "0,45,15.3846,50,".
void CjdSensor::AppendRangeNumbers(CxxTString& text) const {
    AppendNumber(text, m_block.rangeMin);
    AppendNumber(text, m_block.rangeMax);
    AppendNumber(text, SignalAt(m_block.rangeMin));
    AppendNumber(text, SignalAt(m_block.rangeMax));
}

// ReadRow expects this order, lower before upper; SensorCalibration holds the same six numbers the
// other way round.
void CjdSensor::AppendSixNumbers(CxxTString& text) const {
    for (double v :
         {m_block.rangeMin, m_block.rangeMax, m_block.axis0, m_block.axis1, m_block.sig0, m_block.sig1})
        AppendNumber(text, v);
}

// The common start of the rows, closed by a separator. The extra number, when wanted, is the
// fourth field and moves the later ones along by one.
void CjdSensor::AppendTexts(CxxTString& text, bool withExtra) const {
    AppendTextField(text, RecordText(m_block.name));
    text += u',';
    AppendCodeText(text);
    text += u',';
    AppendTextField(text, RecordText(m_block.unit));
    text += u',';
    if (withExtra)
        text.AppendFormat(u"%d,", m_block.extra);
}

void CjdSensor::AppendRow12(CxxTString& text) const {
    AppendTexts(text, true);
    AppendSixNumbers(text);
    text += IsLinear() ? u"Y," : u"N,";
    AppendTextField(text, RecordText(m_block.classKeyword));
}

void CjdSensor::AppendRow11(CxxTString& text) const {
    AppendTexts(text, false);
    AppendSixNumbers(text);
    text += IsLinear() ? u"Y," : u"N,";
    AppendTextField(text, RecordText(m_block.classKeyword));
}

// Makes nine fields, two fewer than ReadRow11 needs, because four numbers stand in for six.
void CjdSensor::WriteCsvRow(CxxTString& text) const {
    AppendTexts(text, false);
    AppendRangeNumbers(text);
    text += IsLinear() ? u"Y," : u"N,";
    AppendTextField(text, RecordText(m_block.classKeyword));
}

void CjdSensor::WriteRow(CxxTString& text) const {
    WriteCsvRow(text);
}

// The axis columns hold the range ends and the sig columns the signals there, so a reader that
// takes them as calibration points gets the same line, apart from the rounding of %g.
void CjdSensor::WriteCsvHeader(CxxTString& text) const {
    text += u"name,code,unit,axis0,axis1,sig0,sig1,linear,class";
}

bool CjdSensor::ReadRow11(const CxxTString& row) {
    return ReadRow(row, false);
}

bool CjdSensor::ReadRow12(const CxxTString& row) {
    return ReadRow(row, true);
}

bool CjdSensor::ReadRow(const CxxTString& row, bool withExtra) {
    CxxTString field;
    // Turns away a short row before anything is stored. Field 9, counted from 0, is the linear
    // flag in the 11-field form and sig1 in the 12-field form. An empty row skips this and fails
    // at the name.
    if (!row.empty() && (!row.GetTrimmedField(field, u',', 9) || field.empty()))
        return false;
    int at = 0;
    if (!row.GetTrimmedField(field, u',', at++) || field.empty())
        return false;
    SetName(field);
    if (!row.GetTrimmedField(field, u',', at++) || field.empty())
        return false;
    // Held back, like the numbers and the class keyword, until the last field has been read, so a
    // failed row leaves the code and calibration unchanged.
    const SensorCode code = ParseCodeText(field);
    if (!row.GetTrimmedField(field, u',', at++))
        return false;
    SetUnit(field);
    if (withExtra) {
        if (!row.GetTrimmedField(field, u',', at++))
            return false;
        // Only the part before the first backslash counts, so "7\2" gives 7.
        SetExtra(static_cast<std::int32_t>(CxxTString(field.substr(0, field.find(u'\\'))).ToULong()));
    }
    // rangeMin, rangeMax, axis0, axis1, sig0, sig1
    double numbers[6];
    for (double& n : numbers) {
        if (!row.GetTrimmedField(field, u',', at++) || field.empty())
            return false;
        n = TextToDouble(field);
    }
    if (!row.GetTrimmedField(field, u',', at++) || field.empty())
        return false;
    // Y in either case means linear; any other text that is not empty means not linear.
    SetLinear(field.EqualsNoCase(u"Y") ? 1 : 0);
    CxxTString keyword;
    // The class field must be present but may be empty, unlike the flag before it.
    if (!row.GetTrimmedField(keyword, u',', at))
        return false;
    SetClassKeyword(keyword);
    // Rearranges row order into block order: 0, 45, -20, 110, 0, 100 becomes sig1 100, axis1 110,
    // sig0 0, axis0 -20, rangeMax 45, rangeMin 0.
    SetCalibration({numbers[5], numbers[3], numbers[4], numbers[2], numbers[1], numbers[0]});
    SetCode(code);
    return true;
}

bool CjdSensor::AlwaysTrue2() const {
    return true;
}

void CjdSensor::SensorClassName(CxxTString& out, std::u16string_view keyword) {
    // Cleared before the search, so keyword must not be a view of the text in out.
    out.clear();
    for (const auto& c : kClasses)
        if (CxxTString(c.keyword).EqualsNoCase(keyword)) {
            CxxMessages().LoadText(c.message, out);
            return;
        }
}

void CjdSensor::Describe(CxxTString& out, bool withRange) const {
    // The label counts only when the tag is in place; otherwise the name is shown.
    const CxxTString shown = m_block.tag == kSensorBlockTag && m_block.label[0] != 0 ? GetLabel() : GetName();
    const CxxTString unit = GetUnit();
    if (!withRange) {
        if (unit.empty())
            out.Format(DescribeFormat(IDS_DRV_NAME).c_str(), shown);
        else
            out.Format(DescribeFormat(IDS_DRV_NAME_UNIT).c_str(), shown, unit);
        return;
    }
    CxxTString low, high;
    FormatNumberG(low, m_block.rangeMin);
    FormatNumberG(high, m_block.rangeMax);
    if (unit.empty())
        out.Format(DescribeFormat(IDS_DRV_NAME_RANGE).c_str(), shown, low, high);
    else
        out.Format(DescribeFormat(IDS_DRV_NAME_RANGE_UNIT).c_str(), shown, low, high, unit);
}

void CjdSensor::DescribeBoth(CxxTString& plainOut, CxxTString& rangeOut) const {
    Describe(plainOut, false);
    Describe(rangeOut, true);
}

// A span of 100 gives 3 - 2 = 1 place, 5 gives 3 - 1 = 2, and 65535 gives -2, held at 0.
int CjdSensor::GetDecimals() const {
    const double span = std::fabs(m_block.rangeMax - m_block.rangeMin);
    // Written as a negated test so that NaN also lands here, along with an empty or infinite span.
    if (!(span > 0) || !std::isfinite(span))
        return 2;
    const double places = 3 - std::round(std::log10(span));
    return places < 0 ? 0 : places > 4 ? 4 : static_cast<int>(places);
}

// --- the catalogue -------------------------------------------------------------------------------

bool CjdSenList::ApplySensor(CjdSensor& target, int index) const {
    SensorCode saved;
    if (empty()) {
        // Assign overwrites the code with that of a new sensor, so it is taken first and put back
        // afterwards.
        target.GetCode(saved);
        target.Assign(CjdSensor());
        target.SetCode(saved);
        return false;
    }
    if (index < 0 || index >= static_cast<int>(size()))
        index = 0;
    const CjdSensor& chosen = (*this)[index];
    SensorCode code;
    chosen.GetCode(code);
    // The code passes through the target's own SetCode and is read back, so a derived class can
    // adjust it; Assign then overwrites it and the adjusted code is set again. A plain CjdSensor
    // ends with the chosen sensor's code.
    target.SetCode(code);
    target.GetCode(saved);
    target.Assign(chosen);
    target.SetCode(saved);
    return true;
}

void CjdSenList::GetDisplayName(int index, CxxTString& out, bool withRange) const {
    if (empty()) {
        out.clear();
        return;
    }
    if (index < 0 || index >= static_cast<int>(size()))
        index = 0;
    const CjdSensor& sensor = (*this)[index];
    if (withRange) {
        sensor.Describe(out, true);
        return;
    }
    sensor.Describe(out, false);
    CxxTString other;
    // Two entries that both read "Temperature (C)", with ranges 0 to 100 and 0 to 1000, are each
    // shown with their range. The whole list may be described for one name, so naming every entry
    // takes time that grows with the square of its length.
    for (int i = 0; i < static_cast<int>(size()); ++i) {
        if (i == index)
            continue;
        (*this)[i].Describe(other, false);
        if (other == out) {
            sensor.Describe(out, true);
            return;
        }
    }
}
