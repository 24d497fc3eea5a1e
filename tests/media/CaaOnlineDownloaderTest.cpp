/*
 * Exercises the way an online sample index and its files travel from a web address into the cache
 * folder, with a local HTTP server as the web. A test puts pages on the server, calls GetIndex
 * through the fixture and compares the cache folder and the downloader's current index with what
 * it expects. With automatic download on, a worker does the fetching, so a test waits for it
 * before it looks at the files. The refresh flag is shared with the downloader, which clears it
 * after a fetch, so a test sets it again to have the web asked once more.
 */
#include "media/CaaOnlineDownloader.h"

#include "tests/core/TestHttpServer.h"
#include "tests/media/OnlineCacheFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr DWORD kWorkerWaitMs = 20000;

// Binary mode keeps line ends as stored. A file that cannot be opened gives an empty string, so
// comparing with a non-empty text also proves that the file exists.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code passed in, a folder that does not exist gives an empty list instead of
    // an exception.
    for (auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (!entry.is_directory())
            names.push_back(fs::relative(entry.path(), folder).string());
    // Directory order is unspecified, so the names are sorted to be comparable. The order is by
    // byte value: "Motion/b.dat" comes before "a.dat".
    std::sort(names.begin(), names.end());
    return names;
}

class OnlineDownloaderTest : public OnlineCacheFixture {
protected:
    // Stands for a server that does not answer. Copying char by char into UTF-16 is right only
    // because the address is plain ASCII.
    std::u16string Unreachable() const {
        std::string url = "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/index.txt";
        return std::u16string(url.begin(), url.end());
    }
    bool GetIndex(CaaOnlineIndex& out, std::u16string_view first, std::u16string_view second) {
        return m_downloader.GetIndex(out, -1, first, second, u"upexs", u"index.txt", &m_refresh);
    }
    // An ASSERT inside a helper leaves only the helper: after a timeout the test is marked failed,
    // but its next lines still run.
    void WaitForWorker() { ASSERT_TRUE(m_downloader.WaitForBody(kWorkerWaitMs)); }

    TestHttpServer m_server;
    CaaOnlineDownloader m_downloader;
    std::atomic<bool> m_refresh{true};
};

} // namespace

TEST_F(OnlineDownloaderTest, WorkerFallsBackToTheSecondAddress) {
    // An entry with '@' is relative to the folder of the index's own address, here /second/. The
    // ;FOLDER; line puts the entries after it in a sub-folder of the cache.
    m_server.SetPage("/second/index.txt", "uPEXIndex\r\n1.01\r\nSpring\r\n"
                                          "a.dat,@a.dat\r\n"
                                          ";FOLDER;Motion\r\n"
                                          "b.dat,@sub/b.dat\r\n");
    m_server.SetPage("/second/a.dat", "AAA");
    m_server.SetPage("/second/sub/b.dat", "BBB");
    m_downloader.m_pauseMs = 0;

    CaaOnlineIndex out;
    // Nothing cached yet: no index now, the worker fetches it.
    EXPECT_FALSE(GetIndex(out, Unreachable(), m_server.Url("/second/index.txt")));
    EXPECT_TRUE(out.m_files.empty());
    WaitForWorker();

    // rfind with position 0 is a starts-with test: only the signature of the cached copy matters
    // here.
    EXPECT_EQ(FileText(CacheFolder() + "/index.txt").rfind("uPEXIndex", 0), 0u);
    const CaaOnlineIndex* current = m_downloader.CurrentIndex();
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(current->m_files.size(), 2u);
    EXPECT_EQ(current->m_files[0].m_address, m_server.Url("/second/a.dat"));
    // Address and local place are independent: "@sub/b.dat" gives /second/sub/b.dat on the server,
    // while the file is stored as Motion/b.dat after the folder line.
    EXPECT_EQ(current->m_files[1].m_address, m_server.Url("/second/sub/b.dat"));
    for (const CaaOnlineFile& file : current->m_files) {
        EXPECT_TRUE(file.m_present.load());
        EXPECT_FALSE(file.m_downloading.load());
    }
    EXPECT_EQ(FileText(CacheFolder() + "/a.dat"), "AAA");
    EXPECT_EQ(FileText(CacheFolder() + "/Motion/b.dat"), "BBB");
    EXPECT_TRUE(m_downloader.HasNewIndex()); // there was no cached copy to show it

    // The next call answers at once from the cached copy.
    EXPECT_TRUE(GetIndex(out, Unreachable(), m_server.Url("/second/index.txt")));
    EXPECT_EQ(out.m_title, u"Spring");
    EXPECT_EQ(out.m_files.size(), 2u);
    WaitForWorker();
}

