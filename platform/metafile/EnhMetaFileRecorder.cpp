// The metafile context: every drawing call, object selection and state change made on it
// becomes an enhanced-metafile record (built with libuemf's record builders), and the base
// context keeps the state bookkeeping (mapping, selected objects, current position,
// clipping, saved states) from which the records' device bounds are worked out. Questions
// about the device are answered by the reference device.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/metafile/MetaFileDC.h"

#include <uemf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

U_POINTL Pt(int x, int y) {
    return point32_set(x, y);
}
U_RECTL Rc(const RECT& r) {
    return U_RECTL{r.left, r.top, r.right, r.bottom};
}
// A COLORREF can hold more than plain red, green and blue, while the record has room for those
// three bytes alone, so the colour is resolved before it is split.
U_COLORREF Color(COLORREF c) {
    const COLORREF plain = ResolveColor(c);
    return colorref3_set(GetRValue(plain), GetGValue(plain), GetBValue(plain));
}

// Region data as the records carry it: header, then the rectangles.
std::vector<std::uint8_t> RegionData(const std::vector<RECT>& rects) {
    // Sixteen bytes for each rectangle follow the header, so the copy below relies on RECT being
    // four 32-bit values. An empty list still gives a valid block: the header alone, with a count
    // of zero and an empty bound.
    std::vector<std::uint8_t> data(sizeof(U_RGNDATAHEADER) + rects.size() * 16);
    RECT bound{0, 0, 0, 0};
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        // The first rectangle starts the bound. Growing from the zero rectangle instead would pull
        // the origin in: {10,10,20,20} would give a bound of {0,0,20,20}.
        if (i == 0)
            bound = r;
        bound.left = std::min(bound.left, r.left);
        bound.top = std::min(bound.top, r.top);
        bound.right = std::max(bound.right, r.right);
        bound.bottom = std::max(bound.bottom, r.bottom);
        std::memcpy(data.data() + sizeof(U_RGNDATAHEADER) + i * 16, &r, 16);
    }
    U_RGNDATAHEADER h = rgndataheader_set(static_cast<U_NUM_RECTL>(rects.size()), Rc(bound));
    // This size covers the rectangles without the header, so three rectangles give 48.
    h.nRgnSize = static_cast<std::uint32_t>(rects.size() * 16);
    std::memcpy(data.data(), &h, sizeof h);
    return data;
}

std::vector<RECT> RectsOf(HRGN region) {
    std::vector<RECT> rects;
    // The first call, without a buffer, asks for the count and the second fills the array. The
    // second resize cuts the array to what was really delivered, and a negative answer becomes an
    // empty list.
    const int n = GetRegionRects(region, nullptr, 0);
    if (n > 0) {
        rects.resize(static_cast<std::size_t>(n));
        rects.resize(static_cast<std::size_t>(std::max(0, GetRegionRects(region, rects.data(), n))));
    }
    return rects;
}

// A bitmap in the one form the records get: 40-byte header and colour table of a plain
// layout, or decoded to 32 bits when the caller's layout is anything else.
struct RecordDib {
    std::vector<std::uint8_t> info;
    std::vector<std::uint8_t> bits;
    int height = 0;
};

// Fills `out` with header and pixels apart, as the record builders take them. False means a null
// argument, a header that cannot be parsed or pixels that cannot be decoded; the caller then
// writes no record.
bool MakeRecordDib(const BITMAPINFO* bmi, const void* bits, RecordDib& out) {
    if (!bmi || !bits)
        return false;
    DibLayout layout;
    if (!ParseDibHeader(bmi, bmi->bmiHeader.biSize + 1024 + 12, layout, true))
        return false;
    const std::size_t infoSize = layout.headerSize + layout.tableBytes;
    // A plain bitmap is copied byte for byte and so keeps its depth and colour table: an 8-bit one
    // with a 1024-byte table gives 1064 bytes of `info`. Other headers, compression or colour
    // masks take the decoding path below.
    const bool plain = layout.headerSize == 40 && layout.compression == BI_RGB && layout.maskBytes == 0;
    if (plain) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(bmi);
        out.info.assign(p, p + infoSize);
        const auto* b = static_cast<const std::uint8_t*>(bits);
        out.bits.assign(b, b + layout.imageBytes);
        out.height = layout.height;
        return true;
    }
    // The caller's bitmap is trusted to hold what its header says, as the interface has it.
    const std::size_t bitsSize = layout.compression == BI_RLE8 || layout.compression == BI_RLE4
                                     ? layout.sizeImage
                                     : static_cast<std::size_t>(layout.imageBytes);
    // Run-length data has no size that follows from width and height, so the header's own figure
    // was taken for it above; other layouts use the size computed from their dimensions.
    DibPixels pixels;
    if (!DecodeDib(bmi, infoSize, bits, bitsSize, DIB_RGB_COLORS, pixels))
        return false;
    // The packed form is a 40-byte header with the pixels directly behind it and no colour table,
    // so cutting at byte 40 separates the two parts.
    const std::vector<BYTE> packed = EncodePackedDib32(pixels);
    out.info.assign(packed.begin(), packed.begin() + 40);
    out.bits.assign(packed.begin() + 40, packed.end());
    out.height = pixels.height;
    return true;
}

// Most overrides follow one pattern: enter a Call, work out the bounds while the context still has
// its old state, append the record, then let the base carry the call out and give the result.
// Records pile up in m_records without header or end record; Finish puts those around them.
// CreateEnhMetaFileW makes the object and CloseEnhMetaFile ends it.
class Recorder : public DeviceContext {
public:
    Recorder(HDC reference, const RECT* frame, LPCWSTR description, LPCWSTR fileName)
        : DeviceContext(Kind::Metafile, reference) {
        if (frame) {
            m_frame = *frame;
            m_hasFrame = true;
        }
        if (description) {
            // The description is two texts, each ended by a zero.
            const char16_t* p = description;
            // The scan passes the first zero and stops on the second, and the copy takes that one
            // too. For "App", zero, "Pic", zero, `p` ends at index 7 and 8 characters are kept. A
            // caller that passes one text with a single zero breaks the precondition, as the scan
            // would run on past it.
            while (*p)
                ++p;
            ++p;
            while (*p)
                ++p;
            m_description.assign(description, p + 1);
        }
        if (fileName)
            m_fileName = fileName;
        m_slots.push_back(true); // slot 0 is the metafile itself
    }

