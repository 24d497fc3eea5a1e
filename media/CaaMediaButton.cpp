/*
 * Shows a media item on an owner-drawn button and enables related dialog controls according to
 * whether there is an item. The button holds one count on the item, taken in SetMedia and given
 * back in ReleaseMedia. Each change ends in Refresh, which invalidates the window so that DrawItem
 * paints the new state.
 */
#include "media/CaaMediaButton.h"

#include "media/CaaMediaManager.h"
#include "media/CaaPic.h"
#include "platform/gdi/CDC.h"

namespace {

// An id of -1 means there is no such control; an id the dialog lacks is skipped.
void EnableControl(CWnd* parent, int id, bool enable) {
    if (!parent || id == -1)
        return;
    if (CWnd* control = parent->GetDlgItem(id))
        control->EnableWindow(enable ? TRUE : FALSE);
}

// A picture larger than the rectangle sticks out on both sides: 140 wide in 0 to 100 gives -20 to
// 120.
RECT Centred(const RECT& r, int w, int h) {
    const int left = r.left + ((r.right - r.left) - w) / 2;
    const int top = r.top + ((r.bottom - r.top) - h) / 2;
    return RECT{left, top, left + w, top + h};
}

} // namespace

CaaMediaButton::~CaaMediaButton() {
    ReleaseMedia();
}

BOOL CaaMediaButton::SubclassDlgItem(CWnd* parent, const CaaMediaButtonIds& ids) {
    // The ids must be stored before Refresh uses them. Refresh does nothing while there is no
    // window.
    m_ids = ids;
    const BOOL ok = CaaOwnerDrawButton::SubclassDlgItem(static_cast<UINT>(ids.ownId), parent);
    Refresh();
    return ok;
}

void CaaMediaButton::SetMedia(CaaMedia* item) {
    // The new item is counted before the old one is released. Setting the same item again takes
    // its count from 1 to 2 and back to 1, so it does not reach 0 on the way.
    if (item)
        ++item->m_refCount;
    ReleaseMedia();
    m_media = item;
    Refresh();
}

void CaaMediaButton::SetMediaFrom(CaaMediaManager* source, CaaMedia* item) {
    m_source = source;
    SetMedia(item);
}

bool CaaMediaButton::ExportMedia() {
    return m_media && m_media->ExportToFile(GetParent());
}

void CaaMediaButton::ReleaseMedia() {
    if (!m_media)
        return;
    // The count drops before Release is called, so the manager sees it without this button.
    // Without a source the item is uncounted but left to its other holders.
    if (m_media->m_refCount > 0)
        --m_media->m_refCount;
    if (m_source)
        m_source->Release(m_media);
    m_media = nullptr;
}

int CaaMediaButton::Refresh() {
    if (!m_hWnd)
        return 0;
    Invalidate(TRUE);
    CWnd* parent = GetParent();
    const bool shown = m_media != nullptr;
    EnableControl(parent, m_ids.ownId, shown);
    EnableControl(parent, m_ids.alwaysEnabledId, true);
    for (int id : m_ids.itemEnabledIds)
        EnableControl(parent, id, shown);
    return 1;
}

// Paints background, then item or default picture, then marker, with the DC state saved around it
// all.
void CaaMediaButton::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = CDC::FromHandle(item->hDC);
    if (!dc)
        return;
    const int saved = dc->SaveDC();
    CPalette* palette = m_source ? m_source->GetPalette() : nullptr;
    CPalette* previousPalette = nullptr;
    if (palette) {
        previousPalette = dc->SelectPalette(palette, FALSE);
        dc->RealizePalette();
    }
    RECT r = item->rcItem;
    if (m_useBackground) {
        // In MFC, FillSolidRect leaves its colour as the background colour, so the previous one is
        // put back.
        const COLORREF previous = dc->GetBkColor();
        dc->FillSolidRect(&r, m_background);
        dc->SetBkColor(previous);
    } else {
        dc->FillSolidRect(&r, dc->GetBkColor());
    }
    CaaPic* picture = m_media ? m_media->GetPicture() : nullptr;
    if (m_media) {
        const double dpiX = dc->GetDeviceCaps(LOGPIXELSX);
        const double dpiY = dc->GetDeviceCaps(LOGPIXELSY);
        // Without m_fit the picture is centred at its own size, even if larger than the button.
        // With m_shrinkOnly each axis is limited separately: a 40 by 30 picture in 100 by 20 is
        // drawn 40 wide and 20 high.
        if (!m_fit) {
            if (picture)
                r = Centred(item->rcItem, picture->GetScaledWidth(dpiX), picture->GetScaledHeight(dpiY));
        } else if (m_shrinkOnly && picture) {
            const int w = picture->GetScaledWidth(dpiX);
            const int h = picture->GetScaledHeight(dpiY);
            if (w < r.right - r.left) {
                const int left = r.left + ((r.right - r.left) - w) / 2;
                r.left = left;
                r.right = left + w;
            }
            if (h < r.bottom - r.top) {
                const int top = r.top + ((r.bottom - r.top) - h) / 2;
                r.top = top;
                r.bottom = top + h;
            }
        }
        if (m_transparent)
            m_media->DrawTransparent(dc, r, false, true, m_transparentColour);
        else
            m_media->Draw(dc, r, true);
    } else if (m_source) {
        if (CaaMedia* fallback = m_source->GetDefaultPicture())
            fallback->Draw(dc, r, true);
    }
    if (m_marker) {
        // Starts as the drawing rectangle, so the marker still has a place if GetDrawRect fails.
        RECT d = r;
        if (m_media)
            m_media->GetDrawRect(dc, r, true, d);
        const int w = d.right - d.left;
        const int h = d.bottom - d.top;
        // The marker's sides are fractions of the drawn area. With a width of 200, a left of 0.25
        // and a right of 0.75 put it 50 pixels in from either side.
        const int left = d.left + static_cast<int>(m_markerLeft * w);
        const int top = d.top + static_cast<int>(m_markerTop * h);
        const int right = d.right - static_cast<int>(w * (1 - m_markerRight));
        const int bottom = d.bottom - static_cast<int>(h * (1 - m_markerBottom));
        // Draws the outline and both diagonals; the -1 keeps the lines inside the exclusive right
        // and bottom edges.
        dc->MoveTo(left, top);
        dc->LineTo(right - 1, top);
        dc->LineTo(right - 1, bottom - 1);
        dc->LineTo(left, bottom - 1);
        dc->LineTo(left, top);
        dc->LineTo(right - 1, bottom - 1);
        dc->MoveTo(right - 1, top);
        dc->LineTo(left, bottom - 1);
    }
    if (palette)
        dc->SelectPalette(previousPalette, TRUE);
    dc->RestoreDC(saved);
}
