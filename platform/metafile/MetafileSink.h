// Decoding of enhanced and Windows metafile records into drawing calls. The decoders check
// every count, offset and size of a record against the record's own length and the data
// before they read it; a record that fails is skipped, and a broken run of records ends the
// decoding. What the calls mean is left to the sink: the player draws them into a device
// context, a test records them, the fuzzer ignores them.
#pragma once

#include "platform/base/WinGdi.h"

#include <cstddef>
#include <string>
#include <vector>

// A pen as a metafile describes it: a plain pen (CreatePen) or an extended one (a
// geometric pen with its end caps and joins).
struct MfPen {
    UINT style = PS_SOLID;
    LONG width = 0;
    COLORREF color = 0;
    bool extended = false;
};

// A bitmap inside a record: its header and colour table, and its bits, each with the number
// of bytes that the record holds for it.
struct MfDib {
    const BYTE* info = nullptr;
    std::size_t infoSize = 0;
    const BYTE* bits = nullptr;
    std::size_t bitsSize = 0;
    UINT usage = DIB_RGB_COLORS;
    bool present() const { return info != nullptr; }
};

struct MfBrush {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    LONG hatch = 0;
    MfDib pattern; // BS_DIBPATTERNPT
};

struct MfTransform {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

struct MfText {
    POINT reference;
    UINT options = 0;
    bool hasRect = false;
    RECT rect;
    std::u16string text;
    std::vector<INT> dx; // advance per character, logical units; empty when not given
};

// A block transfer: bitmap records, and PatBlt-like records without a source bitmap.
struct MfBlt {
    LONG xDest = 0, yDest = 0, cxDest = 0, cyDest = 0;
    LONG xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0;
    DWORD rop = SRCCOPY;
    MfDib source; // absent for pattern-only operations
    // StretchDIBits and SetDIBitsToDevice measure the source from the bitmap's first row in
    // memory, which for a bottom-up bitmap is the bottom one; blits measure from the top.
    bool sourceFromFirstRow = false;
};

// Every call has a default that does nothing, so a sink implements what it uses. Object
// slots are the metafile's own object-table indices.
class MetafileSink {
public:
    virtual ~MetafileSink();

    virtual void Header(const RECT& /*bounds*/, const RECT& /*frame*/) {}

    virtual void CreatePen(UINT /*slot*/, const MfPen& /*pen*/) {}
    virtual void CreateBrush(UINT /*slot*/, const MfBrush& /*brush*/) {}
    virtual void CreateFont(UINT /*slot*/, const LOGFONTW& /*font*/) {}
    // Objects the player has no use for (palettes, colour spaces, regions of a Windows
    // metafile): the slot is taken all the same.
    virtual void CreateOther(UINT /*slot*/) {}
    virtual void SelectObject(UINT /*slot*/) {}
    virtual void SelectStockObject(int /*stock*/) {}
    virtual void DeleteObject(UINT /*slot*/) {}

    virtual void SetMapMode(int /*mode*/) {}
    virtual void SetWindowOrg(LONG /*x*/, LONG /*y*/) {}
    virtual void SetWindowExt(LONG /*cx*/, LONG /*cy*/) {}
    virtual void SetViewportOrg(LONG /*x*/, LONG /*y*/) {}
    virtual void SetViewportExt(LONG /*cx*/, LONG /*cy*/) {}
    virtual void OffsetWindowOrg(LONG /*dx*/, LONG /*dy*/) {}
    virtual void OffsetViewportOrg(LONG /*dx*/, LONG /*dy*/) {}
    virtual void ScaleWindowExt(LONG /*xNum*/, LONG /*xDenom*/, LONG /*yNum*/, LONG /*yDenom*/) {}
    virtual void ScaleViewportExt(LONG /*xNum*/, LONG /*xDenom*/, LONG /*yNum*/, LONG /*yDenom*/) {}
    virtual void SetWorldTransform(const MfTransform& /*xform*/) {}
    // mode: 1 identity, 2 left multiply, 3 right multiply, 4 set
    virtual void ModifyWorldTransform(const MfTransform& /*xform*/, DWORD /*mode*/) {}

    virtual void SetTextColor(COLORREF /*color*/) {}
    virtual void SetBkColor(COLORREF /*color*/) {}
    virtual void SetBkMode(int /*mode*/) {}
    virtual void SetTextAlign(UINT /*align*/) {}
    virtual void SetROP2(int /*rop*/) {}
    virtual void SetPolyFillMode(int /*mode*/) {}
    virtual void SetStretchBltMode(int /*mode*/) {}
    virtual void SetArcDirection(int /*direction*/) {}
    virtual void SetMiterLimit(float /*limit*/) {}
    virtual void SetBrushOrg(LONG /*x*/, LONG /*y*/) {}
    virtual void SetTextCharacterExtra(int /*extra*/) {}

