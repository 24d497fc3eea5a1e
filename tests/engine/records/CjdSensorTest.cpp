/*
 * Checks the sensor records: raw readings to values and back, code texts, rows of eleven and
 * twelve fields, archives and display names. Temperature() supplies the sample sensor whose
 * numbers most expected rows derive from. CheckNumbersAndRows runs twice, once in the locale the
 * process has and once under a German one, and must give identical text both times. The archive
 * test builds older layouts by hand, while the current layout is written and read back by the
 * sensor itself.
 */
#include "core/CxxArchiveMem.h"
#include "engine/records/CjdGlobal.h"
#include "engine/records/CjdSensor.h"
#include "platform/base/WinUser.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {
std::string Narrow(const std::u16string& s) {
    return Utf16ToUtf8(s);
}

// A temperature sensor: 0 % -> -20, 100 % -> 120, shown from -10 to 110.
CjdSensor Temperature() {
    // The calibration goes in as sig1, axis1, sig0, axis0, rangeMax, rangeMin, so the upper end
    // comes before the lower one throughout. The code goes in as code1, code3, code2, which is why
    // {5, 3, 0} is printed as 5\0\3.
    CjdSensor s;
    s.SetName(u"Temp, inside");
    s.SetUnit(u"\u00B0C");
    s.SetClassKeyword(u"temperature");
    s.SetCode({5, 3, 0});
    s.SetCalibration({100, 120, 0, -20, 110, -10});
    return s;
}

// The conversions and text forms, checked in whatever locale is current.
void CheckNumbersAndRows() {
    // An untouched sensor maps 0..65535 to 0..100, so 32768 gives 3276800 / 65535 = 50.00076.
    // Going back, 50 falls on 32767.5 and rounds up to 32768. A negative reading has no value and
    // gives -999999, whereas a fraction is clamped to 0..1.
    CjdSensor s;
    EXPECT_NEAR(s.ValueOfRaw(32768), 50.00076, 1e-5);
    EXPECT_EQ(s.ValueOfRaw(-1), -999999);
    EXPECT_EQ(s.RawOfValue(50), 32768);
    EXPECT_EQ(s.FractionOfRaw(70000), 1);
    EXPECT_EQ(s.FractionOfRaw(-5), 0);

    CxxTString row;
    Temperature().WriteCsvRow(row);
    // The shown range appears a second time as percentages of the signal: (-10 + 20) / 140 =
    // 7.14286 % and (110 + 20) / 140 = 92.8571 %. The name is quoted because it contains the
    // separator.
    EXPECT_EQ(row, u"\"Temp, inside\",5\\0\\3,\u00B0C,-10,110,7.14286,92.8571,Y,temperature");
    row.clear();
    Temperature().AppendRow12(row);
    // The twelve-field form carries the calibration itself instead of percentages: after the extra
    // number come rangeMin, rangeMax, axis0, axis1, sig0 and sig1.
    EXPECT_EQ(row, u"\"Temp, inside\",5\\0\\3,\u00B0C,1,-10,110,-20,120,0,100,Y,temperature");
    CjdSensor back;
    ASSERT_TRUE(back.ReadRow12(row));
    SensorCalibration c;
    back.GetCalibration(c);
    EXPECT_EQ(back.GetName(), u"Temp, inside");
    EXPECT_EQ(c.rangeMin, -10);
    EXPECT_EQ(c.axis0, -20);
    EXPECT_EQ(c.sig1, 100);
    EXPECT_EQ(back.CompareCode(Temperature()), 0);
}
} // namespace

