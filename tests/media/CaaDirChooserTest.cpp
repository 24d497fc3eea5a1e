/*
 * Checks how the directory chooser builds its tabs, lists files, loads thumbnails and turns a
 * selection into a path to open, using real folders on disk. The fixture writes one-byte documents
 * and plugs in a reader and a clock that share two globals, so elapsed time depends only on the
 * number of reads. The tests set the chooser's fields directly and then follow one order:
 * BuildTabs picks the current tab, FillEntries lists it, and Accept acts on the selected entry.
 * The online test adds a local HTTP server and the cache folder, and there the listing and the
 * chosen sample both come through the downloader.
 */
#include "media/CaaDirChooser.h"

#include "media/CaaOnlineDownloader.h"
#include "media/CaaPic.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/core/TestHttpServer.h"
#include "tests/media/OnlineCacheFixture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Documents are files whose first byte is 'D'; 'P' documents carry a thumbnail. Every read
// costs the fake clock 30 ms.
DWORD g_now = 0;
// Counts refused files as well as accepted ones. It is a global, so SetUp has to clear it for each
// test.
int g_reads = 0;

// The result and the picture together give three outcomes: false makes the chooser drop the entry,
// true with the picture untouched keeps the default icon, and true with a picture replaces that
// icon.
bool ReadThumb(const CxxTString& path, CaaPic*& picture, bool fromWeb) {
    EXPECT_FALSE(fromWeb);
    ++g_reads;
    // Time moves before the file is judged, so a refused file uses up as much of a tick as a
    // document.
    g_now += 30;
    std::vector<unsigned char> bytes = ReadBytes(Utf16ToUtf8(path));
    // The emptiness test has to come first, because an empty or unreadable file may leave no first
    // byte to look at.
    if (bytes.empty() || (bytes[0] != 'D' && bytes[0] != 'P'))
        return false;
    if (bytes[0] == 'P') {
        // The new picture is handed out through the reference and is not freed here.
        picture = new CaaPic;
        picture->m_frame = {0, 0, 64, 40};
    }
    return true;
}

// Counts reported fetch failures, so a test can tell a refused Accept that informed the user from
// a silent one.
class RecordingChooser : public CaaDirChooser {
public:
    int failures = 0;

protected:
    void ReportFetchFailure(const CaaDirObj&) override { ++failures; }
};

// Keeps the order of the list, so comparing the result checks sorting as well as content.
std::vector<std::u16string> Captions(const CaaDirObjV& list) {
    std::vector<std::u16string> out;
    for (const CaaDirObj* entry : list)
        out.push_back(entry->m_caption);
    return out;
}

// The chooser is declared last and therefore destroyed first, while the table and the strings
// whose addresses it was given still exist.
class ChooserLogic : public OnlineCacheFixture {
protected:
    void SetUp() override {
        OnlineCacheFixture::SetUp();
        g_now = 0;
        g_reads = 0;
        root = Dir().path() + "/data";
        for (const char* folder :
             {"user", "New", "Samples/data/deeper", "Samples/Models", "Samples/movies", "Samples/Set-up"})
            fs::create_directories(root + "/" + folder);
        for (const char* file : {"user/mine.jsm", "New/blank.jss", "New/tools.jsm", "Samples/root.jsm",
                                 "Samples/data/d1.jsm", "Samples/data/deeper/d2.jsm", "Samples/Models/m1.jss",
                                 "Samples/movies/v.jsm", "Samples/Set-up/s.jsm"})
            WriteBytes(root + "/" + file, {'D'});
        chooser.m_userFolder = Folder("user");
        chooser.m_templateFolder = Folder("New");
        chooser.m_sampleRoot = Folder("Samples");
        chooser.m_tabTexts = table;
        chooser.m_reader = ReadThumb;
        // Reads the global on each call, so a test that assigns g_now also moves the chooser's
        // time.
        chooser.m_clock = [] { return g_now; };
        // As the application sets them: no "Show at start" box, no "(Blank)" cell.
        const bool options[7] = {true, false, true, true, true, false, true};
        // Tests change single entries afterwards: setting index 5 brings the "(Blank)" cell back,
        // and clearing index 4 takes the user's tab away.
        std::copy(std::begin(options), std::end(options), chooser.m_options);
    }
    // The folder need not exist; one test passes absent names on purpose.
    CxxFileSpec Folder(const std::string& name) const {
        CxxFileSpec spec(Utf8ToUtf16(root + "/" + name));
        spec.UpdateDisplayName();
        return spec;
    }
    // Meaningful only after BuildTabs, which sets the tab count.
    std::vector<std::u16string> Tabs() const {
        std::vector<std::u16string> out;
        for (int tab = 0; tab < chooser.m_tabCount; ++tab)
            out.push_back(chooser.TabCaption(tab));
        return out;
    }
    // FillEntries works from the current tab, so the index is set first; the selection comes last
    // because it refers to the new list. The index must be that of a tab BuildTabs made.
    void ShowTab(int tab) {
        chooser.m_currentTab = tab;
        chooser.FillEntries();
        chooser.m_entries.SetSelection(0);
    }

