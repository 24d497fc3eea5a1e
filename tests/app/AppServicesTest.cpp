// The application's small services: the script-glyph test, the palette colour list and
// opening links.
#include "app/BasePalette.h"
#include "app/HelpPages.h"
#include "app/LaunchUrl.h"
#include "app/dialogs/ScriptGlyphs.h"

#include "platform/gdi/CDC.h"
#include "platform/system/DesktopOpener.h"
#include "platform/system/Utf.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/CWnd.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"
#include "core/CxxFileSpec.h"
#include "tests/common/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A font described by what it holds and how wide each character is; characters not listed
// are missing (width 0 unless listed in `widths`).
struct FakeFont : ScriptGlyphFont {
    // When false, GlyphIndices fails for every text, so the function under test has nothing but
    // CharWidth to go by.
    bool indices = true;
    std::u16string has;
    std::map<char16_t, int> widths;

    // The caller's array must have room for one WORD per character of the text. 0xFFFF marks a
    // missing glyph, as in the Windows call of similar name. The other values follow the position,
    // not the character, so a test may rely only on their differing from 0xFFFF.
    bool GlyphIndices(std::u16string_view text, WORD* out) const override {
        if (!indices)
            return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            out[i] = has.find(text[i]) == std::u16string::npos ? 0xFFFF : static_cast<WORD>(i + 3);
        return true;
    }
    // An unlisted character answers 0 instead of failing; the cases about script characters with
    // no width depend on that.
    int CharWidth(char16_t c) const override {
        auto it = widths.find(c);
        return it == widths.end() ? 0 : it->second;
    }
};

constexpr char16_t kSupMinus = u'\u207B';
constexpr char16_t kSupOne = u'\u00B9';
constexpr char16_t kSubZero = u'\u2080';
constexpr char16_t kSubO = u'\u2092';

