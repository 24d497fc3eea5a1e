/*
 * Tests media items, the manager that owns them and the arrays that point to them. Archive tests
 * store an object, find a field by its distance from the class name, often patch it, and load the
 * bytes into a fresh object. File tests work in temporary folders and see through a fake item what
 * reached the content loader. Ownership runs through all of it: a manager's clean-up deletes
 * listed items by reference count, while an array deletes only items that have neither owner nor
 * references. Tests that fill a manager therefore end with a clean-up.
 */
#include "core/CxxArchiveMem.h"
#include "core/CxxMemFile.h"
#include "media/CaaMediaManager.h"
#include "media/CaaPicAFF.h"
#include "media/CaaPicIcon.h"
#include "media/CaaPicDIB.h"
#include "media/CaaPicJPG.h"
#include "media/CaaPicWMF.h"
#include "platform/base/Exceptions.h"
#include "platform/controls/FileDialog.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>

namespace {

// Accepts any bytes and remembers them, so the tests see what reached the content loader.
class FakeMedia : public CaaMedia {
public:
    // Copies count bytes from the current position and leaves that position where it is. The
    // counter lets a test prove that a refused file never got this far.
    bool LoadFromMemory(CxxMemFile& memFile, UINT count) override {
        ++loads;
        content.assign(memFile.GetData() + memFile.GetPosition(),
                       memFile.GetData() + memFile.GetPosition() + count);
        return true;
    }
    // With failSave set it fails before writing a byte.
    bool SaveToMemFile(CxxMemFile& memFile) override {
        return !failSave &&
               memFile.Write(content.data(), static_cast<UINT>(content.size())) == content.size();
    }
    // The cast gives null for a null pointer as well as for another kind of item, and both count
    // as unequal.
    bool IsEqual(const CaaMedia* other) const override {
        const auto* o = dynamic_cast<const FakeMedia*>(other);
        return o && o->content == content;
    }
    void Clear() override { content.clear(); }
    int loads = 0;
    bool failSave = false;
    Bytes content;
};

// A holder that refers to one other item, as a movie refers to its frames.
class FakeMovie : public CaaMedia {
public:
    // A null argument is never in use, even while frame is null itself.
    bool UsesMedia(const CaaMedia* other) const override { return other && other == frame; }
    // Called for an item about to be deleted. Without it the frame pointer would dangle; items
    // other than the frame leave it alone.
    void ForgetMedia(CaaMedia* other) override {
        if (other == frame) {
            frame = nullptr;
            ++forgotten;
        }
    }
    CaaMedia* frame = nullptr;
    int forgotten = 0;
};

// Points the program data folder at a temporary folder for one test.
class DataFolder {
public:
    // The old folder is read before the new one is set, because members are initialised before the
    // body runs.
    DataFolder() : m_previous(CxxFileSpec::GetProgramDataFolder()) {
        CxxFileSpec::SetProgramDataFolder(CxxTString(CxxTString().AssignNarrow(dir.path())));
    }
    // The body runs before the members are destroyed, so the old folder is back in force by the
    // time dir goes.
    ~DataFolder() { CxxFileSpec::SetProgramDataFolder(m_previous); }
    TempDir dir;

private:
    CxxTString m_previous;
};

CxxFileSpec Spec(const std::string& path) {
    CxxTString text;
    text.AssignNarrow(path);
    return CxxFileSpec(text);
}

// Cuts each character to one byte, which is right for ASCII paths only.
std::string Narrow(const CxxTString& s) {
    return std::string(s.begin(), s.end());
}

} // namespace

