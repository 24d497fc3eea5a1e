/*
 * Feeds hand-built enhanced and Windows metafiles to the two decoders and compares the calls they
 * make with expected lines of text. A sink turns the calls it gets into strings, so a whole
 * drawing can be checked, order included, with one vector comparison. Small builders produce
 * well-formed bytes, and the damage tests then alter one field or write a false count or size. Two
 * outcomes are told apart there: a bad record that is dropped while decoding goes on to the end,
 * and a bad size that stops decoding and makes the result false.
 */
#include "platform/gdi/Dib.h"
#include "platform/metafile/MetafileSink.h"
#include "tests/platform/EmfBuilder.h"

#include "tests/common/LittleEndian.h"

#include <gtest/gtest.h>

#include <string>

namespace metafile_sink_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each point gets a leading space, so the result can be glued straight onto a call name:
// "polyline" becomes "polyline 1,2 3,4".
std::string Pts(const std::vector<POINT>& points) {
    std::string s;
    for (const POINT& p : points)
        s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    return s;
}
std::string Rc(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Writes down every call, one line each.
class LogSink : public MetafileSink {
public:
    // Lines stay in call order, and the tests compare them literally, so a change to the wording
    // in an override must be matched in the expected lists.
    std::vector<std::string> log;
    void Add(std::string s) { log.push_back(std::move(s)); }

    void CreatePen(UINT slot, const MfPen& p) override {
        Add("pen " + std::to_string(slot) + " style " + std::to_string(p.style) + " width " +
            std::to_string(p.width) + " color " + std::to_string(p.color));
    }
    void CreateBrush(UINT slot, const MfBrush& b) override {
        Add("brush " + std::to_string(slot) + " style " + std::to_string(b.style) + " color " +
            std::to_string(b.color) + (b.pattern.present() ? " pattern" : ""));
    }
    void CreateFont(UINT slot, const LOGFONTW& f) override {
        // The face name is narrowed character by character and cut to its first five, whatever its
        // real length.
        Add("font " + std::to_string(slot) + " height " + std::to_string(f.lfHeight) + " escapement " +
            std::to_string(f.lfEscapement) + " face " + std::string(f.lfFaceName, f.lfFaceName + 5));
    }
    void CreateOther(UINT slot) override { Add("other " + std::to_string(slot)); }
    void SelectObject(UINT slot) override { Add("select " + std::to_string(slot)); }
    void SelectStockObject(int stock) override { Add("stock " + std::to_string(stock)); }
    void DeleteObject(UINT slot) override { Add("delete " + std::to_string(slot)); }
    void SetWorldTransform(const MfTransform& x) override {
        // The casts drop the fraction, because to_string on a floating value would print
        // "1.000000". Only the horizontal scale and the offsets are logged.
        Add("world " + std::to_string(int(x.m11)) + " " + std::to_string(int(x.dx)) + " " +
            std::to_string(int(x.dy)));
    }
    void SetWindowExt(LONG cx, LONG cy) override {
        Add("windowext " + std::to_string(cx) + "," + std::to_string(cy));
    }
    void SetMapMode(int m) override { Add("mapmode " + std::to_string(m)); }
    void Polyline(const std::vector<POINT>& p) override { Add("polyline" + Pts(p)); }
    void Polygon(const std::vector<POINT>& p) override { Add("polygon" + Pts(p)); }
    void PolyPolygon(const std::vector<POINT>& p, const std::vector<INT>& c) override {
        // Logs how many polygons there are and then all points in one run; the size of each single
        // polygon does not show in the line.
        Add("polypolygon " + std::to_string(c.size()) + Pts(p));
    }
    void Rectangle(const RECT& r) override { Add("rectangle " + Rc(r)); }
    void Arc(const RECT& r, POINT s, POINT e) override { Add("arc " + Rc(r) + Pts({s, e})); }
    void LineTo(LONG x, LONG y) override { Add("lineto " + std::to_string(x) + "," + std::to_string(y)); }
    void SelectClipRegion(const std::vector<RECT>* rects, int mode) override {
        std::string s = "clip " + std::to_string(mode);
        // A null list and an empty one read differently: null adds "none", while an empty list
        // leaves just the mode.
        if (rects)
            for (const RECT& r : *rects)
                s += " " + Rc(r);
        else
            s += " none";
        Add(s);
    }
    void ExtTextOut(const MfText& t) override {
        std::string s = "text" + Pts({t.reference}) + " options " + std::to_string(t.options) + " [";
        for (char16_t c : t.text)
            s += std::to_string(int(c)) + " ";
        s += "] dx";
        for (INT d : t.dx)
            s += " " + std::to_string(d);
        Add(s);
    }
    void Blt(const MfBlt& b) override {
        std::string s = "blt " + std::to_string(b.xDest) + "," + std::to_string(b.yDest) + " " +
                        std::to_string(b.cxDest) + "x" + std::to_string(b.cyDest) + " from " +
                        std::to_string(b.cxSrc) + "x" + std::to_string(b.cySrc) + " rop " +
                        std::to_string(b.rop);
        if (b.source.present()) {
            DibPixels pixels;
            // The condition runs first and fills pixels, so the size printed is the one the
            // decoder found in the bitmap, not the source extent from the record. This also checks
            // that the header and bits pointers handed to the sink are usable during the call.
            s += DecodeDib(b.source.info, b.source.infoSize, b.source.bits, b.source.bitsSize, b.source.usage,
                           pixels)
                     ? " bitmap " + std::to_string(pixels.width) + "x" + std::to_string(pixels.height)
                     : " undecodable";
        }
        Add(s);
    }
    void EndOfFile() override { Add("eof"); }
};

// Passing ok is optional; callers that leave it out look at the log alone.
std::vector<std::string> DecodeEmf(const Bytes& bytes, bool* ok = nullptr) {
    LogSink sink;
    const bool result = DecodeEnhMetaFile(bytes.data(), bytes.size(), sink);
    if (ok)
        *ok = result;
    return sink.log;
}

// A 2 x 2, 24-bit bitmap for the bitmap records.
struct SmallDib {
    U_BITMAPINFO info{};
    char bits[16] = {};
    // A row is 2 pixels of 3 bytes, 6 in all, padded to a multiple of four, so 8. Two rows give
    // the 16 bytes declared here and held in bits.
    SmallDib() { info.bmiHeader = bitmapinfoheader_set(2, 2, 1, 24, U_BI_RGB, 16, 0, 0, 0, 0); }
};

// The order of the records matters to the damage test, which addresses them by position. Adding or
// moving one means changing the indices there and the expected log.
Bytes SampleEmf() {
    U_POINT16 line[3] = {{1, 2}, {3, 4}, {-5, 6}};
    // The first three points form a triangle and the last four a square, matching the counts 3 and
    // 4, which must add up to 7.
    U_POINT16 shapes[7] = {{0, 0}, {10, 0}, {0, 10}, {20, 20}, {30, 20}, {30, 30}, {20, 30}};
    std::uint32_t counts[2] = {3, 4};
    std::uint16_t text[2] = {u'H', 0xE9};
    std::uint32_t dx[2] = {7, 8};
    U_RECTL none{0, 0, -1, -1};
    SmallDib dib;
    EmfBuilder b;
    b.Add(U_EMRCREATEPEN_set(1, logpen_set(U_PS_SOLID, U_POINT{3, 0}, colorref3_set(255, 0, 0))));
    b.Add(U_EMRSELECTOBJECT_set(1));
    // The high bit marks a stock object instead of a slot in the file, so this arrives as
    // SelectStockObject(5), not SelectObject.
    b.Add(U_EMRSELECTOBJECT_set(0x80000000u | U_NULL_BRUSH));
    b.Add(U_EMRPOLYLINE16_set(none, 3, line));
    b.Add(U_EMRPOLYPOLYGON16_set(none, 2, counts, 7, shapes));
    b.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 5, 6)));
    // The text block is a separate allocation owned here. It is freed only once the record built
    // from it has been added.
    char* emrtext = emrtext_set(point32_set(40, 50), 2, 2, text, U_ETO_NONE, U_RECTL{0, 0, 0, 0}, dx);
    b.Add(U_EMREXTTEXTOUTW_set(none, U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(emrtext)));
    std::free(emrtext);
    b.Add(U_EMRSTRETCHDIBITS_set(none, point32_set(10, 20), point32_set(30, 40), point32_set(0, 0),
                                 point32_set(2, 2), U_DIB_RGB_COLORS, U_SRCCOPY, &dib.info, 16, dib.bits));
    b.Add(U_EMRDELETEOBJECT_set(1));
    return b.Finish();
}