    std::string root;
    CxxTString dataName = u"Data", dataCaption = u"Sample data", dataHelp = u"Select a data file.";
    CxxTString onlineHelp = u"Downloading files...", empty;
    // A row with a name applies to the folder of that name regardless of case: "Data" gives the
    // folder "data" its caption and help text. The chooser receives a bare pointer without a
    // length, so the row of zero and nulls marks the end.
    CaaDirTabText table[4] = {{CaaDirChooser::kUserDocs, nullptr, nullptr, &empty},
                              {CaaDirChooser::kSamples, &dataName, &dataCaption, &dataHelp},
                              {CaaDirChooser::kOnline, nullptr, nullptr, &onlineHelp},
                              {0, nullptr, nullptr, nullptr}};
    RecordingChooser chooser;
};

} // namespace

// Folders sort by their own names, not their captions. Plain character order would put Models and
// Set-up before data, and sorting by caption would put "Sample data" after movies.
TEST_F(ChooserLogic, SampleRootWithFilesComesFirstThenItsFoldersWithoutRegardToCase) {
    chooser.BuildTabs();
    EXPECT_EQ(Tabs(), (std::vector<std::u16string>{u"My Documents", u"New", u"Samples", u"Sample data",
                                                   u"Models", u"movies", u"Set-up"}));
    EXPECT_EQ(chooser.m_currentTab, 0);
    EXPECT_TRUE(chooser.HasDocumentTabs());

    ShowTab(2); // the root itself: only its own files
    EXPECT_EQ(Captions(chooser.m_entries), std::vector<std::u16string>{u"root.jsm"});
    EXPECT_TRUE(chooser.m_helpText.empty());
    ShowTab(3); // a sub-folder: everything below it
    EXPECT_EQ(Captions(chooser.m_entries), (std::vector<std::u16string>{u"d1.jsm", u"d2.jsm"}));
    EXPECT_EQ(chooser.m_helpText, u"Select a data file.");
    EXPECT_TRUE(chooser.m_relayoutNeeded);
    EXPECT_EQ(chooser.m_currentKind, CaaDirChooser::kSamples);
    // Filling a tab records its kind and its folder's name as on disk, not the caption. BuildTabs
    // uses the same two fields to find the tab to open on.
    EXPECT_EQ(chooser.m_currentFolderName, u"data");

    // A sample root without files of its own has only its folders' tabs.
    fs::remove(root + "/Samples/root.jsm");
    chooser.BuildTabs();
    // Rebuilding replaces the earlier tabs instead of adding to them: seven less the root's own
    // tab leaves six, and "Sample data" moves from index 3 to 2.
    EXPECT_EQ(chooser.m_tabCount, 6);
    EXPECT_EQ(chooser.TabCaption(2), u"Sample data");
}

TEST_F(ChooserLogic, AFolderWithNothingToOpenHasNoTab) {
    // Empty, holding only a hidden file, or only hidden files further down: no tab. A
    // document further down is enough for one.
    fs::create_directories(root + "/Samples/Bare");
    fs::create_directories(root + "/Samples/Kept/.hidden");
    WriteBytes(root + "/Samples/Kept/.keep", {'D'});
    // The file's own name is not hidden, only its folder's is, so the search must not descend into
    // hidden folders.
    WriteBytes(root + "/Samples/Kept/.hidden/inside.jsm", {'D'});
    fs::create_directories(root + "/Samples/Deep/one/two");
    WriteBytes(root + "/Samples/Deep/one/two/d.jsm", {'D'});
    chooser.BuildTabs();
    EXPECT_EQ(Tabs(), (std::vector<std::u16string>{u"My Documents", u"New", u"Samples", u"Sample data",
                                                   u"Deep", u"Models", u"movies", u"Set-up"}));
    // A hidden file in the sample root does not make the root a tab of its own.
    fs::remove(root + "/Samples/root.jsm");
    // The content is that of a document, so only the leading dot can keep it from counting.
    WriteBytes(root + "/Samples/.keep", {'D'});
    chooser.BuildTabs();
    EXPECT_EQ(chooser.TabCaption(2), u"Sample data");
}

