// The same graph drawn by DrawAll into our own image, into a 600-dots-per-inch PDF through
// the printer DC and into an EMF through the metafile DC. Independent readers (poppler's
// pdftoppm, emf2svg and librsvg) render the files, and axes, numbers, titles and traces
// must stand where our image has them. With UPEX_SCREENSHOT_DIR set, PNG renders of the
// picture in every layout and format are written there for a person to look at.
#include "views/graph/CdwGraph.h"

#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/metafile/CMetaFileDC.h"
#include "platform/metafile/MetaFile.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/views/graph/GraphFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using Pixels = std::vector<std::uint32_t>;
using InkTest = std::function<bool(std::uint32_t)>;

// Independent renderers smooth thin lines, so the tests look for tints, not exact colours.
bool Dark(std::uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r + g + b < 3 * 170 && std::max({r, g, b}) - std::min({r, g, b}) < 60;
}
bool Reddish(std::uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > g + 60 && r > b + 60;
}
bool Bluish(std::uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return b > r + 60 && b > g + 60;
}

struct Picture {
    int width = 0, height = 0;
    Pixels pixels;
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
    }
};

bool LoadPng(const std::string& path, Picture& out) {
    const auto bytes = ReadBytes(path);
    DibPixels dib;
    if (bytes.empty() || !ImageCodecDecode(bytes.data(), bytes.size(), dib))
        return false;
    out.width = dib.width;
    out.height = dib.height;
    out.pixels = std::move(dib.pixels);
    return true;
}

// The smallest rectangle of `area` holding every pixel that passes the test.
RECT InkBox(const Picture& p, const RECT& area, const InkTest& ink) {
    RECT box{100000, 100000, -1, -1};
    for (int y = std::max<int>(0, area.top); y < std::min<int>(p.height, area.bottom); ++y)
        for (int x = std::max<int>(0, area.left); x < std::min<int>(p.width, area.right); ++x)
            if (ink(p.At(x, y))) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A graph with two channels (one noisy and red, one flat and blue) against time, a title
// and a footer, in format 0 so that the axes stand at the plot's edges.
struct PrintedGraph {
    GraphWorld w;
    FakeChannel* red = nullptr;
    FakeChannel* blue = nullptr;
    PrintedGraph() {
        w.SetTimes(200, 0.05);
        red = &w.AddChannel(u"Voltage", u"V", 0x020000FF, 0, 10);
        blue = &w.AddChannel(u"Level", u"m", 0x02FF0000, 0, 10);
        std::vector<double> r(200), b(200, 3.0);
        for (int i = 0; i < 200; ++i)
            r[static_cast<std::size_t>(i)] = 5 + 3 * std::sin(i * 0.06);
        red->SetValues(r);
        blue->SetValues(b);
        w.part.param.title = u"Printed graph";
        w.part.param.format = ChartFormat::OneAxis;
        w.part.param.slots[0] = red;
        w.doc.footer = u"Footer text";
        w.Attach();
    }
    // Regions of a picture laid out by `graph` for comparing what stands there.
    struct Part {
        const char* what;
        RECT area;
        bool (*ink)(std::uint32_t);
    };
    std::vector<Part> Parts() {
        const CdwGraphPane& pane = w.graph.Pane(0);
        const RECT& plot = pane.PlotRect();
        const RECT& title = w.graph.GetTitleRect();
        const int axisLeft = pane.LeftAxis().GetPosition(), axisY = pane.XAxis().GetPosition();
        return {
            {"title", title, &Dark},
            {"left axis line", RECT{axisLeft - 1, plot.top + 5, axisLeft + 2, plot.bottom - 5}, &Dark},
            {"x axis line", RECT{plot.left + 5, axisY - 1, plot.right - 5, axisY + 2}, &Dark},
            {"left numbers", RECT{pane.LeftBand().left + 22, plot.top - 8, axisLeft - 8, plot.bottom + 8},
             &Dark},
            {"left title", RECT{pane.LeftBand().left, plot.top, pane.LeftBand().left + 20, plot.bottom},
             &Dark},
            {"x numbers and title",
             RECT{plot.left - 10, axisY + 6, plot.right + 10, w.graph.GetFooterRect().top}, &Dark},
            {"red trace", plot, &Reddish},
            {"blue trace", plot, &Bluish},
        };
    }
};

constexpr int kWidth = 600, kHeight = 400;

Picture OurImage(PrintedGraph& g) {
    GraphSurface s(kWidth, kHeight);
    EXPECT_TRUE(g.w.graph.DrawAll(&s.dc, nullptr, RECT{0, 0, kWidth, kHeight}));
    return Picture{kWidth, kHeight, s.Bits()};
}

void ExpectSameParts(PrintedGraph& g, const Picture& ours, const Picture& theirs, int tolerance) {
    for (const auto& part : g.Parts()) {
        const RECT a = InkBox(ours, part.area, part.ink);
        const RECT b = InkBox(theirs, part.area, part.ink);
        EXPECT_LT(a.left, a.right) << part.what << " drawn in our image";
        EXPECT_TRUE(std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
                    std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance)
            << part.what << ": ours " << Show(a) << ", theirs " << Show(b);
    }
}

TEST(CdwGraphPrint, APdfAt600DpiShowsThePictureWhereOurImageDoes) {
    UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    PrintedGraph g;
    const Picture ours = OurImage(g);
    const auto parts = g.Parts();

    TempDir dir;
    const std::string pdf = dir.file("graph.pdf");
    PrinterSettings settings;
    settings.outputFile = Utf8ToUtf16(pdf);
    settings.resolution = 600;
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreatePrinterDC(settings)));
    const int offX = dc.GetDeviceCaps(PHYSICALOFFSETX), offY = dc.GetDeviceCaps(PHYSICALOFFSETY);
    ASSERT_GT(dc.StartDoc(u"Graph"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    // The same picture in inches: 600 dots for every 96 pixels.
    PrintedGraph printed;
    ASSERT_TRUE(printed.w.graph.DrawAll(&dc, nullptr, RECT{0, 0, kWidth * 600 / 96, kHeight * 600 / 96}));
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);

    // Rendered at 96 dots per inch, cropped to where the picture lies on the page.
    const std::string prefix = dir.file("page");
    ASSERT_EQ(RunProgram({pdftoppm, "-r", "96", "-x", std::to_string(offX * 96 / 600), "-y",
                          std::to_string(offY * 96 / 600), "-W", std::to_string(kWidth), "-H",
                          std::to_string(kHeight), "-png", "-singlefile", pdf, prefix}),
              0);
    Picture theirs;
    ASSERT_TRUE(LoadPng(prefix + ".png", theirs));
    if (const char* keep = std::getenv("UPEX_SCREENSHOT_DIR"))
        WriteBytes(std::string(keep) + "/graph-printed-pdf.png", ReadBytes(prefix + ".png"));
    ASSERT_EQ(theirs.width, kWidth);
    ExpectSameParts(g, ours, theirs, 4);

    // At full resolution the flat blue trace of point size 0 is 6 dots thick (15 twips).
    const CdwGraphPane& pane = printed.w.graph.Pane(0);
    const int x = pane.XAxis().ValueToPixel(5.0, 0, 199 * 0.05);
    const int y = pane.LeftAxis().ValueToPixel(3.0, 0, 10);
    const std::string crop = dir.file("crop");
    ASSERT_EQ(RunProgram({pdftoppm, "-r", "600", "-aa", "no", "-aaVector", "no", "-x",
                          std::to_string(x + offX), "-y", std::to_string(y + offY - 20), "-W", "1", "-H",
                          "40", "-png", "-singlefile", pdf, crop}),
              0);
    Picture column;
    ASSERT_TRUE(LoadPng(crop + ".png", column));
    int thick = 0;
    for (int yy = 0; yy < column.height; ++yy)
        thick += Bluish(column.At(0, yy));
    EXPECT_EQ(thick, 6);
}

