/*
 * Checks how a document's thumbnail is stored and read in two versions, how it is drawn from a
 * window, and how the editor behind its dialog changes it. A drawing callback stands in for the
 * real window and records what it was asked for. The editor works on its own state, and nothing
 * reaches the thumbnail until Commit is called. The tests follow the mark m_userSet closely, since
 * loading, automatic drawing and committing can all change it.
 */
#include "media/CaaThumb.h"

#include "core/CxxMemFile.h"
#include "media/CaaMediaManager.h"
#include "media/CaaPicDIB.h"
#include "media/CaaPicJPG.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CWnd.h"
#include "platform/base/Exceptions.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// A version word, a length word of 8 and the eight letters, low byte first. Both headers take 12
// bytes, so in version 2 the flag sits at offset 12 and the picture tag at 13.
const Bytes kHeaderV2 = {2, 0, 8, 0, 'C', 'a', 'a', 'T', 'h', 'u', 'm', 'b'};
const Bytes kHeaderV1 = {1, 0, 8, 0, 'C', 'a', 'a', 'T', 'h', 'u', 'm', 'b'};

// The window the drawing callback stands for: a red rectangle in its top-left quarter.
struct Drawn {
    CWnd* hidden = nullptr;
    int width = 0, height = 0, calls = 0;
};

bool DrawWindow(CWnd* hide, CDC* dc, int width, int height, void* data) {
    auto* drawn = static_cast<Drawn*>(data);
    drawn->hidden = hide;
    drawn->width = width;
    drawn->height = height;
    ++drawn->calls;
    dc->FillSolidRect(0, 0, width / 2, height / 2, RGB(255, 0, 0));
    return true;
}

// The picture is allocated for the caller, and the tests hand it to SetPicture. It is marked as
// stored in the document so that its bytes become part of the saved thumbnail.
CaaPicJPG* SmallJpeg() {
    PictureRenderer renderer;
    CaaPicJPG* jpeg = nullptr;
    EXPECT_TRUE(renderer.Render(jpeg, 8, 6, nullptr, nullptr, nullptr));
    jpeg->m_storage = kStorageInDocument;
    return jpeg;
}

} // namespace

TEST(Thumbnail, WithoutAPictureStoresHeaderFlagAndFourZeroBytes) {
    CaaThumb thumb;
    thumb.m_userSet = true;
    Bytes expected = kHeaderV2;
    // The flag is written as set even without a picture; the four zeros stand where a picture's
    // tag would be.
    expected.insert(expected.end(), {1, 0, 0, 0, 0});
    EXPECT_EQ(StoreObject(thumb), expected);

    // Read back: empty, and without a picture the mark means nothing.
    CaaThumb back;
    // Set beforehand, so that the check below proves the load cleared it.
    back.m_userSet = true;
    LoadObject(expected, back);
    EXPECT_EQ(back.m_picture, nullptr);
    EXPECT_FALSE(back.m_userSet);

    // A tag of no picture kind is no picture; nothing more is read.
    Bytes odd = kHeaderV2;
    // The data ends right after the tag, so any attempt to read a picture from it would run out of
    // bytes.
    odd.insert(odd.end(), {1, 'O', 'C', 'I', '.'});
    LoadObject(odd, back);
    EXPECT_EQ(back.m_picture, nullptr);
}

TEST(Thumbnail, PictureRoundTripAndTheFirstVersionsMark) {
    CaaThumb thumb;
    thumb.SetPicture(SmallJpeg());
    const Bytes stored = StoreObject(thumb);
    ASSERT_GT(stored.size(), 17u);
    // The flag is 0 because the mark was never set. The tag follows with its low byte first, so
    // its letters appear in reverse.
    EXPECT_EQ(Bytes(stored.begin() + 12, stored.begin() + 17), (Bytes{0, 'G', 'P', 'J', '.'}));

    CaaThumb back;
    LoadObject(stored, back);
    ASSERT_NE(back.m_picture, nullptr);
    EXPECT_EQ(typeid(*back.m_picture), typeid(CaaPicJPG));
    EXPECT_EQ(static_cast<CaaPicJPG*>(back.m_picture)->GetBytes(),
              static_cast<CaaPicJPG*>(thumb.m_picture)->GetBytes());
    EXPECT_FALSE(back.m_userSet);

    // Version 1 had no flag byte: a picture read makes the mark, none clears it.
    Bytes v1 = kHeaderV1;
    // Starting at offset 13 leaves out the version 2 header and the flag byte, so the tag comes
    // directly after the header.
    v1.insert(v1.end(), stored.begin() + 13, stored.end());
    LoadObject(v1, back);
    EXPECT_NE(back.m_picture, nullptr);
    EXPECT_TRUE(back.m_userSet);
    Bytes v1Empty = kHeaderV1;
    v1Empty.insert(v1Empty.end(), {0, 0, 0, 0});
    LoadObject(v1Empty, back);
    EXPECT_EQ(back.m_picture, nullptr);
    EXPECT_FALSE(back.m_userSet);
}

TEST(Thumbnail, APictureThatDoesNotReadFailsTheDocument) {
    CaaThumb thumb;
    thumb.m_userSet = true;
    thumb.SetPicture(SmallJpeg());
    Bytes stored = StoreObject(thumb);
    stored.resize(stored.size() - 20); // the picture's bytes end early

    CaaThumb back;
    // The failed load must clear the old mark too, not only leave the picture empty.
    back.m_userSet = true;
    // The archive turns the format error into its own exception.
    EXPECT_THROW(LoadObject(stored, back), CException);
    EXPECT_EQ(back.m_picture, nullptr);
    EXPECT_FALSE(back.m_userSet);
}

