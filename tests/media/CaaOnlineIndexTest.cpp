/*
 * Checks how the text of an online index becomes a list of folders, files, web addresses and cache
 * paths, and what may then be done with those paths on disk. Most tests pass a text through the
 * fixture's Parse and look at m_files and m_folders. Others put files and links into the cache
 * folder first and then see what SaveText, IsLocal and the deleting calls make of them. One test
 * takes the longer way, from the local server through the downloader and its cached copy, to
 * compare both readings of the same index.
 */
#include "media/CaaOnlineIndex.h"

#include "media/CaaOnlineDownloader.h"

#include "tests/common/TestSupport.h"
#include "tests/core/TestHttpServer.h"
#include "tests/media/OnlineCacheFixture.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class OnlineIndexTest : public OnlineCacheFixture {
protected:
    // Without an address there is no base for relative entries. The cache name is the same for all
    // tests, so the paths can be compared with CacheFolder().
    bool Parse(CaaOnlineIndex& index, const std::u16string& text, const char16_t* address = nullptr) {
        CxxTStringStream stream(text);
        return index.Parse(stream, address, u"upexs");
    }
};

} // namespace

TEST_F(OnlineIndexTest, AcceptsOnlyKnownSignaturesAndVersions) {
    struct Case {
        const char16_t* header;
        bool accepted;
    } cases[] = {
        {u"upexindex\n1.00\nT\n", true},
        {u"  VEXLORAINDEX \r\n 1.01 \r\nT\r\n", true},
        {u"\uFEFFuPEXIndex\n1.01\nT\n", true},
        {u"uPEXIndex\n1.0\nT\n", false},
        {u"uPEXIndex\n1.000\nT\n", false},
        {u"uPEXIndex\n1.02\nT\n", false},
        {u"SomeIndex\n1.00\nT\n", false},
        {u"uPEXIndex\n1.00\n", true}, // the title line is the last, without a line end
        {u"uPEXIndex\n1.00", false},  // no title line at all
    };
    for (const Case& c : cases) {
        CaaOnlineIndex index;
        std::u16string text = std::u16string(c.header);
        // Only a header that ends in a line feed gets an entry line. After "uPEXIndex\n1.00\n"
        // that line is the third and so is read as the title; "uPEXIndex\n1.00" stays as it is and
        // has no third line.
        if (text.back() == u'\n')
            text += u"a,http://h/a\n";
        bool ok = Parse(index, text);
        EXPECT_EQ(ok, c.accepted) << Narrow(c.header);
    }
}

TEST_F(OnlineIndexTest, FilesBelongToFoldersByPosition) {
    CaaOnlineIndex index;
    ASSERT_TRUE(Parse(index, u"uPEXIndex\n1.01\nEdition 1\n"
                             u"top,http://h/top\n"
                             u"\n"
                             u"  ; a comment line\n"
                             u";FOLDER;Motion\n"
                             u"ramp,http://h/ramp\n"
                             u"fall,http://h/fall\n"
                             u";folder\n" // no name: ignored
                             u";Folder;Heat\n"
                             u"cup,http://h/cup,extra\n"
                             u"no comma here\n"));
    EXPECT_EQ(index.m_title, u"Edition 1");
    ASSERT_EQ(index.m_folders.size(), 2u);
    ASSERT_EQ(index.m_files.size(), 4u);
    // Ranges are pairs of indexes into m_files, the second one past the end. The files are top,
    // ramp, fall, cup, so the root has 0 to 1, Motion 1 to 3 and Heat 3 to 4.
    EXPECT_EQ(index.GetRootRange(), std::make_pair(0, 1));
    EXPECT_EQ(index.GetFolderRange(0), std::make_pair(1, 3));
    EXPECT_EQ(index.GetFolderRange(1), std::make_pair(3, 4));
    // A folder number that does not exist, below zero or past the last, means all files.
    EXPECT_EQ(index.GetFolderRange(-1), std::make_pair(0, 4));
    EXPECT_EQ(index.GetFolderRange(2), std::make_pair(0, 4));
    EXPECT_EQ(index.m_files[3].m_name, u"cup");
    // A second comma ends the address, so ",extra" is not part of it.
    EXPECT_EQ(index.m_files[3].m_address, u"http://h/cup");
    EXPECT_EQ(index.m_currentFolder, -1);

    // Root files lie in the cache folder, folder files in a sub-folder of it.
    EXPECT_EQ(Native(index.m_files[0]), CacheFolder() + "/top");
    EXPECT_EQ(Native(index.m_files[1]), CacheFolder() + "/Motion/ramp");
    EXPECT_EQ(Native(index.m_files[3]), CacheFolder() + "/Heat/cup");

    CaaOnlineIndex flat;
    ASSERT_TRUE(Parse(flat, u"uPEXIndex\n1.00\nT\na,http://h/a\nb,http://h/b\n"));
    // Without any folder line the root range is empty, although both files lie in the cache folder
    // itself. They are reached through -1.
    EXPECT_EQ(flat.GetRootRange(), std::make_pair(0, 0));
    EXPECT_EQ(flat.GetFolderRange(-1), std::make_pair(0, 2));
}

