/*
 * Exercises the file path class and its list type against real temporary folders and fixed path
 * strings: creating folders, walking and matching, sorting and shortening names, moving between
 * stored and absolute paths, and the error texts shown to the user. Paths may hold both kinds of
 * slash, so many cases mix them on purpose. The helpers convert UTF-8 test paths to the class's
 * UTF-16 and cut the temporary root off results, so that expectations read as short relative
 * names. Tests that resolve stored paths replace the program data folder, which is shared by the
 * whole process, through a guard object that must outlive the calls depending on it.
 */
#include "core/CxxFileSpec.h"
#include "core/CxxGlobal.h"
#include "platform/system/Utf.h"
#include "resources/resource.h"
#include "tests/common/TestSupport.h"
#include "tests/core/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {
CxxTString U(const std::string& s) {
    return CxxTString(Utf8ToUtf16(s));
}

// Each path must lie below base, given without a trailing slash: the cut removes base and one
// separator, so with base "/tmp/t" the path "/tmp/t/a/b" becomes "a/b". Converting to UTF-8 first
// makes both lengths count bytes.
std::vector<std::string> Paths(const CxxFileSpecVector& v, const std::string& base) {
    std::vector<std::string> out;
    for (const auto& f : v)
        out.push_back(Utf16ToUtf8(f.GetPath()).substr(base.size() + 1));
    return out;
}

// Points the program data folder at a temporary folder for one test.
class DataFolderGuard {
public:
    // The old folder is read in the initializer list, before the body replaces it.
    explicit DataFolderGuard(const std::u16string& folder) : m_saved(CxxFileSpec::GetProgramDataFolder()) {
        CxxFileSpec::SetProgramDataFolder(folder);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests see the former folder.
    ~DataFolderGuard() { CxxFileSpec::SetProgramDataFolder(m_saved); }

private:
    CxxTString m_saved;
};
} // namespace

TEST(CxxFileSpec, CreateFoldersMakesTheChainItIsAskedFor) {
    TempDir dir;
    const std::string root = dir.path();
    // With true the last component is taken as a file name and is not created; with false the
    // whole path is made as folders.
    EXPECT_TRUE(CxxFileSpec(U(root + "/A/B/f.txt")).CreateFolders(true));
    EXPECT_TRUE(fs::is_directory(root + "/A/B"));
    EXPECT_FALSE(fs::exists(root + "/A/B/f.txt"));

    EXPECT_TRUE(CxxFileSpec(U(root + "\\C\\D\\")).CreateFolders(false)); // stored separators work too
    EXPECT_TRUE(fs::is_directory(root + "/C/D"));
    EXPECT_TRUE(CxxFileSpec(U(root + "/C/D")).CreateFolders(false)); // already there

    WriteBytes(root + "/file", {1});
    EXPECT_FALSE(CxxFileSpec(U(root + "/file/sub")).CreateFolders(false)); // a file is in the way
    EXPECT_FALSE(CxxFileSpec(u"").CreateFolders(false));
}

TEST(CxxFileSpec, FolderWalksListEverySubfolderBeforeItsContents) {
    TempDir dir;
    const std::string root = dir.path();
    fs::create_directories(root + "/a/b/c");
    fs::create_directories(root + "/d");
    WriteBytes(root + "/a/x.txt", {1});
    WriteBytes(root + "/a/b/Y.TXT", {1});
    WriteBytes(root + "/z.txt", {1});
    WriteBytes(root + "/d/lib.SO", {1});
    // The target resolves from the link's own folder, so "up" leads back to a/b. The walk may list
    // the link but must not enter it, or a/b/c/up/c/up and so on would follow.
    fs::create_directory_symlink("..", root + "/a/b/c/up"); // a loop must not trap the walk

    CxxFileSpec top(U(root));
    CxxFileSpecVector folders;
    // Only the third flag differs from the next walk: false leaves the files out, true adds them.
    folders.FindFiles(top, true, false, true);
    std::vector<std::string> names = Paths(folders, root);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a/b", "a/b/c", "a/b/c/up", "d"}));

    CxxFileSpecVector all;
    all.FindFiles(top, true, true, true);
    // Y.TXT stands before c, which fits ordering by character code (0x59 before 0x63) and not by
    // letter without case.
    EXPECT_EQ(Paths(all, root), (std::vector<std::string>{"a", "a/b", "a/b/Y.TXT", "a/b/c", "a/b/c/up",
                                                          "a/x.txt", "d", "d/lib.SO", "z.txt"}));

    CxxFileSpecVector files;
    files.FindAllFiles(top);
    // x.txt, Y.TXT, z.txt and lib.SO; neither folders nor the link count.
    EXPECT_EQ(files.size(), 4u);
    CxxFileSpecVector txt;
    txt.AddMatchingFiles(CxxFileSpec(U(root + "/a/b")), u"*.txt"); // patterns ignore case
    EXPECT_EQ(Paths(txt, root), std::vector<std::string>{"a/b/Y.TXT"});
    CxxFileSpecVector libraries;
    libraries.FindDllFiles(CxxFileSpec(U(root + "/d")));
    EXPECT_EQ(libraries.size(), 1u);

    CxxFileSpecVector none;
    none.FindFiles(CxxFileSpec(U(root + "/missing")), true, true, true);
    EXPECT_TRUE(none.empty());

    // Relative look-ups and the checked index.
    EXPECT_EQ(all.FindRelative(top, u"A\\B\\y.txt"), 2);
    // The hit above is a position in the list: a/b/Y.TXT is third, so 2, found despite the other
    // case and separators. No hit gives -1.
    EXPECT_EQ(all.FindRelative(top, u"nothing"), -1);
    // The index equal to the size is the first invalid one. The inner handler checks the message,
    // then rethrows so that the outer macro can check the type.
    EXPECT_THROW(
        {
            try {
                all[all.size()];
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
                throw;
            }
        },
        std::out_of_range);
}

