// The drawing context every data window draws through. It borrows a CDC for one drawing
// pass and adds what the windows share: line widths and mark sizes kept in twips and
// turned into device pixels per DC (so printouts and pictures keep the proportions of
// the screen), point marks, arrows and thick lines made of one-pixel strokes, opaque
// text boxes, rotated and stacked text, units with raised exponents, axis labels, text
// fitted to a box and text drawn by inversion so that drawing it twice removes it.
//
// CdwGraphDC adds the Graph window's font, pens and colours and the Begin / End steps
// that bracket each pass. User-interface thread only.
#pragma once

#include "core/CxxTString.h"
#include "platform/gdi/CDC.h"

#include <functional>

class CxxFontSpec;

// Units get raised exponents only when the unit-table test the engine installs at start
// (GraphUnitFormatHook, shared with the graph library's context) knows them; with no test
// installed every unit does.

class CdwDC {
public:
    static constexpr int kWidthSteps = 10;

    CdwDC();
    CdwDC(const CdwDC&) = delete;
    CdwDC& operator=(const CdwDC&) = delete;
    virtual ~CdwDC();

    // --- binding and widths ----------------------------------------------------------------
    // Binds the DC for one pass (null unbinds). Begin steps call ScaleLineWidths after it.
    void Bind(CDC* dc) { m_dc = dc; }
    CDC* GetDC() const { return m_dc; }
    // Converts the twips table for the bound DC's resolution.
    void ScaleLineWidths();
    // Step i of the width table (15 * i twips), clamped to the table.
    SIZE GetWidth(int step) const;
    // Step 0 for i = 0, step i + 1 otherwise: one step more than the mark of index i.
    SIZE GetMarkMargin(int i) const;
    // 1 for i < 1, else the larger size of step i.
    int GetLineWidthMax(int i) const;

    // --- marks, arrows, lines --------------------------------------------------------------
    // Index 0 is a dot; others an X whose half size is step i, drawn with the current pen.
    void DrawPointMark(POINT point, int index);
    // Fills the (2w + 1) x (2h + 1) box around the point with the background colour.
    void FillDot(POINT point, SIZE halfSize);
    // `size` is (head length, half width).
    void DrawArrowH(int fromX, int toX, int y, bool withShaft, SIZE size);
    void DrawArrowV(int fromY, int toY, int x, bool withShaft, SIZE size);
    void DrawDoubleArrowH(int x1, int x2, int y, bool withShaft, SIZE size);
    // Leaves out the part that would lie on an axis line, so an XOR stroke never erases it.
    void DrawVLineOutsideAxes(int x, int y1, int y2, int axisX1, int axisX2, int axisTop, int axisBottom);
    void DrawThickArrowV(int k, int baseY, int tipY, int x, int axisX1, int axisX2, int axisTop,
                         int axisBottom, SIZE size);
    void DrawThickLine(int x1, int y1, int x2, int y2, int k);

    // --- text ------------------------------------------------------------------------------
    void DrawOpaqueTextBox(int x, int y, SIZE size);
    // The box of a text rotated upwards from (x, y).
    void DrawOpaqueTextBoxAbove(int x, int y, SIZE size);
    BOOL DrawTString(int x, int y, const CxxTString& text);
    CSize GetTextExtent(const CxxTString& text) const;
    bool CanRotateText() const;
    BOOL DrawStackedText(int x, int y, const CxxTString& text);
    CSize GetStackedTextExtent(const CxxTString& text) const;
    // Reads upwards; stacked when the font cannot rotate. Extent is (along, across).
    BOOL DrawRotatedText(int x, int y, const CxxTString& text);
    CSize GetRotatedTextExtent(const CxxTString& text) const;

    // Units with raised exponents; false when a text output failed.
    BOOL DrawUnitText(int x, int y, const CxxTString& unit, SIZE* size, bool draw);
    CSize MeasureUnitText(const CxxTString& unit) const;
    BOOL DrawUnitTextAt(int x, int y, const CxxTString& unit);
    BOOL DrawUnitTextRotated(int x, int y, const CxxTString& unit, SIZE* size, bool draw);
    BOOL DrawUnitTextRotatedAt(int x, int y, const CxxTString& unit);

