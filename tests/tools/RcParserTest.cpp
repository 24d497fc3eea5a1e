#include "RcParser.h"
#include "RcWriter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {
RcScript Parse(const std::string& text, RcParser& p) {
    p.ParseScript(text, "test.rc", "");
    return p.Script();
}
} // namespace

TEST(RcParser, StringTablesWithSymbolsAndEscapes) {
    RcParser p;
    p.ReadHeaderText("#define IDS_A 100\n#define IDS_B (IDS_A + 2) // comment\n#define GUARD\n"
                     "#define TEXT \"x\"\n#define IDS_HEX 0x10\n",
                     "resource.h");
    auto script = Parse(R"(// comment
LANGUAGE 9, 1
#ifdef GUARD
STRINGTABLE DISCARDABLE
BEGIN
    IDS_B   "tab\there ""quoted"" \\ end\nline"
    IDS_A,  L"caf\xe9 °C"
    IDS_HEX "\101\x42"
    7 "seven" " joined"
END
#else
STRINGTABLE BEGIN 1 "skipped" END
#endif
/* block
   comment */
STRINGTABLE { 5 "" }
)",
                        p);
    ASSERT_EQ(script.strings.size(), 5u);
    EXPECT_EQ(script.strings[0].id, 5u);
    EXPECT_EQ(script.strings[0].text, u"");
    EXPECT_EQ(script.strings[1].id, 7u);
    EXPECT_EQ(script.strings[1].text, u"seven joined");
    EXPECT_EQ(script.strings[2].id, 16u);
    EXPECT_EQ(script.strings[2].text, u"AB");
    EXPECT_EQ(script.strings[3].id, 100u);
    EXPECT_EQ(script.strings[3].text, u"caf\u00E9 \u00B0C");
    EXPECT_EQ(script.strings[4].id, 102u);
    EXPECT_EQ(script.strings[4].text, u"tab\there \"quoted\" \\ end\nline");

    std::string source = WriteResourceSource(script, "Fn");
    EXPECT_NE(source.find(R"({100, u"caf\x00E9 \x00B0" u"C", 7})"), std::string::npos) << source;
    EXPECT_NE(source.find("HINSTANCE Fn()"), std::string::npos);
}

TEST(RcParser, MistakesStopTheBuild) {
    const char* bad[] = {
        "STRINGTABLE BEGIN 1 \"a\" 1 \"b\" END", // id twice
        "STRINGTABLE BEGIN UNKNOWN \"a\" END",   // unknown symbol
        "STRINGTABLE BEGIN 1 \"open END",        // unterminated
        "IDD_X DIALOG 0, 0, 10, 10 BEGIN END",   // not supported yet
        "STRINGTABLE BEGIN 70000 \"big\" END",   // id out of range
        "#ifdef X\nSTRINGTABLE BEGIN END\n",     // missing #endif
    };
    for (const char* text : bad) {
        RcParser p;
        EXPECT_THROW(p.ParseScript(text, "bad.rc", ""), RcError) << text;
    }
}

TEST(RcParser, MenusInBothFormsKeepTheirTree) {
    RcParser p;
    p.ReadHeaderText("#define IDR_MAIN 128\n#define ID_NEW 57600\n#define ID_EXIT 57665\n", "resource.h");
    auto script = Parse(R"(
IDR_MAIN MENU DISCARDABLE
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&New\tCtrl+N",   ID_NEW
        MENUITEM SEPARATOR
        MENUITEM "Grey",           100, GRAYED CHECKED
        POPUP "Sub", MENUBREAK
        BEGIN
            MENUITEM "Deep", 101, MENUBARBREAK, INACTIVE
        END
#if 0
        MENUITEM "hidden", 102
#endif
        MENUITEM "E&xit",          ID_EXIT
    END
    MENUITEM "&Help", 57664, HELP
END
200 MENUEX
BEGIN
    POPUP "Ex", 300, MFT_STRING, MFS_ENABLED, 7
    {
        MENUITEM "A", 301, MFT_RADIOCHECK, MFS_CHECKED | MFS_DEFAULT
        MENUITEM "", , MFT_SEPARATOR
        MENUITEM "B"
    }
END
)",
                        p);
    ASSERT_EQ(script.menus.size(), 2u);
    const RcMenu& m = script.menus[0];
    EXPECT_EQ(m.id, 128u);
    EXPECT_FALSE(m.extended);
    ASSERT_EQ(m.items.size(), 2u);
    const RcMenuItem& file = m.items[0];
    EXPECT_TRUE(file.popup);
    EXPECT_EQ(file.text, u"&File");
    ASSERT_EQ(file.children.size(), 5u);
    EXPECT_EQ(file.children[0].id, 57600u);
    EXPECT_EQ(file.children[0].text, u"&New\tCtrl+N");
    EXPECT_EQ(file.children[1].type, 0x800u); // separator
    EXPECT_EQ(file.children[2].state, 0x3u | 0x8u);
    EXPECT_EQ(file.children[3].type, 0x40u);
    ASSERT_EQ(file.children[3].children.size(), 1u);
    EXPECT_EQ(file.children[3].children[0].type, 0x20u);
    EXPECT_EQ(file.children[3].children[0].state, 0x2u);
    EXPECT_EQ(file.children[4].id, 57665u);
    EXPECT_EQ(m.items[1].type, 0x4000u);

    const RcMenu& ex = script.menus[1];
    EXPECT_TRUE(ex.extended);
    ASSERT_EQ(ex.items.size(), 1u);
    EXPECT_EQ(ex.items[0].id, 300u);
    EXPECT_EQ(ex.items[0].helpId, 7u);
    ASSERT_EQ(ex.items[0].children.size(), 3u);
    EXPECT_EQ(ex.items[0].children[0].type, 0x200u);
    EXPECT_EQ(ex.items[0].children[0].state, 0x1008u);
    EXPECT_EQ(ex.items[0].children[1].type, 0x800u);
    EXPECT_EQ(ex.items[0].children[2].id, 0u);

    // The tables list each level depth first and mark the last item of every level.
    std::string source = WriteResourceSource(script, "Fn");
    EXPECT_NE(source.find(R"({16, 0, 0, 0, 0, u"&File"},)"), std::string::npos) << source;
    EXPECT_NE(source.find(R"({16, 64, 0, 0, 0, u"Sub"},)"), std::string::npos) << source;
    EXPECT_NE(source.find(R"({128, 32, 2, 101, 0, u"Deep"},)"), std::string::npos) << source;
    EXPECT_NE(source.find(R"({128, 16384, 0, 57664, 0, u"&Help"},)"), std::string::npos) << source;
    EXPECT_NE(source.find(R"({144, 0, 0, 300, 7, u"Ex"},)"), std::string::npos) << source;
    EXPECT_NE(source.find("{128, false, kMenu128, 8}"), std::string::npos) << source;
}