TEST(CdwGraphPrint, AnEmfRenderedByAnIndependentReaderShowsThePictureWhereOurImageDoes) {
    UPEX_REQUIRE_PROGRAM(emf2svg, "emf2svg-conv");
    UPEX_REQUIRE_PROGRAM(rsvg, "rsvg-convert");
    PrintedGraph g;
    const Picture ours = OurImage(g);

    GraphSurface reference(10, 10);
    const double himetricPerPixel = 2540.0 / reference.dc.GetDeviceCaps(LOGPIXELSX);
    const RECT frame{0, 0, static_cast<LONG>(std::lround(kWidth * himetricPerPixel)),
                     static_cast<LONG>(std::lround(kHeight * himetricPerPixel))};
    CMetaFileDC mf;
    ASSERT_TRUE(mf.CreateEnhanced(&reference.dc, nullptr, &frame, u"uPEXa\0Graph\0"));
    // A metafile is drawn like a page: white ground first, as the picture export does.
    mf.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
    PrintedGraph recorded;
    ASSERT_TRUE(recorded.w.graph.DrawAll(&mf, nullptr, RECT{0, 0, kWidth, kHeight}));
    HENHMETAFILE emf = mf.CloseEnhanced();
    ASSERT_NE(emf, nullptr);
    std::vector<unsigned char> bytes(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data());
    ENHMETAHEADER header;
    GetEnhMetaFileHeader(emf, sizeof header, &header);
    DeleteEnhMetaFile(emf);

    TempDir dir;
    const std::string emfPath = dir.file("graph.emf"), svg = dir.file("graph.svg"),
                      png = dir.file("graph.png");
    WriteBytes(emfPath, bytes);
    ASSERT_EQ(RunProgram({emf2svg, "-i", emfPath, "-o", svg}), 0);
    ASSERT_EQ(RunProgram({rsvg, "-b", "white", "-o", png, svg}), 0);
    Picture rendered;
    ASSERT_TRUE(LoadPng(png, rendered));
    if (const char* keep = std::getenv("UPEX_SCREENSHOT_DIR")) {
        WriteBytes(std::string(keep) + "/graph-metafile-emf2svg.png", ReadBytes(png));
        WriteBytes(std::string(keep) + "/graph-metafile.emf", bytes);
    }
    // That reader's pixel (0, 0) is the header bounds' top-left corner of ours.
    Picture theirs{kWidth, kHeight, Pixels(static_cast<std::size_t>(kWidth) * kHeight, 0xFFFFFF)};
    for (int y = 0; y < rendered.height; ++y)
        for (int x = 0; x < rendered.width; ++x) {
            const int tx = x + header.rclBounds.left, ty = y + header.rclBounds.top;
            if (tx >= 0 && ty >= 0 && tx < kWidth && ty < kHeight)
                theirs.pixels[static_cast<std::size_t>(ty) * kWidth + tx] = rendered.At(x, y);
        }
    ExpectSameParts(g, ours, theirs, 4);
}

} // namespace