TEST(MediaItem, StoresVersionThreeWithTheTagLittleEndian) {
    CaaMedia media;
    media.m_type = kMediaTagWMF;
    media.m_storage = kStorageInDocument;
    media.m_file.SetPath(u"C:\\pics\\a.wmf");
    media.m_resourceId = 7;
    media.m_refCount = 2;
    const Bytes bytes = StoreObject(media);
    const std::size_t at = AfterClassName(bytes, "CaaMedia");
    ASSERT_NE(at, std::string::npos);
    // The name takes 8 bytes and its length word 2, so the version word starts 12 bytes before the
    // first field.
    EXPECT_EQ(bytes[at - 12], 3); // version word before the name length
    // The lowest byte comes first, so these four bytes stand for 0x2E574D46.
    EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + 4), (Bytes{0x46, 0x4D, 0x57, 0x2E}));
    EXPECT_EQ(Get32At(bytes, at + 4), kStorageInDocument);

    CaaMedia back;
    LoadObject(bytes, back);
    EXPECT_EQ(back.m_type, kMediaTagWMF);
    EXPECT_EQ(back.m_storage, kStorageInDocument);
    EXPECT_EQ(back.m_file.GetPath(), u"C:\\pics\\a.wmf");
    EXPECT_EQ(back.m_resourceId, 7u);
    EXPECT_EQ(back.m_refCount, 2);
    EXPECT_EQ(back.m_retired, 0);
}

TEST(MediaItem, OlderVersionsTranslateDataFolderPaths) {
    // For kind 2, versions 1 and 2 drop the old leading folders whatever their case, while version
    // 3 keeps the path as stored. The prefixes ahead of Resources go in version 1 alone and stay
    // when another folder follows. Kind 5 is never translated.
    struct Case {
        int version;
        std::int32_t kind;
        const char16_t* stored;
        const char16_t* expected;
    } cases[] = {
        {1, 2, u"VexloraN\\Pictures\\a.wmf", u"Pictures\\a.wmf"},
        {2, 2, u"vexloran\\Pictures\\a.wmf", u"Pictures\\a.wmf"},
        {3, 2, u"VexloraN\\Pictures\\a.wmf", u"VexloraN\\Pictures\\a.wmf"},
        {2, 2, u"Vexlora\\uPEX\\b.jpg", u"b.jpg"},
        {1, 2, u"SaltrN\\Resources\\x.jpg", u"Resources\\x.jpg"},
        {1, 2, u"Saltr\\Resources\\x.jpg", u"Resources\\x.jpg"},
        {1, 2, u"Saltr\\Other\\x.jpg", u"Saltr\\Other\\x.jpg"},
        {2, 2, u"SaltrN\\Resources\\x.jpg", u"SaltrN\\Resources\\x.jpg"},
        {1, 2, u"uPEXn\\c.wav", u"c.wav"},
        {1, 5, u"VexloraN\\Pictures\\a.wmf", u"VexloraN\\Pictures\\a.wmf"},
    };
    for (const Case& c : cases) {
        CaaMedia media;
        media.m_storage = c.kind;
        media.m_file.SetPath(c.stored);
        Bytes bytes = StoreObject(media);
        const std::size_t at = AfterClassName(bytes, "CaaMedia");
        ASSERT_NE(at, std::string::npos);
        // Storing writes version 3, so an older archive is imitated by changing the low byte of
        // the version word.
        bytes[at - 12] = static_cast<std::uint8_t>(c.version);
        CaaMedia back;
        LoadObject(bytes, back);
        EXPECT_EQ(back.m_file.GetPath(), c.expected) << c.version << " " << Narrow(c.stored);
    }
}

