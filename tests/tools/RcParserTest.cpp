/*
 * Feeds resource scripts, mostly written inline, to the parser and checks three things: the
 * entries it collects, the errors it throws, and the C++ tables the writer makes from those
 * entries. Where a script uses symbols of its own, a header text is read into the same parser
 * first, so that they resolve to numbers. Strings, dialogs and tool bars are expected in ascending
 * order of id, not in the order of the script, which the indexes in the checks rely on. Faulty
 * scripts each get a parser of their own.
 */
#include "RcParser.h"
#include "RcWriter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// The caller passes the parser in, so defines it has already read apply to the script. The result
// is returned by value and stays usable independently of the parser. The empty last argument is
// the folder for embedded files, which these scripts do not use.
RcScript Parse(const std::string& text, RcParser& p) {
    p.ParseScript(text, "test.rc", "");
    return p.Script();
}
} // namespace

TEST(RcParser, StringTablesWithSymbolsAndEscapes) {
    RcParser p;
    // IDS_B is an expression over an earlier define, 100 + 2 = 102, and the comment behind it is
    // not part of the value. GUARD has no value but still counts as defined for #ifdef.
    p.ReadHeaderText("#define IDS_A 100\n#define IDS_B (IDS_A + 2) // comment\n#define GUARD\n"
                     "#define TEXT \"x\"\n#define IDS_HEX 0x10\n",
                     "resource.h");
    // A raw string, so the backslashes reach the parser as they would from a file. The octal \101
    // is 65, 'A', and \x42 is 'B'; a doubled quote stands for one quote; adjacent literals are
    // joined. The comma after an id and the L prefix are optional.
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
    // Four strings from the first table and one from the last. The #else branch is skipped, so id
    // 1 must not show up.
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
    // The literal is split before the C because a C++ hex escape takes in every hex digit that
    // follows: \x00B0C would be read as one number. The space after \x00E9 ends that escape
    // without a split. The 7 is the length of the text in characters.
    EXPECT_NE(source.find(R"({100, u"caf\x00E9 \x00B0" u"C", 7})"), std::string::npos) << source;
    EXPECT_NE(source.find("HINSTANCE Fn()"), std::string::npos);
}

TEST(RcParser, MistakesStopTheBuild) {
    // The last entry shows that an open #ifdef is noticed even though X is undefined and the text
    // below it is skipped.
    const char* bad[] = {
        "STRINGTABLE BEGIN 1 \"a\" 1 \"b\" END",                 // id twice
        "STRINGTABLE BEGIN UNKNOWN \"a\" END",                   // unknown symbol
        "STRINGTABLE BEGIN 1 \"open END",                        // unterminated
        "1 DIALOG 0, 0, 10, 10 BEGIN FOO 1, 2, 3, 4, 5 END",     // unknown control
        "1 DIALOG 0, 0, 10, 10 BEGIN LTEXT \"a\", 1, 2, 3 END",  // size missing
        "1 DIALOG 0, 0, 10, 10 BEGIN EDITTEXT 1, 0, 0, 10, 10 ", // no END
        "STRINGTABLE BEGIN 70000 \"big\" END",                   // id out of range
        "#ifdef X\nSTRINGTABLE BEGIN END\n",                     // missing #endif
    };
    for (const char* text : bad) {
        // A new parser for each text: several use id 1, and an entry left from an earlier one
        // could cause the error instead of the mistake under test.
        RcParser p;
        EXPECT_THROW(p.ParseScript(text, "bad.rc", ""), RcError) << text;
    }
}

