/*
 * Checks the two program-wide tables read from GCLASS.CSV and GUNIT.CSV, the first giving class
 * names their codes and the second giving units a code, text, class and language. Unit lookups go
 * through both: a row's class and the class asked for are each turned into a code, and the codes
 * are compared. The class table must therefore be loaded before units are looked up by class. Most
 * tests write small files into a temporary folder and record message boxes; the last one reads the
 * shipped tables.
 */
#include "engine/document/settings/CjeUnitTables.h"

#include "core/CxxRuntime.h"
#include "engine/document/settings/CjeTextTable.h"
#include "platform/system/Utf.h"
#include "tests/engine/document/CjeUnitTablesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::pair<std::int32_t, std::u16string>>;

// The class table's rows as the reader sees them.
Rows ClassRows() {
    // Two fields make a row here, the code being field 0 and the name field 1. The names are
    // copied into strings of their own, so the result does not depend on the table staying loaded.
    Rows rows;
    CjeTextTable::Reader row(SensorClassTable(), 2);
    while (row.Next())
        rows.emplace_back(row.Code(), std::u16string(row.Field(1)));
    return rows;
}

class UnitTables : public testing::Test {
protected:
    // Writes both files before loading either one. The function returns void because the ASSERT
    // macros need that.
    void Load(const std::string& classes, const std::string& units) {
        folder.Write("GCLASS.CSV", classes);
        folder.Write("GUNIT.CSV", units);
        ASSERT_TRUE(LoadSensorClassTable());
        ASSERT_TRUE(LoadUnitTable());
    }
    TableFolder folder;
    // Catches the message boxes of failed loads, so tests can count them and read their text.
    RecordedBoxes boxes;
};

TEST_F(UnitTables, FileFormsReadAsTheSameRows) {
    const Rows expected = {{1, u"speed"}, {2, u"mass"}};
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"LF", "1,speed\n2,mass\n"},
        {"CR LF", "1,speed\r\n2,mass\r\n"},
        {"byte-order mark", "\xEF\xBB\xBF"
                            "1,speed\n2,mass\n"},
        {"empty lines between and after", "1,speed\n\n\r\n2,mass\n\n"},
        {"no line break at the end", "1,speed\n2,mass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the file and loads again, so a pass also shows that a load replaces
        // the earlier rows instead of adding to them.
        folder.Write("GCLASS.CSV", c.bytes);
        ASSERT_TRUE(LoadSensorClassTable());
        EXPECT_EQ(ClassRows(), expected);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UnitTables, ShippedNamesAreFoundWhateverTheirCase) {
    // The loader asks for its own spelling of the names, so on a file system that tells case apart
    // it has to search the folder for a match.
    folder.Write("gclass.csv", "1,speed\n");
    folder.Write("Gunit.Csv", "10,m/s,speed,\n");
    ASSERT_TRUE(LoadSensorClassTable());
    ASSERT_TRUE(LoadUnitTable());
    EXPECT_TRUE(IsKnownUnitInClass(u"m/s", u"speed"));
}

TEST_F(UnitTables, RowsEndAtTheirLineAndSurplusFieldsStartANewRow) {
    // A short unit row must not take the next line's number as its language.
    Load("1,speed\n", "10,m/s\n11,km/h,speed,ENG\n");
    // Starts at a value no row holds, so the code found must have been written by the lookup.
    std::int32_t code = -1;
    EXPECT_TRUE(UnitTableLookup(code, u"km/h", u"speed"));
    EXPECT_EQ(code, 11);
    // The short row ended at its line, leaving class and language empty. Without a class it
    // matches any class, so it is found under speed.
    EXPECT_TRUE(UnitTableLookup(code, u"m/s", u"speed"));
    EXPECT_EQ(code, 10);

    // Fields beyond the format are read as the next row, as the tables always were.
    folder.Write("GCLASS.CSV", "1,speed,7,extra\n2,mass\n");
    ASSERT_TRUE(LoadSensorClassTable());
    // With two fields to a row, the first line splits into 1,speed and 7,extra, and the next line
    // still begins a row of its own.
    EXPECT_EQ(ClassRows(), (Rows{{1, u"speed"}, {7, u"extra"}, {2, u"mass"}}));

    // Not a number: code 0; long fields are cut at 255 characters.
    folder.Write("GCLASS.CSV", "x,odd\n 3,padded\n4," + std::string(300, 'a') + "\n");
    ASSERT_TRUE(LoadSensorClassTable());
    Rows rows = ClassRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::pair<std::int32_t, std::u16string>{0, u"odd"}));
    // The leading blank before the 3 does not spoil the number.
    EXPECT_EQ(rows[1].first, 3);
    EXPECT_EQ(rows[2].second, std::u16string(255, u'a'));
}