// Sizes are counted in 16-bit words and include the three words of size and function. An odd tail
// is rounded up and padded with a zero byte: one byte of tail and no words gives size 4.
void WmfRecord(Bytes& out, int function, const std::vector<int>& words, const Bytes& tail = {}) {
    Put32(out, static_cast<std::uint32_t>(3 + words.size() + (tail.size() + 1) / 2));
    Put16(out, function);
    for (int w : words)
        Put16(out, w);
    out.insert(out.end(), tail.begin(), tail.end());
    if (tail.size() % 2)
        out.push_back(0);
}
Bytes Wmf(const Bytes& records) {
    Bytes out;
    for (int w : {1, 9, 0x300})
        Put16(out, w);
    // The total is also in words: 18 bytes of header, the records, and 3 words for the closing
    // record added below.
    Put32(out, static_cast<std::uint32_t>((18 + records.size()) / 2 + 3));
    Put16(out, 2);
    Put32(out, 16);
    Put16(out, 0);
    out.insert(out.end(), records.begin(), records.end());
    // Function 0 with no parameters ends the file and is what produces "eof" in the log.
    WmfRecord(out, 0, {});
    return out;
}

} // namespace

TEST(MetafileDecoding, EnhancedRecordsBecomeCalls) {
    bool ok = false;
    const auto log = DecodeEmf(SampleEmf(), &ok);
    EXPECT_TRUE(ok);
    // Colour 255 is pure red, since red sits in the low byte. The rop 13369376 is 0xCC0020, the
    // plain source copy.
    const std::vector<std::string> expected = {
        "pen 1 style 0 width 3 color 255",
        "select 1",
        "stock 5",
        "polyline 1,2 3,4 -5,6",
        "polypolygon 2 0,0 10,0 0,10 20,20 30,20 30,30 20,30",
        "world 1 5 6",
        "text 40,50 options 0 [72 233 ] dx 7 8",
        "blt 10,20 30x40 from 2x2 rop 13369376 bitmap 2x2",
        "delete 1",
        "eof",
    };
    EXPECT_EQ(log, expected);
}