// With m_autoDownload off the index is fetched within the GetIndex call itself, so the result is
// there on return and no thread is left to wait for.
TEST_F(OnlineDownloaderTest, WithoutAutomaticDownloadTheIndexIsFetchedAtOnce) {
    m_server.SetPage("/second/index.txt", "uPEXIndex\n1.00\nSpring\na.dat,@a.dat\n");
    m_downloader.m_autoDownload = false;

    CaaOnlineIndex out;
    EXPECT_TRUE(GetIndex(out, Unreachable(), m_server.Url("/second/index.txt")));
    EXPECT_FALSE(m_downloader.HasThread());
    ASSERT_EQ(out.m_files.size(), 1u);
    EXPECT_EQ(out.m_files[0].m_address, m_server.Url("/second/a.dat"));
    EXPECT_TRUE(fs::exists(CacheFolder() + "/index.txt"));
    EXPECT_FALSE(fs::exists(CacheFolder() + "/a.dat")); // samples come when chosen

    // Neither address answers: no index and nothing is written.
    TempDir other;
    // A new, empty cache root keeps the copy stored above from answering. The listing covers the
    // whole root, so a file written in any sub-folder would show.
    SetOnlineCacheRoot(Utf8ToUtf16(other.path()));
    EXPECT_FALSE(GetIndex(out, Unreachable(), Unreachable()));
    EXPECT_TRUE(FilesBelow(other.path()).empty());
}

TEST_F(OnlineDownloaderTest, ChangedTitleDeletesTheCachedSamplesAndFetchesThemAgain) {
    m_downloader.m_pauseMs = 0;
    m_server.SetPage("/idx/index.txt", "uPEXIndex\n1.01\nOne\na.dat,@a.dat\n");
    m_server.SetPage("/idx/a.dat", "old");
    const std::u16string address = m_server.Url("/idx/index.txt");
    CaaOnlineIndex out;
    GetIndex(out, address, Unreachable());
    WaitForWorker();
    ASSERT_EQ(FileText(CacheFolder() + "/a.dat"), "old");

    // The same edition again: what is cached stays.
    m_server.SetPage("/idx/a.dat", "new");
    m_refresh = true;
    EXPECT_TRUE(GetIndex(out, address, Unreachable()));
    WaitForWorker();
    EXPECT_FALSE(m_downloader.HasNewIndex());
    EXPECT_FALSE(m_refresh.load()); // fetched from the web once; not again this run
    // The server already sends "new", but the title is still One: a sample that changed under an
    // unchanged title is not fetched again.
    EXPECT_EQ(FileText(CacheFolder() + "/a.dat"), "old");

    // A new edition: the chooser accepts it, which empties the cache, and the next fill
    // shows the new edition and fetches its samples.
    m_server.SetPage("/idx/index.txt", "uPEXIndex\n1.01\nTwo\na.dat,@a.dat\n");
    m_refresh = true;
    EXPECT_TRUE(GetIndex(out, address, Unreachable()));
    // The call answers from the cached copy, still One, while the worker finds Two on the web.
    // That difference is what HasNewIndex reports.
    EXPECT_EQ(out.m_title, u"One");
    WaitForWorker();
    ASSERT_TRUE(m_downloader.HasNewIndex());
    // Stopped before the new index is accepted, so no download can run while the cached samples
    // are being deleted.
    m_downloader.Stop();
    EXPECT_TRUE(m_downloader.AcceptNewIndex());
    EXPECT_FALSE(fs::exists(CacheFolder() + "/a.dat"));
    EXPECT_TRUE(GetIndex(out, address, Unreachable()));
    EXPECT_EQ(out.m_title, u"Two");
    WaitForWorker();
    EXPECT_EQ(FileText(CacheFolder() + "/a.dat"), "new");
}

TEST_F(OnlineDownloaderTest, SynchronousRefreshWithANewTitleEmptiesTheCache) {
    m_downloader.m_autoDownload = false;
    m_server.SetPage("/idx/index.txt", "uPEXIndex\n1.01\nOne\na.dat,@a.dat\n");
    const std::u16string address = m_server.Url("/idx/index.txt");
    CaaOnlineIndex out;
    ASSERT_TRUE(GetIndex(out, address, Unreachable()));
    // The first address's index is shown from its cached copy at the next fill.
    EXPECT_TRUE(out.m_files.empty());
    ASSERT_NE(m_downloader.CurrentIndex(), nullptr);
    ASSERT_EQ(m_downloader.CurrentIndex()->m_files.size(), 1u);
    // Copied by value, because the refresh below may replace the downloader's index and with it
    // the element.
    CaaOnlineFile sample = m_downloader.CurrentIndex()->m_files[0];
    CxxTStringStream text(u"cached");
    ASSERT_TRUE(sample.SaveText(text));

    m_server.SetPage("/idx/index.txt", "uPEXIndex\n1.01\nTwo\na.dat,@a.dat\n");
    m_refresh = true;
    ASSERT_TRUE(GetIndex(out, address, Unreachable()));
    // The saved sample is gone although only the index was fetched again: the change from One to
    // Two deleted it within the call.
    EXPECT_FALSE(sample.IsLocal());
    EXPECT_FALSE(m_refresh.load());
}

