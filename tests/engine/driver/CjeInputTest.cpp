/*
 * Checks how an input converts raw readings, copies itself, takes over a chosen sensor and
 * survives an archive, and how two sensors are ordered. Single inputs are driven through their
 * setters and read back; the list tests go through SetReadings and an archive held in memory. Raw
 * -1 marks an input without a reading. The ordering test loads two small tables into process-wide
 * state and puts that state back at its end.
 */
#include "core/CxxArchiveMem.h"
#include "engine/driver/CjeInput.h"

#include "core/CxxFileSpec.h"
#include "engine/document/settings/CjeUnitTables.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {
// One archive serves both directions: Seek(0) returns to the first byte written, so read has to
// take the fields in the order in which write stored them.
void RoundTrip(const std::function<void(CxxArchive&)>& write, const std::function<void(CxxArchive&)>& read) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    write(ar);
    ar.m_storing = false;
    ar.Seek(0);
    read(ar);
}

// The value is simply twice the raw number, so Reading(40) carries 0.4 and 80.0, which a test can
// recognise without working through a calibration.
InputReading Reading(std::int32_t raw) {
    InputReading r;
    std::memset(&r, 0, sizeof r);
    r.raw = raw;
    r.fraction = raw / 100.0;
    r.value = raw * 2.0;
    return r;
}
} // namespace

TEST(CjeInput, RawReadingsConvertThroughTheSensor) {
    CjeInput input;
    input.SetSensorFullScale(1000);
    input.SetRaw(-1);
    EXPECT_EQ(input.GetFraction(), 0.0);
    EXPECT_EQ(input.GetValue(), -999999.0);
    EXPECT_EQ(input.GetRaw(), -1);

    // The initial calibration reads percent of full scale; above it nothing is clamped
    // but the fraction.
    input.SetRaw(500);
    EXPECT_DOUBLE_EQ(input.GetFraction(), 0.5);
    EXPECT_DOUBLE_EQ(input.GetValue(), 50.0);
    input.SetRaw(1500);
    EXPECT_EQ(input.GetFraction(), 1.0);
    EXPECT_DOUBLE_EQ(input.GetValue(), 150.0);

    // Equal signals: every reading is axis0.
    SensorCalibration flat;
    // A line through the two points would divide by sig1 - sig0, which is 0 here, so the
    // conversion cannot interpolate.
    flat.sig0 = flat.sig1 = 20;
    flat.axis0 = 7;
    input.SetSensorCalibration(flat);
    input.SetRaw(900);
    EXPECT_EQ(input.GetValue(), 7.0);
}

TEST(CjeInput, LabelsAndSensorRecords) {
    CjeInput input;
    // Numbers count from 0 but labels from 1, hence "1: Light" below.
    input.SetNumber(0);
    input.SetSensorName(u"Light");
    CxxTString label;
    input.FormatLabel(label);
    EXPECT_EQ(label, u"1: Light");

    // Every byte of the 680, padding included, comes back as it went in.
    SensorInfoRecord in;
    // Since 7 is odd, 256 neighbouring bytes all differ (3, 10, 17 and so on, wrapping at 256), so
    // a field copied to the wrong offset shows up.
    for (std::size_t i = 0; i < sizeof in; ++i)
        reinterpret_cast<unsigned char*>(&in)[i] = static_cast<unsigned char>(i * 7 + 3);
    input.ApplySensorInfo(in);
    SensorInfoRecord out;
    // Starting from zeros exposes bytes that FillSensorInfo leaves unwritten, as the pattern is
    // almost nowhere 0.
    std::memset(&out, 0, sizeof out);
    input.FillSensorInfo(out);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);

    // Copies are deep.
    CjeInput copy = input;
    copy.SetSensorName(u"Other");
    EXPECT_NE(input.GetSensorName(), copy.GetSensorName());
    // The caller owns the clone. It is taken after the copy was renamed, so matching the first
    // record also shows that the renaming did not reach the source.
    std::unique_ptr<CjdInput> clone(input.Clone());
    ASSERT_NE(clone, nullptr);
    SensorInfoRecord cloned;
    std::memset(&cloned, 0, sizeof cloned);
    clone->FillSensorInfo(cloned);
    EXPECT_EQ(std::memcmp(&in, &cloned, sizeof in), 0);
}

