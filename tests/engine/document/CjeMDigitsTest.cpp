/*
 * Exercises a digits skin, a picture with four area fractions, both on its own and inside the
 * media item that wraps it. The skin goes to a file and back, is compared, is stored inline in a
 * document and is loaded from bad files. The ownership tests then turn on one rule: a picture held
 * only by a skin goes with that skin, while a picture in a media list belongs to the list, however
 * many skins point to it.
 */
#include "engine/document/parts/CjeMDigits.h"

#include "core/CxxArchiveMem.h"
#include "core/CxxFileSpec.h"
#include "engine/document/parts/CjeDocParts.h"
#include "media/CaaPicDIB.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

CxxFileSpec Spec(const std::string& path) {
    return CxxFileSpec(Utf8ToUtf16(path));
}

// Returns a raw pointer that the caller must hand to a skin or a list, which then answers for it.
// Pictures made with the same red value have equal content at different addresses, so tests can
// tell equality from identity.
CaaPicDIB* NewPicture(std::uint8_t red = 255) {
    auto* pic = new CaaPicDIB;
    EXPECT_TRUE(LoadBytes(*pic, SolidBmp(4, 3, 3779, red, 0, 0)));
    // Its bytes travel with the skin.
    pic->m_storage = kStorageInDocument;
    return pic;
}

// Copies the bytes because the offset need not be aligned for a float. There is no bounds check,
// so the caller first makes sure that four bytes follow the offset.
float FloatAt(const Bytes& bytes, std::size_t at) {
    float f = 0;
    std::memcpy(&f, bytes.data() + at, 4);
    return f;
}

} // namespace

TEST(DigitsSkin, StartsWithoutPictureAndTheDefaultArea) {
    CjrDigits skin;
    EXPECT_EQ(skin.GetPicture(), nullptr);
    EXPECT_FLOAT_EQ(skin.m_left, 0.15f);
    EXPECT_FLOAT_EQ(skin.m_top, 0.33f);
    EXPECT_FLOAT_EQ(skin.m_right, 0.85f);
    EXPECT_FLOAT_EQ(skin.m_bottom, 0.85f);
    CjeMDigits item;
    EXPECT_EQ(item.m_type, kMediaTagJRD);
    EXPECT_EQ(item.GetPicture(), nullptr);
}

TEST(DigitsSkin, FileHoldsExactlyTheArchiveBytesAndReadsBackEqual) {
    TempDir dir;
    CjrDigits skin;
    skin.SetPicture(NewPicture());
    skin.m_left = 0.25f;
    skin.m_bottom = 0.5f;
    ASSERT_TRUE(skin.SaveToFile(Spec(dir.file("skin.jrd"))));

    // Comparing with the stored object shows that the file has no extra header or trailer around
    // the archive bytes.
    const Bytes file = ReadBytes(dir.file("skin.jrd"));
    EXPECT_EQ(file, StoreObject(skin));
    // Schema 1, the class name, then the picture object and the four fractions at the end.
    ASSERT_GE(file.size(), 13u + 16u);
    EXPECT_EQ(file[0], 1);
    EXPECT_EQ(file[1], 0);
    // Two bytes of schema, two of name length and nine letters put the end of the name at 13.
    EXPECT_EQ(AfterClassName(file, "CjrDigits"), 13u);
    EXPECT_NE(AfterClassName(file, "CaaPicDIB"), std::string::npos);
    // Four floats of four bytes fill the last 16, in the order left, top, right, bottom. Left and
    // bottom were changed above and the other two keep their defaults, so a swap of fields would
    // show.
    const std::size_t floats = file.size() - 16;
    EXPECT_EQ(FloatAt(file, floats), 0.25f);
    EXPECT_EQ(FloatAt(file, floats + 4), 0.33f);
    EXPECT_EQ(FloatAt(file, floats + 8), 0.85f);
    EXPECT_EQ(FloatAt(file, floats + 12), 0.5f);

    CjeMDigits item;
    ASSERT_TRUE(item.LoadFromFile(Spec(dir.file("skin.jrd")), nullptr));
    ASSERT_NE(item.GetPicture(), nullptr);
    // Asked from both sides, since a comparison could hold in one direction only.
    EXPECT_TRUE(item.GetSkin().IsSameAs(skin));
    EXPECT_TRUE(skin.IsSameAs(item.GetSkin()));
}

