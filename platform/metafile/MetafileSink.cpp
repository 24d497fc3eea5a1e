/*
 * Turns the bytes of an enhanced metafile or a Windows metafile into calls on a MetafileSink, one
 * record after another. The two public decoders at the end walk the record chain and wrap each
 * record in a Record, which a dispatcher then decodes: simple types through lookup tables, the
 * others through a switch. A broken chain makes the decoder return false, while a record with
 * unreadable contents is mostly just dropped and the walk goes on. Enhanced records name the slot
 * of an object they create; Windows records do not, so WmfObjects must see creations and deletions
 * in file order to number the slots.
 */
#include "platform/metafile/MetafileSink.h"

#include "platform/system/CodePage.h"
#include "platform/gdi/Dib.h"
#include "platform/metafile/MetaFile.h"

#include <uemf.h>
#include <uwmf.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Record::Get copies the bytes as they lie and swaps nothing, so a big-endian build would read
// every multi-byte field wrongly.
static_assert(std::endian::native == std::endian::little,
              "metafile records are read in place as little-endian");

MetafileSink::~MetafileSink() = default;

namespace {

// The 8-bit text of metafiles is in the code page of the program's original platform.
std::u16string Windows1252ToUtf16(const BYTE* text, std::size_t length) {
    std::u16string out;
    // The length travels with the view, so the text needs no terminator and a zero byte inside it
    // does not end it here.
    DecodeCodePage(CP_WINDOWS_1252, std::string_view(reinterpret_cast<const char*>(text), length), out);
    return out;
}

// Bounds-checked reads from one record. Every offset and count is checked in 64 bits
// against the record's length before anything is read; a failed read gives zero and marks
// the record bad, so a decoder reads all fields first and looks at ok() once.
class Record {
public:
    // Holds a pointer and copies nothing, so the metafile's bytes must outlive the Record and each
    // pointer that Span hands out.
    Record(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t size() const { return m_size; }
    bool ok() const { return m_ok; }
    // A pure test that leaves ok() alone, for parts that may be absent. The offset is compared
    // first so that m_size - offset cannot wrap. With size 20, offset 16 and length 8, the first
    // test passes and the second fails because only 4 bytes remain.
    bool Has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= m_size && length <= m_size - offset;
    }
    // Gives a pointer into the record, or null after marking the record bad. A length of zero
    // succeeds up to and including offset == size, so empty strings and arrays do not spoil a
    // record.
    const BYTE* Span(std::uint64_t offset, std::uint64_t length) {
        if (!Has(offset, length)) {
            m_ok = false;
            return nullptr;
        }
        return m_data + offset;
    }
    // Copies with memcpy instead of casting the pointer, because fields of Windows metafiles are
    // only aligned to 16 bits and text data can start at an odd offset.
    template <class T>
    T Get(std::uint64_t offset) {
        T value{};
        if (const BYTE* p = Span(offset, sizeof(T)))
            std::memcpy(&value, p, sizeof(T));
        return value;
    }
    // The integer readers go through fixed-width types, so the number of bytes taken does not
    // depend on how wide LONG or DWORD is.
    LONG I32(std::uint64_t offset) { return Get<std::int32_t>(offset); }
    DWORD U32(std::uint64_t offset) { return Get<std::uint32_t>(offset); }
    // Sign-extends, so the stored word 0xFFFF gives -1; U16 gives 65535 for the same bytes.
    // Coordinates use this one, counts and slots the other.
    LONG I16(std::uint64_t offset) { return Get<std::int16_t>(offset); }
    WORD U16(std::uint64_t offset) { return Get<std::uint16_t>(offset); }
    float F32(std::uint64_t offset) { return Get<float>(offset); }
    RECT Rect32(std::uint64_t offset) {
        return RECT{I32(offset), I32(offset + 4), I32(offset + 8), I32(offset + 12)};
    }
    POINT Point32(std::uint64_t offset) { return POINT{I32(offset), I32(offset + 4)}; }
    // For code that tests with Has, which does not mark the record, and then finds that the
    // missing data was required.
    void Fail() { m_ok = false; }

private:
    const BYTE* m_data;
    std::size_t m_size;
    // Goes from true to false only, so one look at ok() after a group of reads covers all the
    // reads before it.
    bool m_ok = true;
};

// The bitmap of a record: header and bits given by offsets and sizes from the record's start.
MfDib DibAt(Record& r, DWORD offInfo, DWORD cbInfo, DWORD offBits, DWORD cbBits, UINT usage) {
    // An empty MfDib is the answer in two cases: cbInfo is zero, which leaves the record good, or
    // a range lies outside the record, which marks it bad. Callers that allow a missing bitmap
    // must therefore look at cbInfo as well.
    MfDib dib;
    if (cbInfo == 0)
        return dib;
    const BYTE* info = r.Span(offInfo, cbInfo);
    // Zero bytes of bits is accepted and leaves bits null while the header is still passed on.
    const BYTE* bits = cbBits ? r.Span(offBits, cbBits) : nullptr;
    if (!info || (cbBits && !bits))
        return dib;
    // The bitmap points into the metafile's own bytes, so it is valid only as long as they are.
    dib.info = info;
    dib.infoSize = cbInfo;
    dib.bits = bits;
    dib.bitsSize = cbBits;
    dib.usage = usage;
    return dib;
}

// A packed bitmap (header, table, bits) at offset up to the end of the record.
MfDib PackedDibAt(Record& r, std::uint64_t offset, UINT usage) {
    MfDib dib;
    // Also keeps the subtraction below from wrapping, as it proves that offset lies within the
    // record. A failure here gives an empty bitmap without marking the record bad.
    if (!r.Has(offset, 4))
        return dib;
    const std::size_t size = r.size() - static_cast<std::size_t>(offset);
    const BYTE* p = r.Span(offset, size);
    DibLayout layout;
    if (!ParseDibHeader(p, size, layout))
        return dib;
    // A packed bitmap stores no offset to its bits; they follow the header and the table directly.
    // A 40-byte header with a 1024-byte table puts them 1064 bytes after p, and everything from
    // there to the record's end counts as bits.
    const std::size_t infoSize = layout.headerSize + layout.tableBytes;
    dib.info = p;
    dib.infoSize = infoSize;
    dib.bits = p + infoSize;
    dib.bitsSize = size - infoSize;
    dib.usage = usage;
    return dib;
}

// Region data (header, then rectangles) of cb bytes at offset.
bool RegionAt(Record& r, std::uint64_t offset, std::uint64_t cb, std::vector<RECT>& rects) {
    // Cleared first so that a failure never leaves rectangles of an earlier call in the list. Most
    // failures are reported by the return value alone and do not mark the record bad.
    rects.clear();
    if (cb < sizeof(U_RGNDATAHEADER) || !r.Has(offset, cb))
        return false;
    const DWORD headerSize = r.U32(offset);
    const DWORD count = r.U32(offset + offsetof(U_RGNDATAHEADER, nCount));
    // The order matters: headerSize is compared with cb before it is subtracted from it. The
    // product is taken in 64 bits, since a count of 0x10000000 times 16 would be zero in 32 bits
    // and pass. Once this holds, count is limited by the record's length, so the reserve below
    // cannot be driven by a false count.
    if (headerSize < sizeof(U_RGNDATAHEADER) || headerSize > cb ||
        std::uint64_t(count) * 16 > cb - headerSize)
        return false;
    rects.reserve(count);
    // The rectangles start after the header size the data itself gives, not after the size of the
    // struct. With a 32-byte header, rectangle 2 is at offset + 64.
    for (DWORD i = 0; i < count; ++i)
        rects.push_back(r.Rect32(offset + headerSize + std::uint64_t(i) * 16));
    return r.ok();
}

// Reads count points of 8 bytes each. Callers pass counts of at most 32 bits, so count * 8 cannot
// wrap in 64 bits.
std::vector<POINT> Points32(Record& r, std::uint64_t offset, std::uint64_t count) {
    std::vector<POINT> points;
    if (!r.Has(offset, count * 8)) {
        // An empty vector is also the proper result for a count of zero, so the failure has to be
        // told through ok().
        r.Fail();
        return points;
    }
    // Allocated only after the range is known to lie in the record, which ties the memory used to
    // the length of the data.
    points.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = r.Point32(offset + i * 8);
    return points;
}

// The 16-bit counterpart of Points32, at 4 bytes a point. Coordinates are sign-extended, so both
// give the sink the same kind of POINT and the callers can treat them alike.
std::vector<POINT> Points16(Record& r, std::uint64_t offset, std::uint64_t count) {
    std::vector<POINT> points;
    if (!r.Has(offset, count * 4)) {
        r.Fail();
        return points;
    }
    points.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = POINT{r.I16(offset + i * 4), r.I16(offset + i * 4 + 2)};
    return points;
}

// Poly-poly records: counts, then the points; the counts must add up to the points given.
bool PolyCounts(Record& r, std::uint64_t offset, DWORD polys, DWORD total, std::vector<INT>& counts) {
    // Tested before counts is resized, so a false number of polygons cannot cause a large
    // allocation. Failure is told by the return value only.
    if (!r.Has(offset, std::uint64_t(polys) * 4))
        return false;
    // Kept in 64 bits because counts such as 0xFFFFFFFF and 2 would add up to 1 in 32 bits and
    // could match a small total.
    std::uint64_t sum = 0;
    counts.resize(polys);
    for (DWORD i = 0; i < polys; ++i) {
        const DWORD c = r.U32(offset + std::uint64_t(i) * 4);
        sum += c;
        counts[i] = static_cast<INT>(c);
        if (sum > total)
            return false;
    }
    // Counts 3 and 4 with a total of 7 pass; with a total of 8 they fail here, and with 6 the loop
    // stops at the second count. A sink can therefore walk the points by the counts without
    // running past them.
    return sum == total;
}

LOGFONTW FontAt(Record& r, std::uint64_t offset) {
    LOGFONTW f;
    f.lfHeight = r.I32(offset);
    f.lfWidth = r.I32(offset + 4);
    f.lfEscapement = r.I32(offset + 8);
    f.lfOrientation = r.I32(offset + 12);
    f.lfWeight = r.I32(offset + 16);
    // Eight single-byte fields fill offsets 20 to 27, between the five 32-bit values and the face
    // name at 28.
    const BYTE* b = r.Span(offset + 20, 8);
    if (b) {
        f.lfItalic = b[0];
        f.lfUnderline = b[1];
        f.lfStrikeOut = b[2];
        f.lfCharSet = b[3];
        f.lfOutPrecision = b[4];
        f.lfClipPrecision = b[5];
        f.lfQuality = b[6];
        f.lfPitchAndFamily = b[7];
    }
    // The name ends at a zero unit or after LF_FACESIZE - 1 units. If the record ends first, U16
    // gives zero, which stops the loop, and marks the record bad, so the caller drops the font.
    for (int i = 0; i < LF_FACESIZE - 1; ++i) {
        const WORD c = r.U16(offset + 28 + i * 2);
        if (c == 0)
            break;
        f.lfFaceName[i] = static_cast<WCHAR>(c);
    }
    return f;
}

// Six floats at steps of 4 bytes, 24 in all. For a transform at offset 8 that ends at 32, where
// the record that modifies the transform keeps its mode.
MfTransform TransformAt(Record& r, std::uint64_t offset) {
    MfTransform x;
    x.m11 = r.F32(offset);
    x.m12 = r.F32(offset + 4);
    x.m21 = r.F32(offset + 8);
    x.m22 = r.F32(offset + 12);
    x.dx = r.F32(offset + 16);
    x.dy = r.F32(offset + 20);
    return x;
}

// Shared by the 8-bit and the wide text record, which have the same fields and differ only in the
// width of the characters. The string and spacing offsets count from the start of the record, not
// from the text block.
void DecodeEmrText(Record& r, bool wide, MetafileSink& sink) {
    const std::uint64_t t = offsetof(U_EMREXTTEXTOUTW, emrtext);
    MfText text;
    text.reference = r.Point32(t);
    const DWORD chars = r.U32(t + 8);
    const DWORD offString = r.U32(t + 12);
    text.options = r.U32(t + 16);
    std::uint64_t next = t + 20;
    // The rectangle is left out of the record when this flag is set, which moves the spacing
    // offset: it is read at t + 20 without a rectangle and at t + 36 with one.
    if (!(text.options & U_ETO_NO_RECT)) {
        text.hasRect = true;
        text.rect = r.Rect32(next);
        next += 16;
    }
    const DWORD offDx = r.U32(next);
    // The byte length is computed in 64 bits, so a huge character count fails the range check
    // instead of wrapping. Zero characters still lead to a sink call, which lets a record carry
    // only its rectangle and options.
    const BYTE* s = r.Span(offString, std::uint64_t(chars) * (wide ? 2 : 1));
    if (!r.ok() || (chars && !s))
        return;
    if (wide) {
        // The units are put together byte by byte because offString may be odd. The bytes 0x41
        // 0x00 give U+0041.
        text.text.resize(chars);
        for (DWORD i = 0; i < chars; ++i)
            text.text[i] = static_cast<char16_t>(s[2 * i] | (s[2 * i + 1] << 8));
    } else {
        text.text = Windows1252ToUtf16(s, chars);
    }
    // The spacing array is optional in practice; when present it has one entry per
    // character (two with ETO_PDY), and only the advances along the line are kept.
    const std::uint64_t step = (text.options & ETO_PDY) ? 8 : 4;
    // Tested with Has and not with Span: a spacing array outside the record is ignored and the
    // text still goes to the sink with dx empty, instead of the whole record being lost.
    if (offDx && chars && r.Has(offDx, chars * step)) {
        text.dx.resize(chars);
        for (DWORD i = 0; i < chars; ++i)
            text.dx[i] = r.I32(offDx + i * step);
    }
    // These two flags describe how the record was laid out. After decoding, hasRect and the single
    // advances in dx say it, so passing the flags on would contradict the data.
    text.options &= ~(U_ETO_NO_RECT | ETO_PDY);
    sink.ExtTextOut(text);
}

// Records of two 32-bit values after the record header.
using PairCall = void (MetafileSink::*)(LONG, LONG);
// One table row, used for both formats. The lookup code brings the two values into x, y order
// first, so the member functions need not know which format they came from.
struct PairRecord {
    DWORD type;
    PairCall call;
};
// The first match in a table ends the decoding, and the tables are searched before the switch. A
// type listed here must not also get a case there, as that case would never run.
const PairRecord kEmfPairs[] = {
    {U_EMR_SETWINDOWEXTEX, &MetafileSink::SetWindowExt},
    {U_EMR_SETWINDOWORGEX, &MetafileSink::SetWindowOrg},
    {U_EMR_SETVIEWPORTEXTEX, &MetafileSink::SetViewportExt},
    {U_EMR_SETVIEWPORTORGEX, &MetafileSink::SetViewportOrg},
    {U_EMR_SETBRUSHORGEX, &MetafileSink::SetBrushOrg},
    {U_EMR_MOVETOEX, &MetafileSink::MoveTo},
    {U_EMR_LINETO, &MetafileSink::LineTo},
    {U_EMR_OFFSETCLIPRGN, &MetafileSink::OffsetClipRgn},
};

// Records of one 32-bit value.
struct ValueRecord {
    // Each row has a small function of its own, so the raw 32 bits can be cast to what the sink
    // expects. The signed casts matter for RestoreDC, where 0xFFFFFFFF has to arrive as -1.
    DWORD type;
    void (*call)(MetafileSink&, DWORD);
};
const ValueRecord kEmfValues[] = {
    {U_EMR_SETMAPMODE, [](MetafileSink& s, DWORD v) { s.SetMapMode(static_cast<int>(v)); }},
    {U_EMR_SETBKMODE, [](MetafileSink& s, DWORD v) { s.SetBkMode(static_cast<int>(v)); }},
    {U_EMR_SETPOLYFILLMODE, [](MetafileSink& s, DWORD v) { s.SetPolyFillMode(static_cast<int>(v)); }},
    {U_EMR_SETROP2, [](MetafileSink& s, DWORD v) { s.SetROP2(static_cast<int>(v)); }},
    {U_EMR_SETSTRETCHBLTMODE, [](MetafileSink& s, DWORD v) { s.SetStretchBltMode(static_cast<int>(v)); }},
    {U_EMR_SETTEXTALIGN, [](MetafileSink& s, DWORD v) { s.SetTextAlign(v); }},
    {U_EMR_SETTEXTCOLOR, [](MetafileSink& s, DWORD v) { s.SetTextColor(v); }},
    {U_EMR_SETBKCOLOR, [](MetafileSink& s, DWORD v) { s.SetBkColor(v); }},
    {U_EMR_SETARCDIRECTION, [](MetafileSink& s, DWORD v) { s.SetArcDirection(static_cast<int>(v)); }},
    {U_EMR_SELECTOBJECT,
     [](MetafileSink& s, DWORD v) {
         // The high bit marks a stock object and is removed before the call: 0x80000005 selects
         // stock object 5, while 0x00000005 selects the object in slot 5.
         if (v & 0x80000000u)
             s.SelectStockObject(static_cast<int>(v & 0x7FFFFFFFu));
         else
             s.SelectObject(v);
     }},
    {U_EMR_DELETEOBJECT, [](MetafileSink& s, DWORD v) { s.DeleteObject(v); }},
    {U_EMR_RESTOREDC, [](MetafileSink& s, DWORD v) { s.RestoreDC(static_cast<int>(v)); }},
    {U_EMR_SELECTCLIPPATH, [](MetafileSink& s, DWORD v) { s.SelectClipPath(static_cast<int>(v)); }},
    // Stored as a 32-bit integer by most writers, though declared a float.
    {U_EMR_SETMITERLIMIT, [](MetafileSink& s, DWORD v) { s.SetMiterLimit(static_cast<float>(v)); }},
};

// Decodes one enhanced record. Offsets count from the record's start, so the parameters begin at
// 8, after type and size. Cases with parameters read them all and then test ok(), which keeps the
// zeros of failed reads from reaching the sink as coordinates.
void DecodeEmfRecord(DWORD type, Record& r, MetafileSink& sink) {
    for (const PairRecord& pair : kEmfPairs)
        if (pair.type == type) {
            const LONG a = r.I32(8), b = r.I32(12);
            if (r.ok())
                (sink.*pair.call)(a, b);
            return;
        }
    for (const ValueRecord& value : kEmfValues)
        if (value.type == type) {
            const DWORD v = r.U32(8);
            if (r.ok())
                value.call(sink, v);
            return;
        }
    // Shared by the region cases below; RegionAt empties and fills it.
    std::vector<RECT> rects;
    switch (type) {
    case U_EMR_HEADER:
        sink.Header(r.Rect32(8), r.Rect32(24));
        return;
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16: {
        // Enough to tell the two groups apart, because the 16-bit types of these ten labels all
        // have higher numbers than the 32-bit ones.
        const bool small = type >= U_EMR_POLYBEZIER16;
        const DWORD count = r.U32(offsetof(U_EMRPOLYLINE, cptl));
        // Both branches read from the same count, but at their own offset and point size. After
        // this the two forms are the same.
        const auto points = small ? Points16(r, offsetof(U_EMRPOLYLINE16, apts), count)
                                  : Points32(r, offsetof(U_EMRPOLYLINE, aptl), count);
        if (!r.ok())
            return;
        // The five 16-bit types follow one another in the same order as the five 32-bit types, so
        // a shift maps one group onto the other. U_EMR_POLYLINE16 is 87, and 87 - 85 + 2 gives 4,
        // which is U_EMR_POLYLINE.
        switch (small ? type - U_EMR_POLYBEZIER16 + U_EMR_POLYBEZIER : type) {
        case U_EMR_POLYBEZIER:
            sink.PolyBezier(points);
            break;
        case U_EMR_POLYGON:
            sink.Polygon(points);
            break;
        case U_EMR_POLYLINE:
            sink.Polyline(points);
            break;
        case U_EMR_POLYBEZIERTO:
            sink.PolyBezierTo(points);
            break;
        default:
            sink.PolylineTo(points);
            break;
        }
        return;
    }
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16: {
        const bool small = type == U_EMR_POLYPOLYLINE16 || type == U_EMR_POLYPOLYGON16;
        const DWORD polys = r.U32(offsetof(U_EMRPOLYPOLYLINE, nPolys));
        const DWORD total = r.U32(offsetof(U_EMRPOLYPOLYLINE, cptl));
        std::vector<INT> counts;
        const std::uint64_t at = offsetof(U_EMRPOLYPOLYLINE, aPolyCounts);
        if (!r.ok() || !PolyCounts(r, at, polys, total, counts))
            return;
        // The points have no offset of their own; they start after the last count. Three polygons
        // put them at at + 12.
        const std::uint64_t pointsAt = at + std::uint64_t(polys) * 4;
        const auto points = small ? Points16(r, pointsAt, total) : Points32(r, pointsAt, total);
        if (!r.ok())
            return;
        if (type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16)
            sink.PolyPolygon(points, counts);
        else
            sink.PolyPolyline(points, counts);
        return;
    }
    case U_EMR_POLYDRAW:
    case U_EMR_POLYDRAW16: {
        const DWORD count = r.U32(offsetof(U_EMRPOLYDRAW, cptl));
        const std::uint64_t at = offsetof(U_EMRPOLYDRAW, aptl);
        const bool small = type == U_EMR_POLYDRAW16;
        const auto points = small ? Points16(r, at, count) : Points32(r, at, count);
        // One type byte per point follows the point array, so its place depends on the point size:
        // five points put it at at + 20 in the 16-bit form and at at + 40 in the 32-bit form.
        const BYTE* types = r.Span(at + std::uint64_t(count) * (small ? 4 : 8), count);
        if (!r.ok() || (count && !types))
            return;
        sink.PolyDraw(points, std::vector<BYTE>(types, types + count));
        return;
    }
    case U_EMR_EOF:
        sink.EndOfFile();
        return;
    case U_EMR_SETPIXELV: {
        const POINT p = r.Point32(8);
        const COLORREF c = r.U32(16);
        if (r.ok())
            sink.SetPixel(p.x, p.y, c);
        return;
    }
    case U_EMR_SETMETARGN:
        sink.SetMetaRgn();
        return;
    case U_EMR_EXCLUDECLIPRECT:
    case U_EMR_INTERSECTCLIPRECT: {
        const RECT rc = r.Rect32(8);
        if (!r.ok())
            return;
        if (type == U_EMR_EXCLUDECLIPRECT)
            sink.ExcludeClipRect(rc);
        else
            sink.IntersectClipRect(rc);
        return;
    }
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX: {
        // Enhanced records store these in calling order; the Windows counterpart stores them
        // backwards.
        const LONG xNum = r.I32(8), xDen = r.I32(12), yNum = r.I32(16), yDen = r.I32(20);
        if (!r.ok())
            return;
        if (type == U_EMR_SCALEVIEWPORTEXTEX)
            sink.ScaleViewportExt(xNum, xDen, yNum, yDen);
        else
            sink.ScaleWindowExt(xNum, xDen, yNum, yDen);
        return;
    }
    case U_EMR_SAVEDC:
        sink.SaveDC();
        return;
    case U_EMR_SETWORLDTRANSFORM: {
        const MfTransform x = TransformAt(r, 8);
        if (r.ok())
            sink.SetWorldTransform(x);
        return;
    }
    case U_EMR_MODIFYWORLDTRANSFORM: {
        const MfTransform x = TransformAt(r, 8);
        const DWORD mode = r.U32(32);
        if (r.ok())
            sink.ModifyWorldTransform(x, mode);
        return;
    }
    case U_EMR_CREATEPEN: {
        const DWORD slot = r.U32(offsetof(U_EMRCREATEPEN, ihPen));
        MfPen pen;
        pen.style = r.U32(offsetof(U_EMRCREATEPEN, lopn));
        // The width is stored as a point, of which only x is used. That is why the colour is at 12
        // and not at 8: 4 bytes of style and 8 of point come before it.
        pen.width = r.I32(offsetof(U_EMRCREATEPEN, lopn) + 4);
        pen.color = r.U32(offsetof(U_EMRCREATEPEN, lopn) + 12);
        if (r.ok())
            sink.CreatePen(slot, pen);
        return;
    }
    case U_EMR_EXTCREATEPEN: {
        const DWORD slot = r.U32(offsetof(U_EMREXTCREATEPEN, ihPen));
        const std::uint64_t elp = offsetof(U_EMREXTCREATEPEN, elp);
        MfPen pen;
        // Both kinds of pen reach the sink through CreatePen, and this flag is what tells them
        // apart.
        pen.extended = true;
        pen.style = r.U32(elp);
        pen.width = static_cast<LONG>(r.U32(elp + 4));
        // The four bytes before the colour hold the pen's brush style, which is not passed on, nor
        // are the hatch and the custom dash entries behind it.
        pen.color = r.U32(elp + 12);
        if (r.ok())
            sink.CreatePen(slot, pen);
        return;
    }
    case U_EMR_CREATEBRUSHINDIRECT: {
        const DWORD slot = r.U32(offsetof(U_EMRCREATEBRUSHINDIRECT, ihBrush));
        MfBrush brush;
        const std::uint64_t lb = offsetof(U_EMRCREATEBRUSHINDIRECT, lb);
        brush.style = r.U32(lb);
        brush.color = r.U32(lb + 4);
        brush.hatch = static_cast<LONG>(r.U32(lb + 8));
        if (r.ok())
            sink.CreateBrush(slot, brush);
        return;
    }
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT: {
        // Both brush records have the same layout, so one set of offsets serves for both.
        const DWORD slot = r.U32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, ihBrush));
        const DWORD usage = r.U32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, iUsage));
        const DWORD offBmi = r.U32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, offBmi));
        const DWORD cbBmi = r.U32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, cbBmi));
        const DWORD offBits = r.U32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, offBits));
        const DWORD cbBits = r.U32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, cbBits));
        // The record is tested here and not again after DibAt, which may mark it bad. From this
        // point the slot number is known, and the brush is created whatever state the bitmap is
        // in.
        if (!r.ok())
            return;
        MfBrush brush;
        brush.style = BS_DIBPATTERNPT;
        brush.pattern = DibAt(r, offBmi, cbBmi, offBits, cbBits, usage);
        // A pattern that cannot be read still takes its slot, as a hollow brush.
        if (!brush.pattern.present())
            brush.style = BS_NULL;
        sink.CreateBrush(slot, brush);
        return;
    }
    case U_EMR_EXTCREATEFONTINDIRECTW: {
        const DWORD slot = r.U32(offsetof(U_EMREXTCREATEFONTINDIRECTW, ihFont));
        // Only the leading LOGFONTW of the larger font structure is read.
        const LOGFONTW font = FontAt(r, offsetof(U_EMREXTCREATEFONTINDIRECTW, elfw));
        if (r.ok())
            sink.CreateFont(slot, font);
        return;
    }
    case U_EMR_CREATEPALETTE:
    case U_EMR_CREATECOLORSPACE:
    case U_EMR_CREATECOLORSPACEW: {
        // Only the slot matters for these objects. Telling the sink about it keeps later select
        // and delete records for that slot meaningful.
        const DWORD slot = r.U32(8);
        if (r.ok())
            sink.CreateOther(slot);
        return;
    }
    case U_EMR_ANGLEARC: {
        const POINT c = r.Point32(8);
        const DWORD radius = r.U32(16);
        const float start = r.F32(20), sweep = r.F32(24);
        if (r.ok())
            sink.AngleArc(c.x, c.y, radius, start, sweep);
        return;
    }
    case U_EMR_ELLIPSE:
    case U_EMR_RECTANGLE:
    case U_EMR_ROUNDRECT: {
        const RECT box = r.Rect32(8);
        // The corner sizes are read for the rounded rectangle only. The other two records end at
        // offset 24, so reading further would mark them bad and lose the shape.
        const LONG cx = type == U_EMR_ROUNDRECT ? r.I32(24) : 0, cy = type == U_EMR_ROUNDRECT ? r.I32(28) : 0;
        if (!r.ok())
            return;
        if (type == U_EMR_ELLIPSE)
            sink.Ellipse(box);
        else if (type == U_EMR_RECTANGLE)
            sink.Rectangle(box);
        else
            sink.RoundRect(box, cx, cy);
        return;
    }
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_ARCTO: {
        const RECT box = r.Rect32(8);
        const POINT start = r.Point32(24), end = r.Point32(32);
        if (!r.ok())
            return;
        if (type == U_EMR_ARC)
            sink.Arc(box, start, end);
        else if (type == U_EMR_CHORD)
            sink.Chord(box, start, end);
        else if (type == U_EMR_PIE)
            sink.Pie(box, start, end);
        else
            sink.ArcTo(box, start, end);
        return;
    }
    case U_EMR_EXTFLOODFILL: {
        const POINT p = r.Point32(8);
        const COLORREF c = r.U32(16);
        const DWORD mode = r.U32(20);
        if (r.ok())
            sink.ExtFloodFill(p.x, p.y, c, mode);
        return;
    }
    case U_EMR_BEGINPATH:
        sink.BeginPath();
        return;
    case U_EMR_ENDPATH:
        sink.EndPath();
        return;
    case U_EMR_CLOSEFIGURE:
        sink.CloseFigure();
        return;
    case U_EMR_FILLPATH:
        sink.FillPath();
        return;
    case U_EMR_STROKEANDFILLPATH:
        sink.StrokeAndFillPath();
        return;
    case U_EMR_STROKEPATH:
        sink.StrokePath();
        return;
    case U_EMR_FLATTENPATH:
        sink.FlattenPath();
        return;
    case U_EMR_WIDENPATH:
        sink.WidenPath();
        return;
    case U_EMR_ABORTPATH:
        sink.AbortPath();
        return;
    case U_EMR_FILLRGN: {
        const DWORD cb = r.U32(offsetof(U_EMRFILLRGN, cbRgnData));
        const DWORD brush = r.U32(offsetof(U_EMRFILLRGN, ihBrush));
        // A failed read would have left cb or the brush slot at zero, so ok() is looked at before
        // they are used. RegionAt then checks cb against the record.
        if (r.ok() && RegionAt(r, offsetof(U_EMRFILLRGN, RgnData), cb, rects))
            sink.FillRegion(rects, brush);
        return;
    }
    case U_EMR_FRAMERGN: {
        const DWORD cb = r.U32(offsetof(U_EMRFRAMERGN, cbRgnData));
        const DWORD brush = r.U32(offsetof(U_EMRFRAMERGN, ihBrush));
        const LONG cx = r.I32(offsetof(U_EMRFRAMERGN, szlStroke)),
                   cy = r.I32(offsetof(U_EMRFRAMERGN, szlStroke) + 4);
        if (r.ok() && RegionAt(r, offsetof(U_EMRFRAMERGN, RgnData), cb, rects))
            sink.FrameRegion(rects, brush, cx, cy);
        return;
    }
    case U_EMR_INVERTRGN:
    case U_EMR_PAINTRGN: {
        const DWORD cb = r.U32(offsetof(U_EMRINVERTRGN, cbRgnData));
        if (!r.ok() || !RegionAt(r, offsetof(U_EMRINVERTRGN, RgnData), cb, rects))
            return;
        if (type == U_EMR_INVERTRGN)
            sink.InvertRegion(rects);
        else
            sink.PaintRegion(rects);
        return;
    }
    case U_EMR_EXTSELECTCLIPRGN: {
        const DWORD cb = r.U32(offsetof(U_EMREXTSELECTCLIPRGN, cbRgnData));
        const int mode = static_cast<int>(r.U32(offsetof(U_EMREXTSELECTCLIPRGN, iMode)));
        if (!r.ok())
            return;
        // A null list means no clipping at all, so it must not be confused with a pointer to a
        // list without rectangles, which the code below can pass when the region data has a count
        // of zero.
        if (cb == 0) {
            // Without region data only RGN_COPY means anything: back to no clipping.
            if (mode == RGN_COPY)
                sink.SelectClipRegion(nullptr, mode);
            return;
        }
        if (RegionAt(r, offsetof(U_EMREXTSELECTCLIPRGN, RgnData), cb, rects))
            sink.SelectClipRegion(&rects, mode);
        return;
    }
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT: {
        // The two records have the same fields up to the bitmap sizes, so the first layout serves
        // both. The stretching form only adds the size of the source behind them.
        MfBlt blt;
        blt.xDest = r.I32(offsetof(U_EMRBITBLT, Dest));
        blt.yDest = r.I32(offsetof(U_EMRBITBLT, Dest) + 4);
        blt.cxDest = r.I32(offsetof(U_EMRBITBLT, cDest));
        blt.cyDest = r.I32(offsetof(U_EMRBITBLT, cDest) + 4);
        blt.rop = r.U32(offsetof(U_EMRBITBLT, dwRop));
        blt.xSrc = r.I32(offsetof(U_EMRBITBLT, Src));
        blt.ySrc = r.I32(offsetof(U_EMRBITBLT, Src) + 4);
        const UINT usage = r.U32(offsetof(U_EMRBITBLT, iUsageSrc));
        const DWORD offBmi = r.U32(offsetof(U_EMRBITBLT, offBmiSrc));
        const DWORD cbBmi = r.U32(offsetof(U_EMRBITBLT, cbBmiSrc));
        const DWORD offBits = r.U32(offsetof(U_EMRBITBLT, offBitsSrc));
        const DWORD cbBits = r.U32(offsetof(U_EMRBITBLT, cbBitsSrc));
        // A plain blit is not scaled, so its source is as large as its destination; the stretching
        // form overwrites these two.
        blt.cxSrc = blt.cxDest;
        blt.cySrc = blt.cyDest;
        if (type == U_EMR_STRETCHBLT) {
            blt.cxSrc = r.I32(offsetof(U_EMRSTRETCHBLT, cSrc));
            blt.cySrc = r.I32(offsetof(U_EMRSTRETCHBLT, cSrc) + 4);
        }
        if (!r.ok())
            return;
        blt.source = DibAt(r, offBmi, cbBmi, offBits, cbBits, usage);
        // No bitmap and an unreadable bitmap differ: with cbBmi at zero the blit goes on without a
        // source, for operations that need only brush and destination, while a bitmap that was
        // promised but cannot be read drops the record.
        if (cbBmi && !blt.source.present())
            return;
        sink.Blt(blt);
        return;
    }
    case U_EMR_STRETCHDIBITS:
    case U_EMR_SETDIBITSTODEVICE: {
        MfBlt blt;
        const bool stretch = type == U_EMR_STRETCHDIBITS;
        blt.xDest = r.I32(offsetof(U_EMRSTRETCHDIBITS, Dest));
        blt.yDest = r.I32(offsetof(U_EMRSTRETCHDIBITS, Dest) + 4);
        blt.xSrc = r.I32(offsetof(U_EMRSTRETCHDIBITS, Src));
        blt.ySrc = r.I32(offsetof(U_EMRSTRETCHDIBITS, Src) + 4);
        blt.cxSrc = r.I32(offsetof(U_EMRSTRETCHDIBITS, cSrc));
        blt.cySrc = r.I32(offsetof(U_EMRSTRETCHDIBITS, cSrc) + 4);
        const DWORD offBmi = r.U32(offsetof(U_EMRSTRETCHDIBITS, offBmiSrc));
        const DWORD cbBmi = r.U32(offsetof(U_EMRSTRETCHDIBITS, cbBmiSrc));
        const DWORD offBits = r.U32(offsetof(U_EMRSTRETCHDIBITS, offBitsSrc));
        const DWORD cbBits = r.U32(offsetof(U_EMRSTRETCHDIBITS, cbBitsSrc));
        const UINT usage = r.U32(offsetof(U_EMRSTRETCHDIBITS, iUsageSrc));
        // The two records agree only up to the usage field. Behind it the unscaled form keeps its
        // start scan and scan count, which would be misread as a raster operation and a width, so
        // its destination size is taken from the source and rop keeps the value MfBlt starts with.
        if (stretch) {
            blt.rop = r.U32(offsetof(U_EMRSTRETCHDIBITS, dwRop));
            blt.cxDest = r.I32(offsetof(U_EMRSTRETCHDIBITS, cDest));
            blt.cyDest = r.I32(offsetof(U_EMRSTRETCHDIBITS, cDest) + 4);
        } else {
            blt.cxDest = blt.cxSrc;
            blt.cyDest = blt.cySrc;
        }
        if (!r.ok())
            return;
        blt.source = DibAt(r, offBmi, cbBmi, offBits, cbBits, usage);
        // Set for the records that carry device-independent bits directly, here and in the Windows
        // counterparts, and left alone by the BitBlt and StretchBlt cases. A sink can tell the two
        // kinds of source apart by it.
        blt.sourceFromFirstRow = true;
        // Unlike the blits above, these records have no form without a bitmap, so a missing one
        // also means there is nothing to do.
        if (blt.source.present())
            sink.Blt(blt);
        return;
    }
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW:
        DecodeEmrText(r, type == U_EMR_EXTTEXTOUTW, sink);
        return;
    default:
        // Comments (and the EMF+ records inside them), palettes, colour management, OpenGL
        // and the rest do not change what is drawn here.
        return;
    }
}