TEST(CjdSensor, ConvertsRawReadingsAndValues) {
    CheckNumbersAndRows();
    // With equal signals there is no slope to interpolate along, so each reading, even one past
    // full scale, gives axis0, here 3, and not axis1.
    CjdSensor flat;
    flat.SetCalibration({50, 7, 50, 3, 10, 0}); // sig0 = sig1
    for (int raw : {0, 1000, 65535, 90000})
        EXPECT_EQ(flat.ValueOfRaw(raw), 3);

    // Values that cannot be a raw reading saturate or count as missing.
    CjdSensor s;
    EXPECT_EQ(s.RawOfValue(-999999.9), -1);
    EXPECT_EQ(s.RawOfValue(std::nan("")), -1);
    EXPECT_EQ(s.RawOfValue(1e300), 2147483647);
    // The lowest int is spelled as a subtraction because 2147483648 doesn't fit an int literal.
    EXPECT_EQ(s.RawOfValue(-1e300), -2147483647 - 1);
    // A damaged archive's full scale of 0 divides nothing.
    s.SetFullScale(0);
    EXPECT_EQ(s.ValueOfRaw(100), -999999);
    EXPECT_EQ(s.FractionOfRaw(100), 0);

    double width = 0;
    CjdSensor def;
    // 50 is raw 32768, and 32768 / 256 = 128, so a step spans 256 raw counts. The width reported
    // covers two steps in the sensor's unit, about 0.78 here.
    EXPECT_EQ(def.NearestRawStep(50, &width), 128);
    EXPECT_NEAR(width, 2 * 256 * 100.0 / 65535, 1e-9);
    double min = 0, max = 0;
    // The value range is what the full signal can reach, -20 to 120, not the narrower range that
    // is shown.
    Temperature().GetValueRange(min, max);
    EXPECT_EQ(min, -20);
    EXPECT_EQ(max, 120);
}

TEST(CjdSensor, CodeTextsGoBothWays) {
    struct Case {
        // The text puts code2 before code3, the reverse of the initialiser. Trailing zeros are
        // dropped, but a zero code2 stays when code3 follows: {5, 3, 0} must read 5\0\3, since 5\3
        // would parse as code2 = 3.
        SensorCode code; // code1, code3, code2
        const char16_t* text;
    } cases[] = {
        {{5, 0, 0}, u"5"},
        {{5, 0, 2}, u"5\\2"},
        {{5, 3, 0}, u"5\\0\\3"},
        {{0, 0, 0}, u"0"},
    };
    for (const auto& c : cases) {
        CjdSensor s;
        s.SetCode(c.code);
        CxxTString text;
        s.AppendCodeText(text);
        EXPECT_EQ(text, c.text);
        CjdSensor back;
        back.SetCode(CjdSensor::ParseCodeText(text));
        EXPECT_EQ(back.CompareCode(s), 0) << Narrow(text);
    }
    // Compared as unsigned numbers, code1 first, then code2, then code3.
    CjdSensor a;
    a.SetCode({1, 0, 0});
    // Taken as unsigned, -1 is the largest number, so code1 = 1 sorts before it.
    EXPECT_EQ(a.CompareCodeTriple({-1, 0, 0}), -1);
    EXPECT_EQ(a.CompareCodeTriple({1, 9, 0}), -1);
    EXPECT_EQ(a.CompareCodeTriple({1, 0, 0}), 0);
}

TEST(CjdSensor, ACsvReaderReadsTheSensorsRowFieldForField) {
    UPEX_REQUIRE_PROGRAM(python, "python3");
    TempDir dir;
    CxxTString row;
    Temperature().WriteCsvRow(row);
    // WriteCsvRow leaves the line end to its caller.
    const std::string text = Narrow(row) + "\n";
    WriteBytes(dir.file("sensors.csv"), std::vector<unsigned char>(text.begin(), text.end()));
    // Printing the field count and then one field per line shows that the quoted comma did not
    // split the name.
    const std::string script = "import csv,sys\n"
                               "for r in csv.reader(open(sys.argv[1], encoding='utf-8')):\n"
                               "    print(len(r)); [print(f) for f in r]\n";
    std::string out;
    ASSERT_EQ(RunProgram({python, "-c", script, dir.file("sensors.csv")}, &out), 0);
    // The literal is broken before the C because a hex escape takes in every hex digit that
    // follows, and C is one.
    EXPECT_EQ(out, "9\nTemp, inside\n5\\0\\3\n\xC2\xB0"
                   "C\n-10\n110\n7.14286\n92.8571\nY\ntemperature\n");
}

