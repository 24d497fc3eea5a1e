// A picture shown at icon size quickly: the source picture is rendered once into a cached
// colour bitmap with a transparency mask, and then drawn with two bit-block transfers. On
// printers and metafiles the source is drawn directly (unless ghosted: a ghosted icon
// shows every other pixel in a checkerboard, from its cache, everywhere).
//
// Pixels the source leaves unpainted are transparent: a pixel is transparent only when it
// stays white over a white background and black over a black one, so pure white and pure
// black that the source paints stay opaque.
#pragma once

#include "core/CxxOwningArray.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"

#include <cstdint>
#include <vector>

class CaaPic;
class CxxArchive;
class CxxDynamic;

class CaaPicIcon {
public:
    CaaPicIcon() = default;
    CaaPicIcon(const CaaPicIcon& other) { Assign(other, true); }
    CaaPicIcon& operator=(const CaaPicIcon&) = delete;
    virtual ~CaaPicIcon();

    // Copies the settings and the source; the cache stays empty.
    virtual void Assign(const CaaPicIcon& other, bool fresh);
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void SetSource(CaaPic* source);
    CaaPic* GetSource() const { return m_source; }
    bool GetFrame(RECT& out, CDC* dc, const RECT& target, bool flag1, bool flag2);
    void PrepareInRect(CDC* dc, const RECT& target, bool masked, bool flag1, bool flag2);
    bool DrawInRect(CDC* dc, const RECT& target, bool masked, bool flag1, bool flag2);
    // Drops the cached bitmaps and contexts; the icon renders again on its next draw.
    void ResetCache();

    bool m_useInkFrame = false;
    bool m_keepProportions = true;
    bool m_masked = true;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    bool m_ghosted = false;
    bool m_valid = false;
    bool m_dirty = true;
    bool m_recheck = true;
    bool m_slack = false;

private:
    bool IsScreen(CDC* dc) const;
    bool Matches(int w, int h, bool masked, bool flag1, bool flag2) const;
    // Brings the cache up to date for a frame of w by h; true when it is then usable.
    void Update(CDC* dc, int w, int h, bool masked, bool flag1, bool flag2);
    bool SetUp(CDC* dc, int w, int h, bool masked, bool flag1, bool flag2);
    bool Render(CDC* dc);
    bool Acquire(CDC* dc);
    void Release();
    bool Blit(CDC* dc, int x, int y);
    // The frame the cache covers inside the device rectangle; false when none.
    bool CacheFrame(CDC* dc, const RECT& device, bool flag1, bool flag2, RECT& frame);

    CaaPic* m_source = nullptr;
    bool m_bitmapsMade = false;
    int m_selectCount = 0;
    CBitmap m_colour;
    CBitmap m_mask;
    CDC m_colourDC;
    CDC m_maskDC;
    CBitmap* m_previousColour = nullptr;
    CBitmap* m_previousMask = nullptr;
};

// One icon per movie frame or object; entries owned, may be null.
class CaaPicIconArray : public CxxOwningArray<CaaPicIcon> {
public:
    CaaPicIconArray() = default;
    CaaPicIconArray(const CaaPicIconArray&) = delete;
    CaaPicIconArray& operator=(const CaaPicIconArray&) = delete;
    virtual ~CaaPicIconArray();

    // Class header, capacity, count, count again, then the icons by reference.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void DeleteAll();
    void ForgetSource(const CaaPic* picture);
};