TEST(MediaItem, LoadFileKeepsDataFolderFilesRelative) {
    DataFolder data;
    std::filesystem::create_directories(data.dir.file("Pictures"));
    WriteBytes(data.dir.file("Pictures/a.bin"), {1, 2, 3});
    TempDir elsewhere;
    WriteBytes(elsewhere.file("b.bin"), {4, 5});

    FakeMedia inside;
    ASSERT_TRUE(inside.LoadFile(Spec(data.dir.file("Pictures/a.bin")), nullptr));
    EXPECT_EQ(inside.m_storage, kStorageDataFolder);
    // Relative to the data folder and with backslashes, whatever separator the file was opened
    // with. The path thus stays good when the data folder is somewhere else at the next load.
    EXPECT_EQ(inside.m_file.GetPath(), u"Pictures\\a.bin");
    EXPECT_EQ(inside.content, (Bytes{1, 2, 3}));

    FakeMedia outside;
    ASSERT_TRUE(outside.LoadFile(Spec(elsewhere.file("b.bin")), nullptr));
    // A file outside the data folder keeps its full path and gets another storage kind, which
    // tells Reload not to look in the data folder.
    EXPECT_EQ(outside.m_storage, kStorageInDocument);
    EXPECT_EQ(Narrow(outside.m_file.GetPath()), elsewhere.file("b.bin"));

    // A reload after a document load resolves the relative path against the data folder.
    inside.content.clear();
    ASSERT_TRUE(inside.Reload());
    EXPECT_EQ(inside.content, (Bytes{1, 2, 3}));
}

TEST(MediaItem, ReloadRefusesPathsThatLeaveTheirFolderOrAreNoFiles) {
    DataFolder data;
    TempDir outside;
    WriteBytes(outside.file("secret"), {9});
    std::filesystem::create_directories(data.dir.file("sub"));
    // Names a file that does exist if both temporary folders share a parent, so the refusal cannot
    // be put down to a missing file.
    const std::string climb = "..\\" + std::filesystem::path(outside.path()).filename().string() + "\\secret";
    // The cases leave the data folder by climbing or by a rooted path, or name something that is
    // not a regular file. A device such as /dev/zero has no end, so the check has to come before
    // the reading.
    struct Case {
        std::int32_t kind;
        std::string path;
    } cases[] = {
        {kStorageDataFolder, climb},
        {kStorageDataFolder, "sub\\..\\..\\x"},
        {kStorageDataFolder, outside.file("secret")}, // rooted
        {kStorageDataFolder, "sub"},                  // a folder
        {kStorageInDocument, "/dev/zero"},            // a device
        {kStorageOldPath3, outside.path()},
    };
    for (const Case& c : cases) {
        FakeMedia media;
        media.m_storage = c.kind;
        media.m_file = Spec(c.path);
        EXPECT_FALSE(media.Reload()) << c.path;
        // The fake accepts any bytes, so a count of zero shows that the path was refused and not
        // the content.
        EXPECT_EQ(media.loads, 0) << c.path;
    }
}

TEST(MediaItem, NamesResourcesAndTransientSources) {
    CaaMedia media;
    ASSERT_FALSE(media.LoadResource(nullptr, 123)); // the base has no content loader
    // The storage kind and the number are recorded even though loading the content failed.
    EXPECT_EQ(media.m_storage, kStorageResource);
    CxxTString name;
    media.GetName(name);
    EXPECT_EQ(name, u"ID123");

    ResourceModule other{};
    media.LoadResource(&other, 55);
    // A resource from another module is not recorded as a source: its number is reset to 0 and
    // Reload will not look for it.
    EXPECT_EQ(media.m_storage, kStorageTransient);
    EXPECT_EQ(media.m_resourceId, 0u);

    // Items without a source have nothing to reload.
    for (std::int32_t kind : {kStorageNone, kStorageTransient}) {
        FakeMedia fake;
        fake.m_storage = kind;
        fake.content = {1};
        // Having nothing to reload counts as success and must leave the content as it is.
        EXPECT_TRUE(fake.Reload());
        EXPECT_EQ(fake.content, (Bytes{1}));
    }

    CxxMemFile mem;
    // The base class compares unequal even to itself, so only kinds that override IsEqual can be
    // recognised as duplicates.
    EXPECT_FALSE(media.IsEqual(&media));
    EXPECT_FALSE(media.LoadFromMemory(mem, 0));
    EXPECT_FALSE(media.SaveToMemFile(mem));
}