// Covers the plain MENU form and MENUEX, which adds ids for popups, numeric type and state flags,
// and help ids. Both end up in the same item tree, with only `extended` telling them apart.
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
    // New, the separator, Grey, Sub and Exit; the item under #if 0 is not counted.
    ASSERT_EQ(file.children.size(), 5u);
    EXPECT_EQ(file.children[0].id, 57600u);
    EXPECT_EQ(file.children[0].text, u"&New\tCtrl+N");
    EXPECT_EQ(file.children[1].type, 0x800u); // separator
    // GRAYED gives 0x3 and CHECKED 0x8, here written without a comma between them. Options about
    // state go into `state`, those about layout, such as MENUBREAK, into `type`.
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
    // MFS_CHECKED 0x8 together with MFS_DEFAULT 0x1000.
    EXPECT_EQ(ex.items[0].children[0].state, 0x1008u);
    EXPECT_EQ(ex.items[0].children[1].type, 0x800u);
    // In a MENUEX an item may leave out its id and gets 0; in a plain MENU the same omission is an
    // error, as a later test checks.
    EXPECT_EQ(ex.items[0].children[2].id, 0u);

    // The tables list each level depth first and mark the last item of every level.
    std::string source = WriteResourceSource(script, "Fn");
    // The first number holds flags: 16 for a popup, 128 for the last item of its level. "Sub" has
    // only 16, since Exit follows it, and "Ex", a popup alone on its level, has 16 + 128 = 144.
    // The second number is the type in decimal, so 0x4000 appears as 16384.
    EXPECT_NE(source.find(R"({16, 0, 0, 0, 0, u"&File"},)"), std::string::npos) << source;
    EXPECT_NE(source.find(R"({16, 64, 0, 0, 0, u"Sub"},)"), std::string::npos) << source;
    EXPECT_NE(source.find(R"({128, 32, 2, 101, 0, u"Deep"},)"), std::string::npos) << source;
    EXPECT_NE(source.find(R"({128, 16384, 0, 57664, 0, u"&Help"},)"), std::string::npos) << source;
    EXPECT_NE(source.find(R"({144, 0, 0, 300, 7, u"Ex"},)"), std::string::npos) << source;
    // The 8 counts the items of all levels: File, its five children, Deep and Help.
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
    // Must stop the test on a mismatch, because the loop below runs over the parsed entries and
    // indexes `expected` with the same number.
    ASSERT_EQ(e.size(), 8u);
    // The flags add up from VIRTKEY 1, NOINVERT 2, SHIFT 4, CONTROL 8 and ALT 16, so the second
    // row is 1 + 2 + 8 = 0x0B. With VIRTKEY the letter "n" becomes the key code 'N', while "^C"
    // without it becomes the control character 3. Entries stay in the order of the script.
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
    // The name in the script is looked up in the folder given as the last argument.
    p.ParseScript("21181 CURSOR DISCARDABLE \"busy.cur\"\n", "x.rc", dir.path());
    ASSERT_EQ(p.Script().files.size(), 1u);
    EXPECT_EQ(p.Script().files[0].type, 1u);
    EXPECT_EQ(p.Script().files[0].bytes.size(), 6u);
    std::string source = WriteResourceSource(p.Script(), "Fn");
    // The row gives type, id, the name of the byte table, built from both, and the number of
    // bytes.
    EXPECT_NE(source.find("{1, 21181, kFile1_21181, 6}"), std::string::npos) << source;

    RcParser missing;
    // A file that cannot be found is reported while parsing, before any source is written.
    EXPECT_THROW(missing.ParseScript("1 CURSOR \"none.cur\"\n", "x.rc", dir.path()), RcError);
}

