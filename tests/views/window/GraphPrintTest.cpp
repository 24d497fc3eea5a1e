// Printing the Graph window into a PDF file through the print dialog and the printer DC, and
// its picture as an enhanced metafile: one page whatever range is asked, the cursor's figure
// in black, and the screen and its figure untouched.
#include "tests/views/window/GraphViewFixture.h"

#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/metafile/MetaFile.h"
#include "platform/metafile/MetaFileDC.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/support/PrintDialogScript.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

// Sends the same graph down three output routes and judges the result by its pixels. Print goes
// through the dialog and PrintDirect through a ready-made print job; both finish in Read, which
// has outside programs count the pages and render the first one. CreatePicture instead yields a
// metafile, which is played onto a memory surface and, in the last test, also converted by a
// separate reader. Tests on the cursor's figure take a plain output first and a second after
// ShowCursorAt, so whatever differs is the figure. The program paths must be filled in before
// either print helper runs, because Read launches them.
class GraphPrintTest : public GraphViewFixture {
protected:
    // Both ends of the tool go on one item, so the figure stands at a single x. Setting the fields
    // alone is not enough: the closing hint tells the view that the cursor is now shown.
    void ShowCursorAt(int item) {
        CjeCursor& c = Cursor();
        c.toolMode = 1;
        c.shown = true;
        c.position.pane = 0;
        c.position.xChannel = time;
        c.position.readChannel = chA;
        c.position.item = item;
        c.position.anchorItem = item;
        c.position.x = time->GetValue(item);
        c.position.value = chA->GetValue(item);
        Hint({CjeHint::CursorShown});
    }
    // Prints into a PDF as the print command does, the file typed into the toolkit's print
    // dialog (pages `from` to `to` asked for there when `from` is not 0, which the dialog
    // keeps within the graph's pages); the rendered first page, or empty.
    DibPixels Print(const std::string& name, UINT from, UINT to, int* pages) {
        PrinterSettings paper;
        paper.resolution = 150;
        // The default settings outlive this call, so the old ones are kept and put back once the
        // job is done.
        const PrinterSettings before = GetDefaultPrinterSettings();
        SetDefaultPrinterSettings(paper);
        {
            // The script has to exist before the print command opens the dialog it answers, and
            // the block ends its life right after the check.
            PrintDialogScript script({PrintDialogAnswer::Pdf(dir.file(name + ".pdf"), from, to)});
            view->PrintOrPreview(false);
            EXPECT_EQ(script.Seen().size(), 1u) << "the print dialog";
        }
        SetDefaultPrinterSettings(before);
        return Read(name, pages);
    }
    // The same straight to the file, with any range: the view's own answer to a range past
    // its pages.
    DibPixels PrintDirect(const std::string& name, UINT from, UINT to, int* pages) {
        CPrintInfo info;
        info.m_bDirect = TRUE;
        info.m_printer.outputFile = Utf8ToUtf16(dir.file(name + ".pdf"));
        info.m_printer.resolution = 150;
        info.SetPageRange(from, to);
        EXPECT_TRUE(view->PrintJob(info));
        return Read(name, pages);
    }
    // Fails softly: without a "Pages:" line the count is -1, and an undecodable picture leaves the
    // image empty, so callers check both.
    DibPixels Read(const std::string& name, int* pages) {
        std::string out;
        RunProgram({pdfinfoPath, dir.file(name + ".pdf")}, &out);
        // The label is six characters long and atoi skips the blanks after it, so "Pages:   1"
        // gives 1.
        const auto at = out.find("Pages:");
        *pages = at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
        // With -singlefile the output name gets no page number, which is why the picture is found
        // under the plain name with .png added.
        RunProgram({pdftoppmPath, "-r", "40", "-png", "-singlefile", "-f", "1", "-l", "1",
                    dir.file(name + ".pdf"), dir.file(name)});
        const auto bytes = ReadBytes(dir.file(name + ".png"));
        DibPixels image;
        ImageCodecDecode(bytes.data(), bytes.size(), image);
        return image;
    }
    // Each of the three channels must be below 90, so a saturated trace colour does not count as
    // dark.
    static bool Dark(std::uint32_t p) {
        return (p >> 16 & 0xFF) < 90 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90;
    }
    // The limits leave room for smoothing against white: red at 60 percent cover is about (255,
    // 102, 102) and passes, while at half cover it is (255, 127, 127) and does not.
    static bool Reddish(std::uint32_t p) {
        return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 120 && (p & 0xFF) < 120;
    }

    TempDir dir;
    std::string pdfinfoPath, pdftoppmPath, pdftotextPath;
};