TEST(MediaItem, ASharedMemoryFileIsReadOnce) {
    TempDir dir;
    WriteBytes(dir.file("x"), {7, 8});
    CxxMemFile shared;
    FakeMedia first, second;
    ASSERT_TRUE(first.LoadFromFile(Spec(dir.file("x")), &shared));
    // With the file gone, the second item can get its bytes only from the memory file that the
    // first load filled.
    std::filesystem::remove(dir.file("x"));
    ASSERT_TRUE(second.LoadFromFile(Spec(dir.file("x")), &shared));
    EXPECT_EQ(second.content, (Bytes{7, 8}));
}

TEST(MediaItem, AFailedSaveLeavesTheOldFileAlone) {
    TempDir dir;
    WriteBytes(dir.file("out"), {1, 1, 1});
    FakeMedia media;
    media.content = {5, 6};
    ASSERT_TRUE(media.SaveToFile(Spec(dir.file("out"))));
    EXPECT_EQ(ReadBytes(dir.file("out")), (Bytes{5, 6}));
    media.failSave = true;
    // The old bytes survive only if the target is not cut short before the content has been
    // produced successfully.
    EXPECT_FALSE(media.SaveToFile(Spec(dir.file("out"))));
    EXPECT_EQ(ReadBytes(dir.file("out")), (Bytes{5, 6}));
}

// --- manager ---------------------------------------------------------------------------------