TEST(Thumbnail, AutomaticPictureIsAJpegOfTheWindowThatOthersRead) {
    CaaMediaManager documentMedia;
    Drawn drawn;
    CWnd window;
    CaaThumb thumb;
    thumb.m_userSet = true;
    // The mark is set before the call because an automatic picture has to clear it. The document's
    // media manager is passed in, yet the finished picture must neither be listed there nor have
    // an owner.
    ASSERT_TRUE(thumb.MakeFromWindow(&documentMedia, DrawWindow, &drawn, &window));
    EXPECT_EQ(drawn.hidden, &window);
    EXPECT_EQ(drawn.width, 285);
    EXPECT_EQ(drawn.height, 178);
    EXPECT_FALSE(thumb.m_userSet);
    ASSERT_NE(thumb.m_picture, nullptr);
    EXPECT_EQ(thumb.m_picture->m_storage, kStorageInDocument);
    EXPECT_EQ(thumb.m_picture->m_owner, nullptr);
    EXPECT_TRUE(documentMedia.m_list.empty());
    const Bytes jpeg = static_cast<CaaPicJPG*>(thumb.m_picture)->GetBytes();

    UPEX_REQUIRE_PROGRAM(identify, "identify");
    TempDir dir;
    WriteBytes(dir.file("thumb.jpg"), jpeg);
    std::string report;
    ASSERT_EQ(RunProgram({identify, "-format", "%m %w %h", dir.file("thumb.jpg")}, &report), 0);
    EXPECT_EQ(report, "JPEG 285 178");
    // The red quarter is where the window drew it.
    ASSERT_EQ(
        RunProgram({identify, "-format", "%[pixel:p{20,20}] %[pixel:p{250,150}]", dir.file("thumb.jpg")},
                   &report),
        0);
    int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "srgb(%d,%d,%d) srgb(%d,%d,%d)", &r1, &g1, &b1, &r2, &g2, &b2), 6)
        << report;
    // The red area covers 142 by 89 pixels, so (20,20) lies well inside it and (250,150) well
    // outside. JPEG is lossy, hence limits instead of exact colours.
    EXPECT_GT(r1, 230);
    EXPECT_LT(g1 + b1, 40);
    EXPECT_GT(std::min({r2, g2, b2}), 230); // the rest stays white
}

TEST(ThumbnailDialog, SizesAreClampedToWhatCanBeDrawn) {
    // Width and height are treated separately. Zero or less falls back to the default of 285 or
    // 178, anything above 4096 becomes 4096, and both 1 and 4096 pass unchanged.
    struct Case {
        int w, h, ew, eh;
    } cases[] = {
        {0, 0, 285, 178}, {-3, -1, 285, 178}, {5000, 4097, 4096, 4096}, {10, 20, 10, 20}, {1, 4096, 1, 4096}};
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        CaaThumbEditor::ClampSize(w, h);
        EXPECT_EQ(w, c.ew) << c.w;
        EXPECT_EQ(h, c.eh) << c.h;
    }
}

TEST(ThumbnailDialog, DefaultAfterAPictureFileLeavesTheMarkOff) {
    Drawn drawn;
    CaaPicDIB file;
    CxxMemFile bmp;
    const Bytes bytes = SolidBmp(8, 8, 3779);
    bmp.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Writing leaves the position at the end, so it goes back to the start before the picture is
    // read.
    bmp.Seek(0);
    ASSERT_TRUE(file.LoadFromMemFile(bmp));
    CaaThumb thumb;
    CaaThumbEditor editor(thumb);
    editor.m_draw = DrawWindow;
    editor.m_drawData = &drawn;
    editor.m_width = 64;
    // The height of 0 is invalid on purpose: taking the picture must replace it with the default
    // 178.
    editor.m_height = 0;
    ASSERT_TRUE(editor.SetFromMedia(&file));
    EXPECT_TRUE(editor.m_userSet);
    EXPECT_EQ(editor.m_height, 178);
    // Going back to the default must undo both effects of the file, the mark and the chosen width
    // of 64.
    ASSERT_TRUE(editor.SetDefault());
    EXPECT_FALSE(editor.m_userSet);
    EXPECT_EQ(editor.m_width, 285);
    editor.Commit(thumb);
    ASSERT_NE(thumb.m_picture, nullptr);
    // Commit hands over the very picture the editor shows, not a copy, so the two pointers are
    // equal.
    EXPECT_EQ(thumb.m_picture, editor.Shown());
    EXPECT_FALSE(thumb.m_userSet);
}

TEST(ThumbnailDialog, OkWithoutChangeKeepsThePictureAndCancelKeepsTheThumbnail) {
    CaaThumb thumb;
    CaaPic* original = SmallJpeg();
    thumb.SetPicture(original);
    thumb.m_userSet = true;
    {
        CaaThumbEditor editor(thumb);
        // With nothing changed, Commit must keep the same picture object and the mark, instead of
        // replacing them with an equal copy.
        editor.Commit(thumb);
    }
    EXPECT_EQ(thumb.m_picture, original);
    EXPECT_TRUE(thumb.m_userSet);
    {
        CaaThumbEditor editor(thumb); // changes, then cancel: nothing reaches the thumbnail
        // Both ways of making a new picture are tried. The editor is then destroyed without
        // Commit, which is what cancelling amounts to.
        ASSERT_TRUE(editor.SetFromWindow());
        ASSERT_TRUE(editor.SetDefault());
    }
    EXPECT_EQ(thumb.m_picture, original);
    EXPECT_TRUE(thumb.m_userSet);
}