TEST_F(UnitTables, SensorClassNamesIgnoreCaseAndUnknownCodesSayUnknown) {
    // Two names share code 1 on purpose: either one finds the code, but going from the code back
    // to a name gives the first row, speed.
    Load("1,speed\n1,velocity\n2,mass\n", "");
    std::int32_t code = -1;
    EXPECT_TRUE(SensorClassIndex(u"VELOCITY", code));
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(SensorClassIndex(u"weight", code));
    // A failed lookup still writes the code, turning the earlier 1 into 0.
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(IsSensorClass(u"Mass"));
    EXPECT_FALSE(IsSensorClass(u""));

    CxxTString out;
    // The table's own spelling: the first name of the same code.
    EXPECT_TRUE(SensorClassText(u"Velocity", out));
    EXPECT_EQ(out, u"speed");
    EXPECT_FALSE(SensorClassText(u"Weight", out));
    // An unknown class hands back the caller's own text, case included, while an unknown code
    // below gives a fixed word.
    EXPECT_EQ(out, u"Weight");

    EXPECT_TRUE(GetSensorClassName(2, out));
    EXPECT_EQ(out, u"mass");
    EXPECT_FALSE(GetSensorClassName(77, out));
    EXPECT_EQ(out, u"Unknown");
}

TEST_F(UnitTables, UnitLookupMatchesSameClassCodeOrNoClassAndComparesUnitsExactly) {
    // The row for m/s names velocity, yet a search under SPEED finds it because both names have
    // code 1. For g the row without a class comes before the one for mass, so 11 wins over 12: the
    // first match counts, not the closest.
    Load("1,speed\n1,velocity\n2,mass\n", "10,m/s,velocity,\n"
                                          "11,g,,\n"
                                          "12,g,mass,\n"
                                          "13,kg,mass,\n"
                                          "14,x,weird,\n");
    struct Case {
        const char16_t* unit;
        const char16_t* className;
        bool found;
        std::int32_t code;
    } cases[] = {
        {u"m/s", u"SPEED", true, 10}, // another name of the same class code
        {u"m/s", u"mass", false, 0},  // another class
        {u"g", u"mass", true, 11},    // a row without a class matches every class
        {u"kg", u"", true, 13},       // no class: the first row with the text
        {u"KG", u"", false, 0},       // unit texts compare exactly
        {u"x", u"bogus", true, 14},   // two classes the class table lacks share code 0
        {u"kg", u"bogus", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.unit));
        // Set to -1 so that the cases expecting 0 prove that a miss writes the code as well.
        std::int32_t code = -1;
        EXPECT_EQ(UnitTableLookup(code, c.unit, c.className), c.found);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(IsKnownUnitInClass(c.unit, c.className), c.found);
    }
}

TEST_F(UnitTables, UnitTextPrefersTheProgramLanguageOrNoLanguage) {
    // Code 5 has its foreign row first, which must be passed over for the one without a language.
    // Code 7 has two acceptable rows after the foreign one, and the earlier of them is taken.
    // These results assume that the program language is ENG.
    Load("1,speed\n", "5,mps,speed,FRA\n"
                      "5,m/s,speed,\n"
                      "6,km/h,speed,DEU\n"
                      "7,mph,speed,FRA\n"
                      "7,miles/h,speed,ENG\n"
                      "7,mi/h,speed,\n");
    CxxTString out;
    EXPECT_TRUE(GetUnitText(5, out));
    EXPECT_EQ(out, u"m/s");
    EXPECT_TRUE(GetUnitText(6, out)); // the only row serves
    EXPECT_EQ(out, u"km/h");
    EXPECT_TRUE(GetUnitText(7, out)); // the first row of ours wins
    EXPECT_EQ(out, u"miles/h");
    EXPECT_FALSE(GetUnitText(8, out));
    EXPECT_EQ(out, u"%");

    // The text is first looked up to get its code, 5, and then the preferred text of that code is
    // returned, so the French mps becomes m/s.
    EXPECT_TRUE(TranslateUnit(u"mps", u"speed", out));
    EXPECT_EQ(out, u"m/s");
    // A unit the table lacks comes back unchanged, unlike an unknown code, which gives a percent
    // sign.
    EXPECT_FALSE(TranslateUnit(u"furlong", u"speed", out));
    EXPECT_EQ(out, u"furlong");
}

TEST_F(UnitTables, BoundaryFormsCutToTheBufferAndTakeNullTexts) {
    Load("1,acceleration\n", "47,m/s2,acceleration,ENG\n");
    // Five places hold four characters and the terminator, so acceleration is cut to acce while
    // m/s2 just fits. The question marks make a missing terminator show up.
    char16_t out[5] = {u'?', u'?', u'?', u'?', u'?'};
    EXPECT_TRUE(GetSensorClassName(1, out, 5));
    EXPECT_EQ(std::u16string(out), u"acce");
    EXPECT_TRUE(SensorClassText(u"ACCELERATION", out, 5));
    EXPECT_EQ(std::u16string(out), u"acce");
    EXPECT_TRUE(TranslateUnit(u"m/s2", nullptr, out, 5));
    EXPECT_EQ(std::u16string(out), u"m/s2");
    EXPECT_FALSE(TranslateUnit(nullptr, nullptr, out, 5));
    EXPECT_EQ(std::u16string(out), u"");
    // With no buffer and size 0 the call writes nothing and just tells whether the code exists.
    EXPECT_TRUE(GetUnitText(47, nullptr, 0));
    EXPECT_EQ(GraphUnitFormat(u"m/s2", nullptr), 1);
    EXPECT_EQ(GraphUnitFormat(nullptr, nullptr), 0);
}