    // The finished metafile's bytes.
    std::vector<std::uint8_t> Finish() {
        // Sizes are held to at least 1 because the resolution divides below and a device may
        // report zero.
        const int horzRes = std::max(1, GetDeviceCaps(HORZRES)),
                  vertRes = std::max(1, GetDeviceCaps(VERTRES));
        const int horzSize = std::max(1, GetDeviceCaps(HORZSIZE)),
                  vertSize = std::max(1, GetDeviceCaps(VERTSIZE));
        // Right and bottom lie outside m_bounds but inside the header's rectangle, hence the minus
        // one: {10,10,20,20} is written as 10,10,19,19. A right edge of -1 beside a left edge of 0
        // marks a picture in which nothing was drawn.
        U_RECTL bounds{0, 0, -1, -1};
        if (m_hasBounds)
            bounds = U_RECTL{m_bounds.left, m_bounds.top, m_bounds.right - 1, m_bounds.bottom - 1};
        U_RECTL frame = Rc(m_frame);
        if (!m_hasFrame) {
            // Without a given frame the picture is what was drawn, in 0.01 mm.
            frame = U_RECTL{0, 0, -1, -1};
            // The left and top edges round down and the right and bottom edges round up, so a
            // partly covered unit stays in the frame. On a device 1000 pixels and 300 mm wide a
            // pixel is 30 units, and columns 10 to 20 become 300 to 600.
            if (m_hasBounds)
                frame =
                    U_RECTL{static_cast<int32_t>(std::floor(m_bounds.left * 100.0 * horzSize / horzRes)),
                            static_cast<int32_t>(std::floor(m_bounds.top * 100.0 * vertSize / vertRes)),
                            static_cast<int32_t>(std::ceil(m_bounds.right * 100.0 * horzSize / horzRes)),
                            static_cast<int32_t>(std::ceil(m_bounds.bottom * 100.0 * vertSize / vertRes))};
        }
        // The builder takes 16-bit units and a count that includes both closing zeros. Without a
        // description it gets a null pointer and a count of zero.
        std::vector<std::uint16_t> description(m_description.begin(), m_description.end());
        char* header = U_EMRHEADER_set(bounds, frame, nullptr, static_cast<U_CBSTR>(description.size()),
                                       description.empty() ? nullptr : description.data(),
                                       sizel_set(horzRes, vertRes), sizel_set(horzSize, vertSize), 0);
        std::vector<std::uint8_t> out;
        if (!header)
            return out;
        // Bytes 4 to 7 of an enhanced-metafile record hold its whole length, here including the
        // description that follows the fixed header fields. Add reads its records' lengths in the
        // same way.
        std::uint32_t headerSize;
        std::memcpy(&headerSize, header + 4, 4);
        out.assign(header, header + headerSize);
        std::free(header);
        // The micrometre size goes with the millimetre size.
        if (headerSize >= 108) {
            // The micrometre fields take up bytes 100 to 107, which is why the header must have at
            // least 108 bytes before they are written. A width of 300 mm is stored as 300000.
            const std::int32_t um[2] = {horzSize * 1000, vertSize * 1000};
            std::memcpy(out.data() + 100, um, 8);
        }
        out.insert(out.end(), m_records.begin(), m_records.end());
        // The end record is five 32-bit words with no palette entries. Its length, 20, stands in
        // the second word and again in the last, where the format expects it.
        const std::uint32_t eof[5] = {U_EMR_EOF, 20, 0, 16, 20};
        const auto* e = reinterpret_cast<const std::uint8_t*>(eof);
        out.insert(out.end(), e, e + sizeof eof);
        const std::uint32_t bytes = static_cast<std::uint32_t>(out.size());
        // m_recordCount leaves out the header and the end record, so both are added here.
        const std::uint32_t records = m_recordCount + 2;
        // Slots are reused but the table does not shrink, so its size is the highest slot number
        // handed out plus one for slot 0. The header's field has 16 bits, hence the cap.
        const std::uint16_t handles =
            static_cast<std::uint16_t>(std::min<std::size_t>(m_slots.size(), 0xFFFF));
        // Total bytes, record count and handle count are known only once everything is joined, so
        // they are written over the header's fields at offsets 48, 52 and 56. Appending to `out`
        // after this point would make them wrong.
        std::memcpy(out.data() + 48, &bytes, 4);
        std::memcpy(out.data() + 52, &records, 4);
        std::memcpy(out.data() + 56, &handles, 2);
        return out;
    }
    const std::u16string& FileName() const { return m_fileName; }

    DWORD GetObjectType() const override { return OBJ_ENHMETADC; }

    // --- objects ---------------------------------------------------------------------------
    HGDIOBJ SelectObject(HGDIOBJ object) override {
        const Call call(m_depth);
        // A selection that the base makes while carrying out another call is bookkeeping. It must
        // leave before SlotFor, which would otherwise hand out a slot whose creation record Add
        // then drops.
        if (Nested())
            return DeviceContext::SelectObject(object);
        const DWORD type = ::GetObjectType(object);
        // Selecting a region replaces the clipping, so it is recorded as a clip in copy mode and
        // takes no slot in the object table.
        if (type == OBJ_REGION) {
            RecordClip(static_cast<HRGN>(object), RGN_COPY);
            return DeviceContext::SelectObject(object);
        }
        // The base selects first, so a refused object leaves no record. Of the types that pass,
        // pens, brushes and fonts are recorded; a bitmap, for one, is selected without a trace in
        // the metafile.
        HGDIOBJ previous = DeviceContext::SelectObject(object);
        if (!previous || (type != OBJ_PEN && type != OBJ_EXTPEN && type != OBJ_BRUSH && type != OBJ_FONT))
            return previous;
        // A stock object needs no creation record: its number with the high bit set names it to
        // the player, so BLACK_PEN, number 7, becomes 0x80000007. The palette's number is passed
        // over because a palette is not selected through this record.
        for (int id = 0; id <= DC_PEN; ++id)
            if (id != DEFAULT_PALETTE && GetStockObject(id) == object) {
                Add(U_EMRSELECTOBJECT_set(0x80000000u | static_cast<std::uint32_t>(id)));
                return previous;
            }
        // Slot 0 stands for failure here, since that number belongs to the metafile itself. The
        // object then stays selected in the context, but no selection is recorded.
        const std::uint32_t slot = SlotFor(object, type);
        if (slot)
            Add(U_EMRSELECTOBJECT_set(slot));
        return previous;
    }

    // --- attributes ------------------------------------------------------------------------
    COLORREF SetTextColor(COLORREF color) override {
        // The guard must come before Add and live until the base returns. Add then sees a depth of
        // 1 and records, while an override that the base calls in turn sees at least 2 and does
        // not. The other overrides depend on the same order.
        const Call call(m_depth);
        Add(U_EMRSETTEXTCOLOR_set(Color(color)));
        return DeviceContext::SetTextColor(color);
    }
    COLORREF SetBkColor(COLORREF color) override {
        const Call call(m_depth);
        Add(U_EMRSETBKCOLOR_set(Color(color)));
        return DeviceContext::SetBkColor(color);
    }
    int SetBkMode(int mode) override {
        const Call call(m_depth);
        Add(U_EMRSETBKMODE_set(static_cast<std::uint32_t>(mode)));
        return DeviceContext::SetBkMode(mode);
    }
    int SetROP2(int mode) override {
        const Call call(m_depth);
        Add(U_EMRSETROP2_set(static_cast<std::uint32_t>(mode)));
        return DeviceContext::SetROP2(mode);
    }
    UINT SetTextAlign(UINT align) override {
        const Call call(m_depth);
        Add(U_EMRSETTEXTALIGN_set(align));
        return DeviceContext::SetTextAlign(align);
    }
    int SetStretchBltMode(int mode) override {
        const Call call(m_depth);
        Add(U_EMRSETSTRETCHBLTMODE_set(static_cast<std::uint32_t>(mode)));
        return DeviceContext::SetStretchBltMode(mode);
    }
    int SetPolyFillMode(int mode) override {
        const Call call(m_depth);
        Add(U_EMRSETPOLYFILLMODE_set(static_cast<std::uint32_t>(mode)));
        return DeviceContext::SetPolyFillMode(mode);
    }
    BOOL SetBrushOrgEx(int x, int y, POINT* old) override {
        const Call call(m_depth);
        Add(U_EMRSETBRUSHORGEX_set(Pt(x, y)));
        return DeviceContext::SetBrushOrgEx(x, y, old);
    }