TEST(MetafileDecoding, DamagedRecordsAreSkippedOrEndTheRun) {
    const Bytes good = SampleEmf();
    // Offsets of the records in the sample, found by walking it.
    std::vector<std::size_t> at;
    // The second 32-bit field of a record is its size in bytes, so adding it leads to the next
    // record. The header is entry 0.
    for (std::size_t off = 0; off < good.size();) {
        at.push_back(off);
        std::uint32_t size;
        std::memcpy(&size, good.data() + off + 4, 4);
        off += size;
    }
    // Works on a fresh copy each time, so a case carries just one damaged field.
    auto patch32 = [&](std::size_t record, std::size_t field, std::uint32_t value) {
        Bytes b = good;
        std::memcpy(b.data() + at[record] + field, &value, 4);
        return b;
    };
    // Counted from the header at 0: pen 1, select 2, stock 3, polyline 4, polypolygon 5, transform
    // 6, text 7, bitmap 8.
    const std::size_t polyline = 4, polypolygon = 5, text = 7, dib = 8;
    struct Case {
        const char* what;
        Bytes bytes;
        const char* missing; // the call that must not appear; later ones still do
    };
    // Field offsets count from the start of the record; type, size and bounds take the first 24
    // bytes. The huge count 0x40000000 times 4 bytes per point is 2^32, which wraps to 0 in 32
    // bits and would slip past a naive length check. Changing the first polygon count to 5 makes
    // the sum 9 against 7 points.
    const Case skipped[] = {
        {"points beyond the record", patch32(polyline, 24, 1000), "polyline"},
        {"a huge point count", patch32(polyline, 24, 0x40000000), "polyline"},
        {"counts not adding up", patch32(polypolygon, 32, 5), "polypolygon"},
        {"polygon counts overflowing", patch32(polypolygon, 28, 0xFFFFFFFF), "polypolygon"},
        {"string past the record", patch32(text, 36 + 12, 0x7FFFFFF0), "text"},
        {"bitmap header past the record", patch32(dib, 48, 0xFFFFFFF0), "blt"},
        {"bitmap bits past the record", patch32(dib, 56, 0x10000), "blt"},
    };
    for (const Case& c : skipped) {
        bool ok = false;
        const auto log = DecodeEmf(c.bytes, &ok);
        EXPECT_TRUE(ok) << c.what;
        // rfind with position 0 matches only at the start of the line, so this is a "does not
        // begin with" test.
        for (const auto& line : log)
            EXPECT_NE(line.rfind(c.missing, 0), 0u) << c.what << ": " << line;
        ASSERT_FALSE(log.empty()) << c.what;
        EXPECT_EQ(log.back(), "eof") << c.what;
    }

    // Sizes that break the run of records: decoding stops there and says so.
    const Bytes zero = patch32(polyline, 4, 0);
    // 30 lies within the file but is not a multiple of four, as record sizes must be.
    const Bytes odd = patch32(polyline, 4, 30);
    const Bytes beyond = patch32(polyline, 4, 1u << 30);
    for (const Bytes& b : {zero, odd, beyond}) {
        bool ok = true;
        const auto log = DecodeEmf(b, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(log.size(), 3u); // pen, select, stock
    }
    // A header that is not one decodes nothing.
    Bytes notHeader = good;
    // Byte 40 starts the header's signature field.
    notHeader[40] = 'X';
    EXPECT_TRUE(DecodeEmf(notHeader).empty());
    // 60 bytes are fewer than the header itself needs.
    EXPECT_TRUE(DecodeEmf(Bytes(good.begin(), good.begin() + 60)).empty());
}

TEST(MetafileDecoding, WindowsMetafileSlotsRegionsAndText) {
    Bytes r;
    // A created object takes the lowest free slot, and later records refer to it by that number.
    // Deleting slot 0 therefore lets the hollow brush land there while slot 1 stays in use.
    WmfRecord(r, 0x02FA, {0, 2, 0, 0x00FF, 0});   // pen -> slot 0
    WmfRecord(r, 0x02FC, {0, 0x0000, 0x0010, 0}); // brush -> slot 1
    WmfRecord(r, 0x01F0, {0});                    // delete slot 0
    WmfRecord(r, 0x02FC, {1, 0, 0, 0});           // hollow brush -> slot 0 again
    WmfRecord(r, 0x012D, {0});
    WmfRecord(r, 0x012D, {7}); // no such object: ignored
    WmfRecord(r, 0x0103, {8});
    WmfRecord(r, 0x020C, {200, 100});       // window extent: y first
    WmfRecord(r, 0x041B, {40, 30, 20, 10}); // rectangle: bottom, right, top, left
    // Parameters come last to first: end y 1, end x 2, start y 3, start x 4, then bottom, right,
    // top, left. The log thus shows start 4,3 and end 2,1.
    WmfRecord(r, 0x0817, {1, 2, 3, 4, 40, 30, 20, 10});
    WmfRecord(r, 0x0324, {2, 5, 6, 7, 8});
    Bytes word = {0x80, 'a'};
    Bytes textTail = word;
    textTail.insert(textTail.end(), {4, 0, 3, 0}); // y, x
    // Seven words: three of size and function, one for the count, one holding both characters, two
    // for y and x.
    Put32(r, static_cast<std::uint32_t>(3 + 1 + 1 + 2));
    Put16(r, 0x0521);
    Put16(r, 2);
    r.insert(r.end(), textTail.begin(), textTail.end());
    // A region of one scan with one span, selected as the clip region.
    WmfRecord(r, 0x06FF, {0, 6, 0, 0, 0, 1, 1, 0, 0, 10, 10, /*scan*/ 2, 5, 9, 1, 8, 2});
    // Selecting a region slot sets the clip, so the log shows "clip" and not "select 2". The scan
    // runs from top 5 to bottom 9 and its span from 1 to 8, giving 1,5,8,9.
    WmfRecord(r, 0x012D, {2});
    // Slot 99 holds nothing, and here that clears the clip instead of being ignored.
    WmfRecord(r, 0x012C, {99});
    LogSink sink;
    const Bytes wmf = Wmf(r);
    EXPECT_TRUE(DecodeMetaFile(wmf.data(), wmf.size(), sink));
    // Byte 0x80 becomes 8364, the euro sign, as in Windows code page 1252.
    const std::vector<std::string> expected = {
        "pen 0 style 0 width 2 color 255",
        "brush 1 style 0 color 1048576",
        "delete 0",
        "brush 0 style 1 color 0",
        "select 0",
        "mapmode 8",
        "windowext 100,200",
        "rectangle 10,20,30,40",
        "arc 10,20,30,40 4,3 2,1",
        "polygon 5,6 7,8",
        "text 3,4 options 0 [8364 97 ] dx",
        "other 2",
        "clip 5 1,5,8,9",
        "clip 5 none",
        "eof",
    };
    EXPECT_EQ(sink.log, expected);
}

TEST(MetafileDecoding, DamagedWindowsMetafileRecords) {
    struct Case {
        const char* what;
        Bytes records;
    };
    Bytes hugePolygon, badRegion, hugeText, shortText;
    // These records have a correct size but claim more content than they hold: 30000 points with
    // one present, 500 scans with one, 60000 and 50 characters. Each is dropped without ending the
    // run.
    WmfRecord(hugePolygon, 0x0324, {30000, 1, 2});
    WmfRecord(badRegion, 0x06FF, {0, 6, 0, 0, 0, 500, 1, 0, 0, 10, 10, 2, 5, 9, 1, 8, 2});
    WmfRecord(hugeText, 0x0521, {60000, 1, 2});
    WmfRecord(shortText, 0x0A32, {1, 2, 50, 0, 'a'});
    for (const Bytes& records : {hugePolygon, badRegion, hugeText, shortText}) {
        LogSink sink;
        const Bytes wmf = Wmf(records);
        EXPECT_TRUE(DecodeMetaFile(wmf.data(), wmf.size(), sink));
        EXPECT_EQ(sink.log, std::vector<std::string>{"eof"});
    }
    // A record of no size, or one running past the data, ends the decoding.
    for (std::uint32_t words : {0u, 2u, 100000u}) {
        // The record really is five words long. Sizes 0 and 2 are below the three-word minimum,
        // and 0 would never move the reader forward.
        Bytes records;
        Put32(records, words);
        Put16(records, 0x0213);
        Put16(records, 1);
        Put16(records, 2);
        LogSink sink;
        const Bytes wmf = Wmf(records);
        EXPECT_FALSE(DecodeMetaFile(wmf.data(), wmf.size(), sink)) << words;
        // Not even "eof" is logged, since the closing record is never reached.
        EXPECT_TRUE(sink.log.empty());
    }
}

} // namespace metafile_sink_test
