// The drawing context of the graph library. Every axis, pane, cursor and standard graph
// draws through one of these, embedded in its owner. It keeps the graph's font and five
// pens between paints, turns the library's sizes in twips into pixels of the device being
// drawn on (so a printer gets its own), and offers the text the axes need: plain, rotated
// (or stacked when the font cannot rotate), units with raised exponents and axis labels.
//
// A drawing always runs CreateObjects, Begin, the drawing calls, End. Begin answers false
// when realising the application palette changed the system palette: the caller then
// draws nothing and does not call End. User-interface thread only.
#pragma once

#include "core/CxxTString.h"
#include "platform/gdi/CDC.h"

class CxxFontSpec;

// Decides whether a unit text gets raised exponents: called with the unit text and a null
// second text; 0 draws the text plainly. Null until the engine sets its unit-table check.
using GraphUnitFormatFn = int (*)(const char16_t* text, const char16_t* second);
extern GraphUnitFormatFn GraphUnitFormatHook;

class CaaGraphDC {
public:
    static constexpr int kSizeEntries = 12;
    static constexpr COLORREF kNotSaved = 0x80000000;

    CaaGraphDC();
    CaaGraphDC(const CaaGraphDC&) = delete;
    CaaGraphDC& operator=(const CaaGraphDC&) = delete;
    virtual ~CaaGraphDC();

    // --- set-up and bracketing ---
    // Makes the pens that do not exist yet (solid, one pixel) and, when there is none, the
    // font described by the font spec, scaled for the DC by the size factor.
    void CreateObjects(CDC* dc, const CxxFontSpec& font, double sizeFactor);
    bool Begin(CDC* dc);
    void End();
    void DeleteGdiObjects();
    // Saves the DC's state and narrows its clipping to the rectangle.
    int SaveClip(const RECT& rect);
    void RestoreClip(int saved);
    void BeginXor();
    void EndXor();

    // --- measures ---
    int GetFigureHeight() const;
    bool CanRotateText() const;
    SIZE GetMarkerSize(int index) const;
    // Pixels of line-width entry `index` (0 is 15 twips).
    int GetLineWidth(int index) const;

    // --- text (device pixels, the DC's current text alignment) ---
    BOOL DrawPlainText(int x, int y, const CxxTString& text);
    CSize MeasurePlainText(const CxxTString& text) const;
    // Rotated by 90 degrees, reading upwards; the extent is (along the text, thickness).
    BOOL DrawVerticalText(int x, int y, const CxxTString& text);
    CSize MeasureVerticalText(const CxxTString& text) const;
    BOOL DrawStackedText(int x, int y, const CxxTString& text);
    CSize MeasureStackedText(const CxxTString& text) const;
    // Digits (with a minus before a digit) in a font three quarters high, raised; draw false
    // only measures.
    BOOL DrawUnitText(int x, int y, const CxxTString& text, SIZE* extent, bool draw);
    BOOL DrawUnitTextVertical(int x, int y, const CxxTString& text, SIZE* extent, bool draw);
    // Name and units in style 1 "name (units)", 2 "name / units", or "name units".
    BOOL DrawAxisLabel(int x, int y, const CxxTString& name, const CxxTString& units, int style);
    CSize MeasureAxisLabel(const CxxTString& name, const CxxTString& units, int style) const;
    BOOL DrawAxisLabelVertical(int x, int y, const CxxTString& name, const CxxTString& units, int style);
    CSize MeasureAxisLabelVertical(const CxxTString& name, const CxxTString& units, int style) const;
    // Blank the ground under a label (horizontal, or rotated with its start at (x, y)).
    void FillTextBox(int x, int y, SIZE extent);
    void FillVerticalTextBox(int x, int y, SIZE extent);

    // --- markers ---
    void DrawDot(POINT point, SIZE halfSize);
    // Index 0 is a dot; others an X of that entry's half-size drawn with the selected pen.
    void DrawMarker(POINT point, int index);

    CDC* GetDC() const { return m_pDC; }
    const TEXTMETRICW& GetTextMetrics() const { return m_tm; }
    SIZE GetDigitExtent() const { return m_digitExtent; }

    COLORREF m_backgroundColour = 0x02FFFFFF;
    COLORREF m_foregroundColour = 0x02000000;
    COLORREF m_secondColour = 0x02808080;
    COLORREF m_minorGridColour = 0x02F0F0F0;
    COLORREF m_majorGridColour = 0x02E0E0E0;
    COLORREF m_spareColour = 0x02C0C0C0;
    COLORREF m_cursorColour = 0x02FFFFFF;
    CFont m_font;
    CPen m_mainPen;
    CPen m_secondPen;
    CPen m_minorGridPen;
    CPen m_majorGridPen;
    CPen m_cursorPen;
    CFont* m_pOldFont = nullptr;
    CPen* m_pOldPen = nullptr;
    CPalette* m_pOldPalette = nullptr;
    COLORREF m_oldBkColour = kNotSaved;
    COLORREF m_oldTextColour = kNotSaved;
    COLORREF m_oldSpare = kNotSaved;
    bool m_flag = false;
    RECT m_rect{};
    CxxTString m_text;
    CBitmap m_bitmap;
    CDC* m_pDC = nullptr;
    int m_further = 0;
    POINT m_cross[4]{};
    DWORD m_crossCounts[2] = {2, 2};
    SIZE m_markerSizes[kSizeEntries]{};
    int m_lineWidths[kSizeEntries]{};
    TEXTMETRICW m_tm;
    SIZE m_digitExtent{};

private:
    void ComputeDeviceSizes();
    void ClearSaved();
    // The font selected in the DC, as the DC hands it back.
    CFont* CurrentFont() const;
    BOOL UnitText(bool vertical, int x, int y, const CxxTString& text, SIZE* extent, bool draw) const;
    BOOL Label(bool vertical, bool draw, int x, int y, const CxxTString& name, const CxxTString& units,
               int style, CSize* extent) const;
    BOOL Rotated(bool draw, int x, int y, const CxxTString& text, CSize* extent) const;
    BOOL Stacked(bool draw, int x, int y, const CxxTString& text, CSize* extent) const;
};