    // --- mapping ---------------------------------------------------------------------------
    int SetMapMode(int mode) override {
        const Call call(m_depth);
        Add(U_EMRSETMAPMODE_set(static_cast<std::uint32_t>(mode)));
        return DeviceContext::SetMapMode(mode);
    }
    BOOL SetWindowOrgEx(int x, int y, POINT* old) override {
        const Call call(m_depth);
        Add(U_EMRSETWINDOWORGEX_set(Pt(x, y)));
        return DeviceContext::SetWindowOrgEx(x, y, old);
    }
    BOOL SetWindowExtEx(int x, int y, SIZE* old) override {
        const Call call(m_depth);
        Add(U_EMRSETWINDOWEXTEX_set(sizel_set(x, y)));
        return DeviceContext::SetWindowExtEx(x, y, old);
    }
    BOOL SetViewportOrgEx(int x, int y, POINT* old) override {
        const Call call(m_depth);
        Add(U_EMRSETVIEWPORTORGEX_set(Pt(x, y)));
        return DeviceContext::SetViewportOrgEx(x, y, old);
    }
    BOOL SetViewportExtEx(int x, int y, SIZE* old) override {
        const Call call(m_depth);
        Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(x, y)));
        return DeviceContext::SetViewportExtEx(x, y, old);
    }
    BOOL OffsetWindowOrgEx(int dx, int dy, POINT* old) override {
        const Call call(m_depth);
        POINT o;
        // The move is recorded as the resulting origin, which can be read only after the base has
        // applied it. With an origin of 5 and a `dx` of 3, the record says 8 and `old` gets 8 - 3
        // = 5. A failed call records nothing and leaves `old` alone.
        const BOOL ok = DeviceContext::OffsetWindowOrgEx(dx, dy, &o);
        if (ok) {
            GetWindowOrgEx(&o);
            Add(U_EMRSETWINDOWORGEX_set(Pt(o.x, o.y)));
            if (old)
                *old = POINT{o.x - dx, o.y - dy};
        }
        return ok;
    }
    BOOL OffsetViewportOrgEx(int dx, int dy, POINT* old) override {
        const Call call(m_depth);
        POINT o;
        // Works as OffsetWindowOrgEx does: apply, read the new origin, record it as absolute, and
        // work `old` out by subtraction.
        const BOOL ok = DeviceContext::OffsetViewportOrgEx(dx, dy, &o);
        if (ok) {
            GetViewportOrgEx(&o);
            Add(U_EMRSETVIEWPORTORGEX_set(Pt(o.x, o.y)));
            if (old)
                *old = POINT{o.x - dx, o.y - dy};
        }
        return ok;
    }
    BOOL ScaleViewportExtEx(int xNum, int xDenom, int yNum, int yDenom, SIZE* old) override {
        const Call call(m_depth);
        Add(U_EMRSCALEVIEWPORTEXTEX_set(xNum, xDenom, yNum, yDenom));
        return DeviceContext::ScaleViewportExtEx(xNum, xDenom, yNum, yDenom, old);
    }
    BOOL ScaleWindowExtEx(int xNum, int xDenom, int yNum, int yDenom, SIZE* old) override {
        const Call call(m_depth);
        Add(U_EMRSCALEWINDOWEXTEX_set(xNum, xDenom, yNum, yDenom));
        return DeviceContext::ScaleWindowExtEx(xNum, xDenom, yNum, yDenom, old);
    }

    // --- saved states and clipping ---------------------------------------------------------------
    int SaveDC() override {
        const Call call(m_depth);
        Add(U_EMRSAVEDC_set());
        return DeviceContext::SaveDC();
    }
    BOOL RestoreDC(int saved) override {
        const Call call(m_depth);
        // The record counts back from the newest state, whatever form the call used.
        int relative = saved;
        // A positive number names a state by its level. Saving once tells the current level, and
        // restoring -1 takes that extra state off again; both go straight to the base and leave no
        // record. With three states saved, the extra one is number 4, so RestoreDC(2) gives 2 - 4
        // = -2, the second newest.
        if (saved > 0) {
            const int current = DeviceContext::SaveDC();
            DeviceContext::RestoreDC(-1);
            relative = saved - current;
        }
        const BOOL ok = DeviceContext::RestoreDC(saved);
        // The count has to be worked out before the restore, which changes the number of saved
        // states. It is written only if the base succeeded, so the player's stack of states stays
        // in step with the context's.
        if (ok && relative < 0)
            Add(U_EMRRESTOREDC_set(relative));
        return ok;
    }
    int SelectClipRgn(HRGN region, int mode) override {
        const Call call(m_depth);
        RecordClip(region, mode);
        return DeviceContext::SelectClipRgn(region, mode);
    }
    int IntersectClipRect(int left, int top, int right, int bottom) override {
        const Call call(m_depth);
        Add(U_EMRINTERSECTCLIPRECT_set(U_RECTL{left, top, right, bottom}));
        return DeviceContext::IntersectClipRect(left, top, right, bottom);
    }
    int ExcludeClipRect(int left, int top, int right, int bottom) override {
        const Call call(m_depth);
        Add(U_EMREXCLUDECLIPRECT_set(U_RECTL{left, top, right, bottom}));
        return DeviceContext::ExcludeClipRect(left, top, right, bottom);
    }
    int OffsetClipRgn(int dx, int dy) override {
        const Call call(m_depth);
        Add(U_EMROFFSETCLIPRGN_set(Pt(dx, dy)));
        return DeviceContext::OffsetClipRgn(dx, dy);
    }

    // --- lines and shapes ------------------------------------------------------------------
    BOOL MoveToEx(int x, int y, POINT* old) override {
        const Call call(m_depth);
        Add(U_EMRMOVETOEX_set(Pt(x, y)));
        return DeviceContext::MoveToEx(x, y, old);
    }
    BOOL LineTo(int x, int y) override {
        const Call call(m_depth);
        // The line starts at the current position, which the base call moves to (x, y). It must be
        // read before that call, or the bounds would cover the end point alone.
        POINT from;
        GetCurrentPositionEx(&from);
        const POINT pts[2] = {from, {x, y}};
        Touch(pts, 2, true);
        Add(U_EMRLINETO_set(Pt(x, y)));
        return DeviceContext::LineTo(x, y);
    }
    BOOL Polyline(const POINT* points, int count) override {
        const Call call(m_depth);
        // Fewer than two points make no line and no record. The base still gets the call, so the
        // return value is its own.
        if (count >= 2)
            Add(U_EMRPOLYLINE_set(Touch(points, count, true), static_cast<std::uint32_t>(count),
                                  Points(points, count)));
        return DeviceContext::Polyline(points, count);
    }
    BOOL PolylineTo(const POINT* points, DWORD count) override {
        const Call call(m_depth);
        if (count) {
            // The bounds need the current position as a starting point, but the record must not
            // repeat it. So `all` holds count + 1 points for Touch, while the record is built from
            // the caller's `count` points.
            std::vector<POINT> all(1);
            GetCurrentPositionEx(&all[0]);
            all.insert(all.end(), points, points + count);
            Touch(all.data(), static_cast<int>(all.size()), true);
            Add(U_EMRPOLYLINETO_set(LastBounds(), count, Points(points, static_cast<int>(count))));
        }
        return DeviceContext::PolylineTo(points, count);
    }
    BOOL PolyPolyline(const POINT* points, const DWORD* counts, DWORD polylines) override {
        const Call call(m_depth);
        // The sum is kept in 64 bits so that large counts cannot wrap round to a small total and
        // pass the test below.
        std::uint64_t total = 0;
        for (DWORD i = 0; i < polylines; ++i)
            total += counts[i];
        // The upper limit keeps the total within an int for Touch, and the 8-byte points within 2
        // GB. A call outside the limits goes to the base without a record.
        if (polylines && total && total < 0x10000000) {
            std::vector<std::uint32_t> c(counts, counts + polylines);
            Add(U_EMRPOLYPOLYLINE_set(Touch(points, static_cast<int>(total), true), polylines, c.data(),
                                      static_cast<std::uint32_t>(total),
                                      Points(points, static_cast<int>(total))));
        }
        return DeviceContext::PolyPolyline(points, counts, polylines);
    }
    BOOL Polygon(const POINT* points, int count) override {
        const Call call(m_depth);
        if (count >= 2)
            Add(U_EMRPOLYGON_set(Touch(points, count, true), static_cast<std::uint32_t>(count),
                                 Points(points, count)));
        return DeviceContext::Polygon(points, count);
    }
    BOOL PolyPolygon(const POINT* points, const INT* counts, int polygons) override {
        const Call call(m_depth);
        std::uint64_t total = 0;
        for (int i = 0; i < polygons; ++i)
            total += static_cast<std::uint32_t>(std::max(0, counts[i]));
        if (polygons > 0 && total && total < 0x10000000) {
            std::vector<std::uint32_t> c(counts, counts + polygons);
            Add(U_EMRPOLYPOLYGON_set(
                Touch(points, static_cast<int>(total), true), static_cast<std::uint32_t>(polygons), c.data(),
                static_cast<std::uint32_t>(total), Points(points, static_cast<int>(total))));
        }
        return DeviceContext::PolyPolygon(points, counts, polygons);
    }
    BOOL Rectangle(int left, int top, int right, int bottom) override {
        const Call call(m_depth);
        // The outline is drawn with the current pen, so the bounds are asked for as stroked and
        // grow by half the pen's width. The record itself holds the corners as the caller gave
        // them.
        TouchRect(left, top, right, bottom, true);
        Add(U_EMRRECTANGLE_set(U_RECTL{left, top, right, bottom}));
        return DeviceContext::Rectangle(left, top, right, bottom);
    }
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height) override {
        const Call call(m_depth);
        TouchRect(left, top, right, bottom, true);
        Add(U_EMRROUNDRECT_set(U_RECTL{left, top, right, bottom}, sizel_set(width, height)));
        return DeviceContext::RoundRect(left, top, right, bottom, width, height);
    }
    BOOL Ellipse(int left, int top, int right, int bottom) override {
        const Call call(m_depth);
        TouchRect(left, top, right, bottom, true);
        Add(U_EMRELLIPSE_set(U_RECTL{left, top, right, bottom}));
        return DeviceContext::Ellipse(left, top, right, bottom);
    }
    BOOL Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) override {
        const Call call(m_depth);
        // The bounds take the whole ellipse's box, although the arc may cover just a part of it;
        // the picture's bounds may therefore be larger than the ink.
        TouchRect(left, top, right, bottom, true);
        Add(U_EMRARC_set(U_RECTL{left, top, right, bottom}, Pt(xs, ys), Pt(xe, ye)));
        return DeviceContext::Arc(left, top, right, bottom, xs, ys, xe, ye);
    }
    BOOL Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) override {
        const Call call(m_depth);
        TouchRect(left, top, right, bottom, true);
        Add(U_EMRPIE_set(U_RECTL{left, top, right, bottom}, Pt(xs, ys), Pt(xe, ye)));
        return DeviceContext::Pie(left, top, right, bottom, xs, ys, xe, ye);
    }
    BOOL Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) override {
        const Call call(m_depth);
        TouchRect(left, top, right, bottom, true);
        Add(U_EMRCHORD_set(U_RECTL{left, top, right, bottom}, Pt(xs, ys), Pt(xe, ye)));
        return DeviceContext::Chord(left, top, right, bottom, xs, ys, xe, ye);
    }

    // --- fills -----------------------------------------------------------------------------
    BOOL FillRect(const RECT* rect, HBRUSH brush) override {
        const Call call(m_depth);
        // There is no rectangle fill among the records used here, so the rectangle goes out as a
        // region of one. It is already in logical units and needs no LogicalRects, unlike the
        // region in FillRgn.
        if (rect)
            RecordRegionFill(U_EMR_FILLRGN, {*rect}, brush);
        return DeviceContext::FillRect(rect, brush);
    }
    BOOL FrameRect(const RECT* rect, HBRUSH brush) override {
        const Call call(m_depth);
        if (rect)
            RecordRegionFill(U_EMR_FRAMERGN, {*rect}, brush);
        return DeviceContext::FrameRect(rect, brush);
    }
    BOOL InvertRect(const RECT* rect) override {
        const Call call(m_depth);
        if (rect)
            RecordRegionFill(U_EMR_INVERTRGN, {*rect}, nullptr);
        return DeviceContext::InvertRect(rect);
    }
    BOOL FillRgn(HRGN region, HBRUSH brush) override {
        const Call call(m_depth);
        // The region's rectangles are turned from device into logical units first, because
        // RecordRegionFill and TouchRect expect logical ones and convert them back for the bounds.
        RecordRegionFill(U_EMR_FILLRGN, LogicalRects(region), brush);
        return DeviceContext::FillRgn(region, brush);
    }
    BOOL FrameRgn(HRGN region, HBRUSH brush, int width, int height) override {
        const Call call(m_depth);
        RecordRegionFill(U_EMR_FRAMERGN, LogicalRects(region), brush, width, height);
        return DeviceContext::FrameRgn(region, brush, width, height);
    }
    BOOL InvertRgn(HRGN region) override {
        const Call call(m_depth);
        RecordRegionFill(U_EMR_INVERTRGN, LogicalRects(region), nullptr);
        return DeviceContext::InvertRgn(region);
    }
    BOOL PaintRgn(HRGN region) override {
        const Call call(m_depth);
        RecordRegionFill(U_EMR_PAINTRGN, LogicalRects(region), nullptr);
        return DeviceContext::PaintRgn(region);
    }

    // --- bits ------------------------------------------------------------------------------
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop) override {
        const Call call(m_depth);
        // TouchRect has to run first, as LastBounds returns what it left in m_last. The null
        // bitmap with a size of zero makes this a blit without a source: the brush and the
        // destination are all that the raster operation can use.
        TouchRect(x, y, x + width, y + height, false);
        Add(U_EMRBITBLT_set(LastBounds(), Pt(x, y), Pt(width, height), Pt(0, 0), xform_set(1, 0, 0, 1, 0, 0),
                            colorref3_set(0, 0, 0), U_DIB_RGB_COLORS, rop, nullptr, 0, nullptr));
        return DeviceContext::PatBlt(x, y, width, height, rop);
    }
    BOOL BitBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) override {
        const Call call(m_depth);
        // A plain copy is recorded as a stretch whose source and destination sizes are equal, so
        // both kinds of blit share one path.
        RecordBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
        return DeviceContext::BitBlt(x, y, width, height, source, xSrc, ySrc, rop);
    }
    BOOL StretchBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, DWORD rop) override {
        const Call call(m_depth);
        RecordBlt(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc, rop);
        return DeviceContext::StretchBlt(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc, rop);
    }
    BOOL TransparentBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                        int heightSrc, UINT transparent) override {
        const Call call(m_depth);
        // Recorded as a plain copy: the transparent colour's pixels come out in that colour.
        RecordBlt(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc, SRCCOPY);
        return DeviceContext::TransparentBlt(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc,
                                             transparent);
    }
    BOOL AlphaBlend(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, BLENDFUNCTION blend) override {
        const Call call(m_depth);
        RecordBlt(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc, SRCCOPY);
        return DeviceContext::AlphaBlend(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc, blend);
    }
    int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int widthSrc, int heightSrc,
                      const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) override {
        const Call call(m_depth);
        RecordDib dib;
        // A table of palette indices, or a bitmap that MakeRecordDib refuses, leaves no record.
        // The size test is on the bitmap, not on the rectangle: the whole bitmap is stored and the
        // record's source rectangle picks the part.
        if (usage == DIB_RGB_COLORS && MakeRecordDib(info, bits, dib)) {
            TouchRect(x, y, x + width, y + height, false);
            Add(U_EMRSTRETCHDIBITS_set(
                LastBounds(), Pt(x, y), Pt(width, height), Pt(xSrc, ySrc), Pt(widthSrc, heightSrc),
                U_DIB_RGB_COLORS, rop, reinterpret_cast<PU_BITMAPINFO>(dib.info.data()),
                static_cast<std::uint32_t>(dib.bits.size()), reinterpret_cast<char*>(dib.bits.data())));
        }
        return DeviceContext::StretchDIBits(x, y, width, height, xSrc, ySrc, widthSrc, heightSrc, bits, info,
                                            usage, rop);
    }
    COLORREF SetPixel(int x, int y, COLORREF color) override {
        const Call call(m_depth);
        TouchRect(x, y, x + 1, y + 1, false);
        Add(U_EMRSETPIXELV_set(Pt(x, y), Color(color)));
        return DeviceContext::SetPixel(x, y, color);
    }

    // --- text ------------------------------------------------------------------------------
    BOOL ExtTextOutW(int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                     const INT* dx) override {
        const Call call(m_depth);
        RecordText(x, y, options, rect, text, count, dx);
        return DeviceContext::ExtTextOutW(x, y, options, rect, text, count, dx);
    }