TEST(RcParser, MistakesInMenusAndAccelerators) {
    // Most entries are close to a form accepted above: "^C" passes without VIRTKEY and fails with
    // it, and SHIFT passes only with VIRTKEY. In the popup entry a single END has to serve two
    // BEGINs.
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

TEST(RcParser, DialogTemplatesKeepControlsStylesAndFont) {
    RcParser p;
    p.ReadHeaderText("#define IDD_SET 300\n#define IDC_NAME 1001\n#define IDC_MODE 1002\n#define IDI_APP 5\n",
                     "resource.h");
    // IDC_STATIC, IDOK and the style names are not in the header text, so the parser has to know
    // them itself. The second dialog has neither STYLE nor FONT and shows the defaults.
    auto script = Parse(R"(
IDD_SET DIALOGEX 10, 20, 186, 95, 77
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_SYSMENU
EXSTYLE WS_EX_TOOLWINDOW
CAPTION "Settings"
FONT 8, "MS Shell Dlg", 400, 1, 0x1
BEGIN
    LTEXT           "&Name:",IDC_STATIC,7,9,30,8
    EDITTEXT        IDC_NAME,40,7,80,14,ES_AUTOHSCROLL | NOT WS_BORDER
    COMBOBOX        IDC_MODE,40,25,80,60,CBS_DROPDOWNLIST | WS_VSCROLL
    DEFPUSHBUTTON   "OK",IDOK,129,7,50,14
    AUTORADIOBUTTON "A",1003,7,40,20,10,WS_GROUP | WS_TABSTOP, WS_EX_STATICEDGE, 55
    ICON            IDI_APP,IDC_STATIC,7,60
    CONTROL         "",1004,"msctls_trackbar32",TBS_BOTH | NOT WS_VISIBLE,7,75,100,15
    CONTROL         "Owner",1005,BUTTON,BS_OWNERDRAW,120,75,50,14,WS_EX_CLIENTEDGE
END
7 DIALOG 0, 0, 40, 20
BEGIN
END
)",
                        p);
    ASSERT_EQ(script.dialogs.size(), 2u);
    const RcDialog& plain = script.dialogs[0];
    EXPECT_EQ(plain.id, 7u);
    EXPECT_EQ(plain.style, 0x80880000u); // the default popup with border and system menu
    EXPECT_EQ(plain.pointSize, 0);

    const RcDialog& d = script.dialogs[1];
    EXPECT_TRUE(d.extended);
    EXPECT_EQ(d.x, 10);
    // The numbers after DIALOGEX are x, y, width, height and help id, so cy is the fourth one.
    EXPECT_EQ(d.cy, 95);
    EXPECT_EQ(d.helpId, 77u);
    EXPECT_EQ(d.style, 0x40u | 0x80u | 0x80000000u | 0x80000u | 0xC00000u); // CAPTION adds the caption bits
    EXPECT_EQ(d.exStyle, 0x80u);
    EXPECT_EQ(d.caption, u"Settings");
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.face, u"MS Shell Dlg");
    EXPECT_EQ(d.weight, 400u);
    // From the 1 after the weight in the FONT line.
    EXPECT_TRUE(d.italic);
    ASSERT_EQ(d.items.size(), 8u);

    // WS_CHILD 0x40000000 and WS_VISIBLE 0x10000000, which a control gets without asking. The
    // track bar's NOT WS_VISIBLE leaves only the first.
    const std::uint32_t childVisible = 0x50000000u;
    struct Expected {
        const char16_t* cls;
        std::uint32_t id;
        std::uint32_t style;
        int x, y, cx, cy;
    };
    // The keywords bring defaults of their own: LTEXT a group (0x20000), and EDITTEXT, COMBOBOX
    // and DEFPUSHBUTTON a tab stop (0x10000). The generic CONTROL adds neither, as the last two
    // rows show. An ICON without a size keeps 0 by 0.
    const Expected want[] = {
        {u"STATIC", 0xFFFF, childVisible | 0x20000u, 7, 9, 30, 8},
        {u"EDIT", 1001, childVisible | 0x10000u | 0x80u, 40, 7, 80, 14}, // NOT drops the default border
        {u"COMBOBOX", 1002, childVisible | 0x10000u | 0x3u | 0x200000u, 40, 25, 80, 60},
        {u"BUTTON", 1, childVisible | 0x10000u | 0x1u, 129, 7, 50, 14},
        {u"BUTTON", 1003, childVisible | 0x9u | 0x20000u | 0x10000u, 7, 40, 20, 10},
        {u"STATIC", 0xFFFF, childVisible | 0x3u, 7, 60, 0, 0},
        {u"msctls_trackbar32", 1004, 0x40000000u | 0x8u, 7, 75, 100, 15},
        {u"BUTTON", 1005, childVisible | 0xBu, 120, 75, 50, 14},
    };
    for (std::size_t k = 0; k < std::size(want); ++k) {
        const RcDialogItem& c = d.items[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(c.className, want[k].cls);
        EXPECT_EQ(c.id, want[k].id);
        EXPECT_EQ(c.style, want[k].style);
        EXPECT_EQ(c.x, want[k].x);
        EXPECT_EQ(c.y, want[k].y);
        EXPECT_EQ(c.cx, want[k].cx);
        EXPECT_EQ(c.cy, want[k].cy);
    }
    EXPECT_EQ(d.items[0].text, u"&Name:");
    EXPECT_EQ(d.items[4].exStyle, 0x20000u);
    EXPECT_EQ(d.items[4].helpId, 55u);
    // The first operand of ICON is a number, not a quoted text, so it is kept as a resource id
    // beside the text.
    EXPECT_TRUE(d.items[5].hasTextId);
    EXPECT_EQ(d.items[5].textId, 5u);
    EXPECT_EQ(d.items[7].exStyle, 0x200u);

    std::string source = WriteResourceSource(script, "Fn");
    // The style is the sum of the EDIT row above: 0x50000000 + 0x10000 + 0x80.
    EXPECT_NE(source.find(R"({u"EDIT", u"", 0, false, 1001, 40, 7, 80, 14, 0x50010080, 0x0, 0},)"),
              std::string::npos)
        << source;
    EXPECT_NE(source.find(".dialogCount = 2"), std::string::npos);
}