// --- Windows metafiles -------------------------------------------------------------------

// Object slots of a Windows metafile, with the rectangles of regions kept here because the
// records that use a region name its slot.
struct WmfObjects {
    // kFree serves both for a slot that was given back and, through KindOf, for a number beyond
    // the table.
    enum Kind { kFree, kPen, kBrush, kFont, kRegion, kOther };
    // Both vectors are indexed by slot and must keep the same length. An entry of regions has
    // meaning only while the kind in the same place is kRegion.
    std::vector<Kind> kinds;
    std::vector<std::vector<RECT>> regions;

    // The lowest free slot, growing the table when the header's count was too small; a
    // table can never outgrow the 16-bit slot numbers of the records.
    int Add(Kind kind) {
        // Taking the lowest free slot is what makes the numbers in later records come out right.
        // After a pen, a brush and a font in slots 0, 1 and 2, deleting slot 1 sends the next
        // object there, and the one after that to slot 3.
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] == kFree) {
                kinds[i] = kind;
                return static_cast<int>(i);
            }
        // The last slot given out is 0xFFFE. Callers take -1 as a sign to leave the object out.
        if (kinds.size() >= 0xFFFF)
            return -1;
        kinds.push_back(kind);
        regions.emplace_back();
        return static_cast<int>(kinds.size() - 1);
    }
    // Accepts any number a record may hold, so callers can index kinds and regions without another
    // range check once the result is not kFree.
    Kind KindOf(UINT slot) const { return slot < kinds.size() ? kinds[slot] : kFree; }
};

