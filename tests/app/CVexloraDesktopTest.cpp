// The program's desktop integration in a temporary home: the desktop's own tools accept the
// entry and name our type for .jsm files only, a second start rewrites nothing, and
// unregistering takes exactly our files and our default away.
#include "tests/app/AppTestSupport.h"

#include "app/CVexloraDesktop.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Registers the program with the desktop inside a temporary folder, then compares the files
// written and asks the installed tools what they make of them. DesktopHome points the home and XDG
// variables there before Desktop() builds a CVexloraDesktop, and notes each tool started in
// toolRuns. A new object stands for each start of the program; its m_changed tells what that start
// touched, while the files on disk carry the state from one to the next. The DesktopTexts tests
// need no folder, as they call functions that turn one string into another.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates missing parent folders and replaces a file that exists, so a test can use it both to set
// up and to tamper.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the next line runs.
    std::ofstream(path, std::ios::binary) << text;
}

// A home of our own with the program (its path has a blank in it) and its art.
struct DesktopHome : ::testing::Test {
    // Must stay the first member: the paths below are built from it, and as members are destroyed
    // in reverse order it outlives them.
    TempDir dir;
    fs::path home = fs::path(dir.path()) / "home";
    fs::path data = fs::path(dir.path()) / "data";
    fs::path config = fs::path(dir.path()) / "config";
    fs::path program = fs::path(dir.path()) / "my programs" / "uPEXa";
    fs::path art = fs::path(dir.path()) / "art";
    EnvGuard homeGuard{"HOME", home.string()};
    // Set as well as HOME, because an XDG variable from the tester's own session would take
    // precedence over the default below HOME.
    EnvGuard dataGuard{"XDG_DATA_HOME", data.string()};
    EnvGuard configGuard{"XDG_CONFIG_HOME", config.string()};
    std::vector<std::string> toolRuns;

    void SetUp() override {
        fs::create_directories(home);
        WriteText(program, "#!/bin/sh\nexit 0\n");
        fs::permissions(program, fs::perms::owner_all);
        // Two names with four PNG sizes and one SVG each make the ten icons that the second-start
        // test counts.
        for (const char* name : {"uPEXa", "jsm"}) {
            for (int size : {16, 32, 48, 256})
                WriteText(art / (std::string(name) + "-" + std::to_string(size) + ".png"), name);
            WriteText(art / (std::string(name) + ".svg"), "<svg xmlns='http://www.w3.org/2000/svg'/>");
        }
    }

    CVexloraDesktop Desktop() {
        CVexloraDesktop desktop(program, art);
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to
        // return an object.
        EXPECT_TRUE(desktop.UseUserFolders());
        // The program does not wait for the tools; the checks below ask the desktop what the
        // tools made of our files, so they wait here.
        desktop.m_runTool = [this](const std::vector<std::string>& argv) {
            // Only the tool's name is noted, without arguments. The lambda holds the fixture and
            // not the local object, so it stays valid once that object is returned.
            toolRuns.push_back(argv.front());
            CVexloraDesktop::RunToolAndWait(argv);
        };
        return desktop;
    }
};

