/*
 * Tests a button that shows a media item: the reference it holds, the dialog controls it switches
 * and the pixels it paints. The fixture builds a dialog with an owner-drawn placeholder and four
 * companion controls; each test subclasses the placeholder and hands the button items from a
 * manager. The button's reference keeps its item alive, since DeleteUnreferenced spares items with
 * a count above zero, so the button has to let go before the last clean-up.
 */
#include "media/CaaMediaButton.h"
#include "media/CaaMediaManager.h"
#include "media/CaaPicDIB.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CWnd.h"
#include "platform/gdi/OwnerDraw.h"
#include "tests/media/MediaCanvas.h"
#include "tests/media/MediaFixtures.h"

#include <gtest/gtest.h>

namespace {

struct Canvas : MediaCanvas {
    Canvas(int w, int h) : MediaCanvas(w, h, RGB(0, 255, 0)) {}
};

// The caller has to pass the picture to a manager, which then deletes it.
CaaPicDIB* RedPicture(int w, int h) {
    auto* pic = new CaaPicDIB;
    LoadBytes(*pic, SolidBmp(w, h, 3779));
    return pic;
}

class MediaButtons : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dialog.CreateEx(0, nullptr, u"dialog", WS_POPUP, 0, 0, 300, 200, nullptr, 0));
        ASSERT_TRUE(placeholder.Create(nullptr, u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                       RECT{10, 10, 50, 50}, &dialog, 100));
        for (int id : {101, 102, 103, 104})
            ASSERT_TRUE(companions[id - 101].Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5},
                                                    &dialog, static_cast<UINT>(id)));
        ids.ownId = 100;
        ids.alwaysEnabledId = 101;
        ids.itemEnabledIds[0] = 102;
        ids.itemEnabledIds[1] = 103;
        ids.itemEnabledIds[2] = 104;
    }
    void TearDown() override { dialog.DestroyWindow(); }
    bool Enabled(int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    CWnd dialog;
    CWnd placeholder;
    CWnd companions[4];
    CaaMediaButtonIds ids;
};

} // namespace

TEST_F(MediaButtons, HoldsOneReferenceToTheShownItem) {
    CaaMediaManager manager;
    CaaMedia* first = manager.Add(RedPicture(4, 4));
    CaaMedia* second = manager.Add(RedPicture(6, 6));
    // Stands for two other holders, so the button's own reference shows as 3 and must fall back to
    // exactly 2.
    first->m_refCount = 2;
    {
        CaaMediaButton button;
        ASSERT_TRUE(button.SubclassDlgItem(&dialog, ids));
        // With no item to show, the button and the item-dependent controls are disabled, and 101
        // alone stays enabled.
        EXPECT_FALSE(Enabled(100));
        EXPECT_TRUE(Enabled(101));
        EXPECT_FALSE(Enabled(102));
        EXPECT_FALSE(Enabled(104));

        button.SetMediaFrom(&manager, first);
        EXPECT_EQ(first->m_refCount, 3);
        EXPECT_TRUE(Enabled(100));
        EXPECT_TRUE(Enabled(103));
        button.SetMedia(second);
        EXPECT_EQ(first->m_refCount, 2);
        EXPECT_EQ(second->m_refCount, 1);
        button.SetMedia(second); // the same item again: still one reference
        EXPECT_EQ(second->m_refCount, 1);
        EXPECT_EQ(button.GetMedia(), second);
    }
    EXPECT_EQ(second->m_refCount, 0); // given back when the button goes
    EXPECT_EQ(manager.m_list.size(), 2u);
    manager.DeleteUnreferenced();
    EXPECT_EQ(manager.m_list.size(), 1u);
    // Drops the two made-up references, or the next clean-up would leave the item undeleted.
    first->m_refCount = 0;
    manager.DeleteUnreferenced();
}

TEST_F(MediaButtons, DrawsFittedCentredAndMarked) {
    CaaMediaManager manager;
    CaaMedia* picture = manager.Add(RedPicture(20, 20));
    // Declared after the manager and so destroyed before it.
    CaaMediaButton button;
    ASSERT_TRUE(button.SubclassDlgItem(&dialog, ids));
    button.SetMediaFrom(&manager, picture);

    // Not fitted, a picture larger than the button is centred and cut at its edges.
    button.m_fit = false;
    {
        CaaPicDIB* big = RedPicture(60, 60);
        manager.Add(big);
        button.SetMedia(big);
        Canvas canvas(40, 40);
        button.DrawNow(&canvas.dc);
        // The picture starts at (40 - 60) / 2 = -10 and reaches 50, so it covers both corners of
        // the green canvas.
        EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
        EXPECT_EQ(canvas.At(39, 39), RGB(255, 0, 0));
    }
    // Shrink only: a small picture keeps its natural size in the middle.
    button.SetMedia(picture);
    button.m_fit = true;
    button.m_shrinkOnly = true;
    button.m_useBackground = true;
    button.m_background = RGB(255, 255, 255);
    {
        Canvas canvas(40, 40);
        button.DrawNow(&canvas.dc);
        // The 20 pixels start at (40 - 20) / 2 = 10 and end at 29. The background fills what lies
        // on either side.
        EXPECT_EQ(canvas.At(5, 20), RGB(255, 255, 255));
        EXPECT_EQ(canvas.At(10, 20), RGB(255, 0, 0));
        EXPECT_EQ(canvas.At(29, 20), RGB(255, 0, 0));
        EXPECT_EQ(canvas.At(30, 20), RGB(255, 255, 255));
    }
    // The marker crosses the middle half of the drawn picture.
    button.m_shrinkOnly = false;
    button.m_marker = true;
    button.m_markerLeft = button.m_markerTop = 0.25f;
    button.m_markerRight = button.m_markerBottom = 0.75f;
    {
        Canvas canvas(40, 40);
        button.DrawNow(&canvas.dc);
        // The picture now fills all 40 pixels, so the box runs from 0.25 * 40 = 10 to 0.75 * 40 =
        // 30.
        EXPECT_EQ(canvas.At(10, 20), RGB(0, 0, 0)); // left edge of the box
        EXPECT_EQ(canvas.At(20, 10), RGB(0, 0, 0)); // top edge
        EXPECT_EQ(canvas.At(20, 20), RGB(0, 0, 0)); // where the diagonals cross
        EXPECT_EQ(canvas.At(5, 5), RGB(255, 0, 0)); // outside the box
        // Inside the box but on neither diagonal, which shows that the box is not filled.
        EXPECT_EQ(canvas.At(15, 11), RGB(255, 0, 0));
    }
    // Gives the reference back first, as the clean-up would otherwise pass over the picture.
    button.ClearMedia();
    manager.DeleteUnreferenced();
}