// Region object of a Windows metafile: header, bounding box, then scans of x pairs.
bool WmfRegion(Record& r, std::uint64_t at, std::vector<RECT>& rects) {
    // Adds to rects without clearing it, so the caller passes an empty list. On failure the list
    // may hold part of the region and must be thrown away.
    const WORD scans = r.U16(at + 10);
    if (!r.ok())
        return false;
    // The fixed part is 22 bytes; its last eight are the bounding box, which is skipped because
    // the scans describe the whole shape.
    std::uint64_t p = at + 22;
    for (WORD s = 0; s < scans; ++s) {
        const WORD count = r.U16(p);
        const LONG top = r.I16(p + 2), bottom = r.I16(p + 4);
        // Covers the x values and the closing word behind them in one test, so the reads in the
        // inner loop stay inside the record.
        if (!r.ok() || !r.Has(p + 6, std::uint64_t(count) * 2 + 2))
            return false;
        // Each pair of x values becomes one rectangle as high as the scan: 10, 20, 30, 40 give 10
        // to 20 and 30 to 40. An odd value at the end has no partner and is left out.
        for (WORD k = 0; k + 1 < count; k += 2)
            rects.push_back(RECT{r.I16(p + 6 + k * 2), top, r.I16(p + 8 + k * 2), bottom});
        // Steps over three leading words, the x values and the closing word. A scan with four x
        // values takes 6 + 8 + 2 = 16 bytes.
        p += 6 + std::uint64_t(count) * 2 + 2;
    }
    return r.ok();
}

