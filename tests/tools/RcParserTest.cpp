#include "RcParser.h"
#include "RcWriter.h"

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