    virtual void SaveDC() {}
    virtual void RestoreDC(int /*saved*/) {}

    virtual void IntersectClipRect(const RECT& /*rect*/) {}
    virtual void ExcludeClipRect(const RECT& /*rect*/) {}
    virtual void OffsetClipRgn(LONG /*dx*/, LONG /*dy*/) {}
    // Rectangles in device units of the metafile; null resets the clipping (RGN_COPY).
    virtual void SelectClipRegion(const std::vector<RECT>* /*rects*/, int /*mode*/) {}
    virtual void SetMetaRgn() {}

    virtual void MoveTo(LONG /*x*/, LONG /*y*/) {}
    virtual void LineTo(LONG /*x*/, LONG /*y*/) {}
    virtual void Polyline(const std::vector<POINT>& /*points*/) {}
    virtual void PolylineTo(const std::vector<POINT>& /*points*/) {}
    virtual void Polygon(const std::vector<POINT>& /*points*/) {}
    virtual void PolyBezier(const std::vector<POINT>& /*points*/) {}
    virtual void PolyBezierTo(const std::vector<POINT>& /*points*/) {}
    virtual void PolyPolyline(const std::vector<POINT>& /*points*/, const std::vector<INT>& /*counts*/) {}
    virtual void PolyPolygon(const std::vector<POINT>& /*points*/, const std::vector<INT>& /*counts*/) {}
    virtual void PolyDraw(const std::vector<POINT>& /*points*/, const std::vector<BYTE>& /*types*/) {}
    virtual void Rectangle(const RECT& /*rect*/) {}
    virtual void Ellipse(const RECT& /*rect*/) {}
    virtual void RoundRect(const RECT& /*rect*/, LONG /*cx*/, LONG /*cy*/) {}
    virtual void Arc(const RECT& /*rect*/, POINT /*start*/, POINT /*end*/) {}
    virtual void ArcTo(const RECT& /*rect*/, POINT /*start*/, POINT /*end*/) {}
    virtual void Chord(const RECT& /*rect*/, POINT /*start*/, POINT /*end*/) {}
    virtual void Pie(const RECT& /*rect*/, POINT /*start*/, POINT /*end*/) {}
    virtual void AngleArc(LONG /*x*/, LONG /*y*/, DWORD /*radius*/, float /*start*/, float /*sweep*/) {}
    virtual void SetPixel(LONG /*x*/, LONG /*y*/, COLORREF /*color*/) {}
    virtual void ExtFloodFill(LONG /*x*/, LONG /*y*/, COLORREF /*color*/, UINT /*type*/) {}
    virtual void ExtTextOut(const MfText& /*text*/) {}
    virtual void Blt(const MfBlt& /*blt*/) {}
    // Region rectangles in logical units; the brush is an object slot.
    virtual void FillRegion(const std::vector<RECT>& /*rects*/, UINT /*brushSlot*/) {}
    virtual void FrameRegion(const std::vector<RECT>& /*rects*/, UINT /*brushSlot*/, LONG /*cx*/,
                             LONG /*cy*/) {}
    virtual void InvertRegion(const std::vector<RECT>& /*rects*/) {}
    virtual void PaintRegion(const std::vector<RECT>& /*rects*/) {}

    virtual void BeginPath() {}
    virtual void EndPath() {}
    virtual void CloseFigure() {}
    virtual void AbortPath() {}
    virtual void FillPath() {}
    virtual void StrokePath() {}
    virtual void StrokeAndFillPath() {}
    virtual void FlattenPath() {}
    virtual void WidenPath() {}
    virtual void SelectClipPath(int /*mode*/) {}

    virtual void EndOfFile() {}
};

// Decodes an enhanced metafile (header record first). Records run until the end-of-file
// record or the end of the data; false when the header is not valid or a record's size
// leaves the data (what came before it has been decoded).
bool DecodeEnhMetaFile(const void* data, std::size_t size, MetafileSink& sink);
// Decodes a Windows metafile starting at its 18-byte header (no placeable header). Object
// slots are assigned as Windows does: each new object takes the lowest free slot.
bool DecodeMetaFile(const void* data, std::size_t size, MetafileSink& sink);