TEST(DigitsSkin, SameAsNeedsEqualFractionsAndPictures) {
    CjeMDigits a;
    CjeMDigits b;
    EXPECT_TRUE(a.IsSameAs(&b));

    a.GetSkin().SetPicture(NewPicture());
    EXPECT_FALSE(a.IsSameAs(&b)) << "only one has a picture";
    EXPECT_FALSE(b.IsSameAs(&a));

    b.GetSkin().SetPicture(NewPicture());
    EXPECT_TRUE(a.IsSameAs(&b)) << "pictures of the same content";
    // The skin lets go of its earlier picture here, and the new one differs only in its red value.
    b.GetSkin().SetPicture(NewPicture(10));
    EXPECT_FALSE(a.IsSameAs(&b)) << "pictures that differ";

    CjrDigits x;
    CjrDigits y;
    // NaN is unequal to itself, so the fractions are compared as floats and a skin holding NaN
    // does not even equal itself. A shortcut on equal addresses would break the last expectation.
    x.m_top = std::numeric_limits<float>::quiet_NaN();
    y.m_top = x.m_top;
    EXPECT_FALSE(x.IsSameAs(y));
    EXPECT_FALSE(x.IsSameAs(x));

    // A media item of another type is never the same, even as a picture-less item.
    CaaPicDIB picture;
    EXPECT_FALSE(a.IsSameAs(&picture));
    EXPECT_FALSE(a.IsEqual(nullptr));
    // Same class and same empty skin, so the type tag alone makes the two items differ.
    CjeMDigits retagged;
    retagged.m_type = kMediaTagWAV;
    EXPECT_FALSE(CjeMDigits().IsSameAs(&retagged));
}

TEST(DigitsSkin, StoredInADocumentWithItsTagAndSkinInline) {
    CjeMDigits item;
    item.GetSkin().SetPicture(NewPicture());
    item.m_storage = kStorageInDocument;
    const Bytes inline5 = StoreObject(item);
    const std::size_t afterBase = AfterClassName(inline5, "CaaMedia");
    ASSERT_NE(afterBase, std::string::npos);
    // The tag is the four bytes directly behind the CaaMedia class name, cut out here to be
    // compared on their own.
    const Bytes tag(inline5.begin() + static_cast<std::ptrdiff_t>(afterBase),
                    inline5.begin() + static_cast<std::ptrdiff_t>(afterBase) + 4);
    EXPECT_EQ(tag, (Bytes{0x44, 0x52, 0x4A, 0x2E}));
    EXPECT_NE(AfterClassName(inline5, "CjrDigits"), std::string::npos);

    CjeMDigits back;
    LoadObject(inline5, back);
    EXPECT_TRUE(back.IsSameAs(&item));

    // Kept elsewhere, the skin does not travel with the document.
    item.m_storage = kStorageNone;
    EXPECT_EQ(AfterClassName(StoreObject(item), "CjrDigits"), std::string::npos);
}

