#include "framework/ToolbarImages.h"

#include "platform/windows/CWnd.h"

namespace {

constexpr UINT kTbSetImageList = 1072;
constexpr UINT kTbSetDisabledImageList = 1078;
constexpr UINT kTbSetHotImageList = 1076;

UINT MessageOf(int index) {
    return index == 0 ? kTbSetImageList : index == 1 ? kTbSetDisabledImageList : kTbSetHotImageList;
}

} // namespace

ToolbarImages::~ToolbarImages() = default;

bool ToolbarImages::LoadBitmap(int index, int imageWidth, UINT listFlags, UINT bitmapId, COLORREF mask) {
    if (!Valid(index))
        return false;
    Delete(index);
    if (imageWidth <= 0)
        return false;
    // The list reads each picture from the resource when a button first shows it: of the
    // dozens in a strip only the buttons on the bar are ever decoded, and no copy of the
    // whole strip is held beside the resource. Its pixels are kept as they are, as in a
    // list cut from a bitmap, whatever depth listFlags names.
    (void)listFlags;
    HIMAGELIST list = ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(bitmapId), imageWidth, 0, mask);
    if (!list)
        return false;
    m_lists[index].Attach(list);
    m_made[index] = true;
    return true;
}

void ToolbarImages::SetBitmap(int index, std::unique_ptr<CBitmap> bitmap) {
    if (!Valid(index))
        return;
    Delete(index);
    m_bitmaps[index] = std::move(bitmap);
}

bool ToolbarImages::Create(int index, int imageWidth, UINT listFlags, COLORREF mask) {
    if (!Valid(index) || !m_bitmaps[index])
        return false;
    return MakeList(index, *m_bitmaps[index], imageWidth, listFlags, mask);
}

bool ToolbarImages::MakeList(int index, CBitmap& bitmap, int imageWidth, UINT listFlags, COLORREF mask) {
    if (imageWidth <= 0)
        return false;
    BITMAP bm{};
    if (!bitmap.GetBitmap(&bm))
        return false;
    const int count = bm.bmWidth / imageWidth;
    if (!m_lists[index].Create(imageWidth, bm.bmHeight, listFlags | ILC_MASK, 0, count))
        return false;
    m_made[index] = m_lists[index].Add(&bitmap, mask) >= 0;
    return m_made[index];
}

void ToolbarImages::Attach(int index, CWnd* toolBar) {
    if (!IsMade(index) || !toolBar)
        return;
    m_replaced[index] = reinterpret_cast<HIMAGELIST>(
        toolBar->SendMessage(MessageOf(index), 0, reinterpret_cast<LPARAM>(m_lists[index].GetSafeHandle())));
    m_attached[index] = true;
}

HIMAGELIST ToolbarImages::Detach(int index, CWnd* toolBar) {
    // A tool bar that had no list before still gets "none" back: otherwise it would keep
    // drawing from this object's list after the list is deleted.
    if (!Valid(index) || !m_attached[index] || !toolBar)
        return nullptr;
    HIMAGELIST replaced = m_replaced[index];
    m_replaced[index] = nullptr;
    m_attached[index] = false;
    return reinterpret_cast<HIMAGELIST>(
        toolBar->SendMessage(MessageOf(index), 0, reinterpret_cast<LPARAM>(replaced)));
}

void ToolbarImages::Delete(int index) {
    if (!Valid(index))
        return;
    m_lists[index].DeleteImageList();
    m_bitmaps[index].reset();
    m_made[index] = false;
    m_replaced[index] = nullptr;
    m_attached[index] = false;
}