TEST(CjdSensor, RowsOfElevenAndTwelveFields) {
    // The failing rows pin down how far a read gets before it gives up. Too few fields, an empty
    // name or an empty Y/N field leave the sensor at its defaults. An empty number, or a
    // twelve-field read that lacks its keyword, fails later: name and unit are already replaced,
    // but range and keyword are not.
    struct Case {
        const char16_t* row;
        bool twelve;
        bool ok;
        const char16_t* name;
        const char16_t* unit;
        double rangeMax; // 100 when the numbers were not taken
        const char16_t* keyword;
    } cases[] = {
        {u"Light, 5\\1 , lx, 0, 1000, 0, 1000, 0, 100, N, light", false, true, u"Light", u"lx", 1000,
         u"light"},
        {u"Light,5,lx,7,0,1000,0,1000,0,100,Y,light", true, true, u"Light", u"lx", 1000, u"light"},
        {u"Light,5,,0,1000,0,1000,0,100,Y,", false, true, u"Light", u"", 1000, u""},
        {u"Light,5,lx,0,1000,0,1000,0", false, false, u"Sensor", u"%", 100, u"Sensor"},
        {u"Light,5,lx,0,1000,0,1000,0,100,,light", false, false, u"Sensor", u"%", 100, u"Sensor"},
        {u"Light,5,lx,0,,0,1000,0,100,Y,light", false, false, u"Light", u"lx", 100, u"Sensor"},
        {u"Light,5,lx,7,0,1000,0,1000,0,100,Y", true, false, u"Light", u"lx", 100, u"Sensor"},
        {u",5,lx,0,1000,0,1000,0,100,Y,light", false, false, u"Sensor", u"%", 100, u"Sensor"},
    };
    CjdGlobal global;
    ASSERT_TRUE(global.Start());
    for (const auto& c : cases) {
        CjdSensor s;
        const CxxTString row(c.row);
        EXPECT_EQ(c.twelve ? s.ReadRow12(row) : s.ReadRow11(row), c.ok) << Narrow(row);
        EXPECT_EQ(s.GetName(), c.name) << Narrow(row);
        EXPECT_EQ(s.GetUnit(), c.unit) << Narrow(row);
        SensorCalibration cal;
        s.GetCalibration(cal);
        EXPECT_EQ(cal.rangeMax, c.rangeMax) << Narrow(row);
        EXPECT_EQ(s.GetClassKeyword(), c.keyword) << Narrow(row);
    }
    CjdSensor twelve;
    // Only the part before the backslash counts in the extra field, so 7\9 reads as 7, and a small
    // y is accepted as linear.
    ASSERT_TRUE(twelve.ReadRow12(u"Light,5,lx,7\\9,0,1000,0,1000,0,100,y,light"));
    EXPECT_EQ(twelve.GetExtra(), 7);
    EXPECT_TRUE(twelve.IsLinear());
    global.Shutdown();
}