TEST_F(OnlineIndexTest, RelativeAddressesUseTheLatestBase) {
    CaaOnlineIndex index;
    ASSERT_TRUE(Parse(index,
                      u"uPEXIndex\n1.01\nT\n"
                      u"first,@first.dat\n"
                      u"@ https://cdn.example.org/set/ \n"
                      u"second,@ second.dat\n"
                      u"@https://www.example.com/own/\n" // the maker's own site: no base
                      u"mid,@mid.dat\n"
                      u"@https://mirror.example.net/x/\n"
                      u"third,@third.dat\n"
                      u"plain,https://elsewhere.example/plain.dat\n",
                      u"http://host.example/samples/index.txt"));
    ASSERT_EQ(index.m_files.size(), 5u);
    // Until a base line comes, the base is the index's address up to its last slash. A line of '@'
    // and an address without a comma replaces it for the entries after it, and blanks around the
    // address or after '@' are dropped.
    EXPECT_EQ(index.m_files[0].m_address, u"http://host.example/samples/first.dat");
    EXPECT_EQ(index.m_files[1].m_address, u"https://cdn.example.org/set/second.dat");
    EXPECT_EQ(index.m_files[2].m_address, u"https://cdn.example.org/set/mid.dat");
    EXPECT_EQ(index.m_files[3].m_address, u"https://mirror.example.net/x/third.dat");
    EXPECT_EQ(index.m_files[4].m_address, u"https://elsewhere.example/plain.dat");

    CaaOnlineIndex noAddress;
    ASSERT_TRUE(Parse(noAddress, u"uPEXIndex\n1.01\nT\na,@a.dat\n"));
    // With no base at all the '@' is still taken off and the rest is kept as it stands.
    EXPECT_EQ(noAddress.m_files[0].m_address, u"a.dat");
}

// An entry is dropped whole when its name holds a path separator, a colon or a control character,
// is "." or "..", or consists of quotes alone. Names are not repaired into something usable.
TEST_F(OnlineIndexTest, HostileNamesNeverBecomePaths) {
    // One more than the limit: 256 letters are dropped, while the 255 letters of the ok-long entry
    // are kept.
    std::u16string longName(256, u'n');
    CaaOnlineIndex index;
    ASSERT_TRUE(Parse(index, u"uPEXIndex\n1.01\nT\n"
                             u"..\\x,http://h/1\n"
                             u"/etc/x,http://h/2\n"
                             u"a/b,http://h/3\n"
                             u"..,http://h/4\n"
                             u".,http://h/5\n"
                             u"c:x,http://h/6\n"
                             u"tab\there,http://h/7\n"
                             u"\"\",http://h/8\n" +
                                 longName + u",http://h/9\n" + std::u16string(255, u'k') +
                                 u",http://h/ok-long\n"
                                 u";FOLDER;..\n"
                                 u"inroot,http://h/ok-root\n"
                                 u";FOLDER;a\\b\n"
                                 u"stillroot,http://h/ok-root2\n"));
    // Of twelve entries the nine with such names go. The two after the refused folder lines stay,
    // because a refused folder does not take its files with it; they count as root files.
    ASSERT_EQ(index.m_files.size(), 3u);
    EXPECT_EQ(index.m_files[0].m_address, u"http://h/ok-long");
    EXPECT_EQ(index.m_files[1].m_address, u"http://h/ok-root");
    EXPECT_EQ(index.m_files[2].m_address, u"http://h/ok-root2");
    EXPECT_TRUE(index.m_folders.empty());
    // The slash belongs to the prefix: without it a neighbouring folder whose name only begins
    // like the cache folder's would pass.
    for (const CaaOnlineFile& file : index.m_files)
        EXPECT_EQ(Native(file).rfind(CacheFolder() + "/", 0), 0u) << Native(file);
}