TEST_F(OnlineDownloaderTest, StopDuringADownloadLeavesNoPartialFile) {
    std::string index = "uPEXIndex\n1.01\nT\nbig.dat," + Utf16ToUtf8(m_server.Url("/partial/300000")) + "\n";
    m_server.SetPage("/idx/index.txt", index);
    CaaOnlineIndex out;
    GetIndex(out, m_server.Url("/idx/index.txt"), Unreachable());
    // Stop has to come while the sample is being fetched, so the test waits for its request to
    // reach the server and not for the worker to end.
    ASSERT_TRUE(m_server.WaitForRequest("/partial/", kWorkerWaitMs));
    const CaaOnlineIndex* current = m_downloader.CurrentIndex();
    ASSERT_NE(current, nullptr);
    // This reference is read again after Stop, so the test relies on Stop leaving the current
    // index in place.
    const CaaOnlineFile& big = current->m_files.at(0);
    EXPECT_TRUE(big.m_downloading.load());

    m_downloader.Stop();
    EXPECT_FALSE(big.m_present.load());
    EXPECT_FALSE(big.m_downloading.load());
    // The index copy with the note of where it came from, and no part of the sample.
    EXPECT_EQ(FilesBelow(CacheFolder()), (std::vector<std::string>{"index.txt", "index.txt.from"}));
}

TEST_F(OnlineDownloaderTest, CleanUpDeletesOnlyWhatTheCachedIndexLists) {
    const std::u16string address = u"http://127.0.0.1:1/index.txt";
    fs::create_directories(CacheFolder() + "/Motion");
    WriteBytes(CacheFolder() + "/a.dat", {'a'});
    WriteBytes(CacheFolder() + "/Motion/b.dat", {'b'});
    WriteBytes(CacheFolder() + "/mine.txt", {'m'});

    CleanOnlineCache(address, u"", u"upexs", u"index.txt"); // no cached index: nothing goes
    EXPECT_EQ(FilesBelow(CacheFolder()), (std::vector<std::string>{"Motion/b.dat", "a.dat", "mine.txt"}));

    CxxFileSpec copy;
    CxxTStringStream text(u"uPEXIndex\n1.01\nT\na.dat,@a.dat\n;FOLDER;Motion\nb.dat,@b.dat\n");
    // Stores the index copy that CleanOnlineCache then reads as its list: a.dat in the cache
    // folder and b.dat in Motion.
    ASSERT_TRUE(SaveOnlineIndexCopy(text, copy, address, u"upexs", u"index.txt"));
    CleanOnlineCache(address, u"", u"upexs", u"index.txt");
    // Both listed samples and the index copy itself are gone. A file the index does not name
    // stays, and so does the emptied folder.
    EXPECT_EQ(FilesBelow(CacheFolder()), std::vector<std::string>{"mine.txt"});
    EXPECT_TRUE(fs::is_directory(CacheFolder() + "/Motion"));
}

TEST_F(OnlineDownloaderTest, ACachedIndexResolvesAgainstTheAddressItCameFrom) {
    m_server.SetPage("/second/index.txt", "uPEXIndex\n1.00\nSpring\na.dat,@a.dat\n");
    m_downloader.m_autoDownload = false;
    CaaOnlineIndex fetched;
    ASSERT_TRUE(GetIndex(fetched, Unreachable(), m_server.Url("/second/index.txt")));
    ASSERT_EQ(fetched.m_files.size(), 1u);
    EXPECT_EQ(fetched.m_files[0].m_address, m_server.Url("/second/a.dat"));

    // Both servers are out of reach now: only the cached copy answers, and its relative
    // entry still points where the index came from, not at the first address.
    m_refresh = false;
    CaaOnlineIndex cached;
    ASSERT_TRUE(GetIndex(cached, Unreachable(), Unreachable()));
    ASSERT_EQ(cached.m_files.size(), 1u);
    // Resolved against the first address, "@a.dat" would point at the closed port. The stored
    // index.txt.from note keeps /second/ as the base.
    EXPECT_EQ(cached.m_files[0].m_address, m_server.Url("/second/a.dat"));

    // The clean-up at exit takes the note with the copy.
    CleanOnlineCache(Unreachable(), Unreachable(), u"upexs", u"index.txt");
    EXPECT_TRUE(FilesBelow(CacheFolder()).empty());
}