TEST(CjdSensor, OlderArchivesReadWithTheTagSet) {
    // Version 1: two numbers after the unit and a text after the class that nothing reads.
    auto archive = [](int version) {
        CxxArchiveMem ar;
        ar.m_storing = true;
        // The class header as the archive writes it (version, name length, name).
        ar.WriteUInt16(static_cast<std::uint16_t>(version));
        const char name[] = "CjdSensor";
        // The length and the bytes written both leave out the terminating zero.
        ar.WriteUInt16(sizeof name - 1);
        ar.WriteOrFail(name, 1, sizeof name - 1);
        ar.WriteTString(u"Old");
        ar.WriteTString(u"V");
        if (version == 1) {
            ar.WriteInt32(11);
            ar.WriteInt32(12);
        }
        ar.WriteTString(u"voltage");
        if (version == 1)
            ar.WriteTString(u"dropped");
        // Code1, code3, code2 and then the linear flag, in the order the block takes them.
        for (int v : {1, 3, 2, 0})
            ar.WriteInt32(v);
        for (double d : {90.0, 10.0, 10.0, -10.0, 12.0, -12.0})
            ar.WriteDouble(d);
        // The extra number, followed by the full scale.
        ar.WriteInt32(4);
        ar.WriteInt32(4095);
        // The bytes are copied out because the archive is destroyed when the lambda returns.
        return std::vector<BYTE>(ar.GetData(), ar.GetData() + ar.GetSize());
    };
    for (int version : {1, 2}) {
        const std::vector<BYTE> bytes = archive(version);
        CxxArchiveMem ar;
        ar.m_storing = true;
        ar.WriteOrFail(bytes.data(), 1, bytes.size());
        // Reading needs both steps: the direction flag is turned round, and the position goes back
        // from the end of the written bytes to the start.
        ar.m_storing = false;
        ar.Seek(0);
        CjdSensor s;
        // Spoils the fields the older layouts don't hold, so the checks below pass only if
        // Serialize resets them itself.
        s.m_block.tag = 0;
        s.SetLabel(u"stale");
        s.SetOption2(0);
        s.Serialize(ar);
        EXPECT_EQ(s.GetName(), u"Old");
        EXPECT_EQ(s.GetUnit(), u"V");
        EXPECT_EQ(s.GetClassKeyword(), u"voltage");
        EXPECT_EQ(s.GetCode1(), 1);
        EXPECT_EQ(s.GetCode3(), 3);
        EXPECT_EQ(s.GetCode2(), 2);
        EXPECT_FALSE(s.IsLinear());
        EXPECT_EQ(s.GetFullScale(), 4095);
        EXPECT_EQ(s.GetExtra(), 4);
        EXPECT_EQ(s.m_block.tag, 0x22051977);
        EXPECT_TRUE(s.GetLabel().empty());
        EXPECT_TRUE(s.GetOption1() && s.GetOption2() && s.GetOption3());
        // Nothing left over proves that version 1's two numbers and extra text were consumed, not
        // just ignored.
        EXPECT_EQ(ar.BytesLeft(), 0u) << version;
    }

    // The current version goes round whole.
    CjdSensor t = Temperature();
    t.SetLabel(u"T1");
    t.SetOption3(0);
    t.SetFullScale(1023);
    CxxArchiveMem ar;
    ar.m_storing = true;
    t.Serialize(ar);
    ar.m_storing = false;
    ar.Seek(0);
    CjdSensor back;
    back.Serialize(ar);
    // The comparison stops at the padding, whose bytes carry no data and may differ.
    EXPECT_EQ(std::memcmp(&back.m_block, &t.m_block, offsetof(SensorBlock, padding)), 0);
    EXPECT_EQ(back.GetFullScale(), 1023);
    EXPECT_FALSE(back.GetOption3());
}