RECT WmfRect(Record& r, std::uint64_t at) {
    // left, top, right, bottom stored in reverse: bottom first
    return RECT{r.I16(at + 6), r.I16(at + 4), r.I16(at + 2), r.I16(at)};
}

// Records of two 16-bit values, stored y first.
const PairRecord kWmfPairs[] = {
    {META_SETWINDOWORG, &MetafileSink::SetWindowOrg},
    {META_SETWINDOWEXT, &MetafileSink::SetWindowExt},
    {META_SETVIEWPORTORG, &MetafileSink::SetViewportOrg},
    {META_SETVIEWPORTEXT, &MetafileSink::SetViewportExt},
    {META_OFFSETWINDOWORG, &MetafileSink::OffsetWindowOrg},
    {META_OFFSETVIEWPORTORG, &MetafileSink::OffsetViewportOrg},
    {META_LINETO, &MetafileSink::LineTo},
    {META_MOVETO, &MetafileSink::MoveTo},
    {META_OFFSETCLIPRGN, &MetafileSink::OffsetClipRgn},
};

// Records of one 16-bit value, and the two of one colour.
const ValueRecord kWmfValues[] = {
    {META_SETBKMODE, [](MetafileSink& s, DWORD v) { s.SetBkMode(static_cast<int>(v)); }},
    {META_SETMAPMODE, [](MetafileSink& s, DWORD v) { s.SetMapMode(static_cast<int>(v)); }},
    {META_SETROP2, [](MetafileSink& s, DWORD v) { s.SetROP2(static_cast<int>(v)); }},
    {META_SETPOLYFILLMODE, [](MetafileSink& s, DWORD v) { s.SetPolyFillMode(static_cast<int>(v)); }},
    {META_SETSTRETCHBLTMODE, [](MetafileSink& s, DWORD v) { s.SetStretchBltMode(static_cast<int>(v)); }},
    {META_SETTEXTCHAREXTRA, [](MetafileSink& s, DWORD v) { s.SetTextCharacterExtra(static_cast<SHORT>(v)); }},
    {META_SETTEXTALIGN, [](MetafileSink& s, DWORD v) { s.SetTextAlign(v); }},
};
// Kept apart from the table above because a colour takes 32 bits, while those rows are fed from a
// single 16-bit word.
const ValueRecord kWmfColors[] = {
    {META_SETBKCOLOR, [](MetafileSink& s, DWORD v) { s.SetBkColor(v); }},
    {META_SETTEXTCOLOR, [](MetafileSink& s, DWORD v) { s.SetTextColor(v); }},
};