TEST_F(OnlineIndexTest, NothingIsWrittenOrDeletedOutsideTheCache) {
    // A folder of the cache that is a link to a place outside it, as another program or an
    // earlier edition of the cache might have left it.
    fs::create_directories(CacheFolder());
    fs::create_directories(Outside());
    WriteBytes(Outside() + "/victim", {'v'});
    // Two ways out of the cache are covered: a linked folder, so that a plain name leads outside,
    // and a linked file in the cache folder itself.
    fs::create_symlink(Outside(), CacheFolder() + "/Motion");
    fs::create_symlink(Outside() + "/victim", CacheFolder() + "/linked");

    CaaOnlineIndex index;
    ASSERT_TRUE(Parse(index, u"uPEXIndex\n1.01\nT\nlinked,http://h/l\nfine,http://h/f\n"
                             u";FOLDER;Motion\nvictim,http://h/v\n"));
    // Parsing keeps all three, since their names are fine. The links are noticed only when a file
    // is to be written or deleted.
    ASSERT_EQ(index.m_files.size(), 3u);
    CxxTStringStream text(u"payload");
    EXPECT_FALSE(index.m_files[0].SaveText(text));
    EXPECT_FALSE(index.m_files[2].SaveText(text));
    EXPECT_TRUE(index.m_files[1].SaveText(text));
    index.m_files.DeleteLocalFiles();
    // Still 'v': neither the refused saves nor the deletion followed a link. The links themselves
    // are left in place too, while the ordinary file "fine" is deleted.
    EXPECT_EQ(ReadBytes(Outside() + "/victim"), std::vector<unsigned char>{'v'});
    EXPECT_FALSE(fs::exists(CacheFolder() + "/fine"));
    EXPECT_TRUE(fs::is_symlink(CacheFolder() + "/linked"));

    // Addresses other than the web's are never fetched, whatever the name.
    CaaOnlineFile local;
    // Placing a file: address in the cache succeeds; it is the two download calls that refuse the
    // scheme, and they leave no file behind.
    ASSERT_TRUE(local.SetInCache(u"file:///etc/hostname", u"upexs", u"copy"));
    EXPECT_FALSE(local.DownloadNow(nullptr));
    EXPECT_FALSE(fs::exists(CacheFolder() + "/copy"));
    CxxTStringStream out;
    EXPECT_FALSE(local.DownloadText(out, nullptr));
}

// The limit counts UTF-8 bytes, not letters: 200 letters of two bytes make 400 bytes and are too
// long, although 200 is below 255.
TEST_F(OnlineIndexTest, NamesLongerThanTheFileSystemTakesAreDropped) {
    // 255 bytes is the longest file name; a non-ASCII letter takes two of them in UTF-8.
    const std::u16string tooLong(200, u'\u00E9');
    // Exactly at the limit: 127 letters of two bytes and one of a single byte make 255.
    const std::u16string longest = std::u16string(127, u'\u00E9') + u"k";
    CaaOnlineIndex index;
    ASSERT_TRUE(Parse(index, u"uPEXIndex\n1.01\nT\n" + tooLong + u",http://h/1\n" + longest +
                                 u",http://h/2\n;FOLDER;" + tooLong + u"\nstillroot,http://h/3\n"));
    ASSERT_EQ(index.m_files.size(), 2u);
    EXPECT_EQ(index.m_files[0].m_address, u"http://h/2");
    EXPECT_EQ(index.m_files[1].m_address, u"http://h/3");
    // The folder name is measured like a file name, so its line is ignored and stillroot stays a
    // root file.
    EXPECT_TRUE(index.m_folders.empty());
    // Every name the index keeps can be stored.
    CxxTStringStream text(u"payload");
    EXPECT_TRUE(index.m_files[0].SaveText(text));
    EXPECT_TRUE(index.m_files[0].IsLocal());
}