TEST_F(DesktopHome, TheDesktopsToolsAcceptTheEntryAndKnowOurTypeForJsmOnly) {
    CVexloraDesktop desktop = Desktop();
    EXPECT_EQ(desktop.m_dataHome, data);
    ASSERT_TRUE(desktop.Register());
    const fs::path entry = data / "applications" / "uPEXa.desktop";
    ASSERT_TRUE(fs::exists(entry));
    // The blank in the path calls for the quotes; the %f stays outside them, as the launcher
    // replaces it with a file name.
    EXPECT_NE(ReadText(entry).find("Exec=\"" + program.string() + "\" %f\n"), std::string::npos);
    EXPECT_NE(ReadText(entry).find("Exec=\"" + program.string() + "\" -p %f\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(data / "icons/hicolor/48x48/apps/uPEXa.png"));
    EXPECT_TRUE(fs::exists(data / "icons/hicolor/scalable/mimetypes/application-x-tallowmere-upexa-jsm.svg"));
    // The whole file is compared: the config folder began without one, so section and line are
    // both ours.
    EXPECT_EQ(ReadText(config / "mimeapps.list"),
              "[Default Applications]\napplication/x-tallowmere-upexa-jsm=uPEXa.desktop\n");

    const std::string validate = FindProgram({"desktop-file-validate"});
    if (HaveProgram(validate, "desktop-file-validate")) {
        std::string said;
        EXPECT_EQ(RunProgram({validate, entry.string()}, &said), 0) << said;
    }
    const std::string gio = FindProgram({"gio"});
    // Without gio the rest cannot be asked, but the checks on the files above have already been
    // made.
    if (!HaveProgram(gio, "gio"))
        return;
    std::string mime;
    ASSERT_EQ(RunProgram({gio, "mime", CVexloraDesktop::kMimeType}, &mime), 0);
    EXPECT_NE(mime.find(": uPEXa.desktop"), std::string::npos) << mime;

    // Every kind begins as a document does: only the name may decide.
    const std::string header = std::string("\x04\x00\x0b\x00", 4) + "CVexloraDoc";
    for (const char* name : {"x.jsm", "x.jss", "x.jsa", "x.jsd"}) {
        SCOPED_TRACE(name);
        const fs::path file = fs::path(dir.path()) / name;
        // The header is built with an explicit length because it holds zero bytes, the first of
        // which would otherwise end the string.
        WriteText(file, header);
        std::string info;
        ASSERT_EQ(RunProgram({gio, "info", "-a", "standard::content-type", file.string()}, &info), 0);
        const bool ours = info.find(CVexloraDesktop::kMimeType) != std::string::npos;
        // Works both ways: x.jsm must be given our type, and the other three, with identical
        // contents, must not.
        EXPECT_EQ(ours, std::string(name) == "x.jsm") << info;
    }
}

TEST_F(DesktopHome, ASecondStartRewritesNothingAndMendsOnlyWhatChanged) {
    CVexloraDesktop first = Desktop();
    ASSERT_TRUE(first.Register());
    EXPECT_EQ(first.m_changed.size(), 13u) << "entry, type, ten icons and the default";
    // Compared as a sequence, so order counts too, and each tool runs once however many files
    // changed: ten icons, one icon cache refresh.
    EXPECT_EQ(toolRuns, (std::vector<std::string>{"update-desktop-database", "update-mime-database",
                                                  "gtk-update-icon-cache"}));
    const fs::path entry = data / "applications" / "uPEXa.desktop";
    const auto stamp = fs::last_write_time(entry);

    // Cleared so that what follows shows only the tools of the later starts.
    toolRuns.clear();
    CVexloraDesktop second = Desktop();
    ASSERT_TRUE(second.Register());
    EXPECT_TRUE(second.m_changed.empty());
    EXPECT_TRUE(toolRuns.empty()) << "no change, no cache refresh";
    // An unchanged time shows that the file was not even rewritten with the same text.
    EXPECT_EQ(fs::last_write_time(entry), stamp);

    // Someone edited the entry: only it is put right, and only its cache refreshed.
    WriteText(entry, "[Desktop Entry]\nName=Other\n");
    CVexloraDesktop third = Desktop();
    ASSERT_TRUE(third.Register());
    // Exactly one path: the type, the icons and the default were intact and must not be touched
    // again.
    EXPECT_EQ(third.m_changed, (std::vector<fs::path>{entry}));
    EXPECT_EQ(toolRuns, (std::vector<std::string>{"update-desktop-database"}));
}

TEST_F(DesktopHome, UnregisterTakesExactlyOursAway) {
    const fs::path otherEntry = data / "applications" / "other.desktop";
    const fs::path otherType = data / "mime" / "packages" / "other.xml";
    // Other programs' files go into the same folders as ours, so removing by folder instead of by
    // file would be caught.
    WriteText(otherEntry, "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
    WriteText(otherType, "<mime-info/>\n");
    WriteText(config / "mimeapps.list", "[Default Applications]\ntext/plain=other.desktop\n");

    CVexloraDesktop desktop = Desktop();
    ASSERT_TRUE(desktop.Register());
    const std::vector<fs::path> written = desktop.m_changed;
    // A new object with no record of what the first one wrote, so it has to work out for itself
    // which files are ours.
    CVexloraDesktop gone = Desktop();
    ASSERT_TRUE(gone.Unregister());
    for (const fs::path& file : written) {
        // The list is shared with other programs, so it is left out here and its contents are
        // compared below.
        if (file.filename() != "mimeapps.list") {
            EXPECT_FALSE(fs::exists(file)) << file;
        }
    }
    EXPECT_TRUE(fs::exists(otherEntry));
    EXPECT_TRUE(fs::exists(otherType));
    EXPECT_EQ(ReadText(config / "mimeapps.list"), "[Default Applications]\ntext/plain=other.desktop\n");

    CVexloraDesktop again = Desktop();
    EXPECT_TRUE(again.Unregister()) << "nothing left to remove is no failure";
    EXPECT_TRUE(again.m_changed.empty());
}

TEST(DesktopTexts, OurDefaultIsSetOnlyWhereNoneIsAndTakenBackOnlyWhileOurs) {
    const std::string ours = "application/x-tallowmere-upexa-jsm=uPEXa.desktop";
    // Each text is followed through two steps: before to registered, then registered to
    // unregistered. The last need not equal the first: an empty choice is replaced on registering
    // and is not put back.
    struct Case {
        const char* name;
        std::string before, registered, unregistered;
    };
    // A new section is set off by a blank line, and both go again on removal. In an existing
    // section our line goes after its last entry, ahead of the blank line, and a section left
    // empty is dropped.
    const Case cases[] = {
        {"no file", "", "[Default Applications]\n" + ours + "\n", ""},
        {"another section only", "[Added Associations]\na/b=x.desktop\n",
         "[Added Associations]\na/b=x.desktop\n\n[Default Applications]\n" + ours + "\n",
         "[Added Associations]\na/b=x.desktop\n"},
        {"defaults first, then another section",
         "[Default Applications]\na/b=x.desktop\n\n[Removed Associations]\n",
         "[Default Applications]\na/b=x.desktop\n" + ours + "\n\n[Removed Associations]\n",
         "[Default Applications]\na/b=x.desktop\n\n[Removed Associations]\n"},
        {"the user chose another program",
         "[Default Applications]\napplication/x-tallowmere-upexa-jsm=other.desktop\n",
         "[Default Applications]\napplication/x-tallowmere-upexa-jsm=other.desktop\n",
         "[Default Applications]\napplication/x-tallowmere-upexa-jsm=other.desktop\n"},
        {"an empty choice gives way", "[Default Applications]\napplication/x-tallowmere-upexa-jsm=\n",
         "[Default Applications]\n" + ours + "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string registered = CVexloraDesktop::WithOurDefault(c.before);
        EXPECT_EQ(registered, c.registered);
        EXPECT_EQ(CVexloraDesktop::WithOurDefault(registered), registered)
            << "a second start changes nothing";
        // Starts from the registered text, not from before, so it undoes just what the first step
        // did.
        EXPECT_EQ(CVexloraDesktop::WithoutOurDefault(registered), c.unregistered);
    }
    // A trailing semicolon, as lists in this format may have, still counts as ours. The section
    // stays because a/b remains in it.
    EXPECT_EQ(CVexloraDesktop::WithoutOurDefault("[Default Applications]\n" + ours + ";\na/b=x\n"),
              "[Default Applications]\na/b=x\n");
}

TEST(DesktopTexts, ProgramPathsAreQuotedForTheLauncher) {
    // A blank or an apostrophe only brings quotes, while a dollar or a double quote also gets a
    // backslash inside them. A percent sign is doubled, since a single one would begin a field
    // code such as %f, and needs no quotes: 100% becomes 100%%.
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/uPEXa/bin/uPEXa", "/opt/uPEXa/bin/uPEXa"}, {"/home/a b/uPEXa", "\"/home/a b/uPEXa\""},
        {"/home/a$b/up\"x", "\"/home/a\\$b/up\\\"x\""},   {"/home/100%/uPEXa", "/home/100%%/uPEXa"},
        {"/home/it's/uPEXa", "\"/home/it's/uPEXa\""},
    };
    for (const auto& [path, quoted] : cases)
        EXPECT_EQ(CVexloraDesktop::QuoteExecArgument(path), quoted) << path;
}

} // namespace