TEST(CjdSensor, OptionsDecimalsClassesAndNames) {
    CjdSensor s;
    s.SetOption2(0);
    EXPECT_FALSE(s.GetOption2());
    s.m_block.tag = 0; // without the tag every option answers true
    EXPECT_TRUE(s.GetOption2());

    // Fewer decimals are shown as the span grows: 14 gets two, 100 one and 1000 none. An empty
    // span such as 5..5 still gets two.
    struct Range {
        double min, max;
        int decimals;
    } ranges[] = {{0, 100, 1}, {0, 14, 2}, {0, 1000, 0}, {5, 5, 2}, {0, 0.001, 4}, {0, 1e9, 0}};
    for (const auto& r : ranges) {
        s.SetCalibration({100, 100, 0, 0, r.max, r.min});
        EXPECT_EQ(s.GetDecimals(), r.decimals) << r.min << ".." << r.max;
    }

    CxxTString text;
    // Keywords match whatever their case. The text is reused on purpose: an unknown keyword must
    // clear the Distance left by the call before.
    CjdSensor::SensorClassName(text, u"HEAT-LOSS");
    EXPECT_EQ(text, u"Heat-loss");
    CjdSensor::SensorClassName(text, u"position");
    EXPECT_EQ(text, u"Distance");
    CjdSensor::SensorClassName(text, u"banana");
    EXPECT_TRUE(text.empty());

    CjdSensor input;
    input.SetClassKeyword(u"Input");
    EXPECT_TRUE(input.IsGenericInput());

    // Two sensors whose plain names read the same are told apart by their ranges.
    CjdSenList list;
    list.push_back(Temperature());
    list.push_back(Temperature());
    list[1].SetCalibration({100, 1000, 0, 0, 1000, 0});
    list.push_back(Temperature());
    list[2].SetName(u"Other");
    list[2].SetLabel(u"Shown");
    CxxTString name;
    // Sensors 0 and 1 would both read as Temp, inside with the same unit, so the range is added
    // even though the last argument is false. Sensor 2 clashes with neither and shows its label in
    // place of its name; passing true adds the range anyway.
    list.GetDisplayName(0, name, false);
    EXPECT_EQ(name, u"Temp, inside ( -10 to 110 \u00B0C)");
    list.GetDisplayName(2, name, false);
    EXPECT_EQ(name, u"Shown (\u00B0C)");
    list[2].SetUnit(u"");
    list.GetDisplayName(2, name, true);
    EXPECT_EQ(name, u"Shown ( -10 to 110)");
}

TEST(CjdSenList, ApplySensorKeepsTheTargetsCode) {
    // A derived sensor sees SetCode before and after the assignment.
    struct Watching : CjdSensor {
        void SetCode(const SensorCode& code) override {
            calls.push_back(code.code1);
            CjdSensor::SetCode(code);
        }
        std::vector<int> calls;
    } target;
    target.SetCode({9, 0, 0});
    target.calls.clear();
    CjdSenList list;
    // An empty list fails but still resets the target to a default sensor, apart from its code,
    // which stays 9.
    EXPECT_FALSE(list.ApplySensor(target, 0));
    EXPECT_EQ(target.GetName(), CjdSensor().GetName());
    EXPECT_EQ(target.GetCode1(), 9);

    list.push_back(Temperature());
    target.calls.clear();
    EXPECT_TRUE(list.ApplySensor(target, 7)); // outside: the first
    EXPECT_EQ(target.GetName(), u"Temp, inside");
    // Both calls carry the list sensor's code1, so the 9 set earlier is gone afterwards.
    EXPECT_EQ(target.calls, (std::vector<int>{5, 5}));
    EXPECT_EQ(target.GetCode1(), 5);
}

TEST(CjdSensor, NumbersAndRowsIgnoreAGermanLocaleOnceTheToolkitRuns) {
    // This has to come before the guard: made later, the application object would replace the
    // German locale and the checks would no longer test it.
    GetSysColor(COLOR_WINDOW); // the toolkit's application object sets the locale when made
    LocaleGuard german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok()) << "the de_DE.UTF-8 locale is missing (scripts/install-deps.sh makes it)";
    CheckNumbersAndRows();
    CjdSensor s;
    // A German number parser stops at the point and would read 2.5 as 2.
    ASSERT_TRUE(s.ReadRow11(u"A,1,V,0,2.5,0,2.5,0,100,Y,voltage"));
    SensorCalibration c;
    s.GetCalibration(c);
    EXPECT_EQ(c.rangeMax, 2.5);
}