TEST_F(GraphPrintTest, PrintsOnePageWithTracesAndTheFigureInBlackAndLeavesTheScreenAlone) {
    UPEX_REQUIRE_PROGRAM(pdfinfo, "pdfinfo");
    UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    UPEX_REQUIRE_PROGRAM(pdftotext, "pdftotext");
    pdfinfoPath = pdfinfo;
    pdftoppmPath = pdftoppm;
    pdftotextPath = pdftotext;
    int pages = 0;
    // Pages 2 to 3 lie wholly past the end. This goes by PrintDirect because the dialog would pull
    // the range back within the graph's pages before the view saw it.
    PrintDirect("past", 2, 3, &pages);
    EXPECT_EQ(pages, 1) << "a range past the graph's one page prints that page";
    const DibPixels plain = Print("plain", 0, 0, &pages);
    EXPECT_EQ(pages, 1);
    ASSERT_GT(plain.width, 0);
    std::string text;
    RunProgram({pdftotextPath, dir.file("plain.pdf"), "-"}, &text);
    EXPECT_NE(text.find("Run"), std::string::npos) << "the graph's title: " << text;
    int red = 0;
    for (std::uint32_t p : plain.pixels)
        red += Reddish(p);
    EXPECT_GT(red, 20) << "channel A's trace in its colour";

    ShowCursorAt(12);
    // Taken after the figure is up, so that the comparison at the end covers the figure as well as
    // the graph.
    const auto screen = Screen();
    const DibPixels withCursor = Print("cursor", 1, 1, &pages);
    // The loop below indexes both pictures with one counter, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(withCursor.pixels.size(), plain.pixels.size());
    int changed = 0, darkened = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i)
        if (plain.pixels[i] != withCursor.pixels[i]) {
            ++changed;
            darkened += Dark(withCursor.pixels[i]);
        }
    EXPECT_GT(changed, 10) << "the cursor's lines";
    // More than half of the changed pixels must be dark; the rest may be the paler edges that
    // rendering at 40 dpi leaves around thin lines.
    EXPECT_GT(darkened * 2, changed) << "drawn in black, not inverted";
    EXPECT_TRUE(view->Graph().IsOverlayShown());
    EXPECT_EQ(CountDifferences(screen, Screen()), 0) << "the screen and its figure are as they were";
}

TEST_F(GraphPrintTest, ThePictureIsFiveAndAHalfByThreeAndAHalfInchesAtTheReferencesResolution) {
    // The limits are the width of 5.5 inches in the reference's pixels: 5.5 x 96 = 528 for the
    // screen and 5.5 x 600 = 3300 for the printer.
    struct Case {
        const char* reference;
        bool printer;
        long maxRight;
    } cases[] = {{"screen", false, 528}, {"600-dpi printer", true, 3300}};
    // The hook is a plain function pointer, so its lambda can capture nothing; a static pointer is
    // how it reaches this test's directory.
    static TempDir* printerDir = nullptr;
    printerDir = &dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        // The unary plus turns the lambda into a function pointer, giving both branches of the
        // conditional a common type with nullptr.
        CvGraph::s_defaultPrinterDC = c.printer ? +[]() -> HDC {
            PrinterSettings settings;
            settings.outputFile = Utf8ToUtf16(printerDir->file("reference.pdf"));
            settings.resolution = 600;
            return CreatePrinterDC(settings);
        }
        : nullptr;
        HENHMETAFILE picture = view->CreatePicture();
        // Cleared before the first assertion that can leave the test, so a failure does not pass
        // the printer hook on to later tests.
        CvGraph::s_defaultPrinterDC = nullptr;
        ASSERT_NE(picture, nullptr);
        ENHMETAHEADER header{};
        ASSERT_GT(GetEnhMetaFileHeader(picture, sizeof header, &header), 0u);
        EXPECT_EQ(header.rclFrame.left, 0);
        EXPECT_EQ(header.rclFrame.top, 0);
        // The frame is in hundredths of a millimetre, 2540 to the inch: 5.5 x 2540 = 13970 and 3.5
        // x 2540 = 8890.
        EXPECT_EQ(header.rclFrame.right, 13970);
        EXPECT_EQ(header.rclFrame.bottom, 8890);
        EXPECT_LE(header.rclBounds.right, c.maxRight);
        // The bounds enclose what was drawn, in device pixels, so the right edge must pass 396 of
        // 528 or 2475 of 3300.
        EXPECT_GT(header.rclBounds.right, c.maxRight * 3 / 4) << "drawn across the picture";
        DeleteEnhMetaFile(picture);
    }
}