// Decodes one Windows record. Most records store their parameters in the reverse of the calling
// order, so y comes before x and heights before widths. Records that create an object name no
// slot; the number comes from objects.Add, whose table has to be the same one for the whole
// metafile.
void DecodeWmfRecord(WORD function, Record& r, WmfObjects& objects, MetafileSink& sink) {
    const std::uint64_t p = 6; // parameters after size and function
    for (const PairRecord& pair : kWmfPairs)
        if (pair.type == function) {
            const LONG y = r.I16(p), x = r.I16(p + 2);
            if (r.ok())
                (sink.*pair.call)(x, y);
            return;
        }
    for (const ValueRecord& value : kWmfValues)
        if (value.type == function) {
            // Read unsigned, so a negative value arrives as a large one. The row for the character
            // spacing casts back to SHORT, turning 65535 into -1.
            const WORD v = r.U16(p);
            if (r.ok())
                value.call(sink, v);
            return;
        }
    for (const ValueRecord& color : kWmfColors)
        if (color.type == function) {
            const DWORD v = r.U32(p);
            if (r.ok())
                color.call(sink, v);
            return;
        }
    switch (function) {
    case META_EOF:
        sink.EndOfFile();
        return;
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT: {
        // Stored fully reversed, and put back into calling order for the sink.
        const LONG yDen = r.I16(p), yNum = r.I16(p + 2), xDen = r.I16(p + 4), xNum = r.I16(p + 6);
        if (!r.ok())
            return;
        if (function == META_SCALEWINDOWEXT)
            sink.ScaleWindowExt(xNum, xDen, yNum, yDen);
        else
            sink.ScaleViewportExt(xNum, xDen, yNum, yDen);
        return;
    }
    case META_EXCLUDECLIPRECT:
    case META_INTERSECTCLIPRECT:
    case META_ELLIPSE:
    case META_RECTANGLE: {
        const RECT rc = WmfRect(r, p);
        if (!r.ok())
            return;
        if (function == META_EXCLUDECLIPRECT)
            sink.ExcludeClipRect(rc);
        else if (function == META_INTERSECTCLIPRECT)
            sink.IntersectClipRect(rc);
        else if (function == META_ELLIPSE)
            sink.Ellipse(rc);
        else
            sink.Rectangle(rc);
        return;
    }
    case META_ROUNDRECT: {
        // The corner height and width come first, so the rectangle starts 4 bytes later than in
        // the other shapes.
        const LONG cy = r.I16(p), cx = r.I16(p + 2);
        const RECT rc = WmfRect(r, p + 4);
        if (r.ok())
            sink.RoundRect(rc, cx, cy);
        return;
    }
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        // The end point is stored before the start point, and y before x in both. Swapping the two
        // points would draw the other part of the ellipse.
        const POINT end{r.I16(p + 2), r.I16(p)};
        const POINT start{r.I16(p + 6), r.I16(p + 4)};
        const RECT rc = WmfRect(r, p + 8);
        if (!r.ok())
            return;
        if (function == META_ARC)
            sink.Arc(rc, start, end);
        else if (function == META_PIE)
            sink.Pie(rc, start, end);
        else
            sink.Chord(rc, start, end);
        return;
    }
    case META_SETPIXEL: {
        const COLORREF c = r.U32(p);
        const LONG y = r.I16(p + 4), x = r.I16(p + 6);
        if (r.ok())
            sink.SetPixel(x, y, c);
        return;
    }
    case META_FLOODFILL:
    case META_EXTFLOODFILL: {
        // The older record has no mode word. Zero is FLOODFILLBORDER, which is how the plain flood
        // fill works, and q starts 2 bytes earlier to make up for the missing word.
        const WORD mode = function == META_EXTFLOODFILL ? r.U16(p) : 0;
        const std::uint64_t q = function == META_EXTFLOODFILL ? p + 2 : p;
        const COLORREF c = r.U32(q);
        const LONG y = r.I16(q + 4), x = r.I16(q + 6);
        if (r.ok())
            sink.ExtFloodFill(x, y, c, mode);
        return;
    }
    case META_SAVEDC:
        sink.SaveDC();
        return;
    case META_RESTOREDC: {
        // Signed on purpose, as negative values count back from the latest saved state: -1 means
        // the last one.
        const LONG saved = r.I16(p);
        if (r.ok())
            sink.RestoreDC(saved);
        return;
    }
    case META_POLYGON:
    case META_POLYLINE: {
        const WORD count = r.U16(p);
        const auto points = Points16(r, p + 2, count);
        if (!r.ok())
            return;
        if (function == META_POLYGON)
            sink.Polygon(points);
        else
            sink.Polyline(points);
        return;
    }
    case META_POLYPOLYGON: {
        const WORD polys = r.U16(p);
        if (!r.ok() || !r.Has(p + 2, std::uint64_t(polys) * 2))
            return;
        std::vector<INT> counts(polys);
        std::uint64_t total = 0;
        // This record gives no total, so it is built from the counts, in 64 bits. Counts 3 and 4
        // make 7 points, which begin at p + 6 and take 28 bytes; Points16 checks that they are
        // there.
        for (WORD i = 0; i < polys; ++i)
            total += counts[i] = r.U16(p + 2 + i * 2);
        const auto points = Points16(r, p + 2 + std::uint64_t(polys) * 2, total);
        if (r.ok())
            sink.PolyPolygon(points, counts);
        return;
    }
    case META_TEXTOUT: {
        const WORD length = r.U16(p);
        const BYTE* s = r.Span(p + 2, length);
        // Strings are padded to a whole word, and here the position follows the string. Five
        // characters take up 6 bytes, so the position is then at p + 8, y first.
        const std::uint64_t after = p + 2 + ((std::uint64_t(length) + 1) & ~std::uint64_t(1));
        MfText text;
        text.reference = POINT{r.I16(after + 2), r.I16(after)};
        if (!r.ok() || (length && !s))
            return;
        text.text = Windows1252ToUtf16(s, length);
        sink.ExtTextOut(text);
        return;
    }
    case META_EXTTEXTOUT: {
        MfText text;
        text.reference = POINT{r.I16(p + 2), r.I16(p)};
        const WORD length = r.U16(p + 4);
        text.options = r.U16(p + 6);
        std::uint64_t q = p + 8;
        // The rectangle is in the record only when one of these options is set; reading it
        // otherwise would eat the start of the string.
        if (text.options & (ETO_OPAQUE | ETO_CLIPPED)) {
            text.hasRect = true;
            // Stored left, top, right, bottom, unlike the rectangles that WmfRect reads.
            text.rect = RECT{r.I16(q), r.I16(q + 2), r.I16(q + 4), r.I16(q + 6)};
            q += 8;
        }
        const BYTE* s = r.Span(q, length);
        if (!r.ok() || (length && !s))
            return;
        text.text = Windows1252ToUtf16(s, length);
        // The padding byte of an odd-length string has to be skipped too, or every advance would
        // be read one byte off.
        q += (std::uint64_t(length) + 1) & ~std::uint64_t(1);
        // The advances are optional and no field announces them, so what is left of the record
        // decides. If they do not all fit, the text is drawn without them.
        if (length && r.Has(q, std::uint64_t(length) * 2)) {
            text.dx.resize(length);
            for (WORD i = 0; i < length; ++i)
                text.dx[i] = r.I16(q + i * 2);
        }
        sink.ExtTextOut(text);
        return;
    }
    case META_SELECTOBJECT: {
        const WORD slot = r.U16(p);
        if (!r.ok())
            return;
        // Selecting a region sets the clipping, so it goes out with its rectangles and not as a
        // slot number. A free slot selects nothing and leaves the current object in place.
        const WmfObjects::Kind kind = objects.KindOf(slot);
        if (kind == WmfObjects::kRegion)
            sink.SelectClipRegion(&objects.regions[slot], RGN_COPY);
        else if (kind != WmfObjects::kFree)
            sink.SelectObject(slot);
        return;
    }
    case META_DELETEOBJECT: {
        const WORD slot = r.U16(p);
        if (!r.ok() || objects.KindOf(slot) == WmfObjects::kFree)
            return;
        // Opens the slot for the next Add. The rectangles are cleared but the entry itself stays,
        // so that both vectors keep the same length.
        objects.kinds[slot] = WmfObjects::kFree;
        objects.regions[slot].clear();
        sink.DeleteObject(slot);
        return;
    }
    case META_SELECTCLIPREGION: {
        const WORD slot = r.U16(p);
        if (!r.ok())
            return;
        // A slot that holds no region takes the clipping away, where META_SELECTOBJECT would do
        // nothing or select another kind of object.
        if (objects.KindOf(slot) == WmfObjects::kRegion)
            sink.SelectClipRegion(&objects.regions[slot], RGN_COPY);
        else
            sink.SelectClipRegion(nullptr, RGN_COPY);
        return;
    }
    case META_FILLREGION:
    case META_FRAMEREGION:
    case META_INVERTREGION:
    case META_PAINTREGION: {
        const WORD region = r.U16(p);
        // The invert and paint records end after the region's slot, so reading a brush from them
        // would mark them bad.
        const WORD brush = function == META_FILLREGION || function == META_FRAMEREGION ? r.U16(p + 2) : 0;
        if (!r.ok() || objects.KindOf(region) != WmfObjects::kRegion)
            return;
        const auto& rects = objects.regions[region];
        if (function == META_FILLREGION)
            sink.FillRegion(rects, brush);
        else if (function == META_FRAMEREGION) {
            // The frame's thickness exists only in this record, which is why it is read here and
            // needs a test of its own.
            const LONG cy = r.I16(p + 4), cx = r.I16(p + 6);
            if (r.ok())
                sink.FrameRegion(rects, brush, cx, cy);
        } else if (function == META_INVERTREGION)
            sink.InvertRegion(rects);
        else
            sink.PaintRegion(rects);
        return;
    }
    case META_CREATEPENINDIRECT: {
        MfPen pen;
        pen.style = r.U16(p);
        pen.width = r.I16(p + 2);
        // The word at p + 4 is the unused y of the pen's width.
        pen.color = r.U32(p + 6);
        if (!r.ok())
            return;
        // Asked for only once the fields are known to be readable, so a record dropped above takes
        // no slot.
        const int slot = objects.Add(WmfObjects::kPen);
        if (slot >= 0)
            sink.CreatePen(static_cast<UINT>(slot), pen);
        return;
    }
    case META_CREATEBRUSHINDIRECT: {
        MfBrush brush;
        brush.style = r.U16(p);
        brush.color = r.U32(p + 2);
        brush.hatch = r.U16(p + 6);
        if (!r.ok())
            return;
        const int slot = objects.Add(WmfObjects::kBrush);
        if (slot >= 0)
            sink.CreateBrush(static_cast<UINT>(slot), brush);
        return;
    }
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH: {
        MfBrush brush;
        if (function == META_DIBCREATEPATTERNBRUSH) {
            // The word before this one, at p, is skipped: the style is set to a pattern here
            // whatever it says.
            const WORD usage = r.U16(p + 2);
            brush.style = BS_DIBPATTERNPT;
            brush.pattern = PackedDibAt(r, p + 4, usage);
        }
        // The old device-dependent pattern form is not drawn; its slot is kept all the same.
        if (!brush.pattern.present())
            brush.style = BS_NULL;
        // The slot is taken even for a hollow brush. If slot 3 were not used up here, the next
        // object would get 3 instead of 4, and records naming it would pick the wrong object.
        const int slot = objects.Add(WmfObjects::kBrush);
        if (slot >= 0)
            sink.CreateBrush(static_cast<UINT>(slot), brush);
        return;
    }
    case META_CREATEFONTINDIRECT: {
        LOGFONTW f;
        f.lfHeight = r.I16(p);
        f.lfWidth = r.I16(p + 2);
        f.lfEscapement = r.I16(p + 4);
        f.lfOrientation = r.I16(p + 6);
        f.lfWeight = r.I16(p + 8);
        const BYTE* b = r.Span(p + 10, 8);
        if (!r.ok() || !b)
            return;
        f.lfItalic = b[0];
        f.lfUnderline = b[1];
        f.lfStrikeOut = b[2];
        f.lfCharSet = b[3];
        f.lfOutPrecision = b[4];
        f.lfClipPrecision = b[5];
        f.lfQuality = b[6];
        f.lfPitchAndFamily = b[7];
        // Cannot wrap, because the successful read of the eight bytes above proves that the record
        // reaches at least p + 18.
        const std::size_t room = r.size() - static_cast<std::size_t>(p + 18);
        const BYTE* face = r.Span(p + 18, room);
        std::size_t n = 0;
        // The name may fill the record without a zero at its end, so the record's end stops it as
        // well as a zero byte or the limit of LF_FACESIZE - 1.
        while (face && n < room && n < LF_FACESIZE - 1 && face[n])
            ++n;
        const std::u16string name = face ? Windows1252ToUtf16(face, n) : std::u16string();
        // Each Windows-1252 byte gives one UTF-16 unit, so the copy is no longer than n.
        std::copy(name.begin(), name.end(), f.lfFaceName);
        const int slot = objects.Add(WmfObjects::kFont);
        if (slot >= 0)
            sink.CreateFont(static_cast<UINT>(slot), f);
        return;
    }
    case META_CREATEREGION: {
        std::vector<RECT> rects;
        // Decoded into a local list first, so that a damaged region neither takes a slot nor
        // leaves half of its rectangles in the table.
        if (!WmfRegion(r, p, rects))
            return;
        const int slot = objects.Add(WmfObjects::kRegion);
        if (slot < 0)
            return;
        // The rectangles stay in the table, and the sink only learns that the slot is in use. It
        // gets the rectangles again with each record that uses the region.
        objects.regions[static_cast<std::size_t>(slot)] = std::move(rects);
        sink.CreateOther(static_cast<UINT>(slot));
        return;
    }
    case META_CREATEPALETTE: {
        const int slot = objects.Add(WmfObjects::kOther);
        if (slot >= 0)
            sink.CreateOther(static_cast<UINT>(slot));
        return;
    }
    case META_PATBLT: {
        MfBlt blt;
        // The source stays absent, which makes this the same kind of call as a blit without a
        // bitmap.
        blt.rop = r.U32(p);
        blt.cyDest = r.I16(p + 4);
        blt.cxDest = r.I16(p + 6);
        blt.yDest = r.I16(p + 8);
        blt.xDest = r.I16(p + 10);
        if (r.ok())
            sink.Blt(blt);
        return;
    }
    case META_BITBLT:
    case META_DIBBITBLT:
    case META_STRETCHBLT:
    case META_DIBSTRETCHBLT: {
        // Without a bitmap the record carries one reserved word more and acts as a
        // pattern blit. The old device-dependent bitmap form is not drawn.
        const bool stretch = function == META_STRETCHBLT || function == META_DIBSTRETCHBLT;
        // A function's high byte counts the parameter words of its form without a bitmap.
        const bool noBitmap = r.size() / 2 == std::size_t(function >> 8) + 3;
        // The 3 added above stands for the two words of size and one of function. META_DIBBITBLT
        // is 0x0940, so its form without a bitmap is 9 + 3 = 12 words long. Only that form is
        // accepted from the two older functions.
        if (!noBitmap && (function == META_BITBLT || function == META_STRETCHBLT))
            return;
        MfBlt blt;
        blt.rop = r.U32(p);
        std::uint64_t q = p + 4;
        // The source size stands between the raster operation and the source position, and only in
        // the stretching records, so everything after it moves by 4 bytes.
        if (stretch) {
            blt.cySrc = r.I16(q);
            blt.cxSrc = r.I16(q + 2);
            q += 4;
        }
        blt.ySrc = r.I16(q);
        blt.xSrc = r.I16(q + 2);
        // Skips the source position, and with it the reserved word that exists only without a
        // bitmap. Missing that word would shift the destination by one field.
        q += noBitmap ? 6 : 4;
        blt.cyDest = r.I16(q);
        blt.cxDest = r.I16(q + 2);
        blt.yDest = r.I16(q + 4);
        blt.xDest = r.I16(q + 6);
        if (!stretch) {
            blt.cxSrc = blt.cxDest;
            blt.cySrc = blt.cyDest;
        }
        if (!r.ok())
            return;
        if (!noBitmap) {
            // The bitmap follows the four destination words. These records have no usage field, so
            // the colour table is taken as RGB values.
            blt.source = PackedDibAt(r, q + 8, DIB_RGB_COLORS);
            if (!blt.source.present())
                return;
        }
        sink.Blt(blt);
        return;
    }
    case META_STRETCHDIB:
    case META_SETDIBTODEV: {
        MfBlt blt;
        UINT usage;
        std::uint64_t q;
        // The two records share no offsets. The first has 22 bytes of parameters before its
        // bitmap, the second 18, and q remembers where the bitmap begins.
        if (function == META_STRETCHDIB) {
            blt.rop = r.U32(p);
            usage = r.U16(p + 4);
            blt.cySrc = r.I16(p + 6);
            blt.cxSrc = r.I16(p + 8);
            blt.ySrc = r.I16(p + 10);
            blt.xSrc = r.I16(p + 12);
            blt.cyDest = r.I16(p + 14);
            blt.cxDest = r.I16(p + 16);
            blt.yDest = r.I16(p + 18);
            blt.xDest = r.I16(p + 20);
            q = p + 22;
        } else {
            usage = r.U16(p);
            // The two words after usage, the scan count and the start scan, are skipped. Since
            // nothing is scaled, one stored size serves for source and destination.
            blt.ySrc = r.I16(p + 6);
            blt.xSrc = r.I16(p + 8);
            blt.cySrc = blt.cyDest = r.I16(p + 10);
            blt.cxSrc = blt.cxDest = r.I16(p + 12);
            blt.yDest = r.I16(p + 14);
            blt.xDest = r.I16(p + 16);
            q = p + 18;
        }
        if (!r.ok())
            return;
        blt.source = PackedDibAt(r, q, usage);
        blt.sourceFromFirstRow = true;
        if (blt.source.present())
            sink.Blt(blt);
        return;
    }
    default:
        // Escapes, palette animation, document control and the rest draw nothing here.
        return;
    }
}

} // namespace