TEST_F(OnlineIndexTest, ALineWithANulIsSkippedAlone) {
    using namespace std::string_literals;
    TestHttpServer server;
    // The s suffix keeps the NULs, where a plain literal would end after "b". The NUL falls in
    // turn in a name, an address, a base line and a folder line; only the entries a and e have
    // none.
    server.SetPage("/idx/index.txt", "uPEXIndex\n1.01\nT\na,@a\nb\0c,@b\nd,@d\0x\r\n@http://evil/\0\n"
                                     ";FOLDER;M\0\ne,@e\n"s);
    CaaOnlineDownloader downloader;
    downloader.m_autoDownload = false;
    std::atomic<bool> refresh{true};
    const std::u16string address = server.Url("/idx/index.txt");
    // Cuts off "index.txt" but keeps the slash, which gives the base the entries should resolve
    // against.
    const std::u16string base = address.substr(0, address.rfind(u'/') + 1);
    // The first look reads the web's text, the second the cached copy of it.
    CaaOnlineIndex fromCache;
    ASSERT_TRUE(downloader.GetIndex(fromCache, -1, address, u"", u"upexs", u"index.txt", &refresh));
    ASSERT_NE(downloader.CurrentIndex(), nullptr);
    // A copy, not a pointer, because the next GetIndex may replace the downloader's index.
    const CaaOnlineIndex fromWeb = *downloader.CurrentIndex();
    // With the flag off the second call reads the cached copy and not the web, which is the other
    // half of the comparison.
    refresh = false;
    ASSERT_TRUE(downloader.GetIndex(fromCache, -1, address, u"", u"upexs", u"index.txt", &refresh));
    // The const_cast only gives both pointers one type, which the braced list needs.
    for (const CaaOnlineIndex* index : {&fromWeb, const_cast<const CaaOnlineIndex*>(&fromCache)}) {
        SCOPED_TRACE(index == &fromWeb ? "from the web" : "from the cache");
        ASSERT_EQ(index->m_files.size(), 2u);
        EXPECT_EQ(index->m_files[0].m_address, base + u"a");
        // The address shows that the base line with the NUL was skipped, otherwise e would have
        // the other host.
        EXPECT_EQ(index->m_files[1].m_address, base + u"e");
        EXPECT_TRUE(index->m_folders.empty());
    }
}

TEST_F(OnlineIndexTest, OnlyARegularFileOfTheCacheIsADownloadedSample) {
    fs::create_directories(CacheFolder() + "/real");
    fs::create_directories(Outside());
    WriteBytes(Outside() + "/elsewhere", {'x'});
    WriteBytes(CacheFolder() + "/stored", {'s'});
    WriteBytes(CacheFolder() + "/real/inner", {'i'});
    fs::create_symlink(Outside() + "/elsewhere", CacheFolder() + "/planted");
    // This link stays within the cache and still does not count: a link is refused for being one,
    // wherever it leads.
    fs::create_symlink(CacheFolder() + "/stored", CacheFolder() + "/alias");
    fs::create_symlink(Outside(), CacheFolder() + "/Linked");
    // The same for folders: real/inner is reached through Alias and through its true name, and
    // only the second counts.
    fs::create_symlink(CacheFolder() + "/real", CacheFolder() + "/Alias");
    fs::create_directories(CacheFolder() + "/folder");
    CaaOnlineIndex index;
    ASSERT_TRUE(Parse(index, u"uPEXIndex\n1.01\nT\nstored,http://h/1\nplanted,http://h/2\nalias,http://h/3\n"
                             u"folder,http://h/4\nmissing,http://h/5\n;FOLDER;Linked\nelsewhere,http://h/6\n"
                             u";FOLDER;Alias\ninner,http://h/7\n;FOLDER;real\ninner,http://h/8\n"));
    ASSERT_EQ(index.m_files.size(), 8u);
    // In the order of the index: stored, planted, alias, folder, missing, Linked/elsewhere,
    // Alias/inner, real/inner. Besides links, a directory or an absent file is not a sample
    // either.
    const bool local[] = {true, false, false, false, false, false, false, true};
    for (std::size_t i = 0; i < index.m_files.size(); ++i)
        EXPECT_EQ(index.m_files[i].IsLocal(), local[i]) << Native(index.m_files[i]);
}

