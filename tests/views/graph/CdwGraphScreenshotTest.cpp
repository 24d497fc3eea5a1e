// The graph picture in every layout and axis format, with several channels, join styles,
// marks, the zone band, the grid and captions with pointers. Each picture must show the
// traces of every pane it uses; with UPEX_SCREENSHOT_DIR set each is also written there as
// a PNG for a person to look at (scripts/screenshots.sh).
#include "views/graph/CdwGraph.h"

#include "tests/common/TestSupport.h"
#include "tests/views/graph/GraphFakes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

// PNG file bytes of 0x00RRGGBB pixels: stored (uncompressed) deflate blocks need no
// library and any viewer reads them.
std::vector<unsigned char> EncodePng(int width, int height, const std::vector<std::uint32_t>& pixels) {
    // The table is built once, on the first call. Each entry is its byte value carried through
    // eight steps of the reflected CRC-32 polynomial: for 128, seven shifts leave 1 and the eighth
    // turns it into 0xEDB88320.
    static const std::array<std::uint32_t, 256> crcTable = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG stores its integers with the most significant byte first, so a width of 720 becomes 00
    // 00 02 D0.
    auto put32 = [](std::vector<unsigned char>& v, std::uint32_t x) {
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(static_cast<unsigned char>(x >> s));
    };
    // The length counts the data alone, while the checksum covers the type and the data but not
    // the length. Empty data still makes a complete chunk, which IEND relies on.
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        put32(out, static_cast<std::uint32_t>(data.size()));
        std::vector<unsigned char> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        std::uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char b : body)
            crc = crcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
        out.insert(out.end(), body.begin(), body.end());
        put32(out, crc ^ 0xFFFFFFFFu);
    };
    std::vector<unsigned char> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    chunk("IHDR", header);
    std::vector<unsigned char> raw;
    for (int y = 0; y < height; ++y) {
        // Each row starts with a filter byte, 0 for unfiltered. It belongs to the image data, so
        // it counts in the block lengths and in the checksum too.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            raw.insert(raw.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                   static_cast<unsigned char>(p)});
        }
    }
    // The two zlib header bytes read as one big-endian number must be divisible by 31: 0x7801 is
    // 30721, or 31 * 991.
    std::vector<unsigned char> z = {0x78, 0x01};
    // Adler-32 runs over the uncompressed bytes. Reducing both sums at every byte keeps them far
    // from overflowing 32 bits.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw)
        a = (a + c) % 65521, b = (b + a) % 65521;
    // A stored block has a 16-bit length, so the data is cut at 65535 bytes. A 720 x 520 picture
    // has 520 * 2161 = 1123720 bytes and takes 18 blocks, the last of 9625. The test for at == 0
    // lets empty data through once, since a stream needs a final block.
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        // The lowest bit marks the final block and the zero bits above it mean "stored". The
        // length and its complement follow, low byte first, unlike the integers of the PNG chunks.
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.insert(z.end(), {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                           static_cast<unsigned char>(~n), static_cast<unsigned char>(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        // An empty block does not move at forward, so without this the loop would never end.
        if (n == 0)
            break;
    }
    put32(z, (b << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

TEST(CdwGraphScreenshot, EveryLayoutAndFormatShowsItsTraces) {
    GraphWorld w;
    const int n = 400;
    w.SetTimes(n, 0.05);
    FakeChannel& volts = w.AddChannel(u"Voltage", u"V", 0x020000FF, -6, 6);
    FakeChannel& accel = w.AddChannel(u"Acceleration", u"m s-2", 0x02C07000, 0, 20);
    FakeChannel& temp = w.AddChannel(u"Temperature", u"\u00B0C", 0x0200A000, 15, 35);
    FakeChannel& force = w.AddChannel(u"Force", u"N", 0x02A000A0, -2, 2);
    std::vector<double> v(n), a(n), t(n), f(n);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        v[k] = 5 * std::sin(i * 0.04);
        a[k] = 10 + 8 * std::cos(i * 0.023) * std::exp(-i * 0.003);
        // The first six of every 97 items are missing, which breaks this trace into separate runs.
        t[k] = i % 97 < 6 ? kMissingValue : 20 + i * 0.03 + std::sin(i * 0.5);
        f[k] = 1.5 * std::sin(i * 0.11) * std::sin(i * 0.007);
    }
    volts.SetValues(v);
    accel.SetValues(a);
    temp.SetValues(t);
    force.SetValues(f);
    // With a time step of 0.05 the band from 6 to 11 spans items 120 to 220.
    w.time.scale.zoneSet = true;
    w.time.scale.zoneMin = 6;
    w.time.scale.zoneMax = 11;
    FakeChannel* lefts[3] = {&volts, &accel, &temp};
    CdwGraphParam& p = w.part.param;
    // Slots 0 to 2 take a different left channel each and slots 3 to 5 share the force. GraphWorld
    // has already put the time into slots 6 to 8.
    for (int i = 0; i < 3; ++i) {
        p.slots[i] = lefts[i];
        p.slots[3 + i] = &force;
    }
    FakeCaption peak, note;
    peak.text = u"First peak";
    peak.pointer = true;
    peak.place = CdwCaptionPlace{0.1, 0.95, 0.25, 0.98, 0.22, 0.12};
    note.text = u"Zone: steady part of the run";
    note.pointer = true;
    note.place = CdwCaptionPlace{0.6, 0.3, 0.62, 0.2, 0.3, 0.15};
    w.doc.captions = {&peak, &note};
    w.doc.footer = u"run 12 \u2014 example recording";
    w.Attach();
    const char* dir = std::getenv("UPEX_SCREENSHOT_DIR");
    for (int layout = 0; layout <= 3; ++layout)
        for (int format = 0; format <= 4; ++format) {
            p.layout = layout;
            p.format = ChartFormatOfStored(format);
            p.title = CxxFormat(u"Layout %d, format %d", layout, format);
            // The sums shift the looks from picture to picture. Points are left unjoined where
            // layout and format add up to 4, as in layout 1 with format 3, which happens in four
            // of the twenty pictures.
            p.joinStyle = (layout + format) % 4;
            p.joinPoints = (layout + format) % 5 != 4;
            p.pointSize = format % 3;
            p.showGrid = format != 1;
            w.doc.zone = layout != 2;
            w.doc.labelStyle = format % 3;
            GraphSurface s(720, 520);
            ASSERT_TRUE(w.graph.DrawAll(&s.dc, nullptr, RECT{0, 0, s.width, s.height}));
            const auto bits = s.Bits();
            // The panes and their plot rectangles are read only after DrawAll, which lays them out
            // for this surface and layout.
            for (int i = 0; i < w.graph.GetPaneCount(); ++i) {
                const RECT& plot = w.graph.Pane(i).PlotRect();
                int coloured = 0;
                for (int y = plot.top; y < plot.bottom; ++y)
                    for (int x = plot.left; x < plot.right; ++x) {
                        const std::uint32_t px = bits[static_cast<std::size_t>(y) * s.width + x];
                        const int r = px >> 16 & 0xFF, g = px >> 8 & 0xFF, b = px & 0xFF;
                        // Black, white and grey have equal components and count as nothing, so
                        // text, axes or grid in those shades cannot pass for a trace. The channel
                        // colours differ by at least 160 between their largest and smallest
                        // component.
                        coloured += std::max({r, g, b}) - std::min({r, g, b}) > 80;
                    }
                EXPECT_GT(coloured, 100) << "layout " << layout << " format " << format << " pane " << i;
            }
            // A pane that fails the check above does not end the test, so its picture is still
            // written and can be looked at.
            if (dir)
                WriteBytes(std::string(dir) + "/graph-layout" + std::to_string(layout) + "-format" +
                               std::to_string(format) + ".png",
                           EncodePng(s.width, s.height, bits));
        }
}

} // namespace
