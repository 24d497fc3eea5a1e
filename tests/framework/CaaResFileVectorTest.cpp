// Lists of shipped files: the table with its rows, files found in the folder tree without
// regard to case, opening a row's file through the desktop opener, and the document
// manager's resizable prompt.
#include "framework/CaaResFileVector.h"

#include "core/CxxGlobal.h"
#include "platform/windows/CWinApp.h"
#include "platform/system/DesktopOpener.h"
#include "platform/controls/FileDialog.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Keys into the message table. SetUp stores a path relative to the program data folder under each,
// except that nothing exists at the path for kMissing.
constexpr UINT kTable = 910001;
constexpr UINT kTwoColumns = 910002;
constexpr UINT kMissing = 910003;
constexpr UINT kFolder = 910004;

// Widens byte by byte, which is right for ASCII text only.
std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// A program data folder with a Demos folder, its table and a file outside it.
struct DemoFolder : ::testing::Test {
    TempDir dir;
    // Member initialisers run before SetUp, so this keeps the folder that was set before the test
    // changes it.
    CxxTString previousDataFolder = CxxFileSpec::GetProgramDataFolder();
    std::vector<std::string> opened;
    DesktopOpenHook previousHook;

    void SetUp() override {
        CxxFileSpec::SetProgramDataFolder(Wide(dir.path() + "/"));
        std::filesystem::create_directories(dir.file("Demos/Sub"));
        WriteText(dir.file("Demos/Run.upx"), "run");
        WriteText(dir.file("Demos/Sub/File.upx"), "file");
        WriteText(dir.file("Secret.upx"), "not a demonstration");
        // Columns are key, title and file. The rows cover a plain name, a quoted title with a
        // comma plus a path differing in case and separator, a file that does not exist, and a
        // path that climbs out of the folder.
        WriteText(dir.file("Demos/Demos.CSV"), "SRun,Run the demonstration,Run.upx\n"
                                               "SBuild,\"Build, then run\",sub\\file.UPX\n"
                                               "CGone,Missing file,Gone.upx\n"
                                               "CEscape,Outside,..\\Secret.upx\n");
        WriteText(dir.file("Demos/Two.csv"), "SRun,Run.upx\nSBuild,Sub\\File.upx\n");
        CxxMessages().Insert(kTable, u"Demos\\Demos.CSV");
        CxxMessages().Insert(kTwoColumns, u"Demos\\Two.csv");
        CxxMessages().Insert(kMissing, u"Demos\\None.csv");
        CxxMessages().Insert(kFolder, u"Demos");
        // Records the argument and reports success without starting a program. The lambda holds
        // this, so TearDown has to put the previous hook back before the fixture is gone.
        previousHook = SetDesktopOpenHook([this](const std::string& argument) {
            opened.push_back(argument);
            return true;
        });
    }
    void TearDown() override {
        SetDesktopOpenHook(previousHook);
        CxxFileSpec::SetProgramDataFolder(previousDataFolder);
    }
};

} // namespace

