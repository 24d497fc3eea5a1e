/*
 * Fills and describes a channel whose values come from one interface input, picked by the index
 * m_input; an index below 0 means it has none. SetFromInput takes over the name, units, sensor
 * class and ranges from the input's description. BeginSensing or BeginReplay then erases from the
 * starting item and begins a run. After that, values arrive one item at a time through
 * SensingItem, to which the other per-item entries forward, or as a block through SenseBlock. On
 * the per-item path an input without a reading yields kMissingValue.
 */
#include "engine/document/channels/CjeChannelAnalog.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "engine/document/objects/CjeReadings.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "resources/resource.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace {

struct ClassPicture {
    std::u16string_view keyword;
    int bitmap;
};

// BitmapFor searches this from top to bottom. The array size must match the number of entries: a
// spare one would have an empty keyword and bitmap 0, which an empty sensor class would match
// before its input index is tried.
constexpr std::array<ClassPicture, 16> kClassPictures = {{
    {u"ANGLE", IDB_SENSOR_ANGLE},
    {u"CURRENT", IDB_SENSOR_CURRENT},
    {u"HEART", IDB_SENSOR_HEART},
    {u"HUMIDITY", IDB_SENSOR_HUMIDITY},
    {u"LIGHT", IDB_SENSOR_LIGHT},
    {u"MAGNETISM", IDB_SENSOR_MAGNETISM},
    {u"OXYGEN", IDB_SENSOR_OXYGEN},
    {u"PH", IDB_SENSOR_PH},
    {u"POSITION", IDB_SENSOR_POSITION},
    {u"PRESSURE", IDB_SENSOR_PRESSURE},
    {u"PULSE", IDB_SENSOR_PULSE},
    {u"ROTATION", IDB_SENSOR_ROTATION},
    {u"SOUND", IDB_SENSOR_SOUND},
    {u"TEMPERATURE", IDB_SENSOR_TEMPERATURE},
    {u"VOLTAGE", IDB_SENSOR_VOLTAGE},
    {u"TIME", IDB_SENSOR_TIME},
}};

} // namespace

void CjeClearLoggedValue(CjeChannelReal& channel, int item) {
    channel.SetValue(item, kMissingValue);
    // Only clearing the last item shortens the channel: of 10 items, clearing item 9 leaves 9,
    // while clearing item 4 leaves 10 with a gap.
    if (item >= 0 && item == channel.GetItemCount() - 1)
        channel.SetItemCount(item);
    channel.ResetOrder();
}

CjeChannelAnalog::CjeChannelAnalog() {
    m_kind = CjeSOBKind::AnalogChannel;
}

CjeChannelAnalog::~CjeChannelAnalog() = default;

CxxDynamic& CjeChannelAnalog::Creator() {
    return CxxDynamicCreator<CjeChannelAnalog>::Instance("CjeChannelAnalog");
}

// The order here is the layout of the stored data: m_input follows the base class's part, so
// moving it would misread saved documents.
void CjeChannelAnalog::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    SerializeForSave(ar);
    ar.Exchange(m_input);
}

CxxTString& CjeChannelAnalog::CopySymbol(CxxTString& text) {
    if (m_input < 0)
        return text = m_symbol;
    return text = CxxFormat(u"%d", m_input + 1);
}

int CjeChannelAnalog::BitmapFor(const CxxTString& sensorClass, int input) {
    for (const ClassPicture& picture : kClassPictures)
        if (sensorClass.EqualsNoCase(picture.keyword))
            return picture.bitmap;
    // Adding the index works only while the ids for inputs 0 to 7 are consecutive. Inputs 8 and 9
    // have ids of their own, and any other index gives 0.
    if (input >= 0 && input <= 7)
        return IDB_SENSOR_INPUT_0 + input;
    if (input == 8)
        return IDB_SENSOR_INPUT_8;
    if (input == 9)
        return IDB_SENSOR_INPUT_9;
    return 0;
}

int CjeChannelAnalog::GetBitmapId() {
    return BitmapFor(m_comment, m_input);
}

bool CjeChannelAnalog::FindOwnInput(CjeInputInfo& info) const {
    return m_input >= 0 && m_doc && m_doc->Services().FindInput(m_input, info);
}

void CjeChannelAnalog::BeginSensing(int item) {
    CjeInputInfo info;
    if (FindOwnInput(info))
        m_comment = info.sensorClass;
    EraseFrom(item);
    BeginRun(item);
}

void CjeChannelAnalog::SensingItem(int, const CjeReadings& readings) {
    double value = kMissingValue;
    if (!readings.ValueOf(m_input, value))
        value = kMissingValue;
    StepLiveValue(value);
}

void CjeChannelAnalog::SensingItemTimed(int item, const CjeReadings& readings) {
    SensingItem(item, readings);
}

void CjeChannelAnalog::SenseSampleAlone(int item, const CjeReadings& readings) {
    // The three parts, called directly: this runs for every channel at every item recorded.
    CjeChannel::BeginSample();
    SensingItem(item, readings);
    CjeChannel::EndSample();
}

void CjeChannelAnalog::SenseBlock(int first, int end, const CjeReadingsBlock& readings) {
    // The end is exclusive: 20 to 25 fills five items through a column, while 20 to 21 stores its
    // single value without one.
    if (end == first + 1) {
        double value = kMissingValue;
        if (!readings.ValueOf(0, m_input, value))
            value = kMissingValue;
        StoreSensedValue(first, value);
        return;
    }
    double* column = SensedColumn(first, end);
    readings.InputColumn(m_input, end - first, kMissingValue, column);
    StoreSensedColumn(first, end, column);
}

void CjeChannelAnalog::SensingItemSnapshot(int item, const CjeReadings& readings) {
    SensingItem(item, readings);
}

void CjeChannelAnalog::SensingItemLive(int item, const CjeReadings& readings) {
    SensingItem(item, readings);
}

void CjeChannelAnalog::BeginReplay(int item) {
    EraseFrom(item);
    BeginRun(item);
}

void CjeChannelAnalog::ClearItemValue(int item) {
    CjeClearLoggedValue(*this, item);
}

// Channels with an input sort by its index and come before those without. Two negative indexes
// sort in reverse, so -1 comes before -2.
int CjeChannelAnalog::CompareOrder(CjeChannel* other) {
    auto* analog = dynamic_cast<CjeChannelAnalog*>(other);
    if (!analog || other == this)
        return CjeChannelReal::CompareOrder(other);
    const int mine = m_input;
    const int theirs = analog->m_input;
    if (mine >= 0 && theirs >= 0)
        return mine - theirs;
    if (mine >= 0)
        return -1;
    if (theirs >= 0)
        return 1;
    return theirs - mine;
}

void CjeChannelAnalog::SetFromInput(int index, const CjeInputInfo& input) {
    m_input = index;
    m_name = input.sensorName;
    m_symbol = input.sensorName.empty() ? CxxTString() : input.sensorName.substr(0, 1);
    m_units = input.units;
    m_comment = input.sensorClass;
    m_decimals = input.decimals;
    m_shown = input.selected;
    m_displayed = input.selected;
    m_monitor.shown = input.selected;
    const CjeMinMaxReal range(input.low, input.high);
    m_scale.SetDefaultRange(range);
    m_scale.SetNormalRange(range);
    m_scale.SetZoomRange(range);
}

// Call this after SetFromInput, which replaces the name. Number 0 turns "Light" into "Light1".
void CjeChannelAnalog::AppendInputNumber() {
    CjeInputInfo info;
    if (FindOwnInput(info))
        m_name += CxxFormat(u"%d", info.number + 1);
}