TEST(CjeInput, AChosenSensorBringsItsCodeSelectionAndCalibration) {
    CjeInput input;
    SensorInfoRecord chosen;
    std::memset(&chosen, 0, sizeof chosen);
    // Filling the record from the input first leaves the fields not set below at the input's own
    // values instead of zeros.
    input.FillSensorInfo(chosen);
    // Three different codes, so that two of them swapped on the way would be noticed.
    chosen.sensor.code1 = 5;
    chosen.sensor.code3 = 7;
    chosen.sensor.code2 = 3;
    chosen.sensor.sig1 = 50;
    chosen.sensor.axis1 = 20;
    chosen.input.selected = 1;
    EXPECT_TRUE(input.ApplySensorChoice(chosen));
    EXPECT_TRUE(input.IsSelected());
    EXPECT_EQ(input.GetSensorCode1(), 5);
    EXPECT_EQ(input.GetSensorCode2(), 3);
    EXPECT_EQ(input.GetSensorCode3(), 7);
    SensorCalibration numbers;
    input.GetSensorCalibration(numbers);
    EXPECT_EQ(numbers.sig1, 50);
    EXPECT_EQ(numbers.axis1, 20);

    // Without a code the input cannot stay selected by its own check.
    EXPECT_TRUE(input.SetSensorCodeChecked(SensorCode{}));
    EXPECT_FALSE(input.IsSelected());
}

TEST(CjeInputs, SetReadingsChangesOnlyTheInputsThatHaveOne) {
    InputReading buffer[10];
    for (int i = 0; i < 10; ++i)
        buffer[i] = Reading(i + 1);
    struct Case {
        std::int32_t count;
        int changed;
    };
    // With 8 inputs, a count of 10 stops at the eighth, and -4 behaves like 0. Inputs beyond the
    // count keep the -1 of a new input.
    for (const Case& c : {Case{3, 3}, Case{10, 8}, Case{0, 0}, Case{-4, 0}}) {
        CjeInputs inputs;
        inputs.resize(8);
        inputs.SetReadings(buffer, c.count);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(inputs[static_cast<std::size_t>(i)].GetRaw(), i < c.changed ? i + 1 : -1)
                << "count " << c.count << " input " << i;
    }
}

TEST(CjeInputs, ListArchiveSetsTheCountAndRefusesDamage) {
    CjeInputs two;
    two.resize(2);
    two[1].SetSensorName(u"Sound");
    two[1].SetSelected(true);
    two[1].SetReading(Reading(40));
    CjeInputs four;
    // Starts longer than the stored list, so reading has to shrink it to 2 as well as fill it.
    four.resize(4);
    RoundTrip([&](CxxArchive& ar) { two.Serialize(ar); }, [&](CxxArchive& ar) { four.Serialize(ar); });
    ASSERT_EQ(four.size(), 2u);
    EXPECT_EQ(four[1].GetSensorName(), u"Sound");
    EXPECT_TRUE(four[1].IsSelected());
    EXPECT_EQ(four[1].GetRaw(), 40);
    EXPECT_EQ(four[1].GetValue(), 80.0);

    // Writes only the class record and a count, with no inputs behind it. Both counts must be
    // refused before the list is resized, so its single input is still there after the throw.
    for (std::int32_t count : {-1, 100000}) {
        CxxArchiveMem ar;
        ar.m_storing = true;
        ar.SerializeClass(CjeInputs::Creator());
        ar.WriteInt32(count);
        ar.m_storing = false;
        ar.Seek(0);
        CjeInputs read;
        read.resize(1);
        EXPECT_ANY_THROW(read.Serialize(ar)) << count;
        EXPECT_EQ(read.size(), 1u);
    }
}

TEST(CjeSensor, OrdersByTheEngineTablesAndFallsBackToTexts) {
    TempDir dir;
    // The folder is shared by the whole process, so it is kept here and restored at the end.
    const CxxTString previous = CxxFileSpec::GetProgramDataFolder();
    CxxFileSpec::SetProgramDataFolder(CxxTString().AssignNarrow(dir.path() + "/"));
    auto write = [&](const char* name, const std::string& text) {
        WriteBytes(dir.file(name), std::vector<unsigned char>(text.begin(), text.end()));
    };
    write("GCLASS.CSV", "1,temperature\n2,light\n");
    write("GUNIT.CSV", "5,lux,light,ENG\n3,degC,temperature,ENG\n");
    ASSERT_TRUE(LoadSensorClassTable());
    ASSERT_TRUE(LoadUnitTable());

    CjeSensor light;
    light.SetClassKeyword(u"light");
    light.SetUnit(u"lux");
    CjeSensor heat;
    heat.SetClassKeyword(u"temperature");
    heat.SetUnit(u"degC");
    // Table order: temperature (1) before light (2); units by their codes.
    EXPECT_EQ(light.CompareByClass(heat, true), 1);
    EXPECT_EQ(heat.CompareByClass(light, true), -1);
    EXPECT_EQ(light.CompareByUnits(heat, true), 1);
    // As texts: "degC" < "lux", and classes without regard to case.
    EXPECT_EQ(light.CompareByUnits(heat, false), 1);
    // "Pressure" is missing from the class table, so the texts decide although table order is
    // asked for. Ignoring case, "light" comes before "pressure" and gives -1; by character code
    // the capital P would come first and give 1.
    CjeSensor other;
    other.SetClassKeyword(u"Pressure");
    EXPECT_EQ(light.CompareByClass(other, true), -1);

    FreeSensorClassTable();
    FreeUnitTable();
    CxxFileSpec::SetProgramDataFolder(previous);
}