// String bodies are UTF-8 between the escapes; anything else stops the build rather than
// putting replacement characters into the program's texts.
TEST(RcParser, StringBodiesDecodeUtf8AroundEscapes) {
    // `body` is what stands between the quotes in the script, with its escapes undecoded: the
    // doubled backslashes here give the decoder one backslash to interpret. U+1F600 lies above
    // U+FFFF and so takes two char16_t units.
    struct Case {
        std::string body;
        std::u16string text;
    } good[] = {
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC\\n\xF0\x9F\x98\x80", u"\u20AC\n\U0001F600"}, // a pair of surrogates
        {"a\"\"b\\x41\xC3\xA9", u"a\"bA\u00E9"},
        {"\xEF\xBF\xBD", u"\uFFFD"}, // a replacement character written as such is text
        {"", u""},
    };
    for (const Case& c : good)
        EXPECT_EQ(DecodeRcString(c.body), c.text) << c.body;
    // In order: Latin-1 text, a lead byte with nothing after it, one followed by an escape, which
    // cannot complete it, a sequence cut short, an overlong form, an encoded surrogate, and a byte
    // that UTF-8 never uses. The escape \xe9 remains valid, since it names the character and is
    // not a raw byte.
    for (const char* bad : {"\xE9t\xE9", "\xC3", "\xC3\\n", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xFF"})
        EXPECT_THROW(DecodeRcString(bad), RcError) << bad;
}

TEST(RcParser, ToolBarsKeepButtonsSeparatorsAndImageSize) {
    RcParser p;
    p.ReadHeaderText("#define IDR_BAR 129\n#define ID_A 33562\n#define ID_B 35004\n", "resource.h");
    auto script = Parse(R"(
IDR_BAR TOOLBAR DISCARDABLE 24, 22
BEGIN
    BUTTON      ID_A
    SEPARATOR
#ifdef NOT_DEFINED
    BUTTON      1
#endif
    BUTTON      ID_B
END
7 TOOLBAR 16, 15 { }
)",
                        p);
    ASSERT_EQ(script.toolbars.size(), 2u);
    EXPECT_EQ(script.toolbars[0].id, 7u);
    // A tool bar without buttons is accepted and still listed.
    EXPECT_TRUE(script.toolbars[0].items.empty());
    const RcToolBar& bar = script.toolbars[1];
    EXPECT_EQ(bar.id, 129u);
    EXPECT_EQ(bar.width, 24);
    EXPECT_EQ(bar.height, 22);
    // A separator is stored as id 0 among the button ids, which is why a button with id 0 is
    // refused in the next test. The button under the undefined symbol is left out.
    EXPECT_EQ(bar.items, (std::vector<std::uint16_t>{33562, 0, 35004}));

    std::string source = WriteResourceSource(script, "Fn");
    EXPECT_NE(source.find("kToolBarItems129[] = {33562, 0, 35004}"), std::string::npos) << source;
    // Id, image width and height, the item table and its length; the separator counts, giving 3.
    EXPECT_NE(source.find("{129, 24, 22, kToolBarItems129, 3}"), std::string::npos) << source;
    EXPECT_NE(source.find(".toolbarCount = 2"), std::string::npos) << source;
}

TEST(RcParser, MistakesInToolBarsNameTheProblem) {
    // `message` is only a part of the expected error text, enough to tell that the script failed
    // for the intended reason and not for another one.
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"1 TOOLBAR 16 BEGIN END", "expected ','"},
        {"1 TOOLBAR 0, 15 BEGIN END", "image width out of range"},
        {"1 TOOLBAR 16, -2 BEGIN END", "image height out of range"},
        {"1 TOOLBAR 16, 15 BUTTON 5 END", "expected BEGIN in a tool bar"},
        {"1 TOOLBAR 16, 15 BEGIN BUTTON 5", "tool bar 1 without END"},
        {"1 TOOLBAR 16, 15 BEGIN MENUITEM 5 END", "expected BUTTON or SEPARATOR"},
        {"1 TOOLBAR 16, 15 BEGIN BUTTON 0 END", "id 0 is kept for separators"},
        {"1 TOOLBAR 16, 15 BEGIN BUTTON 70000 END", "button id out of range"},
        {"1 TOOLBAR 16, 15 BEGIN BUTTON NOPE END", "NOPE"},
        {"1 TOOLBAR 16, 15 BEGIN END 1 TOOLBAR 16, 15 BEGIN END", "resource 1 twice"},
    };
    // Written with try and catch where the other tests use EXPECT_THROW, because the text of the
    // error is checked too. Reaching the line after the parse means that the mistake went
    // unnoticed.
    for (const auto& c : bad) {
        RcParser p;
        try {
            p.ParseScript(c.text, "bad.rc", "");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const RcError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.text << " gave: " << e.what();
        }
    }
}