TEST_F(ChooserLogic, OpensOnTheRememberedKindAndFolder) {
    struct Case {
        int kind;
        const char16_t* folder;
        int tab;
    } cases[] = {
        // Without an online tab: the templates come before the samples and the user's tab.
        {CaaDirChooser::kSamples, u"Models", 4}, {CaaDirChooser::kSamples, u"nothing", 2},
        {CaaDirChooser::kSamples, u"", 2},       {CaaDirChooser::kNew, u"", 1},
        {CaaDirChooser::kOnline, u"", 1},        {CaaDirChooser::kUserDocs, u"", 0},
    };
    for (const Case& c : cases) {
        // Both fields are set on every pass, so no case depends on what the previous one left.
        // "Models" is found at index 4, while the unknown name "nothing" falls back to the first
        // sample tab, index 2.
        chooser.m_currentKind = c.kind;
        chooser.m_currentFolderName = c.folder;
        chooser.BuildTabs();
        EXPECT_EQ(chooser.m_currentTab, c.tab) << c.kind << " " << Utf16ToUtf8(c.folder);
    }
    // Without a user tab the first fallback is the templates, before the samples.
    chooser.m_options[4] = false;
    chooser.m_currentKind = CaaDirChooser::kUserDocs;
    chooser.BuildTabs();
    // Compared by caption, because the indexes shift once the user's tab is gone.
    EXPECT_EQ(chooser.TabCaption(chooser.m_currentTab), u"New");
}

TEST_F(ChooserLogic, WithoutAnyFolderThereIsNothingToChooseFrom) {
    chooser.m_userFolder = Folder("absent-user");
    chooser.m_templateFolder = Folder("absent-new");
    chooser.m_sampleRoot = Folder("absent-samples");
    chooser.BuildTabs();
    EXPECT_FALSE(chooser.HasDocumentTabs());
    EXPECT_EQ(chooser.m_tabCount, 0);
    // Filling must also work with no tab at all and leave an empty list.
    chooser.FillEntries();
    EXPECT_TRUE(chooser.m_entries.empty());
    // Leaves the same result as accepting the "(Blank)" cell: no path, and not a template.
    chooser.ChooseNothing();
    EXPECT_TRUE(chooser.m_resultPath.empty());
    EXPECT_FALSE(chooser.m_openAsTemplate);
}

TEST_F(ChooserLogic, ThumbnailsArriveAFewAtATimeAndNonDocumentsLeave) {
    // Indexes 0, 3 and 6 get a thumbnail; the other six documents do not.
    for (int i = 0; i < 9; ++i)
        WriteBytes(root + "/New/doc" + std::to_string(i) + ".jsm",
                   {static_cast<unsigned char>(i % 3 == 0 ? 'P' : 'D')});
    WriteBytes(root + "/New/notes.txt", {'x'});
    chooser.m_options[5] = true; // with the "(Blank)" cell
    chooser.m_currentKind = CaaDirChooser::kNew;
    chooser.BuildTabs();
    chooser.FillEntries();
    // Listing does not look at content, so notes.txt is still present until its read is refused.
    ASSERT_EQ(chooser.m_entries.size(), 13u); // (Blank), 2 templates, 9 documents, notes.txt
    EXPECT_EQ(chooser.m_entries[0]->m_caption, u"(Blank)");

    // Each read costs 30 ms: a tick reads until more than 100 ms have gone, so four files.
    chooser.ResetIcons();
    EXPECT_EQ(g_reads, 4);
    // Starts at one because ResetIcons has already done the first round of reading. The limit of
    // 20 ends the loop should the pending flag never clear.
    int ticks = 1;
    while (chooser.m_thumbnailsPending && ticks < 20) {
        chooser.LoadThumbnails();
        ++ticks;
    }
    EXPECT_EQ(g_reads, 12);
    EXPECT_EQ(ticks, 4); // three ticks of reading, one to find nothing left
    EXPECT_EQ(chooser.m_entries.size(), 12u);
    int pictures = 0, icons = 0;
    for (const CaaDirObj* entry : chooser.m_entries) {
        EXPECT_NE(entry->m_caption, u"notes.txt");
        // The default icon is one shared object recognised by its address. The nine entries
        // showing it are six documents, two templates and "(Blank)", which is never read.
        pictures += entry->HasPicture() && entry->m_picture != &chooser.m_defaultIcon;
        icons += entry->m_picture == &chooser.m_defaultIcon;
    }
    EXPECT_EQ(pictures, 3);
    EXPECT_EQ(icons, 9) << "documents without a thumbnail keep the icon";

    // The clock may wrap around between two reads.
    g_now = 0xFFFFFFF0u;
    chooser.ResetIcons();
    EXPECT_EQ(g_reads, 16);
}