    // Name and unit in the unit-label style: 1 "name (unit)", 2 "name / unit", else
    // "name unit" (two spaces when vertical).
    BOOL DrawAxisLabel(int x, int y, const CxxTString& name, const CxxTString& unit, int style);
    CSize MeasureAxisLabel(const CxxTString& name, const CxxTString& unit, int style) const;
    BOOL DrawAxisLabelVertical(int x, int y, const CxxTString& name, const CxxTString& unit, int style);
    CSize MeasureAxisLabelVertical(const CxxTString& name, const CxxTString& unit, int style) const;

    // Fits the font height to the rectangle (see FitFontHeight), stores it in `height` and
    // draws the text with DrawText in `format`, transparently or by inversion.
    void DrawTextInRect(CDC* dc, const CxxTString& text, const RECT& rect, UINT format, int minChars,
                        int& height, bool inverted);
    // XOR rendering on screen (twice restores the picture); plain text when printing or
    // recording a metafile.
    void DrawInvertedText(CDC* dc, const CxxTString& text, const RECT& rect, UINT format);
    void DeleteBitmap();
    // Whether an inverted text is kept for its next inversion.
    bool HasInvertedTextCache() const { return m_invertCacheValid; }

    int GetDigitHeight() const;
    int GetDigitWidth() const;

protected:
    CDC* m_dc = nullptr;
    POINT m_pointBuffer[5]{};
    DWORD m_countBuffer[5]{};
    SIZE m_widthTable[kWidthSteps]{};
    bool m_invertCacheValid = false;
    RECT m_invertCacheRect{};
    CxxTString m_invertCacheText;
    CBitmap m_invertCacheBitmap;
};

// The font height at which `text` (digits read as 9s, padded with 9s to minChars) just
// fits the rectangle with DrawText in `format`, starting from `height` (the rectangle's
// height when below 1) and kept within 1 ... 340. An empty rectangle or text answers
// `height` unchanged. The DC's font is left as it was.
int FitFontHeight(CDC* dc, const CxxTString& text, const RECT& rect, UINT format, int minChars, int height);
// The search FitFontHeight makes, for any layout: from `start` (kept within 1 ... 340) in
// steps of an eighth of the height, up to the last height that `fits` while the start fits,
// else down to the first that fits (1 when none does).
int SearchFittedHeight(int start, const std::function<bool(int height)>& fits);

// The Graph window's context: its font, pens and colours, and the steps that bracket a
// drawing pass (CreateObjects, Begin, drawing, End; a failed Begin draws nothing).
class CdwGraphDC : public CdwDC {
public:
    static constexpr COLORREF kNotSaved = 0x80000000;

    CdwGraphDC() = default;
    ~CdwGraphDC() override;

    // The font of the font specification scaled for the DC, and every pen that does not exist yet.
    void CreateObjects(CDC* dc, const CxxFontSpec& fontSpec);
    void DeleteObjects();
    // False when realising the application palette remapped colours: skip the pass.
    bool Begin(CDC* dc);
    void End();
    void XorOn();
    void XorOff();
    // On paper and in pictures, where the figure is drawn plainly in black, not inverted.
    bool DrawsFigurePlainly() const;

    COLORREF backgroundColour = 0x02FFFFFF;
    COLORREF textColour = 0x02000000;
    COLORREF greyColour = 0x02808080;
    COLORREF minorGridColour = 0x02F0F0F0;
    COLORREF majorGridColour = 0x02E0E0E0;
    COLORREF zoneColour = 0x02C0C0C0;
    COLORREF xorColour = 0x02FFFFFF;
    CFont font;
    CPen axisPen;
    CPen greyPen;
    CPen minorGridPen;
    CPen majorGridPen;
    CPen xorPen;

private:
    void ClearSaved();

    CFont* m_savedFont = nullptr;
    CPen* m_savedPen = nullptr;
    CPalette* m_savedPalette = nullptr;
    COLORREF m_savedBackground = kNotSaved;
    COLORREF m_savedText = kNotSaved;
    COLORREF m_spare = kNotSaved;
};