TEST(ScriptGlyphs, TheTestOverAFakeFont) {
    const std::map<char16_t, int> plainWidths = {{u'-', 6}, {u'1', 8}, {u'0', 8},
                                                 {u'o', 8}, {u's', 7}, {u'm', 12}};
    // Works on a copy, so one case's widths don't leak into the next. An entry replaces a width
    // already there or adds one: with({{kSupMinus, 4}}) gives the superscript minus 4 and leaves
    // the plain minus at 6.
    auto with = [&](std::map<char16_t, int> extra) {
        std::map<char16_t, int> w = plainWidths;
        for (auto [c, width] : extra)
            w[c] = width;
        return w;
    };
    struct Case {
        const char* name;
        bool indices;
        std::u16string has;
        std::map<char16_t, int> widths;
        std::u16string text;
        bool expected;
    };
    const std::u16string plain = u"-10osm";
    const std::u16string all = plain + kSupMinus + kSupOne + kSubZero + kSubO;
    const std::u16string units = std::u16string(u"s") + kSupMinus + kSupOne;
    // A missing script character passes only when it has a width smaller than its plain
    // counterpart's: superscript minus 4 against 6 and superscript one 5 against 8 pass, but a
    // minus of 6 against 6 fails, and so does a one with no width. Width excuses script characters
    // only: "sm" fails in a font without those glyphs although both have widths, and without
    // indices the plain m fails despite its 12.
    const Case cases[] = {
        {"plain characters the font has", true, plain, plainWidths, u"ms-1", true},
        {"script characters the font has", true, all, plainWidths, units, true},
        {"missing but drawn small", true, plain, with({{kSupMinus, 4}, {kSupOne, 5}}), units, true},
        {"missing with no width", true, plain, with({{kSupMinus, 4}}), units, false},
        {"missing and as wide as plain", true, plain, with({{kSupMinus, 6}, {kSupOne, 5}}), units, false},
        {"missing and wider than plain", true, plain, with({{kSubZero, 9}}), std::u16string(1, kSubZero),
         false},
        {"a missing plain character", true, u"-10o", plainWidths, u"sm", false},
        {"the empty text", true, u"", {}, u"", true},
        {"without indices, small script", false, u"", with({{kSubZero, 4}, {kSubO, 5}}),
         std::u16string{kSubZero, kSubO}, true},
        {"without indices, a plain character", false, u"", with({{kSubZero, 4}}),
         std::u16string{kSubZero, u'm'}, false},
        {"without indices, script with no width", false, u"", plainWidths, std::u16string(1, kSubO), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFont font;
        font.indices = c.indices;
        font.has = c.has;
        font.widths = c.widths;
        EXPECT_EQ(FontSupportsScriptGlyphs(font, c.text), c.expected);
    }
}

TEST(ScriptGlyphs, RealFontsAnswerThroughTheirCharacterMaps) {
    // Plain text is always there; a face that draws the script characters passes with them.
    EXPECT_TRUE(FontNameSupportsScriptGlyphs(u"DejaVu Sans", u"-10o"));
    EXPECT_TRUE(StatusFontSupportsScriptGlyphs(u"ms"));
    // The cast selects the overload taking a device context. Without a context the answer is false
    // even for a plain minus, which the fonts above are expected to have.
    EXPECT_FALSE(FontSupportsScriptGlyphs(static_cast<CDC*>(nullptr), u"-"));
}

TEST(BasePalette, NineteenColoursInOrderThenTheUsersFourteen) {
    // The fourteen values are all different, so a swapped or repeated colour shows. They run from
    // 0x02010203 to 0x020E1C2A; the largest byte is 3 * 14 = 42, so no byte carries into the next,
    // and the top byte stays 02 as in the base colours.
    COLORREF user[14];
    for (int i = 0; i < 14; ++i)
        user[i] = 0x02000000u | static_cast<COLORREF>(0x10203 * (i + 1));
    const std::vector<COLORREF> colours = BasePaletteColours(user, 14);
    // 19 base colours and 14 of the user's. This must stop the test on a mismatch, because the
    // lines below take iterators and indices up to 32 without checking.
    ASSERT_EQ(colours.size(), 33u);
    const std::vector<COLORREF> base(colours.begin(), colours.begin() + 19);
    EXPECT_EQ(base, (std::vector<COLORREF>{0x2FFFFFF, 0x2F0F0F0, 0x2E0E0E0, 0x2C0C0C0, 0x2A0A0A0, 0x2808080,
                                           0x2404040, 0x2202020, 0x2000000, 0x2FF0000, 0x200FFFF, 0x200FF00,
                                           0x20000FF, 0x280FFFF, 0x2008000, 0x2808000, 0x2FFFF00, 0x2000080,
                                           0x2FF00FF}));
    // The user's colours follow directly and keep their order: user[0] is at 19 and user[13] at
    // 32.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(colours[19 + static_cast<std::size_t>(i)], user[i]);
}

TEST(LaunchUrl, OnlyWebAndMailAddressesOpen) {
    std::vector<std::string> opened;
    bool openerWorks = true;
    // The fake reads openerWorks by reference, so clearing the flag later makes the same hook
    // report failure without setting a new one.
    DesktopOpenHook oldOpener = SetDesktopOpenHook([&](const std::string& argument) {
        opened.push_back(argument);
        return openerWorks;
    });
    std::vector<std::u16string> boxes;
    MessageBoxHook oldBoxes = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    const std::pair<std::u16string, bool> cases[] = {
        {u"https://example.org/help", true},  {u"HTTP://example.org/", true},
        {u"mailto:help@example.org", true},   {u"file:///etc/passwd", false},
        {u"/usr/bin/xterm", false},           {u"javascript:alert(1)", false},
        {u"ftp://example.org/", false},       {u"https://", false},
        {u"https://example.org/\nrm", false}, {u"", false},
    };
    for (const auto& [address, opens] : cases) {
        opened.clear();
        // A result above 32 means success, the convention of ShellExecute. The opener's record is
        // checked as well, so a refused address must not have reached the desktop at all.
        const int result = LaunchUrl(address);
        EXPECT_EQ(result > 32, opens) << std::string(address.begin(), address.end());
        EXPECT_EQ(opened.size(), opens ? 1u : 0u);
    }
    // The boxes are not cleared between rounds, so this covers all ten addresses at once.
    EXPECT_TRUE(boxes.empty()) << "a refused link opens nothing and says nothing";

    openerWorks = false;
    EXPECT_EQ(LaunchUrl(u"https://example.org/"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 tests for a prefix only; the reason after the address is left open.
    EXPECT_EQ(boxes[0].rfind(u"Failed to launch your browser\n\nhttps://example.org/\n\n", 0), 0u)
        << "the address, then the reason";
    // The hooks outlive the test while their lambdas refer to its local variables, so the old ones
    // must go back before it returns.
    SetDesktopOpenHook(std::move(oldOpener));
    SetMessageBoxHook(std::move(oldBoxes));
}

TEST(HelpPages, NamedInTheDataFolderAndReportedWhenTheyDoNotOpen) {
    TempDir dir;
    const CxxTString previous = CxxFileSpec::GetProgramDataFolder();
    CxxFileSpec::SetProgramDataFolder(CxxTString().AssignNarrow((dir.path() + "/").c_str()));
    // An output stream does not create folders, so Help must exist before its page is written.
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // any page is asked for.
    std::filesystem::create_directories(dir.file("Help"));
    std::ofstream(dir.file("Help/index.html")) << "<html></html>";
    std::ofstream(dir.file("uPEXa.htm")) << "<html></html>";

    std::vector<std::string> opened;
    DesktopOpenHook oldOpener = SetDesktopOpenHook([&](const std::string& argument) {
        opened.push_back(argument);
        return true;
    });
    std::vector<std::u16string> boxes;
    MessageBoxHook oldBoxes = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    EXPECT_TRUE(OpenHelpPage(HelpPage::Contents));
    EXPECT_TRUE(OpenHelpPage(HelpPage::OnlineSupport));
    // The contents page lies in the Help folder, but the online support page lies in the data
    // folder itself.
    EXPECT_EQ(opened, (std::vector<std::string>{dir.file("Help/index.html"), dir.file("uPEXa.htm")}));
    EXPECT_TRUE(boxes.empty());

    // The quick help page is not there: nothing opens, and the user is told which file it is.
    EXPECT_FALSE(OpenHelpPage(HelpPage::Quick));
    EXPECT_EQ(opened.size(), 2u);
    // Comparing the whole list also proves that there was just one box and that no further text
    // follows the file's name.
    EXPECT_EQ(boxes,
              (std::vector<std::u16string>{u"The help pages could not be opened.\n\nThe page's file: " +
                                           Utf8ToUtf16(dir.file("Help/Quick.html"))}));

    // No opener on the desktop (xdg-open missing): the box names the page, which the user
    // can then open by hand.
    boxes.clear();
    // The hook this returns is dropped on purpose: it is the recording one, and the hook to
    // restore is still in oldOpener. The contents page exists, so the failure below can come only
    // from the opener.
    SetDesktopOpenHook([](const std::string&) { return false; });
    EXPECT_FALSE(OpenHelpPage(HelpPage::Contents));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(Utf8ToUtf16(dir.file("Help/index.html"))), std::u16string::npos);
    SetDesktopOpenHook(std::move(oldOpener));
    SetMessageBoxHook(std::move(oldBoxes));
    CxxFileSpec::SetProgramDataFolder(previous);
}

// Runs the message loop until `done` answers true, or for a bounded time when it never
// does (a window's timer keeps the loop looking).
bool RunLoopUntil(const std::function<bool()>& done) {
    // The timer sends a message every 20 ms, so the loop gets to test its condition even when
    // nothing else happens.
    CWnd ticker;
    ticker.CreateEx(0, nullptr, u"ticker", WS_POPUP, 0, 0, 1, 1, nullptr, 0);
    ticker.SetTimer(1, 20, nullptr);
    // The steady clock keeps the bound at 30 seconds even if the system's time is changed
    // meanwhile.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    AfxRunMessageLoop([&] { return done() || std::chrono::steady_clock::now() > bound; });
    ticker.KillTimer(1);
    ticker.DestroyWindow();
    // The loop also ends at the time limit, so the condition is asked once more: a timeout answers
    // false unless it has been met by then.
    return done();
}

// The desktop's opener runs, but finds no browser (xdg-open's status 3, as on a machine
// with none installed): the user hears of it when it ends, with the page's file to open by
// hand, as from every help command that opens a page.
TEST(HelpPages, AnOpenerThatFindsNoBrowserIsReportedWithThePage) {
    TempDir dir;
    const CxxTString previous = CxxFileSpec::GetProgramDataFolder();
    CxxFileSpec::SetProgramDataFolder(CxxTString().AssignNarrow((dir.path() + "/").c_str()));
    std::filesystem::create_directories(dir.file("Help"));
    std::ofstream(dir.file("Help/Quick.html")) << "<html></html>";
    std::vector<std::u16string> boxes;
    MessageBoxHook oldBoxes = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    {
        // The block keeps the fake opener in place until its end has been reported. OpenHelpPage
        // answers true because the opener started; status 3 becomes known only later, while the
        // message loop runs.
        FakeDesktopOpener noBrowser(3);
        EXPECT_TRUE(OpenHelpPage(HelpPage::Quick)) << "the opener started";
        ASSERT_TRUE(RunLoopUntil([&] { return !boxes.empty(); })) << "no word of the failure";
        EXPECT_EQ(noBrowser.Arguments(), (std::vector<std::string>{"1", dir.file("Help/Quick.html")}));
    }
    ASSERT_EQ(boxes.size(), 1u);
    const std::u16string page = Utf8ToUtf16(dir.file("Help/Quick.html"));
    // Unlike the box for a page that is not there, this one goes on after the file's name with the
    // opener's reason, so only the beginning is compared.
    EXPECT_EQ(boxes[0].rfind(u"The help pages could not be opened.\n\nThe page's file: " + page, 0), 0u);
    EXPECT_NE(boxes[0].find(u"status 3"), std::u16string::npos) << "the opener's reason";
    SetMessageBoxHook(std::move(oldBoxes));
    CxxFileSpec::SetProgramDataFolder(previous);
}

} // namespace
