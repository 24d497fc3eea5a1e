// The picture a chooser cell shows until the document's thumbnail is read: a system icon
// drawn at its own pixel size, centred, whatever the cell's size or the context's mapping.
// The icon belongs to whoever loaded it; this picture only borrows it.
#pragma once

#include "media/CaaPic.h"
#include "platform/base/WinUser.h"

class CaaDirICO : public CaaPic {
public:
    CaaDirICO();

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    void Clear() override { SetIcon(nullptr); }
    // Two icon pictures are never taken for one: there is nothing of their own to compare.
    bool IsEqual(const CaaMedia*) const override { return false; }
    // Without an icon the rectangle is filled with the context's brush.
    bool DrawInRect(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) override;
    bool GetFrameRect(RECT& out, CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) override;

    // Takes the icon's size from its bitmaps; false when the system cannot describe it (the
    // icon is kept at 48 by 48 with an empty frame).
    bool SetIcon(HICON icon);
    HICON GetIcon() const { return m_icon; }

    HICON m_icon = nullptr;
    int m_iconWidth = 0;
    int m_iconHeight = 0;

private:
    // The square of the icon's width centred in a device rectangle.
    RECT IconSquare(const RECT& device) const;
};