TEST_F(GraphPrintTest, ThePictureCarriesTheCursorsFigureInBlack) {
    // Takes over the metafile and deletes it after playing. The surface is 5.5 by 3.5 inches at 96
    // dpi, so the picture is played at its screen size.
    auto play = [&](HENHMETAFILE picture) {
        GraphSurface s(528, 336);
        const RECT r{0, 0, 528, 336};
        PlayEnhMetaFile(s.dc.GetSafeHdc(), picture, &r);
        DeleteEnhMetaFile(picture);
        return s.Bits();
    };
    const auto plain = play(view->CreatePicture());
    ShowCursorAt(12);
    const auto shown = play(view->CreatePicture());
    int changed = 0, black = 0;
    for (std::size_t i = 0; i < plain.size(); ++i)
        if (plain[i] != shown[i]) {
            ++changed;
            // Only an exact zero counts as black here, a stricter test than Dark, which has to
            // allow for smoothing.
            black += shown[i] == 0;
        }
    EXPECT_GT(changed, 50);
    EXPECT_GT(black * 2, changed);
}

// Independent renderers smooth thin lines, so ink is told by tint, not by exact colour.
bool Inky(std::uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // Ink is darker than an average of 170 and nearly grey: (160, 160, 160) passes with sum 480
    // and spread 0, while a smoothed red (255, 100, 100) fails on its spread of 155.
    return r + g + b < 3 * 170 && std::max({r, g, b}) - std::min({r, g, b}) < 60;
}
bool Red(std::uint32_t p) {
    // The lead over the other channels counts, not the brightness, so a pale (255, 190, 190) is
    // still red, while greys and black never are.
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > g + 60 && r > b + 60;
}
bool Blue(std::uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return b > r + 60 && b > g + 60;
}

// Pixels run row by row from the top. At drops the highest byte, so colours compare alike whatever
// a renderer puts there, and it does no range check.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
    }
};