TEST(MediaManager, TheSameFileAddedTwiceGivesTheFirstItem) {
    TempDir dir;
    WriteBytes(dir.file("a.bmp"), SolidBmp(4, 3, 3779));
    CaaMediaManager manager;
    CaaMedia* first = manager.CreateAndAdd(Spec(dir.file("a.bmp")), true, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(typeid(*first), typeid(CaaPicDIB));
    EXPECT_EQ(first->m_owner, &manager);
    // Without a path the item can be recognised by its content alone, and there is a gap for the
    // second call to fill.
    first->m_file.Clear();
    // The second copy is loaded, found equal to the listed item and not listed itself. The caller
    // gets the older pointer, so it must not assume that the item is new.
    CaaMedia* second = manager.CreateAndAdd(Spec(dir.file("a.bmp")), true, false);
    EXPECT_EQ(second, first);
    EXPECT_EQ(manager.m_list.size(), 1u);
    EXPECT_EQ(Narrow(first->m_file.GetPath()), dir.file("a.bmp")); // taken from the new copy
    manager.DeleteUnreferenced();
}

TEST(MediaManager, CreationTriesTheKindsInOrder) {
    TempDir dir;
    WriteBytes(dir.file("d"), Concat({DrawHeader(), DrawPath(0, 0, 10, 10, 0, 0)}));
    WriteBytes(dir.file("w"), PlaceableWmf(0, 0, 100, 100, 1440));
    WriteBytes(dir.file("b"), SolidBmp(2, 2, 3779));
    // The first bytes alone are not enough: when decoding fails, no item may come back.
    WriteBytes(dir.file("j"), {0xFF, 0xD8, 0xFF, 0xE0, 0, 0}); // a JPEG start that does not decode
    WriteBytes(dir.file("t"), {'h', 'e', 'l', 'l', 'o'});
    CaaMediaManager manager;
    struct Case {
        const char* file;
        const std::type_info* kind;
    } cases[] = {{"d", &typeid(CaaPicAFF)},
                 {"w", &typeid(CaaPicWMF)},
                 {"b", &typeid(CaaPicDIB)},
                 {"j", nullptr},
                 {"t", nullptr},
                 {"missing", nullptr}};
    for (const Case& c : cases) {
        CaaMedia* item = manager.CreateFromFile(Spec(dir.file(c.file)), true, true);
        if (!c.kind) {
            EXPECT_EQ(item, nullptr) << c.file;
            continue;
        }
        ASSERT_NE(item, nullptr) << c.file;
        // typeid looks at the object and not at the pointer type, so it names the kind that was
        // really made.
        EXPECT_EQ(typeid(*item), *c.kind) << c.file;
        // CreateFromFile does not list the item in the manager, so the caller has to delete it.
        delete item;
    }
    // The first flag admits pictures. Without it a readable bitmap gives nothing.
    EXPECT_EQ(manager.CreateFromFile(Spec(dir.file("b")), false, true), nullptr);
}

TEST(MediaManager, TransientItemsAreNotStored) {
    CaaMediaManager manager;
    auto* kept = new CaaPicWMF;
    kept->m_storage = kStorageDataFolder;
    kept->m_file.SetPath(u"nowhere.wmf");
    auto* transient = new CaaPicWMF;
    transient->m_storage = kStorageTransient;
    manager.Add(kept);
    manager.Add(transient);
    const Bytes bytes = StoreObject(manager);

    CaaMediaManager back;
    LoadObject(bytes, back);
    // The stored count has to leave the transient item out too, or the load would look for a
    // second object that was never written.
    ASSERT_EQ(back.m_list.size(), 1u);
    // The owner is set anew on loading and is the manager that read the item, not the one that
    // stored it.
    EXPECT_EQ(back.m_list.front()->m_owner, &back);
    EXPECT_EQ(back.m_list.front()->m_file.GetPath(), u"nowhere.wmf");
    // The file is missing: the picture is empty, the load went on.
    EXPECT_TRUE(static_cast<CaaPicWMF*>(back.m_list.front())->IsEmpty());
    back.DeleteUnreferenced();
    manager.DeleteUnreferenced();
}

TEST(MediaManager, CountsFromTheArchiveAreChecked) {
    CaaMediaManager manager;
    Bytes bytes = StoreObject(manager);
    const std::size_t at = AfterClassName(bytes, "CaaMediaList");
    ASSERT_NE(at, std::string::npos);
    // The list was stored empty, so no objects follow the count. A negative or oversized number
    // must end in an exception instead of being taken at its word.
    for (std::int32_t count : {-1, 1000000}) {
        std::memcpy(bytes.data() + at, &count, 4);
        CaaMediaManager back;
        EXPECT_ANY_THROW(LoadObject(bytes, back)) << count;
    }
}

TEST(MediaManager, AnItemListedTwiceIsAFormatError) {
    // Written from a list that names its one item twice: the second entry is a reference
    // back to the first.
    CaaMediaManager manager;
    auto* item = new CaaPicWMF;
    item->m_storage = kStorageDataFolder;
    item->m_file.SetPath(u"nowhere.wmf");
    manager.m_list.push_back(item);
    manager.m_list.push_back(item);
    const Bytes bytes = StoreObject(manager);
    // Takes the second pointer out first, as the clean-up would otherwise meet the same item
    // twice.
    manager.m_list.pop_back();
    manager.DeleteUnreferenced();

    CaaMediaManager back;
    ASSERT_THROW(LoadObject(bytes, back), CFileException);
    // What the failed read made went with it (the sanitizer run sees no leak), and nothing
    // is left for a clean-up to delete twice.
    EXPECT_TRUE(back.m_list.empty());
}

TEST(MediaArray, ANullMiddleEntryRoundTrips) {
    auto* a = new CaaPicWMF;
    auto* b = new CaaPicWMF;
    CaaMediaArray array;
    // Makes the capacity larger than the size, so that the two stored numbers can be told apart.
    array.reserve(5);
    array.push_back(a);
    array.push_back(nullptr);
    array.push_back(b);
    const Bytes bytes = StoreObject(array);
    const std::size_t at = AfterClassName(bytes, "CaaMediaArray");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(Get32At(bytes, at), static_cast<std::int32_t>(array.capacity()));
    EXPECT_EQ(Get32At(bytes, at + 4), 3);
    // The third number tells how many entries are written out: 3 here with the null in the middle,
    // but 0 for an array of nothing but nulls.
    EXPECT_EQ(Get32At(bytes, at + 8), 3);

    CaaMediaArray back;
    LoadObject(bytes, back);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_NE(back[0], nullptr);
    EXPECT_EQ(back[1], nullptr);
    EXPECT_NE(back[2], nullptr);
    // Two entries that were separate objects must not come back as one shared object.
    EXPECT_NE(back[0], back[2]);
    back.ReleaseAll(); // unowned and unreferenced: deleted
    EXPECT_TRUE(back.empty());
    array.ReleaseAll();

    // More objects than elements, or a negative size, is no array.
    for (int field : {1, 2}) {
        CaaMediaArray empty;
        Bytes bad = StoreObject(empty);
        const std::size_t p = AfterClassName(bad, "CaaMediaArray");
        // Field 1 is the size and becomes -1. Field 2 is the number of entries written out and
        // becomes 1, in an array of size 0.
        const std::int32_t v = field == 1 ? -1 : 1;
        std::memcpy(bad.data() + p + 4 * field, &v, 4);
        CaaMediaArray out;
        EXPECT_ANY_THROW(LoadObject(bad, out)) << field;
    }
}

// An array's heads of a dozen bytes may claim millions of null entries, a pointer each in
// memory and nothing in the file (the fuzzers' 31-byte media array and 33-byte icon array
// took 180 MB and were written back as 32 MB): refused, leaving the array as it was. An
// array of nulls the read can afford is written back as the bytes it was read from.
template <class Array>
void ExpectNullEntriesBounded(const char* className) {
    // Both array kinds run through the same lines, so a failure needs the class name to tell which
    // one it was.
    SCOPED_TRACE(className);
    Array empty;
    const Bytes stored = StoreObject(empty);
    const std::size_t at = AfterClassName(stored, className);
    ASSERT_NE(at, std::string::npos);
    // Writes the same number as capacity and as size, and leaves the third number at 0: entries
    // are claimed, but none is in the file.
    const auto claiming = [&](std::int32_t nulls) {
        Bytes b = stored;
        std::memcpy(b.data() + at, &nulls, 4);
        std::memcpy(b.data() + at + 4, &nulls, 4);
        return b;
    };

    Array refused;
    // 1 << 24 is 16,777,216 entries, which at 8 bytes a pointer would take 128 MiB.
    EXPECT_THROW(LoadObject(claiming(1 << 24), refused), CFileException);
    EXPECT_TRUE(refused.empty());

    const Bytes affordable = claiming(1000);
    Array back;
    LoadObject(affordable, back);
    EXPECT_EQ(back.size(), 1000u);
    // The capacity is stored as well, so the bytes match only if reading reserves exactly the 1000
    // entries named and no spare room.
    EXPECT_EQ(StoreObject(back), affordable);
}

TEST(MediaArray, NullEntriesWithoutBytesAreBoundedAndWrittenBackAsRead) {
    ExpectNullEntriesBounded<CaaMediaArray>("CaaMediaArray");
    ExpectNullEntriesBounded<CaaPicIconArray>("CaaPicIconArray");
}

TEST(MediaArray, IndexOfAndReleaseToOwners) {
    CaaMediaManager manager;
    CaaMedia* a = manager.Add(new CaaPicWMF);
    CaaMedia* b = manager.Add(new CaaPicWMF);
    CaaMediaArray array;
    array.assign({a, b, a});
    // A negative start is taken as the beginning. A start of 1 skips the first match and finds the
    // one at 2.
    EXPECT_EQ(array.IndexOf(a, -5), 0);
    EXPECT_EQ(array.IndexOf(a, 1), 2);
    EXPECT_EQ(array.IndexOf(nullptr, 0), -1);
    CaaMediaArray copy;
    // Copies the pointers and not the items, so both arrays now refer to the same two pictures.
    copy = array;
    EXPECT_EQ(copy.size(), 3u);
    array.RemoveAll(a);
    // Both places that held a are gone, and b is left.
    EXPECT_EQ(array.size(), 1u);
    // The copy names a twice, which does no harm because an owned item is not deleted here.
    copy.ReleaseAll();
    EXPECT_EQ(manager.m_list.size(), 2u); // owned items stay with their manager
    manager.DeleteUnreferenced();
}

TEST(MediaManager, DeleteUnusedKeepsAPictureAListedMovieUses) {
    CaaMediaManager manager;
    CaaMedia* picture = manager.Add(new CaaPicWMF);
    CaaMedia* orphan = manager.Add(new CaaPicWMF);
    auto* movie = new FakeMovie;
    movie->frame = picture;
    // The movie counts as used by its own reference. The picture has none and is held only through
    // the movie's frame.
    movie->m_refCount = 1;
    manager.Add(movie);

    // Looks at who uses an item as well as at its count, so only the orphan goes.
    manager.DeleteUnused();
    ASSERT_EQ(manager.m_list.size(), 2u);
    EXPECT_TRUE(manager.IsUsed(picture));
    EXPECT_EQ(manager.m_list.front(), picture);
    EXPECT_EQ(std::count(manager.m_list.begin(), manager.m_list.end(), orphan), 0);

    // Looks at the count alone and so deletes the picture that the movie still shows. The movie is
    // told once to forget it, which leaves its frame null.
    manager.DeleteUnreferenced();
    ASSERT_EQ(manager.m_list.size(), 1u);
    EXPECT_EQ(manager.m_list.front(), movie);
    EXPECT_EQ(movie->frame, nullptr);
    EXPECT_EQ(movie->forgotten, 1);
    movie->m_refCount = 0;
    manager.DeleteUnreferenced();
    EXPECT_TRUE(manager.m_list.empty());
}

TEST(MediaManager, ImportAsksWithTheKindsFilter) {
    TempDir dir;
    WriteBytes(dir.file("a.bmp"), SolidBmp(3, 3, 3779));
    std::u16string seen;
    std::u16string chosen = Spec(dir.file("a.bmp")).GetPath();
    // The hook refers to seen and chosen themselves, so changing chosen steers the next dialog,
    // and an empty path stands for Cancel.
    FileDialogHook previous = SetFileDialogHook([&](FileDialogRequest& request) -> INT_PTR {
        seen = request.filter;
        request.result = chosen;
        return chosen.empty() ? IDCANCEL : IDOK;
    });
    CaaMediaManager manager;
    CaaMedia* item = manager.ImportMedia(nullptr, true, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(typeid(*item), typeid(CaaPicDIB));
    EXPECT_EQ(
        seen,
        u"Picture (*.aff;*.emf;*.wmf;*.jpg;*.bmp)|*.aff;*.emf;*.wmf;*.jpg;*.bmp|Draw file (*.aff)|*.aff|"
        u"Enhanced Metafile (*.emf)|*.emf|Metafile (*.wmf)|*.wmf|JPEG (*.jpg)|*.jpg|Bitmap (*.bmp)|*.bmp|"
        u"Audio (*.wav)|*.wav|All Files (*.*)|*.*||");
    chosen.clear();
    // Without pictures the filter shrinks to the audio and all-files entries, and cancelling gives
    // no item.
    EXPECT_EQ(manager.ImportMedia(nullptr, false, true), nullptr);
    EXPECT_EQ(seen, u"Audio (*.wav)|*.wav|All Files (*.*)|*.*||");

    // Export offers the kind's own filter and writes its own format.
    chosen = Spec(dir.file("out.bmp")).GetPath();
    ASSERT_TRUE(item->ExportToFile(nullptr));
    EXPECT_EQ(seen, u"Bitmap (*.bmp)|*.bmp||");
    // Loading and exporting again gives back the very bytes of the source file.
    EXPECT_EQ(ReadBytes(dir.file("out.bmp")), SolidBmp(3, 3, 3779));
    // The hook refers to local variables, so it has to be replaced before they go out of scope.
    SetFileDialogHook(previous);
    manager.DeleteUnreferenced();
}
