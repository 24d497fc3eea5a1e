/*
 * Checks that image lists can be lent to a tool bar and taken back without the bar losing the list
 * it had before. A stub window plays the bar in the first test: it stores the handle it is sent
 * and replies with the previous one, so both ends of Attach and Detach can be compared. The second
 * test cuts lists from bitmap resources and repeats the exchange with a real CToolBar.
 */
#include "framework/ToolbarImages.h"

#include "platform/docview/CControlBar.h"
#include "platform/gdi/CDC.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the image-list messages it gets, as a tool bar would see them.
class ListWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == TB_SETIMAGELIST || message == TB_SETDISABLEDIMAGELIST ||
            message == TB_SETHOTIMAGELIST) {
            // All three message kinds share one counter and one handle, so a test can follow only
            // one kind of list at a time.
            ++m_messages;
            HIMAGELIST previous = m_list;
            m_list = reinterpret_cast<HIMAGELIST>(lParam);
            // The reply must be the list held until now, as a real tool bar gives; the GetReplaced
            // check below rests on it.
            return reinterpret_cast<LRESULT>(previous);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int m_messages = 0;
    HIMAGELIST m_list = nullptr;
};

// Makes a strip of 16 by 15 cells in the mask colour, with a black square in the first cell only.
// The caller owns the bitmap.
std::unique_ptr<CBitmap> Strip(int images) {
    auto strip = std::make_unique<CBitmap>();
    strip->CreateBitmap(16 * images, 15, 1, 32, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(strip.get());
    dc.FillSolidRect(0, 0, 16 * images, 15, RGB(236, 233, 216));
    dc.FillSolidRect(2, 2, 5, 5, RGB(0, 0, 0));
    // The bitmap must leave the DC before it is handed on, since GDI lets a bitmap be selected
    // into only one DC at a time.
    dc.SelectObject(old);
    return strip;
}

TEST(ToolbarImages, AttachGivesTheListAndDetachGivesTheOldOneBack) {
    ListWindow bar;
    ASSERT_TRUE(bar.CreateEx(0, nullptr, u"bar", WS_POPUP, 0, 0, 100, 30, nullptr, 0));
    ToolbarImages images;
    EXPECT_EQ(images.Detach(ToolbarImages::kDisabled, &bar), nullptr);
    EXPECT_EQ(bar.m_messages, 0) << "nothing attached: nothing sent";
    images.Attach(ToolbarImages::kHot, &bar); // not made: nothing to give
    EXPECT_EQ(bar.m_messages, 0);

    images.SetBitmap(ToolbarImages::kNormal, Strip(3));
    ASSERT_TRUE(images.Create(ToolbarImages::kNormal, 16, ILC_COLOR24, RGB(236, 233, 216)));
    // The strip is 48 pixels wide, and cutting it every 16 gives 3 pictures.
    EXPECT_EQ(ImageList_GetImageCount(images.GetList(ToolbarImages::kNormal)), 3);

    CImageList before;
    before.Create(16, 15, ILC_COLOR24, 0, 1);
    // Set directly, not by message, so the bar starts with a list that ToolbarImages knows nothing
    // about.
    bar.m_list = before.GetSafeHandle();
    images.Attach(ToolbarImages::kNormal, &bar);
    EXPECT_EQ(bar.m_list, images.GetList(ToolbarImages::kNormal));
    EXPECT_EQ(images.GetReplaced(ToolbarImages::kNormal), before.GetSafeHandle());
    EXPECT_EQ(images.Detach(ToolbarImages::kNormal, &bar), images.GetList(ToolbarImages::kNormal));
    EXPECT_EQ(bar.m_list, before.GetSafeHandle());
    EXPECT_EQ(images.Detach(ToolbarImages::kNormal, &bar), nullptr) << "once only";

    // A bar that had no list gets none back, so it never keeps a list that is deleted.
    bar.m_list = nullptr;
    images.Attach(ToolbarImages::kNormal, &bar);
    EXPECT_NE(bar.m_list, nullptr);
    images.Detach(ToolbarImages::kNormal, &bar);
    EXPECT_EQ(bar.m_list, nullptr);
    bar.DestroyWindow();
}

TEST(ToolbarImages, ListsFromBitmapResourcesAndOnTheToolBar) {
    ToolbarImages images;
    // An id expected to match no bitmap: the load must fail and leave the slot unmade.
    EXPECT_FALSE(images.LoadBitmap(ToolbarImages::kNormal, 16, ILC_COLOR24, 64123, RGB(192, 192, 192)));
    EXPECT_FALSE(images.IsMade(ToolbarImages::kNormal));
    ASSERT_TRUE(images.LoadBitmap(ToolbarImages::kHot, 8, ILC_COLOR24, IDB_KEY_UP, RGB(192, 192, 192)));
    EXPECT_GE(ImageList_GetImageCount(images.GetList(ToolbarImages::kHot)), 1);

    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, u"Bar", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    CToolBar tool;
    ASSERT_TRUE(tool.Create(&frame));
    const UINT ids[] = {100};
    tool.SetButtons(ids, 1);
    images.Attach(ToolbarImages::kHot, &tool);
    EXPECT_EQ(images.Detach(ToolbarImages::kHot, &tool), images.GetList(ToolbarImages::kHot));
    // Deleted only after Detach, so the bar is not left holding a destroyed list.
    images.Delete(ToolbarImages::kHot);
    EXPECT_FALSE(images.IsMade(ToolbarImages::kHot));
    tool.DestroyWindow();
    frame.DestroyWindow();
}

} // namespace