// Returns true when the chain of records is sound up to an end record or the end of the data. The
// sink is called while the walk goes on, so after a false result it may already have received the
// records before the break.
bool DecodeEnhMetaFile(const void* data, std::size_t size, MetafileSink& sink) {
    const auto* d = static_cast<const BYTE*>(data);
    if (!d || size < kEnhMetaHeaderMinSize)
        return false;
    std::size_t offset = 0;
    bool first = true;
    while (offset < size) {
        if (size - offset < 8)
            return false;
        DWORD type, recordSize;
        std::memcpy(&type, d + offset, 4);
        std::memcpy(&recordSize, d + offset + 4, 4);
        // A size of at least 8 makes sure the loop moves forward. Comparing with size - offset,
        // which the loop keeps above zero, avoids a sum that could wrap.
        if (recordSize < 8 || recordSize % 4 != 0 || recordSize > size - offset)
            return false;
        // The signature is checked before the first sink call, so data that is not an enhanced
        // metafile is refused without the sink noticing. The first record starts at offset 0,
        // which is why d needs no offset here.
        if (first) {
            DWORD signature = 0;
            if (type != U_EMR_HEADER || recordSize < kEnhMetaHeaderMinSize)
                return false;
            std::memcpy(&signature, d + 40, 4);
            if (signature != U_ENHMETA_SIGNATURE)
                return false;
            first = false;
        }
        Record record(d + offset, recordSize);
        DecodeEmfRecord(type, record, sink);
        offset += recordSize;
        // Anything behind the end record is ignored. Without such a record the loop ends at the
        // last byte, and that counts as success too.
        if (type == U_EMR_EOF)
            break;
    }
    return true;
}

