// The normal, disabled and hot pictures of a tool bar, each from its own bitmap strip. The
// lists are given to the tool bar while attached; the lists the tool bar had before are
// kept and given back when detached.
#pragma once

#include "platform/gdi/CImageList.h"

#include <memory>

class CWnd;

class ToolbarImages {
public:
    enum Index { kNormal = 0, kDisabled = 1, kHot = 2 };

    ToolbarImages() = default;
    ToolbarImages(const ToolbarImages&) = delete;
    ToolbarImages& operator=(const ToolbarImages&) = delete;
    ~ToolbarImages();

    // Makes list `index` of the bitmap resource's pictures, each read from the resource
    // when it is first wanted.
    bool LoadBitmap(int index, int imageWidth, UINT listFlags, UINT bitmapId, COLORREF mask);
    // Cuts the bitmap handed over by SetBitmap into images imageWidth wide.
    bool Create(int index, int imageWidth, UINT listFlags, COLORREF mask);
    // Gives a made list to the tool bar, keeping the one it replaces.
    void Attach(int index, CWnd* toolBar);
    // Gives the replaced list back (none, when the tool bar had none before); answers the
    // list the tool bar hands over (this object's), or none when nothing was attached.
    HIMAGELIST Detach(int index, CWnd* toolBar);
    void Delete(int index);

    bool IsMade(int index) const { return Valid(index) && m_made[index]; }
    HIMAGELIST GetList(int index) const { return Valid(index) ? m_lists[index].GetSafeHandle() : nullptr; }
    HIMAGELIST GetReplaced(int index) const { return Valid(index) ? m_replaced[index] : nullptr; }
    // Hands over a bitmap to cut (the object owns it then), for lists made without a resource.
    void SetBitmap(int index, std::unique_ptr<CBitmap> bitmap);

private:
    static bool Valid(int index) { return index >= 0 && index < 3; }
    bool MakeList(int index, CBitmap& bitmap, int imageWidth, UINT listFlags, COLORREF mask);

    std::unique_ptr<CBitmap> m_bitmaps[3];
    bool m_made[3] = {};
    CImageList m_lists[3];
    HIMAGELIST m_replaced[3] = {};
    bool m_attached[3] = {};
};