// A user's document is opened as itself, while a sample is opened as a template.
TEST_F(ChooserLogic, TheChoiceTellsHowToOpen) {
    chooser.m_options[5] = true;
    chooser.BuildTabs();
    ShowTab(0);
    chooser.m_entries.SetSelection(1);
    EXPECT_EQ(chooser.Accept(), CaaDirChooser::Choice::Open);
    EXPECT_EQ(Utf16ToUtf8(chooser.m_resultPath), root + "/user/mine.jsm");
    EXPECT_FALSE(chooser.m_openAsTemplate);

    ShowTab(4);
    chooser.m_entries.SetSelection(1);
    chooser.Accept();
    EXPECT_EQ(Utf16ToUtf8(chooser.m_resultPath), root + "/Samples/Models/m1.jss");
    EXPECT_TRUE(chooser.m_openAsTemplate);

    // The previous choice left a path and the template flag set, so Accept has to clear both.
    chooser.m_entries.SetSelection(0); // (Blank): a new document
    EXPECT_EQ(chooser.Accept(), CaaDirChooser::Choice::Open);
    EXPECT_TRUE(chooser.m_resultPath.empty());
    EXPECT_FALSE(chooser.m_openAsTemplate);

    chooser.m_entries.SetSelection(-1);
    EXPECT_EQ(chooser.Accept(), CaaDirChooser::Choice::Stay);
}

TEST_F(ChooserLogic, OnlineTabShowsTheIndexAndFetchesTheChosenSample) {
    TestHttpServer server;
    // intro.jsm stands before any folder line and so belongs to none; ramp.jsm is in Motion and
    // cup.jsm in Heat. The server gets no page for cup.jsm's address, which makes its download
    // fail.
    server.SetPage("/idx/index.txt", "uPEXIndex\n1.01\nT\nintro.jsm,@intro.jsm\n;FOLDER;Motion\n"
                                     "ramp.jsm,@ramp.jsm\n;FOLDER;Heat\ncup.jsm,@missing.jsm\n");
    server.SetPage("/idx/ramp.jsm", "P");
    CaaOnlineDownloader downloader;
    downloader.m_autoDownload = false;
    std::atomic<bool> refresh{true};
    // Counts the index's folders from zero, so 1 is Heat. The chooser holds its address, and
    // assigning to it later is enough to switch folders at the next fill.
    int onlineFolder = 1;
    chooser.m_onlineAllowed = true;
    chooser.m_downloader = &downloader;
    chooser.m_onlineFolder = &onlineFolder;
    chooser.m_refresh = &refresh;
    chooser.m_firstAddress = server.Url("/idx/index.txt");
    chooser.m_secondAddress = u"http://127.0.0.1:1/index.txt";
    chooser.m_subFolder = u"upexs";
    chooser.m_indexName = u"index.txt";
    chooser.m_currentKind = CaaDirChooser::kOnline;
    chooser.BuildTabs();
    // The online tab follows the seven local ones, which take indexes 0 to 6.
    ASSERT_EQ(chooser.m_currentTab, 7);
    EXPECT_EQ(chooser.TabCaption(7), u"Online");

    // The first fill fetches the index; the cached copy is what the next fill shows.
    chooser.FillEntries();
    EXPECT_TRUE(chooser.m_entries.empty());
    chooser.FillEntries();
    EXPECT_TRUE(chooser.m_helpText.empty());
    // The chosen folder's files are listed together with those outside any folder, sorted by name.
    EXPECT_EQ(Captions(chooser.m_entries), (std::vector<std::u16string>{u"cup.jsm", u"intro.jsm"}));
    EXPECT_EQ(chooser.m_folderMenu, (std::vector<CxxTString>{u"All files", u"Motion", u"Heat"}));
    // "All files" takes the first place in the menu, so the checked position is the folder number
    // plus one. Folders keep the order of the index, Motion before Heat.
    EXPECT_EQ(chooser.m_folderMenuChecked, 2);

    // Not downloaded yet, and its address does not answer: the user is told and stays.
    chooser.m_entries.SetSelection(0);
    EXPECT_EQ(chooser.Accept(), CaaDirChooser::Choice::Stay);
    EXPECT_EQ(chooser.failures, 1);

    onlineFolder = 0;
    chooser.FillEntries();
    ASSERT_EQ(Captions(chooser.m_entries), (std::vector<std::u16string>{u"intro.jsm", u"ramp.jsm"}));
    chooser.m_entries.SetSelection(1);
    EXPECT_EQ(chooser.Accept(), CaaDirChooser::Choice::Open);
    // The index's folder becomes a sub-folder of the cache, and the result is the local copy, not
    // the address.
    EXPECT_EQ(Utf16ToUtf8(chooser.m_resultPath), CacheFolder() + "/Motion/ramp.jsm");
    EXPECT_TRUE(chooser.m_openAsTemplate);
    EXPECT_EQ(ReadBytes(CacheFolder() + "/Motion/ramp.jsm"), std::vector<unsigned char>{'P'});
}
