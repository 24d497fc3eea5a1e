// The base of every picture kind: the picture's frame in its own units and its resolution,
// so that any picture can be measured in device pixels, drawn stretched or with its
// proportions kept, fitted into a rectangle and drawn with its background transparent.
// The frame fields are not archived: each kind rebuilds them from its content.
#pragma once

#include "media/CaaMedia.h"

class CaaPic : public CaaMedia {
public:
    CaaPic() = default;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    CaaPic* GetPicture() override { return this; }
    CaaPic* GetDisplayPicture() override { return this; }
    bool Draw(CDC* dc, const RECT& rect, bool useInkFrame) override;
    bool GetDrawRect(CDC* dc, const RECT& rect, bool useInkFrame, RECT& out) override;
    // Draws onto a memory bitmap and copies it with the corner colour made transparent.
    bool DrawTransparent(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions,
                         COLORREF background) override;

    virtual bool DrawFitted(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions);
    // The picture placed so that its diagonal equals the rectangle's shorter side.
    virtual bool FitRect(RECT& out, CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions);
    virtual bool DrawInRect(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions);
    // What DrawInRect would cover, in the context's logical units.
    virtual bool GetFrameRect(RECT& out, CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions);
    virtual bool IsScalable() const;

    // Frame size in device pixels at a resolution, edges taken outward.
    int GetScaledWidth(double dpi) const;
    int GetScaledHeight(double dpi) const;
    int GetInkScaledWidth(double dpi) const;
    int GetInkScaledHeight(double dpi) const;

    // A filled rectangle crossed by its diagonals: where content is missing or undecodable.
    static void DrawPlaceholder(CDC* dc, const RECT& rect);

    RECT m_frame{0, 0, 0, 0};
    RECT m_inkFrame{0, 0, 0, 0};
    double m_resX = 96;
    double m_resY = 96;
    // Content read from a document that could not be decoded, kept so that saving the
    // document writes it back unchanged.
    std::vector<BYTE> m_keptBytes;

protected:
    // The document block of a kind whose content is its file's bytes: written only for
    // content that travels in the document (the kept bytes when the content did not
    // read); read back through take, and what take refuses is kept for the next save.
    // Content stored elsewhere is reloaded from its source instead.
    void SerializeContentBytes(CxxArchive& ar, const std::vector<BYTE>& current,
                               const std::function<bool(std::vector<BYTE>)>& take);
};

// The union of two rectangles (smaller left and top, larger right and bottom).
void ExtendRect(RECT& rect, const RECT& other);
