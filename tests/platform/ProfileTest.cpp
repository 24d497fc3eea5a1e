#include "platform/system/AtomicFile.h"
#include "platform/system/Profile.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
std::string ReadText(const std::string& path) {
    auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}
void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}
} // namespace

TEST(Profile, ValuesSurviveANewProfileObjectExactly) {
    TempDir dir;
    const std::string path = dir.file("cfg/Tallowmere/uPEXa.ini"); // folders are made on demand
    const std::u16string tricky = std::u16string(u" lead \"q\" back\\slash\nline\r\ttab ") + char16_t(0) +
                                  u"nul \U0001F600 " + char16_t(0xD800) + u"x";
    const unsigned char bytes[] = {0, 1, 0x7F, 0x80, 0xFF};
    {
        CProfile p(path);
        EXPECT_TRUE(p.WriteInt(u"Settings", u"Count", 10));
        EXPECT_TRUE(p.WriteInt(u"Settings", u"Negative", -5));
        EXPECT_TRUE(p.WriteString(u"Settings", u"Text", tricky));
        EXPECT_TRUE(p.WriteString(u"Settings", u"Empty", u""));
        EXPECT_TRUE(p.WriteBinary(u"Layout\\Bars", u"Block", bytes, sizeof bytes));
        EXPECT_TRUE(p.WriteBinary(u"Layout\\Bars", u"None", nullptr, 0));
        EXPECT_TRUE(p.WriteString(u"Odd=[Name]", u";=key ", u"v"));
    }
    CProfile q(path);
    EXPECT_EQ(q.GetInt(u"Settings", u"Count", 0), 10u);
    EXPECT_EQ(static_cast<int>(q.GetInt(u"Settings", u"Negative", 0)), -5);
    EXPECT_EQ(q.GetString(u"Settings", u"Text"), tricky);
    EXPECT_EQ(q.GetString(u"Settings", u"Empty", u"default"), u"");
    std::vector<BYTE> data;
    ASSERT_TRUE(q.GetBinary(u"Layout\\Bars", u"Block", data));
    EXPECT_EQ(data, std::vector<BYTE>(bytes, bytes + sizeof bytes));
    ASSERT_TRUE(q.GetBinary(u"Layout\\Bars", u"None", data));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(q.GetString(u"Odd=[Name]", u";=key "), u"v");
    // Names are found without regard to case, as registry keys are.
    EXPECT_EQ(q.GetInt(u"SETTINGS", u"count", 0), 10u);
    // Missing values give the default.
    EXPECT_EQ(q.GetInt(u"Settings", u"Missing", 77), 77u);
    EXPECT_EQ(q.GetString(u"Nowhere", u"Text", u"dflt"), u"dflt");
    EXPECT_FALSE(q.GetBinary(u"Settings", u"Missing", data));
}

TEST(Profile, ValuesAreTypedAsInTheRegistry) {
    TempDir dir;
    CProfile p(dir.file("p.ini"));
    p.WriteString(u"S", u"Word", u"abc");
    p.WriteString(u"S", u"Number", u"42");
    p.WriteInt(u"S", u"Int", 3);
    EXPECT_EQ(p.GetInt(u"S", u"Word", -1), static_cast<UINT>(-1));
    EXPECT_EQ(p.GetInt(u"S", u"Number", -1), 42u); // a text that is a whole number
    EXPECT_EQ(p.GetString(u"S", u"Int", u"d"), u"d");
    std::vector<BYTE> data;
    EXPECT_FALSE(p.GetBinary(u"S", u"Word", data));
}

TEST(Profile, HandEditedLinesAndOtherWritersAreKept) {
    TempDir dir;
    const std::string path = dir.file("p.ini");
    WriteText(path,
              "; settings of uPEXa\n[Settings]\n# kept comment\nHand = 12 \nQuoted=\"a b\"\nodd line\n\n"
              "[Other]\nX=dword:ff\n");
    CProfile p(path);
    EXPECT_EQ(p.GetInt(u"Settings", u"Hand", 0), 12u);
    EXPECT_EQ(p.GetString(u"Settings", u"Quoted"), u"a b");
    EXPECT_EQ(p.GetInt(u"other", u"x", 0), 255u);
    ASSERT_TRUE(p.WriteInt(u"Settings", u"New", 1));
    EXPECT_EQ(ReadText(path),
              "; settings of uPEXa\n[Settings]\n# kept comment\nHand = 12 \nQuoted=\"a b\"\nodd line\n"
              "New=dword:00000001\n\n[Other]\nX=dword:ff\n");

    // Another process changes the file: the next call sees it, and our next write keeps it.
    WriteText(path, "[Settings]\nHand=dword:00000002\n");
    EXPECT_EQ(p.GetInt(u"Settings", u"Hand", 0), 2u);
    ASSERT_TRUE(p.WriteString(u"Settings", u"T", u"x"));
    EXPECT_EQ(ReadText(path), "[Settings]\nHand=dword:00000002\nT=\"x\"\n");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Profile, DeletingEntriesAndSections) {
    TempDir dir;
    CProfile p(dir.file("p.ini"));
    p.WriteInt(u"A", u"One", 1);
    p.WriteInt(u"A", u"Two", 2);
    p.WriteInt(u"B", u"One", 1);
    EXPECT_TRUE(p.WriteString(u"A", u"one", nullptr)); // a null value deletes the entry
    EXPECT_FALSE(p.HasEntry(u"A", u"One"));
    EXPECT_EQ(p.GetEntryNames(u"A"), std::vector<std::u16string>{u"Two"});
    EXPECT_TRUE(p.WriteString(u"b", nullptr, nullptr)); // a null entry deletes the section
    EXPECT_FALSE(p.HasEntry(u"B", u"One"));
    EXPECT_TRUE(p.DeleteEntry(u"Nowhere", u"x"));
    EXPECT_EQ(ReadText(p.GetPath()), "[A]\nTwo=dword:00000002\n");
}