TEST(RcParser, AcceleratorTables) {
    RcParser p;
    auto script = Parse(R"(
158 ACCELERATORS
BEGIN
    VK_LEFT,  33593, VIRTKEY, NOINVERT
    VK_LEFT,  33594, VIRTKEY, CONTROL, NOINVERT
    "n",      57600, VIRTKEY, CONTROL
    VK_BACK,  57643, VIRTKEY, ALT
    VK_F6,    57681, VIRTKEY, SHIFT
    "^C",     57634
    ">",      35104, ASCII
    "+",      35098
END
)",
                        p);
    ASSERT_EQ(script.accelerators.size(), 1u);
    const auto& e = script.accelerators[0].entries;
    ASSERT_EQ(e.size(), 8u);
    struct Row {
        unsigned flags, key, command;
    } expected[] = {{0x03, 0x25, 33593}, {0x0B, 0x25, 33594}, {0x09, 'N', 57600}, {0x11, 0x08, 57643},
                    {0x05, 0x75, 57681}, {0x00, 3, 57634},    {0x00, '>', 35104}, {0x00, '+', 35098}};
    for (std::size_t k = 0; k < e.size(); ++k) {
        EXPECT_EQ(e[k].flags, expected[k].flags) << k;
        EXPECT_EQ(e[k].key, expected[k].key) << k;
        EXPECT_EQ(e[k].command, expected[k].command) << k;
    }
}

TEST(RcParser, FileResourcesAreEmbedded) {
    TempDir dir;
    WriteBytes(dir.file("busy.cur"), {0, 0, 2, 0, 1, 0});
    RcParser p;
    p.ParseScript("21181 CURSOR DISCARDABLE \"busy.cur\"\n", "x.rc", dir.path());
    ASSERT_EQ(p.Script().files.size(), 1u);
    EXPECT_EQ(p.Script().files[0].type, 1u);
    EXPECT_EQ(p.Script().files[0].bytes.size(), 6u);
    std::string source = WriteResourceSource(p.Script(), "Fn");
    EXPECT_NE(source.find("{1, 21181, kFile1_21181, 6}"), std::string::npos) << source;

    RcParser missing;
    EXPECT_THROW(missing.ParseScript("1 CURSOR \"none.cur\"\n", "x.rc", dir.path()), RcError);
}

TEST(RcParser, MistakesInMenusAndAccelerators) {
    const char* bad[] = {
        "1 MENU BEGIN MENUITEM \"a\" END",                   // item without id
        "1 MENU BEGIN MENUITEM \"a\", 1, BOLD END",          // unknown option
        "1 MENU BEGIN POPUP \"a\" BEGIN END",                // popup not closed
        "1 MENU BEGIN END 1 MENU BEGIN END",                 // id twice
        "UNDEFINED MENU BEGIN END",                          // id is no number
        "1 ACCELERATORS BEGIN \"a\", 5, SHIFT END",          // SHIFT without VIRTKEY
        "1 ACCELERATORS BEGIN \"ab\", 5 END",                // key of two characters
        "1 ACCELERATORS BEGIN \"^C\", 5, VIRTKEY END",       // control character as virtual key
        "1 ACCELERATORS BEGIN VK_F1, 5, VIRTKEY, ASCII END", // both kinds
        "1 RCDATA BEGIN END",                                // not supported
    };
    for (const char* text : bad) {
        RcParser p;
        EXPECT_THROW(p.ParseScript(text, "bad.rc", ""), RcError) << text;
    }
}