TEST_F(OnlineIndexTest, RetitledIndexEmptiesTheCacheOfBothEditions) {
    CaaOnlineIndex old, same, fresh;
    ASSERT_TRUE(Parse(old, u"uPEXIndex\n1.01\nOne\na,http://h/a\n"));
    ASSERT_TRUE(Parse(same, u"uPEXIndex\n1.01\nOne\nb,http://h/b\n"));
    ASSERT_TRUE(Parse(fresh, u"uPEXIndex\n1.01\nTwo\nb,http://h/b\n"));
    CxxTStringStream text(u"x");
    ASSERT_TRUE(old.m_files[0].SaveText(text));
    // "same" and "fresh" both list b in the cache folder, so this one file is also the one that
    // fresh sees below.
    ASSERT_TRUE(same.m_files[0].SaveText(text));

    // The new index comes first, the old one second. Only the titles decide: One and One delete
    // nothing, although the two lists differ.
    CaaOnlineIndex::ClearFilesIfRetitled(same, old);
    EXPECT_TRUE(old.m_files[0].IsLocal());
    EXPECT_TRUE(same.m_files[0].IsLocal());
    CaaOnlineIndex::ClearFilesIfRetitled(fresh, old);
    // On a new title the files of both lists go, so b, stored under the earlier title, is not
    // taken for the new edition's.
    EXPECT_FALSE(old.m_files[0].IsLocal());
    EXPECT_FALSE(fresh.m_files[0].IsLocal());
}

TEST_F(OnlineIndexTest, CacheFolderNamesAndLocalIndexCopy) {
    CxxTString folder;
    ASSERT_TRUE(OnlineCacheFolder(folder, u"upexs"));
    EXPECT_EQ(CxxFileSpec(folder).GetNativePath(), CacheFolder());
    EXPECT_FALSE(OnlineCacheFolder(folder, u"../up"));
    EXPECT_FALSE(SetOnlineCacheNames(u"..", u"x"));

    CxxFileSpec copy;
    // False says only that no copy is stored yet. The path is filled in all the same, and after
    // the save below the same call returns true.
    EXPECT_FALSE(LocalOnlineIndexPath(copy, u"http://h/index.txt", u"upexs", u"index.txt"));
    EXPECT_EQ(copy.GetNativePath(), CacheFolder() + "/index.txt");
    CxxTStringStream text(u"uPEXIndex\n1.01\nT\n");
    ASSERT_TRUE(SaveOnlineIndexCopy(text, copy, u"http://h/index.txt", u"upexs", u"index.txt"));
    EXPECT_TRUE(LocalOnlineIndexPath(copy, u"http://h/index.txt", u"upexs", u"index.txt"));
    // The copy's file name has to be a plain name as well, so one that climbs out of the folder is
    // refused.
    EXPECT_FALSE(SaveOnlineIndexCopy(text, copy, u"http://h/index.txt", u"upexs", u"../index.txt"));

    // No folder can be created below /proc, so this root stays unusable.
    SetOnlineCacheRoot(u"/proc/no-such-place");
    EXPECT_FALSE(OnlineCacheFolder(folder, u"upexs"));
    CaaOnlineIndex index;
    // The text is well formed; Parse fails because the cache folder its paths need cannot be had.
    EXPECT_FALSE(Parse(index, u"uPEXIndex\n1.01\nT\n"));
}