TEST(Profile, AFailedWriteLeavesTheFileAsItWas) {
    TempDir dir;
    // The profile's folder cannot be made: a file stands where it should be.
    WriteText(dir.file("blocker"), "x");
    CProfile blocked(dir.file("blocker/p.ini"));
    EXPECT_FALSE(blocked.WriteInt(u"S", u"V", 1));
    EXPECT_EQ(blocked.GetInt(u"S", u"V", 9), 9u);

    // A profile path that names a folder cannot be read, so it is never written over.
    std::filesystem::create_directory(dir.file("folder.ini"));
    CProfile folder(dir.file("folder.ini"));
    EXPECT_FALSE(folder.WriteInt(u"S", u"V", 1));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.ini")));
}

TEST(Profile, DefaultPathFollowsXdgConfigHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(CProfile::DefaultPath(), "/tmp/cfg/Tallowmere/uPEXa.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(CProfile::DefaultPath(), std::string(std::getenv("HOME")) + "/.config/Tallowmere/uPEXa.ini");
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(AtomicFile, ReplacesOnlyOnCommit) {
    TempDir dir;
    const std::string path = dir.file("f.bin");
    WriteText(path, "old");
    {
        AtomicFileWriter w;
        ASSERT_TRUE(w.Open(path));
        ASSERT_TRUE(w.Write("new", 3));
        EXPECT_EQ(ReadText(path), "old");
        // Abandoned without Commit: the old file stays and nothing else is left.
    }
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // Through a symbolic link, the file it names is replaced and the link stays.
    std::filesystem::create_symlink("f.bin", dir.file("link"));
    ASSERT_TRUE(WriteFileAtomically(dir.file("link"), "new", 3));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
    EXPECT_EQ(ReadText(path), "new");
}

// The files of a folder other than those named.
std::vector<std::string> OthersIn(const std::string& folder, std::initializer_list<std::string> known) {
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            others.push_back(name);
    }
    return others;
}

TEST(AtomicFile, AKilledSaveLeavesNothingBehind) {
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed new files" : "named new files");
        AtomicFileWriter::SetUnnamedTemporaries(unnamed);
        TempDir dir;
        const std::string path = dir.file("doc.sid");
        WriteText(path, "old");
        // What a save killed before its rename leaves, and a file of another target.
        WriteText(dir.file("doc.sid.new-Ab12Cd"), "half");
        WriteText(dir.file("other.sid.new-Ab12Cd"), "not ours");

        // A save killed half-way: the writer's process ends without commit or clean-up.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AtomicFileWriter killed;
            if (!killed.Open(path) || !killed.Write("partial", 7))
                ::_exit(1);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(ReadText(path), "old");

        // A save in progress keeps its new file through another save of the same target.
        AtomicFileWriter slow;
        ASSERT_TRUE(slow.Open(path));
        ASSERT_TRUE(slow.Write("slow", 4));
        ASSERT_TRUE(WriteFileAtomically(path, "new", 3));
        EXPECT_EQ(ReadText(path), "new");
        EXPECT_EQ(OthersIn(dir.path(), {"doc.sid"}).size(), unnamed ? 1u : 2u);
        ASSERT_TRUE(slow.Commit());
        EXPECT_EQ(ReadText(path), "slow");
        EXPECT_EQ(OthersIn(dir.path(), {"doc.sid"}), std::vector<std::string>{"other.sid.new-Ab12Cd"});
    }
    AtomicFileWriter::SetUnnamedTemporaries(true);
}

TEST(AtomicFile, TheLongestNameTheFolderTakesIsSaved) {
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed new files" : "named new files");
        AtomicFileWriter::SetUnnamedTemporaries(unnamed);
        TempDir dir;
        const std::string name(NAME_MAX, 'n');
        ASSERT_TRUE(WriteFileAtomically(dir.file(name), "one", 3));
        ASSERT_TRUE(WriteFileAtomically(dir.file(name), "two", 3));
        EXPECT_EQ(ReadText(dir.file(name)), "two");
        EXPECT_TRUE(OthersIn(dir.path(), {name}).empty());
    }
    AtomicFileWriter::SetUnnamedTemporaries(true);
}