TEST_F(DemoFolder, RowsFindTheirFilesIgnoringCaseAndNeverOutsideTheFolder) {
    CaaResFileVector demos;
    ASSERT_TRUE(demos.Load(kTable, kFolder));
    ASSERT_EQ(demos.GetRowCount(), 4);
    EXPECT_EQ(demos.FindRow(u"srun"), 0);
    EXPECT_EQ(demos.FindRow(u"SBUILD"), 1);
    EXPECT_EQ(demos.FindRow(u"SNone"), -1);
    EXPECT_EQ(demos.GetFirstColumnCell(1), u"SBuild");
    EXPECT_EQ(demos.GetTitle(1), u"Build, then run");

    // Compared as paths rather than strings, so doubled separators make no difference.
    EXPECT_EQ(std::filesystem::path(demos.GetFile(0).GetNativePath()),
              std::filesystem::path(dir.file("Demos/Run.upx")));
    EXPECT_EQ(std::filesystem::path(demos.GetFile(1).GetNativePath()),
              std::filesystem::path(dir.file("Demos/Sub/File.upx")));
    EXPECT_TRUE(demos.GetFile(2).IsEmpty());
    EXPECT_TRUE(demos.GetFile(3).IsEmpty()); // the file exists, but outside the folder
    // Rows are numbered from 0 to 3, so 4 is the first index past the end.
    EXPECT_THROW(demos.GetFile(4), std::out_of_range);

    // Opening: the file goes to the opener as one absolute argument; rows without a file and
    // keys that no row has start nothing, and are told as failures, each once.
    std::vector<bool> told;
    const auto tell = [&told](const DesktopOpenOutcome& outcome) { told.push_back(outcome.opened); };
    EXPECT_TRUE(demos.OpenWithShell(u"sbuild", tell));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(opened[0]), std::filesystem::path(dir.file("Demos/Sub/File.upx")));
    EXPECT_FALSE(demos.OpenWithShell(u"SNone", tell));
    EXPECT_FALSE(demos.OpenWithShell(u"CGone", tell));
    EXPECT_FALSE(demos.OpenWithShell(u"CEscape", tell));
    // An empty key matches no row and is reported as a failure like any unknown one.
    EXPECT_FALSE(demos.OpenWithShell(u"", tell));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(told, (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(DemoFolder, AMalformedOrMissingTableAnswersFalse) {
    CaaResFileVector demos;
    // Two columns: refused, but the rows that were read stay available.
    EXPECT_FALSE(demos.Load(kTwoColumns, kFolder));
    EXPECT_EQ(demos.GetRowCount(), 2);
    EXPECT_EQ(demos.FindRow(u"sbuild"), 1);
    // The file named in the second column does exist, but the row has no third column to take a
    // file from.
    EXPECT_TRUE(demos.GetFile(1).IsEmpty());

    EXPECT_FALSE(demos.Load(kMissing, kFolder));
    // The failed load also discards the two rows kept from the previous table.
    EXPECT_EQ(demos.GetRowCount(), 0);
    EXPECT_EQ(demos.FindRow(u"SRun"), -1);
    // The outcome callback is optional; null is accepted.
    EXPECT_FALSE(demos.OpenWithShell(u"SRun", nullptr));
    EXPECT_TRUE(opened.empty());

    // Loading again starts from nothing.
    ASSERT_TRUE(demos.Load(kTable, kFolder));
    EXPECT_EQ(demos.GetRowCount(), 4);
}

TEST(CaaDocManager, PromptCanBeResizedAndCancelKeepsTheName) {
    FileDialogRequest seen;
    INT_PTR answer = IDOK;
    FileDialogHook previous = SetFileDialogHook([&](FileDialogRequest& r) {
        // Copied before the result is written, so seen holds the request just as the manager made
        // it.
        seen = r;
        // Filled in on cancel too, so the second prompt shows that the answer decides and not the
        // presence of a result.
        r.result = u"/data/run2.upx";
        return answer;
    });
    CaaDocManager manager;
    std::u16string name = u"run1.upx";
    EXPECT_TRUE(manager.DoPromptFileName(name, AFX_IDS_SAVEFILE, OFN_PATHMUSTEXIST, FALSE, nullptr));
    EXPECT_EQ(name, u"/data/run2.upx");
    EXPECT_EQ(seen.title, u"Save As");
    EXPECT_EQ(seen.fileName, u"run1.upx");
    EXPECT_FALSE(seen.open);
    // The caller passed only OFN_PATHMUSTEXIST; the manager has to add resizing, the overwrite
    // question and the hidden read-only box itself.
    const DWORD wanted = OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    EXPECT_EQ(seen.flags & wanted, wanted);

    // The hook captured answer by reference, so the next prompt returns the new value.
    answer = IDCANCEL;
    EXPECT_FALSE(manager.DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_FILEMUSTEXIST, TRUE, nullptr));
    EXPECT_EQ(name, u"/data/run2.upx");
    EXPECT_EQ(seen.title, u"Open");
    EXPECT_TRUE(seen.flags & OFN_ENABLESIZING);
    // The hook refers to locals of this test and must be gone before they are.
    SetFileDialogHook(previous);
}
