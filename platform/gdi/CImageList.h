// The framework's object over an image list (platform/gdi/ImageList.h): it owns the list and
// deletes it with itself.
#pragma once

#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/ImageList.h"

class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList() { DeleteImageList(); }

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
        DeleteImageList();
        m_hImageList = ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
        return m_hImageList != nullptr;
    }
    // Answers the index of the first image added, or -1.
    int Add(CBitmap* pbmImage, COLORREF crMask) {
        return pbmImage ? ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(pbmImage->m_hObject), crMask)
                        : -1;
    }
    int GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }
    BOOL DeleteImageList() {
        if (!m_hImageList)
            return FALSE;
        ImageList_Destroy(m_hImageList);
        m_hImageList = nullptr;
        return TRUE;
    }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
    // Takes over a list made elsewhere (the list is then this object's to delete).
    BOOL Attach(HIMAGELIST hImageList) {
        if (m_hImageList)
            return FALSE;
        m_hImageList = hImageList;
        return TRUE;
    }
    HIMAGELIST Detach() {
        HIMAGELIST h = m_hImageList;
        m_hImageList = nullptr;
        return h;
    }

    HIMAGELIST m_hImageList = nullptr;
};
