// An owner-drawn button that shows one media item, usually a picture, as a picture frame in
// dialogs. It keeps the item alive through the item's reference count (exactly one
// reference while shown), asks the item's manager for the palette and the default picture,
// enables companion controls of its dialog by whether an item is shown, and can mark a part
// of the picture with a crossed box.
#pragma once

#include "framework/CaaOwnerDrawButton.h"

class CaaMedia;
class CaaMediaManager;

// The ids the button works with in its dialog; -1 means no such control.
struct CaaMediaButtonIds {
    int ownId = -1;
    int alwaysEnabledId = -1;
    int itemEnabledIds[3] = {-1, -1, -1};
};

class CaaMediaButton : public CaaOwnerDrawButton {
public:
    CaaMediaButton() = default;
    ~CaaMediaButton() override;

    // Takes the ids, takes the place of the dialog's control with the own id, refreshes.
    BOOL SubclassDlgItem(CWnd* parent, const CaaMediaButtonIds& ids);
    using CaaOwnerDrawButton::SubclassDlgItem;

    void SetMedia(CaaMedia* item);
    void SetMediaFrom(CaaMediaManager* source, CaaMedia* item);
    void ClearMedia() { SetMedia(nullptr); }
    CaaMedia* GetMedia() const { return m_media; }
    bool ExportMedia();
    // Gives the shown item's reference back (the item stays with its manager).
    void ReleaseMedia();
    // Repaints and enables the companion controls; 0 when the window does not exist.
    int Refresh();

    void DrawItem(LPDRAWITEMSTRUCT item) override;

    CaaMedia* m_media = nullptr;
    float m_markerLeft = 0, m_markerTop = 0, m_markerRight = 1, m_markerBottom = 1;
    CaaMediaButtonIds m_ids;
    CaaMediaManager* m_source = nullptr;
    bool m_fit = true;
    bool m_shrinkOnly = false;
    bool m_marker = false;
    bool m_useBackground = false;
    COLORREF m_background = RGB(255, 255, 255);
    bool m_transparent = false;
    COLORREF m_transparentColour = RGB(255, 255, 255);
};