// Expects the 18-byte standard header at the very start and reports success by the same rules as
// DecodeEnhMetaFile.
bool DecodeMetaFile(const void* data, std::size_t size, MetafileSink& sink) {
    const auto* d = static_cast<const BYTE*>(data);
    if (!d || size < 18)
        return false;
    WORD type, headerWords, objectCount;
    std::memcpy(&type, d, 2);
    std::memcpy(&headerWords, d + 2, 2);
    std::memcpy(&objectCount, d + 10, 2);
    // Type 1 is a metafile in memory and 2 one on disk; 9 words are the 18 bytes at which the
    // records start. Data with a placeable header in front is refused here, so a caller has to
    // skip that first.
    if ((type != 1 && type != 2) || headerWords != 9)
        return false;
    WmfObjects objects;
    // Only sets memory aside. The table starts with no slots and grows as objects are created, so
    // a wrong count in the header does no more than change the allocation.
    objects.kinds.reserve(objectCount);
    std::size_t offset = 18;
    while (offset < size) {
        if (size - offset < 6)
            return false;
        DWORD words;
        WORD function;
        std::memcpy(&words, d + offset, 4);
        std::memcpy(&function, d + offset + 4, 2);
        // Record sizes are given in words and doubled in 64 bits: 0x80000003 words would come out
        // as 6 bytes in 32 bits and pass the test below.
        const std::uint64_t bytes = std::uint64_t(words) * 2;
        // The 6 bytes of size and function are the least a record can have, and they also keep a
        // size of zero from holding the loop in place.
        if (bytes < 6 || bytes > size - offset)
            return false;
        Record record(d + offset, static_cast<std::size_t>(bytes));
        // The same objects table goes to every record, since a slot number depends on all
        // creations and deletions before it.
        DecodeWmfRecord(function, record, objects, sink);
        offset += static_cast<std::size_t>(bytes);
        if (function == META_EOF)
            break;
    }
    return true;
}