TEST_F(UnitTables, AMissingFileShowsItsPathAndLeavesTheTableEmpty) {
    Load("1,speed\n", "10,m/s,,\n");
    // Frees the loaded table first, so the empty table seen below cannot be confused with rows
    // left from Load.
    FreeUnitTable();
    ASSERT_TRUE(std::remove(folder.dir.file("GUNIT.CSV").c_str()) == 0);
    EXPECT_FALSE(LoadUnitTable());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"Could not read file '" + folder.Path("GUNIT.CSV") + u"'");
    // The type also carries button bits, so the mask leaves the icon alone for the comparison.
    EXPECT_EQ(boxes.boxes[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_TRUE(UnitTable().IsEmpty());
    EXPECT_FALSE(IsKnownUnitInClass(u"m/s", u""));

    // No memory for the block: the same report, nothing kept.
    folder.Write("GUNIT.CSV", "10,m/s,,\n");
    // Clears the earlier report so that the count of one below belongs to the second failure.
    boxes.boxes.clear();
    // The file is present again, so the allocator returning null is the sole cause of failure. The
    // previous allocator is put back right after the load, before anything else needs a block.
    BlockAllocator previous = SetBlockAllocator({[](std::size_t) -> void* { return nullptr; }, [](void*) {}});
    EXPECT_FALSE(LoadUnitTable());
    SetBlockAllocator(previous);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"Could not read file '" + folder.Path("GUNIT.CSV") + u"'");
    EXPECT_TRUE(UnitTable().IsEmpty());

    // A failed reload drops the table it had.
    EXPECT_TRUE(IsSensorClass(u"speed"));
    ASSERT_TRUE(std::remove(folder.dir.file("GCLASS.CSV").c_str()) == 0);
    EXPECT_FALSE(LoadSensorClassTable());
    EXPECT_FALSE(IsSensorClass(u"speed"));
}

// The tables the program ships, as the build tree holds them.
TEST(ShippedUnitTables, EveryClassKeywordHasACodeAndEveryUnitAKnownClass) {
    // No temporary folder is set up here, so the loads find the shipped files.
    RecordedBoxes boxes;
    ASSERT_TRUE(LoadSensorClassTable());
    ASSERT_TRUE(LoadUnitTable());
    const char16_t* keywords[] = {u"input",    u"temperature", u"light",        u"pH",        u"position",
                                  u"angle",    u"sound",       u"rotation",     u"humidity",  u"oxygen",
                                  u"pressure", u"voltage",     u"current",      u"magnetism", u"pulse",
                                  u"heart",    u"force",       u"thermaflow",   u"heat-loss", u"conductivity",
                                  u"infrared", u"ultraviolet", u"pendulum",     u"digital",   u"count",
                                  u"manual",   u"speed",       u"acceleration", u"output",    u"time",
                                  u"mass",     u"radiation",   u"sonic",        u"resistance"};
    std::vector<std::int32_t> codes;
    for (const char16_t* keyword : keywords) {
        std::int32_t code = 0;
        EXPECT_TRUE(SensorClassIndex(keyword, code)) << Utf16ToUtf8(keyword);
        // Code 0 is also what unknown names give, so a keyword needs another value to be told
        // apart from them.
        EXPECT_NE(code, 0);
        codes.push_back(code);
    }
    // Sorting brings equal codes side by side, where adjacent_find can see them; it returns the
    // end when all codes differ.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << "two keywords share a code";

    int rows = 0;
    CjeTextTable::Reader row(UnitTable(), 4);
    while (row.Next()) {
        ++rows;
        EXPECT_NE(row.Code(), 0);
        EXPECT_FALSE(row.Field(1).empty());
        // A class missing from the class table would get code 0 and so match other unknown names;
        // every row must name a known class or none.
        EXPECT_TRUE(row.Field(2).empty() || IsSensorClass(row.Field(2)))
            << "unit code " << row.Code() << " names an unknown class";
        EXPECT_TRUE(row.Field(3).empty() || row.Field(3) == u"ENG");
    }
    // Without this, an empty table would pass, since the checks in the loop would never run.
    EXPECT_GT(rows, 0);

    CxxTString out;
    EXPECT_TRUE(TranslateUnit(u"m/s2", u"acceleration", out));
    EXPECT_EQ(out, u"m/s2");
    EXPECT_TRUE(TranslateUnit(u"\u00B0C", u"Temperature", out));
    EXPECT_EQ(out, u"\u00B0C");
    for (const char16_t* unit : {u"m/s2", u"m2", u"cm3"})
        EXPECT_TRUE(IsKnownUnitInClass(unit, u"acceleration"));
    EXPECT_FALSE(IsKnownUnitInClass(u"lux", u"acceleration"));
    EXPECT_TRUE(boxes.boxes.empty());
    // The tables are program-wide and no fixture owns them, so they are released here to keep the
    // shipped rows out of later tests.
    FreeSensorClassTable();
    FreeUnitTable();
}

} // namespace