private:
    // The description is the object's own data from GetObjectW plus a flag byte. It is kept
    // because a handle value can come back for a different object after a deletion; comparing the
    // handle alone would then select the old object's slot.
    struct Cached {
        std::uint32_t slot = 0;
        std::vector<std::uint8_t> description;
    };

    // The base context carries out some calls through others of its own (Polygon through
    // PolyPolygon, BitBlt through StretchBlt or PatBlt, offsets and scales of the mapping
    // through its setters). Only the call made on this context is a record: recorded again
    // from inside, a shape drawn with an inverting mix would be drawn twice on playback and
    // cancel itself out.
    class Call {
    public:
        // Counting in the constructor and destructor keeps the depth right on every way out of an
        // override, early returns included. Copying is ruled out because a copy would lower the
        // count a second time.
        explicit Call(int& depth) : m_depth(depth) { ++m_depth; }
        ~Call() { --m_depth; }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        int& m_depth;
    };
    // The call made on the context counts as 1, so nesting starts at 2. Polygon runs at 1 and is
    // recorded; a PolyPolygon that the base makes from it runs at 2 and is not.
    bool Nested() const { return m_depth > 1; }

    // Appends a record made by a U_EMR..._set function, which it frees.
    void Add(char* record) {
        if (!record)
            return;
        // Overrides build their record before they know whether it is wanted, so a dropped one
        // must be freed here as well.
        if (Nested()) {
            std::free(record);
            return;
        }
        // The length is read from the record itself, so a record must be complete before it comes
        // here. The copy through memcpy avoids reading a 32-bit value through a char pointer.
        std::uint32_t size;
        std::memcpy(&size, record + 4, 4);
        m_records.insert(m_records.end(), record, record + size);
        std::free(record);
        ++m_recordCount;
    }

    // The cast relies on both point types being two 32-bit integers, x then y. The result points
    // into the caller's array, which must live until the builder has copied it.
    static const U_POINTL* Points(const POINT* points, int) {
        return reinterpret_cast<const U_POINTL*>(points);
    }

    // Grows the picture's bounds by what a drawing covers and answers the record's own
    // bounds (device pixels, both edges included). Points are pixels drawn (lines) or, with
    // `corners`, the corners of a box whose right and bottom edges stay outside it. A pen
    // wider than a pixel reaches half its width further.
    U_RECTL Touch(const POINT* points, int count, bool stroked, bool corners = false) {
        // With no points the picture's bounds stay as they are, but m_last is still set to the
        // empty rectangle, so LastBounds cannot return the box of an earlier drawing.
        if (count <= 0)
            return m_last = U_RECTL{0, 0, -1, -1};
        std::vector<POINT> d(points, points + count);
        // The conversion works on a copy, leaving the caller's logical points untouched for the
        // record. Minimum and maximum are taken afterwards because the mapping may flip an axis.
        LPtoDP(d.data(), count);
        RECT r{d[0].x, d[0].y, d[0].x, d[0].y};
        for (const POINT& p : d) {
            r.left = std::min(r.left, p.x);
            r.top = std::min(r.top, p.y);
            r.right = std::max(r.right, p.x);
            r.bottom = std::max(r.bottom, p.y);
        }
        // For points, the pixel at the largest coordinate is drawn too, so the box is widened by
        // one. A line from (0,0) to (9,0) gives {0,0,10,1}, and the record's own bounds are
        // 0,0,9,0. Corners already have their far edges outside.
        if (!corners) {
            ++r.right;
            ++r.bottom;
        }
        if (r.right <= r.left || r.bottom <= r.top)
            return m_last = U_RECTL{0, 0, -1, -1};
        if (stroked) {
            // The two kinds of pen have different structures, so the object's type decides which
            // one is read. If neither can be read, the width stays 1.
            int width = 1;
            LOGPEN pen{};
            EXTLOGPEN ext{};
            HGDIOBJ current = GetCurrentObject(OBJ_PEN);
            if (::GetObjectType(current) == OBJ_EXTPEN && GetObjectW(current, sizeof ext, &ext))
                width = static_cast<int>(ext.elpWidth);
            else if (GetObjectW(current, sizeof pen, &pen))
                width = pen.lopnWidth.x;
            // Mapping two points and taking their difference cancels the origins and leaves the
            // scale. The wider axis counts: at a scale of one a pen of width 5 grows the box by 2,
            // and a pen of width 1 by nothing.
            POINT w[2] = {{0, 0}, {width, width}};
            LPtoDP(w, 2);
            const int grow = std::max(std::abs(w[1].x - w[0].x), std::abs(w[1].y - w[0].y)) / 2;
            if (grow > 0)
                r = RECT{r.left - grow, r.top - grow, r.right + grow, r.bottom + grow};
        }
        // Include takes the box with its right and bottom edges outside, while m_last keeps the
        // form of the records, with those edges inside. Mixing the two would shift the bounds by a
        // pixel.
        Include(r);
        return m_last = U_RECTL{r.left, r.top, r.right - 1, r.bottom - 1};
    }
    // Passes the two corners as a box, so {0,0,10,10} covers pixels 0 to 9 and a box without width
    // or height adds nothing to the picture.
    void TouchRect(int left, int top, int right, int bottom, bool stroked) {
        const POINT pts[2] = {{left, top}, {right, bottom}};
        Touch(pts, 2, stroked, true);
    }
    U_RECTL LastBounds() const { return m_last; }

    void Include(const RECT& r) {
        // The first drawing becomes the bounds as it stands. Merging it with the initial zero
        // rectangle would stretch the picture to the origin.
        if (!m_hasBounds) {
            m_bounds = r;
            m_hasBounds = true;
            return;
        }
        m_bounds.left = std::min(m_bounds.left, r.left);
        m_bounds.top = std::min(m_bounds.top, r.top);
        m_bounds.right = std::max(m_bounds.right, r.right);
        m_bounds.bottom = std::max(m_bounds.bottom, r.bottom);
    }

    // Answers the region's rectangles in logical units, for the region records. An empty region
    // gives an empty list, which RecordRegionFill drops.
    std::vector<RECT> LogicalRects(HRGN region) {
        std::vector<RECT> rects = RectsOf(region);
        for (RECT& r : rects) {
            // The corners are put in order again after the conversion. Where logical y runs
            // upwards at a scale of one, device rows 10 to 20 become -10 and -20, and the
            // rectangle's top must then be -20.
            POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
            DPtoLP(p, 2);
            r = RECT{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                     std::max(p[0].y, p[1].y)};
        }
        return rects;
    }

    void RecordClip(HRGN region, int mode) {
        if (Nested())
            return;
        // No region means no clipping. The record is written by hand as four words: type, length
        // 16, no region data, and copy mode, whatever mode the caller passed.
        if (!region) {
            const std::uint32_t reset[4] = {U_EMR_EXTSELECTCLIPRGN, 16, 0,
                                            static_cast<std::uint32_t>(RGN_COPY)};
            AddRaw(reset, sizeof reset);
            return;
        }
        // Clip regions are recorded in device units, so the rectangles go in as they come. This
        // differs from the region fills, which pass through LogicalRects.
        const std::vector<std::uint8_t> data = RegionData(RectsOf(region));
        Add(U_EMREXTSELECTCLIPRGN_set(static_cast<std::uint32_t>(mode),
                                      reinterpret_cast<PU_RGNDATA>(const_cast<std::uint8_t*>(data.data()))));
    }

    // Appends a finished record that the caller keeps. Nothing is freed here, and `size` must
    // equal the length stored in the record, or a reader would lose its place at the next one.
    void AddRaw(const void* bytes, std::size_t size) {
        if (Nested())
            return;
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        m_records.insert(m_records.end(), p, p + size);
        ++m_recordCount;
    }

    void RecordRegionFill(std::uint32_t type, const std::vector<RECT>& rects, HBRUSH brush, int width = 1,
                          int height = 1) {
        // Add would drop the fill by itself, but SlotFor must not run in a nested call either: it
        // would remember a slot whose creation record was dropped, and a later fill would name an
        // object the player does not have.
        if (Nested())
            return;
        if (rects.empty())
            return;
        for (const RECT& r : rects)
            TouchRect(r.left, r.top, r.right, r.bottom, false);
        U_RECTL bounds = m_last;
        const std::vector<std::uint8_t> data = RegionData(rects);
        auto* rgn = reinterpret_cast<PU_RGNDATA>(const_cast<std::uint8_t*>(data.data()));
        std::uint32_t slot = 0;
        if (brush) {
            // Stock brushes are told apart by comparing handles with each stock number up to
            // DC_BRUSH. The answer does not change the record; it becomes part of the description
            // that SlotFor keeps.
            bool stock = false;
            for (int id = 0; id <= DC_BRUSH && !stock; ++id)
                stock = GetStockObject(id) == brush;
            // Region fills name their brush by slot, so a stock brush gets one of its own.
            slot = SlotFor(brush, OBJ_BRUSH, stock);
            // Without a slot the fill has no brush to name, so it is left out of the metafile
            // while the caller's base call still takes place.
            if (!slot)
                return;
        }
        switch (type) {
        case U_EMR_FILLRGN:
            Add(U_EMRFILLRGN_set(bounds, slot, rgn));
            break;
        case U_EMR_FRAMERGN:
            Add(U_EMRFRAMERGN_set(bounds, slot, sizel_set(width, height), rgn));
            break;
        case U_EMR_INVERTRGN:
            Add(U_EMRINVERTRGN_set(rgn));
            break;
        // The paint record, like the invert record, names no brush: the player paints the region
        // with the brush selected at that moment.
        default:
            Add(U_EMRPAINTRGN_set(rgn));
            break;
        }
    }

    // Stores a copy of the source's pixels in the record, so that playback does not depend on the
    // source context. The pixels are those present at the time of the call; callers therefore
    // record before the base draws.
    void RecordBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                   int heightSrc, DWORD rop) {
        if (Nested())
            return;
        TouchRect(x, y, x + width, y + height, false);
        HBITMAP bitmap = source ? static_cast<HBITMAP>(source->GetCurrentObject(OBJ_BITMAP)) : nullptr;
        BITMAP bm{};
        // With no source, or no bitmap that can be described, the blit is recorded as PatBlt does
        // it, with the raster operation and no pixels.
        if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
            Add(U_EMRBITBLT_set(LastBounds(), Pt(x, y), Pt(width, height), Pt(0, 0),
                                xform_set(1, 0, 0, 1, 0, 0), colorref3_set(0, 0, 0), U_DIB_RGB_COLORS, rop,
                                nullptr, 0, nullptr));
            return;
        }
        // The part of the source that is copied, in the source's pixels, as a 32-bit bitmap.
        POINT s[2] = {{xSrc, ySrc}, {xSrc + widthSrc, ySrc + heightSrc}};
        // The source rectangle is in the source's logical units, so the source's own mapping
        // converts it and not the recorder's.
        source->LPtoDP(s, 2);
        // Clamping to the bitmap keeps the copy loop inside `all`, and minimum and maximum put the
        // corners in order for it. If nothing of the bitmap is left, no record is written.
        const int sx0 = std::clamp<int>(std::min(s[0].x, s[1].x), 0, bm.bmWidth);
        const int sy0 = std::clamp<int>(std::min(s[0].y, s[1].y), 0, bm.bmHeight);
        const int sx1 = std::clamp<int>(std::max(s[0].x, s[1].x), 0, bm.bmWidth);
        const int sy1 = std::clamp<int>(std::max(s[0].y, s[1].y), 0, bm.bmHeight);
        if (sx1 <= sx0 || sy1 <= sy0)
            return;
        BITMAPINFO info{};
        info.bmiHeader.biWidth = bm.bmWidth;
        // A negative height asks for the rows from the top down, so row 0 of `all` is the top row
        // and the index in the copy loop needs no flipping.
        info.bmiHeader.biHeight = -bm.bmHeight;
        info.bmiHeader.biBitCount = 32;
        std::vector<std::uint32_t> all(static_cast<std::size_t>(bm.bmWidth) * bm.bmHeight);
        if (GetDIBits(source, bitmap, 0, static_cast<UINT>(bm.bmHeight), all.data(), &info, DIB_RGB_COLORS) <=
            0)
            return;
        DibPixels part;
        part.width = sx1 - sx0;
        part.height = sy1 - sy0;
        part.pixels.resize(static_cast<std::size_t>(part.width) * part.height);
        // Rows of `all` are as wide as the bitmap, rows of `part` as wide as the piece. With sx0 =
        // 2, sy0 = 1 and a bitmap 10 pixels wide, the first pixel comes from index 12. The top
        // byte is set so that the pixels are opaque.
        for (int row = 0; row < part.height; ++row)
            for (int col = 0; col < part.width; ++col)
                part.pixels[static_cast<std::size_t>(row) * part.width + col] =
                    all[static_cast<std::size_t>(sy0 + row) * bm.bmWidth + sx0 + col] | 0xFF000000u;
        const std::vector<BYTE> packed = EncodePackedDib32(part);
        std::vector<std::uint8_t> bits(packed.begin() + 40, packed.end());
        // The source origin is (0, 0) because the stored bitmap holds the copied piece alone. The
        // header is read from the start of `packed`; the pixels behind its 40 bytes are passed
        // separately.
        Add(U_EMRSTRETCHDIBITS_set(
            LastBounds(), Pt(x, y), Pt(width, height), Pt(0, 0), Pt(part.width, part.height),
            U_DIB_RGB_COLORS, rop, reinterpret_cast<PU_BITMAPINFO>(const_cast<BYTE*>(packed.data())),
            static_cast<std::uint32_t>(bits.size()), reinterpret_cast<char*>(bits.data())));
    }

    // Must run before the base draws the text, as the other recorders do, so that font, alignment
    // and mapping are those the text starts with.
    void RecordText(int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                    const INT* dx) {
        if (Nested())
            return;
        // Advances are always stored, so a reader without our fonts still places each
        // character where we did.
        std::vector<std::uint32_t> advances(count);
        if (count) {
            if (dx) {
                for (UINT i = 0; i < count; ++i)
                    advances[i] = static_cast<std::uint32_t>(dx[i]);
            } else {
                // The extents are running totals, so an advance is the difference from the
                // previous one: totals of 7, 11 and 17 give advances of 7, 4 and 6.
                std::vector<int> extents(count);
                SIZE size{};
                GetTextExtentExPointW(text, static_cast<int>(count), 0, nullptr, extents.data(), &size);
                for (UINT i = 0; i < count; ++i)
                    advances[i] = static_cast<std::uint32_t>(extents[i] - (i ? extents[i - 1] : 0));
            }
        }
        // Bounds: the text's cell placed by the alignment, turned by the font's escapement.
        int width = 0;
        for (std::uint32_t a : advances)
            width += static_cast<int>(a);
        TEXTMETRICW tm{};
        GetTextMetricsW(&tm);
        const UINT align = GetTextAlign();
        double left = 0, top = 0;
        // Centre is tested first and against its whole mask, since it contains the bit of
        // TA_RIGHT. A width of 100 then puts the left edge at -50 from the reference point, or at
        // -100 for right alignment.
        if ((align & TA_CENTER) == TA_CENTER)
            left = -width / 2.0;
        else if (align & TA_RIGHT)
            left = -width;
        // TA_BASELINE contains the bit of TA_BOTTOM, so the same order is needed here. The offset
        // is negative because the cell starts above the reference point.
        if ((align & TA_BASELINE) == TA_BASELINE)
            top = -tm.tmAscent;
        else if (align & TA_BOTTOM)
            top = -tm.tmHeight;
        LOGFONTW font{};
        GetObjectW(GetCurrentObject(OBJ_FONT), sizeof font, &font);
        // The escapement counts tenths of a degree, so 900 gives a quarter turn. If the font
        // cannot be read, the zeroed structure leaves the text level.
        const double angle = font.lfEscapement * 3.14159265358979323846 / 1800;
        const double ca = std::cos(angle), sa = std::sin(angle);
        POINT corners[4];
        const double cx[4] = {left, left + width, left, left + width};
        const double cy[4] = {top, top, top + tm.tmHeight, top + tm.tmHeight};
        // The turn runs counter-clockwise while y grows downwards, hence the minus before the sine
        // in y. At 900 a corner 10 units along the text lands 10 units above the reference point.
        for (int i = 0; i < 4; ++i)
            corners[i] = POINT{static_cast<LONG>(std::lround(x + cx[i] * ca + cy[i] * sa)),
                               static_cast<LONG>(std::lround(y - cx[i] * sa + cy[i] * ca))};
        // With no characters Touch gets a count of zero, which leaves the picture's bounds alone
        // and clears m_last; an opaque rectangle can still set both below.
        U_RECTL bounds = Touch(corners, count ? 4 : 0, false, true);
        U_RECTL clip{0, 0, -1, -1};
        if (rect) {
            clip = Rc(*rect);
            if (options & (ETO_OPAQUE | ETO_CLIPPED))
                TouchRect(rect->left, rect->top, rect->right, rect->bottom, false);
            bounds = m_last;
        }
        // An output of no text (an opaque fill) is a record all the same: the builder wants
        // its arrays even when they are empty.
        std::vector<std::uint16_t> chars(text, text + count);
        chars.reserve(1);
        advances.reserve(1);
        // Two bytes per character mark the text as UTF-16. The flag for a missing rectangle is
        // masked off, so the rectangle's place is kept even when it holds the empty one.
        char* emrtext = emrtext_set(Pt(x, y), count, 2, chars.data(),
                                    options & ~static_cast<UINT>(U_ETO_NO_RECT), clip, advances.data());
        if (!emrtext)
            return;
        const int horzRes = std::max(1, GetDeviceCaps(HORZRES)),
                  vertRes = std::max(1, GetDeviceCaps(VERTRES));
        // The scales are hundredths of a millimetre per device pixel, as the compatible graphics
        // mode wants them: 300 mm over 1000 pixels gives 30.
        const float xScale = 100.0f * GetDeviceCaps(HORZSIZE) / horzRes,
                    yScale = 100.0f * GetDeviceCaps(VERTSIZE) / vertRes;
        Add(U_EMREXTTEXTOUTW_set(bounds, U_GM_COMPATIBLE, xScale, yScale,
                                 reinterpret_cast<PU_EMRTEXT>(emrtext)));
        // The record holds its own copy of the text block, so the block is released here and the
        // record by Add.
        std::free(emrtext);
    }

    // The slot holding an object with the object's present description, creating it (and
    // its record) when there is none yet.
    std::uint32_t SlotFor(HGDIOBJ object, DWORD type, bool stock = false) {
        std::vector<std::uint8_t> description;
        const int size = GetObjectW(object, 0, nullptr);
        if (size <= 0)
            return 0;
        description.resize(static_cast<std::size_t>(size));
        if (GetObjectW(object, size, description.data()) <= 0)
            return 0;
        // The flag is compared along with the object's data. It sits behind that data, so the
        // structures read in RecordCreate still start at byte 0.
        description.push_back(static_cast<std::uint8_t>(stock));
        // The same handle with the same data reuses its slot and writes no new creation record, so
        // selecting a pen a thousand times stores it once.
        auto it = m_cache.find(object);
        if (it != m_cache.end() && it->second.description == description)
            return it->second.slot;
        // The handle now stands for another object. Its old slot is deleted in the metafile before
        // a new one is created, and NewSlot may then hand out the same number again.
        if (it != m_cache.end())
            Release(it);
        // Trim may free nearly the whole cache, but what is selected at this moment keeps its
        // slot. At most three entries remain, and the new one is added to them.
        if (m_cache.size() >= kMaxCachedObjects)
            Trim();
        const std::uint32_t slot = NewSlot();
        // If no creation record can be made, the slot goes back and the cache is not touched, so a
        // later call tries again.
        if (!RecordCreate(object, type, slot, description)) {
            m_slots[slot] = false;
            return 0;
        }
        m_cache[object] = Cached{slot, std::move(description)};
        return slot;
    }

    // Rebuilds the object's structure from the description bytes and writes the matching creation
    // record. `d` must come from GetObjectW for an object of this `type`, as the bytes are copied
    // into that type's structure.
    bool RecordCreate(HGDIOBJ object, DWORD type, std::uint32_t slot, const std::vector<std::uint8_t>& d) {
        switch (type) {
        case OBJ_PEN: {
            LOGPEN pen;
            std::memcpy(&pen, d.data(), sizeof pen);
            Add(U_EMRCREATEPEN_set(
                slot, logpen_set(pen.lopnStyle, point32_set(pen.lopnWidth.x, 0), Color(pen.lopnColor))));
            return true;
        }
        case OBJ_EXTPEN: {
            EXTLOGPEN pen;
            // An extended pen's data varies in length with its style entries, and the flag byte
            // follows it. Copying the smaller of the two sizes stays within both the description
            // and the structure.
            std::memcpy(&pen, d.data(), std::min(d.size(), sizeof pen));
            PU_EXTLOGPEN elp = extlogpen_set(pen.elpPenStyle, pen.elpWidth,
                                             pen.elpBrushStyle == BS_NULL ? U_BS_NULL : U_BS_SOLID,
                                             Color(pen.elpColor), 0, 0, nullptr);
            if (!elp)
                return false;
            Add(U_EMREXTCREATEPEN_set(slot, nullptr, 0, nullptr, elp));
            std::free(elp);
            return true;
        }
        case OBJ_BRUSH: {
            LOGBRUSH brush;
            std::memcpy(&brush, d.data(), sizeof brush);
            // For pattern brushes lbHatch carries the bitmap's handle. If the pattern cannot be
            // recorded, the code goes on below and writes a solid brush in lbColor.
            if ((brush.lbStyle == BS_PATTERN || brush.lbStyle == BS_DIBPATTERN ||
                 brush.lbStyle == BS_DIBPATTERNPT) &&
                RecordPatternBrush(reinterpret_cast<HBITMAP>(brush.lbHatch), slot))
                return true;
            const std::uint32_t style =
                brush.lbStyle == BS_HATCHED || brush.lbStyle == BS_NULL ? brush.lbStyle : BS_SOLID;
            Add(U_EMRCREATEBRUSHINDIRECT_set(
                slot, logbrush_set(style, Color(brush.lbColor), static_cast<int32_t>(brush.lbHatch))));
            return true;
        }
        case OBJ_FONT: {
            LOGFONTW font;
            std::memcpy(&font, d.data(), sizeof font);
            std::uint16_t face[U_LF_FACESIZE] = {};
            // The copy stops one short of the array's end, and the array starts zeroed, so a face
            // name of full length still ends in a zero.
            for (int i = 0; i < LF_FACESIZE - 1 && font.lfFaceName[i]; ++i)
                face[i] = font.lfFaceName[i];
            U_LOGFONT lf = logfont_set(font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation,
                                       font.lfWeight, font.lfItalic, font.lfUnderline, font.lfStrikeOut,
                                       font.lfCharSet, font.lfOutPrecision, font.lfClipPrecision,
                                       font.lfQuality, font.lfPitchAndFamily, face);
            Add(U_EMREXTCREATEFONTINDIRECTW_set(slot, reinterpret_cast<const char*>(&lf), nullptr));
            return true;
        }
        default:
            (void)object;
            return false;
        }
    }

    // Records the brush's bitmap as 32-bit pixels under `slot`. False, without a record, means
    // that there is no usable bitmap; the limit of 1024 on both sides keeps the pixels of one
    // brush within 4 MB.
    bool RecordPatternBrush(HBITMAP bitmap, std::uint32_t slot) {
        BITMAP bm{};
        if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
            bm.bmWidth > 1024 || bm.bmHeight > 1024)
            return false;
        BITMAPINFO info{};
        info.bmiHeader.biWidth = bm.bmWidth;
        info.bmiHeader.biHeight = -bm.bmHeight;
        info.bmiHeader.biBitCount = 32;
        DibPixels pixels;
        pixels.width = bm.bmWidth;
        pixels.height = bm.bmHeight;
        pixels.pixels.resize(static_cast<std::size_t>(bm.bmWidth) * bm.bmHeight);
        if (GetDIBits(this, bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels.pixels.data(), &info,
                      DIB_RGB_COLORS) <= 0)
            return false;
        const std::vector<BYTE> packed = EncodePackedDib32(pixels);
        std::vector<char> bits(packed.begin() + 40, packed.end());
        Add(U_EMRCREATEDIBPATTERNBRUSHPT_set(
            slot, U_DIB_RGB_COLORS, reinterpret_cast<PU_BITMAPINFO>(const_cast<BYTE*>(packed.data())),
            static_cast<std::uint32_t>(bits.size()), bits.data()));
        return true;
    }

    // Gives the lowest free number, starting at 1 because slot 0 is taken. If 3 is free among 1 to
    // 5, the answer is 3; if none is free, the table grows and the answer is 6.
    std::uint32_t NewSlot() {
        for (std::size_t i = 1; i < m_slots.size(); ++i)
            if (!m_slots[i]) {
                m_slots[i] = true;
                return static_cast<std::uint32_t>(i);
            }
        m_slots.push_back(true);
        return static_cast<std::uint32_t>(m_slots.size() - 1);
    }

    void Release(std::map<HGDIOBJ, Cached>::iterator it) {
        // An object still selected keeps its slot in the player until it is selected out,
        // as in the context itself; the slot number is free for the next object.
        Add(U_EMRDELETEOBJECT_set(it->second.slot));
        m_slots[it->second.slot] = false;
        m_cache.erase(it);
    }

    // Long recordings with many short-lived objects keep the object table small: objects
    // that are not selected now give their slots back.
    void Trim() {
        const HGDIOBJ selected[3] = {GetCurrentObject(OBJ_PEN), GetCurrentObject(OBJ_BRUSH),
                                     GetCurrentObject(OBJ_FONT)};
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            // Release erases the entry and with it the iterator, so the next one is taken
            // beforehand.
            auto next = std::next(it);
            if (std::find(std::begin(selected), std::end(selected), it->first) == std::end(selected))
                Release(it);
            it = next;
        }
    }

    static constexpr std::size_t kMaxCachedObjects = 512;

    // Finished records back to back, in the order of the calls. A creation record always precedes
    // the first use of its slot because SlotFor writes it before it returns the number.
    std::vector<std::uint8_t> m_records;
    std::uint32_t m_recordCount = 0;
    int m_depth = 0;
    // Indexed by slot number; true while the number is in use. Finish takes the header's handle
    // count from its size.
    std::vector<bool> m_slots;
    std::map<HGDIOBJ, Cached> m_cache;
    RECT m_frame{};
    bool m_hasFrame = false;
    // Device pixels with the right and bottom edges outside, and meaningful only once m_hasBounds
    // is set.
    RECT m_bounds{};
    bool m_hasBounds = false;
    // The bounds of the latest Touch in the records' form, edges inside. The next Touch overwrites
    // them, so they must be used before anything else is measured.
    U_RECTL m_last{0, 0, -1, -1};
    std::u16string m_description;
    std::u16string m_fileName;
};

} // namespace

HDC CreateEnhMetaFileW(HDC reference, LPCWSTR fileName, const RECT* frame, LPCWSTR description) {
    // The new context belongs to the caller, who gives it back through CloseEnhMetaFile. The file
    // name is just stored here; the file is written at closing.
    return new Recorder(reference, frame, description, fileName);
}

HENHMETAFILE CloseEnhMetaFile(HDC dc) {
    auto* recorder = dynamic_cast<Recorder*>(dc);
    // A null handle, or a context of another kind, is refused and left as it is.
    if (!recorder)
        return nullptr;
    // The bytes and the name are taken as copies because DeleteDC ends the recorder they come
    // from. FileName returns a reference, which would not outlive that call.
    const std::vector<std::uint8_t> bytes = recorder->Finish();
    const std::u16string fileName = recorder->FileName();
    DeleteDC(dc);
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    if (emf && !fileName.empty()) {
        // With a file name the caller gets the handle of the copy on disk, and the one in memory
        // is deleted. If the copy fails, its result is returned as it is, so the recording is not
        // kept in memory instead.
        HENHMETAFILE onDisk = CopyEnhMetaFileW(emf, fileName.c_str());
        DeleteEnhMetaFile(emf);
        emf = onDisk;
    }
    return emf;
}