TEST(CxxFileSpec, PatternsAndSorting) {
    // A pattern must cover the whole name, so *.dll rejects a.dllx. A question mark stands for
    // exactly one character, a star also for none, and *.* accepts a name without a dot.
    struct Case {
        const char16_t* name;
        const char16_t* pattern;
        bool match;
    } cases[] = {{u"noext", u"*.*", true}, {u"a.DLL", u"*.dll", true}, {u"a.dllx", u"*.dll", false},
                 {u"abc", u"a?c", true},   {u"ac", u"a?c", false},     {u"x.tar.gz", u"*.gz", true},
                 {u"", u"*", true},        {u"ab", u"*b*", true}};
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.match)
            << Utf16ToUtf8(c.name) << " " << Utf16ToUtf8(c.pattern);

    CxxFileSpecVector v;
    for (const char16_t* p : {u"/x/banana.csv", u"/y/Apple.csv", u"/z/cherry.csv", u"C:\\w\\apricot.csv"})
        v.emplace_back(p);
    // The folders must not influence the order: sorted by full path, /x/banana.csv would come
    // before /y/Apple.csv.
    v.SortByDisplayName();
    std::vector<std::u16string> order;
    for (const auto& f : v) {
        CxxTString name;
        f.GetDisplayName(name);
        order.push_back(name);
    }
    EXPECT_EQ(order,
              (std::vector<std::u16string>{u"Apple.csv", u"apricot.csv", u"banana.csv", u"cherry.csv"}));
}

TEST(CxxFileSpec, ShortenPathKeepsTheEnd) {
    CxxTString out;
    CxxTString p253(253, u'a');
    ShortenPath(out, p253, 255);
    EXPECT_EQ(out, p253);
    // The size includes one place for a terminator: 255 leaves 254 characters, three dots and the
    // last 251. A size of 10 below leaves nine, all used for the end of the path.
    CxxTString p300 = CxxTString(49, u'b') + CxxTString(251, u'c');
    ShortenPath(out, p300, 255);
    EXPECT_EQ(out, u"..." + CxxTString(251, u'c'));
    ShortenPath(out, u"0123456789abcdef", 10); // short buffers get no dots
    EXPECT_EQ(out, u"789abcdef");
}

TEST(CxxFileSpec, PathsRelativeToTheDataFolderStayInsideIt) {
    // Beside the program: <folder of the executable>/../share/uPEXa/, normalised.
    const std::string real = Utf16ToUtf8(CxxFileSpec::GetProgramDataFolder());
    EXPECT_TRUE(real.ends_with("/share/uPEXa/")) << real;
    EXPECT_EQ(real.find("/../"), std::string::npos) << real;

    DataFolderGuard data(u"/opt/Upex/share/uPEXa/");
    // The folder prefix is compared without case, while the remainder keeps its own case and
    // separators. Making it absolute again therefore yields the data folder's spelling, not the
    // one given here.
    CxxFileSpec f(u"/OPT/upex/SHARE/upexa/Pictures\\Cat.jpg");
    f.MakeRelative();
    EXPECT_EQ(f.GetPath(), u"Pictures\\Cat.jpg");
    ASSERT_TRUE(f.MakeAbsolute());
    EXPECT_EQ(f.GetPath(), u"/opt/Upex/share/uPEXa/Pictures\\Cat.jpg");
    f.MakeRelative();
    EXPECT_EQ(f.GetPath(), u"Pictures\\Cat.jpg");

    CxxFileSpec other(u"/home/u/x.jpg");
    other.MakeRelative();
    EXPECT_EQ(other.GetPath(), u"/home/u/x.jpg");

    // What counts is whether the path climbs above the data folder at some point: Movies\..\..\x
    // goes down one and up two and is refused, while a\..\b.csv only returns to the start. A
    // leading separator and single dots are dropped, and ..name is an ordinary name.
    struct Case {
        const char16_t* stored;
        const char16_t* absolute; // null: refused
    } cases[] = {{u"..\\..\\..\\etc\\passwd", nullptr},
                 {u"Movies\\..\\..\\x", nullptr},
                 {u"../x", nullptr},
                 {u"..", nullptr},
                 {u"a\\..\\b.csv", u"/opt/Upex/share/uPEXa/b.csv"},
                 {u"\\Drivers\\.\\k.so", u"/opt/Upex/share/uPEXa/Drivers\\k.so"},
                 {u"..name", u"/opt/Upex/share/uPEXa/..name"},
                 {u"", u"/opt/Upex/share/uPEXa/"}};
    for (const auto& c : cases) {
        CxxFileSpec s(c.stored);
        EXPECT_EQ(s.MakeAbsolute(), c.absolute != nullptr) << Utf16ToUtf8(c.stored);
        // A refused path is also emptied, so the stored text does not remain in the object.
        EXPECT_EQ(s.GetPath(), c.absolute ? c.absolute : u"") << Utf16ToUtf8(c.stored);
    }

    CxxTString path;
    ProgramDataPath(u"GUNIT.CSV", path);
    EXPECT_EQ(path, u"/opt/Upex/share/uPEXa/GUNIT.CSV");
    CxxTString relative;
    CxxFileSpec(u"/a/b/c.txt").GetRelativePath(CxxFileSpec(u"/a"), relative);
    EXPECT_EQ(relative, u"b/c.txt");
    // A file outside the given folder keeps its full path.
    CxxFileSpec(u"/a/b/c.txt").GetRelativePath(CxxFileSpec(u"/q"), relative);
    EXPECT_EQ(relative, u"/a/b/c.txt");
}