TEST(DigitsSkin, FailedLoadKeepsTheSkin) {
    TempDir dir;
    CjrDigits good;
    good.SetPicture(NewPicture());
    ASSERT_TRUE(good.SaveToFile(Spec(dir.file("good.jrd"))));
    // Three missing bytes cut into the last fraction, which lies behind the picture. The load can
    // therefore fail after a picture has already been read, and the skin in use must still be
    // untouched.
    Bytes truncated = ReadBytes(dir.file("good.jrd"));
    truncated.resize(truncated.size() - 3);
    WriteBytes(dir.file("short.jrd"), truncated);
    WriteBytes(dir.file("junk.jrd"), {1, 2, 3, 4, 5});

    CjeMDigits item;
    // The address is remembered because the check below asks for the very same picture, not an
    // equal one.
    CaaPicDIB* kept = NewPicture(7);
    item.GetSkin().SetPicture(kept);
    item.GetSkin().m_left = 0.5f;
    for (const char* name : {"short.jrd", "junk.jrd", "missing.jrd"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(item.LoadFromFile(Spec(dir.file(name)), nullptr));
        // Each bad file is tried without and with a memory file passed in, and both ways must
        // leave the item as it was.
        CxxMemFile shared;
        EXPECT_FALSE(item.LoadFromFile(Spec(dir.file(name)), &shared));
        EXPECT_EQ(item.GetPicture(), kept);
        EXPECT_EQ(item.GetSkin().m_left, 0.5f);
    }
}

TEST(DigitsSkin, RefusesFoldersAndOversizedFilesUnread) {
    TempDir dir;
    CjrDigits skin;
    EXPECT_FALSE(skin.LoadFromFile(Spec(dir.path())));
    // Sparse: the size is checked before a byte is read.
    const std::string big = dir.file("big.jrd");
    WriteBytes(big, {1});
    // One byte beyond the limit is the smallest size that has to be refused.
    std::filesystem::resize_file(big, kMaxMediaFileBytes + 1);
    EXPECT_FALSE(skin.LoadFromFile(Spec(big)));
    EXPECT_EQ(skin.GetPicture(), nullptr);
}

// Under the sanitizer these show that every picture is freed exactly once.
TEST(DigitsSkinOwnership, UnlistedPicturesGoWithTheSkin) {
    TempDir dir;
    {
        CjrDigits saved;
        // This skin is destroyed at the end of the block, so the item below can get its picture
        // only from the file.
        saved.SetPicture(NewPicture(1));
        ASSERT_TRUE(saved.SaveToFile(Spec(dir.file("a.jrd"))));
    }
    CjeMDigits item;
    item.GetSkin().SetPicture(NewPicture(2));
    item.GetSkin().SetPicture(NewPicture(3)); // replace
    // Picture 3 has no other holder, so a successful load has to release it when the loaded one
    // takes its place.
    ASSERT_TRUE(item.LoadFromFile(Spec(dir.file("a.jrd")), nullptr));
    item.Clear();
    EXPECT_EQ(item.GetPicture(), nullptr);
    ASSERT_TRUE(item.LoadFromFile(Spec(dir.file("a.jrd")), nullptr));
    // destroyed with its loaded picture
}

TEST(DigitsSkinOwnership, ListedPicturesStayWithTheList) {
    // With the picture listed before or after its user, emptying the list has to work whichever of
    // the two goes first.
    for (bool pictureFirst : {true, false}) {
        SCOPED_TRACE(pictureFirst);
        CjeMediaPart list;
        auto* item = new CjeMDigits;
        CaaMedia* picture = NewPicture();
        if (pictureFirst)
            list.Add(picture);
        list.Add(item);
        if (!pictureFirst)
            list.Add(picture);

        item->GetSkin().SetPicture(picture->GetPicture());
        EXPECT_TRUE(item->UsesMedia(picture));
        // Clearing drops only the item's reference. The list still counts two entries, and the
        // picture can be set again straight away.
        item->Clear();
        EXPECT_EQ(list.m_list.size(), 2u) << "the list keeps its picture";
        item->GetSkin().SetPicture(picture->GetPicture());
        // A second holder of the same listed picture.
        auto* second = new CjeMDigits;
        list.Add(second);
        second->GetSkin().SetPicture(picture->GetPicture());
        // Two items point to the same picture at this point, yet it may be freed only once, by the
        // list.
        list.Empty();
        EXPECT_TRUE(list.m_list.empty());
    }
}

TEST(DigitsSkinOwnership, DocumentRoundTripFreesEachPictureOnce) {
    CjeMediaPart list;
    CaaMedia* shared = list.Add(NewPicture(5));
    auto* own = new CjeMDigits;
    own->m_storage = kStorageInDocument;
    // This picture is never added to the list, so it belongs to the item and is stored inside it.
    own->GetSkin().SetPicture(NewPicture(6));
    list.Add(own);
    auto* usesShared = new CjeMDigits;
    usesShared->m_storage = kStorageInDocument;
    usesShared->GetSkin().SetPicture(shared->GetPicture());
    list.Add(usesShared);

    const Bytes stored = StoreObject(list);
    CjeMediaPart back;
    LoadObject(stored, back);
    // Three entries, not four: the shared picture and the two items. The unlisted picture comes
    // back inside its item instead of turning into an entry.
    ASSERT_EQ(back.m_list.size(), 3u);
    auto it = back.m_list.begin();
    CaaMedia* sharedBack = *it++;
    auto* ownBack = dynamic_cast<CjeMDigits*>(*it++);
    auto* usesBack = dynamic_cast<CjeMDigits*>(*it);
    ASSERT_TRUE(ownBack && usesBack);
    // The same address, not just equal content: the stored reference leads back to the list's own
    // picture instead of a second copy.
    EXPECT_EQ(usesBack->GetPicture(), sharedBack);
    ASSERT_NE(ownBack->GetPicture(), nullptr);
    EXPECT_TRUE(ownBack->IsSameAs(own));
    back.Empty();
    list.Empty();
}