// Right and bottom are exclusive: a single inked pixel at (5, 7) gives 5, 7, 6, 8. With no ink the
// box stays inverted, left 100000 and right -1, which expectNear detects.
RECT BoxOf(const Image& image, const std::function<bool(int, int)>& ink) {
    RECT box{100000, 100000, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (ink(x, y)) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// The first and last column (or row) holding a dark line across a third of the picture: the
// outermost axis lines.
std::pair<int, int> AxisLines(const Image& image, bool columns) {
    const int across = columns ? image.width : image.height, along = columns ? image.height : image.width;
    int first = -1, last = -1;
    for (int i = 0; i < across; ++i) {
        int dark = 0;
        for (int j = 0; j < along; ++j)
            dark += Inky(columns ? image.At(i, j) : image.At(j, i));
        // In a picture 336 high a column needs at least 113 inky pixels. A lone line gives first
        // equal to last, and no line gives -1 for both.
        if (dark * 3 > along) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}

TEST_F(GraphPrintTest, AnIndependentReaderRendersThePictureWhereOurPlaybackDoes) {
    UPEX_REQUIRE_PROGRAM(emf2svg, "emf2svg-conv");
    UPEX_REQUIRE_PROGRAM(rsvg, "rsvg-convert");
    constexpr int kPictureWidth = 528, kPictureHeight = 336;
    struct Rendered {
        Image ours, theirs;
    };
    auto render = [&](const std::string& name) {
        Rendered out;
        HENHMETAFILE picture = view->CreatePicture();
        EXPECT_NE(picture, nullptr);
        // A lambda that returns a value cannot use the ASSERT macros, so a null picture is
        // reported by EXPECT and left by hand.
        if (!picture)
            return out;
        GraphSurface s(kPictureWidth, kPictureHeight);
        const RECT r{0, 0, kPictureWidth, kPictureHeight};
        PlayEnhMetaFile(s.dc.GetSafeHdc(), picture, &r);
        out.ours = Image{kPictureWidth, kPictureHeight, s.Bits()};
        // The first call, without a buffer, returns the size needed and the second copies the
        // bytes. These and the header must be read before the metafile is deleted.
        std::vector<unsigned char> bytes(GetEnhMetaFileBits(picture, 0, nullptr));
        GetEnhMetaFileBits(picture, static_cast<UINT>(bytes.size()), bytes.data());
        ENHMETAHEADER header{};
        GetEnhMetaFileHeader(picture, sizeof header, &header);
        DeleteEnhMetaFile(picture);

        const std::string emf = dir.file(name + ".emf"), svg = dir.file(name + ".svg"),
                          png = dir.file(name + ".png");
        WriteBytes(emf, bytes);
        EXPECT_EQ(RunProgram({emf2svg, "-i", emf, "-o", svg}), 0);
        // The white background matches the white that fills the rest of the canvas below, so
        // unpainted areas look the same in both pictures.
        EXPECT_EQ(RunProgram({rsvg, "-b", "white", "-o", png, svg}), 0);
        const auto pngBytes = ReadBytes(png);
        DibPixels rendered;
        EXPECT_TRUE(!pngBytes.empty() && ImageCodecDecode(pngBytes.data(), pngBytes.size(), rendered));
        // When the variable is set, the metafile and the other reader's rendering are also kept
        // there for inspection by eye.
        if (const char* keep = std::getenv("UPEX_SCREENSHOT_DIR")) {
            WriteBytes(std::string(keep) + "/graph-picture-" + name + "-emf2svg.png", pngBytes);
            WriteBytes(std::string(keep) + "/graph-picture-" + name + ".emf", bytes);
        }
        // That reader's first pixel is the top-left corner of the header's bounds.
        out.theirs = Image{kPictureWidth, kPictureHeight,
                           std::vector<std::uint32_t>(std::size_t{kPictureWidth} * kPictureHeight, 0xFFFFFF)};
        for (int y = 0; y < rendered.height; ++y)
            for (int x = 0; x < rendered.width; ++x) {
                // Moves the rendering back into picture coordinates: with bounds starting at
                // column 10, its column 0 lands on column 10. Pixels falling outside the canvas
                // are dropped.
                const int tx = x + header.rclBounds.left, ty = y + header.rclBounds.top;
                if (tx >= 0 && ty >= 0 && tx < kPictureWidth && ty < kPictureHeight)
                    out.theirs.pixels[static_cast<std::size_t>(ty) * kPictureWidth + tx] =
                        rendered.pixels[static_cast<std::size_t>(y) * rendered.width + x];
            }
        return out;
    };
    const Rendered plain = render("plain");
    ShowCursorAt(12);
    const Rendered cursor = render("cursor");
    ASSERT_EQ(plain.ours.pixels.size(), plain.theirs.pixels.size());
    ASSERT_EQ(cursor.ours.pixels.size(), cursor.theirs.pixels.size());

    constexpr int kTolerance = 3;
    auto expectNear = [&](const char* what, const RECT& a, const RECT& b) {
        // Only our box needs this check for being empty. If the other one is empty, its starting
        // values lie far outside the tolerance and the next check fails.
        EXPECT_LT(a.left, a.right) << what << " in our playback";
        EXPECT_TRUE(std::abs(a.left - b.left) <= kTolerance && std::abs(a.top - b.top) <= kTolerance &&
                    std::abs(a.right - b.right) <= kTolerance && std::abs(a.bottom - b.bottom) <= kTolerance)
            << what << ": ours " << a.left << "," << a.top << "," << a.right << "," << a.bottom << " theirs "
            << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    };
    // Compares the outermost pair of lines by position. Requiring ours to be found keeps two
    // pictures without lines, both -1, from passing as equal.
    auto near = [&](const char* what, std::pair<int, int> a, std::pair<int, int> b) {
        EXPECT_GE(a.first, 0) << what << " in our playback";
        EXPECT_LE(std::abs(a.first - b.first), kTolerance)
            << what << ": ours " << a.first << " theirs " << b.first;
        EXPECT_LE(std::abs(a.second - b.second), kTolerance)
            << what << ": ours " << a.second << " theirs " << b.second;
    };
    near("vertical axis lines", AxisLines(plain.ours, true), AxisLines(plain.theirs, true));
    near("horizontal axis lines", AxisLines(plain.ours, false), AxisLines(plain.theirs, false));
    for (const auto& [what, tint] :
         {std::pair{"channel A's trace", &Red}, std::pair{"channel B's trace", &Blue}}) {
        // The tint is copied under its own name because a structured binding cannot be captured
        // directly in C++17. The inner lambda refers to the image, which must outlive it.
        auto ink = [tint = tint](const Image& image) {
            return [&image, tint](int x, int y) { return tint(image.At(x, y)); };
        };
        expectNear(what, BoxOf(plain.ours, ink(plain.ours)), BoxOf(plain.theirs, ink(plain.theirs)));
    }
    // The cursor's figure: what the cursor darkens in each renderer's own picture.
    auto figure = [](const Image& without, const Image& with) {
        // Each picture is compared with the plain one from the same renderer, so differences in
        // smoothing between the two renderers do not show up as part of the figure.
        return [&without, &with](int x, int y) { return Inky(with.At(x, y)) && !Inky(without.At(x, y)); };
    };
    expectNear("the cursor's figure", BoxOf(cursor.ours, figure(plain.ours, cursor.ours)),
               BoxOf(cursor.theirs, figure(plain.theirs, cursor.theirs)));
}

} // namespace