TEST(CxxFileSpec, ShippedFilesAreFoundWithoutRegardToCase) {
    TempDir dir;
    fs::create_directories(dir.path() + "/tables");
    WriteBytes(dir.path() + "/tables/gclass.csv", {'x'});
    DataFolderGuard data(U(dir.path() + "/"));
    // The message text supplies the relative path, whose case differs from the names on disk in
    // both the folder and the file.
    CxxMessages().Insert(60100, u"Tables\\GCLASS.CSV");
    CxxMessages().Insert(60101, u"Tables");
    CxxFileSpec table;
    table.SetFromMessage(60100);
    EXPECT_TRUE(table.Exists());
    EXPECT_FALSE(table.IsFolder());
    CxxFileSpec folder;
    folder.SetFromMessage(60101);
    EXPECT_TRUE(folder.IsFolder());
    // Exists is true for files only; a folder answers to IsFolder instead.
    EXPECT_FALSE(folder.Exists());
    EXPECT_FALSE(CxxFileSpec(U(dir.path() + "/tables/other.csv")).Exists());
}

TEST(CxxFileSpec, ErrorReportsShowThePathAsAnArgument) {
    MessageBoxRecorder boxes;
    // The percent signs in the path and in the detail text must appear unchanged, which fails if
    // either is used as a format string. The reports return false, so a caller can return their
    // result directly as its own failure.
    CxxFileSpec f(u"/data/100%d.csv");
    EXPECT_FALSE(f.ReportReadError());
    EXPECT_EQ(boxes.boxes.back().text, u"Could not read file '/data/100%d.csv'");
    EXPECT_FALSE(f.ReportWriteError());
    EXPECT_EQ(boxes.boxes.back().text, u"Could not write to file '/data/100%d.csv'");
    EXPECT_FALSE(f.ReportReadErrorWithDetail(u"Disk %s full"));
    EXPECT_EQ(boxes.boxes.back().text, u"Disk %s full\nCould not read file '/data/100%d.csv'");
    EXPECT_EQ(boxes.boxes.back().type & MB_ICONMASK, MB_ICONERROR);

    CxxFileSpec longName(u"/" + CxxTString(400, u'n'));
    longName.ReportReadError();
    // The 401 characters are cut as for a size of 255: three dots and the last 251.
    EXPECT_EQ(boxes.boxes.back().text, u"Could not read file '..." + CxxTString(251, u'n') + u"'");
}

TEST(CxxFileSpec, DocumentsFolderFromTheUsersSettings) {
    TempDir dir;
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer; afterwards oldXdg only tells whether the
    // variable was set, since unset and empty are different states to restore.
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    std::string line = "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    WriteBytes(dir.file("user-dirs.dirs"), std::vector<unsigned char>(line.begin(), line.end()));
    CxxMessages().Insert(60102, u"uPEXa\\Data");
    CxxFileSpec f;
    ASSERT_TRUE(f.SetMyDocumentsPath(60102));
    // $HOME in the settings line is expanded, and the message text is appended with its backslash
    // kept.
    EXPECT_EQ(f.GetPath(), U(std::string(std::getenv("HOME")) + "/Dokumente/uPEXa\\Data"));
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(CxxFileSpec, DisplayNamesAreCachedOnRequest) {
    CxxFileSpec f(u"C:\\Data\\Run 1.upx");
    CxxTString name;
    f.GetDisplayName(name);
    EXPECT_EQ(name, u"Run 1.upx");
    // Fills the cache, so that the next look-up would still give "Run 1.upx" if SetPath left it in
    // place.
    f.UpdateDisplayName();
    f.SetPath(u"/other/b.csv"); // setting the path drops the cached name
    f.GetDisplayName(name);
    EXPECT_EQ(name, u"b.csv");
}
