// Printing the Graph window into a PDF file through the printer DC, and its picture as an
// enhanced metafile: one page whatever range is asked, the cursor's figure in black, and
// the screen and its figure untouched.
#include "tests/views/window/GraphViewFixture.h"

#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/metafile/MetaFile.h"
#include "platform/metafile/MetaFileDC.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"

namespace {

class GraphPrintTest : public GraphViewFixture {
protected:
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
        view->OnUpdate(nullptr, 46, nullptr);
    }
    // Prints pages `from` to `to` into a PDF; the rendered first page, or empty.
    DibPixels Print(const std::string& name, UINT from, UINT to, int* pages) {
        CPrintInfo info;
        info.m_bDirect = TRUE;
        info.m_printer.outputFile = Utf8ToUtf16(dir.file(name + ".pdf"));
        info.m_printer.resolution = 150;
        info.SetPageRange(from, to);
        EXPECT_TRUE(view->PrintJob(info));
        std::string out;
        RunProgram({pdfinfoPath, dir.file(name + ".pdf")}, &out);
        const auto at = out.find("Pages:");
        *pages = at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
        RunProgram({pdftoppmPath, "-r", "40", "-png", "-singlefile", "-f", "1", "-l", "1",
                    dir.file(name + ".pdf"), dir.file(name)});
        const auto bytes = ReadBytes(dir.file(name + ".png"));
        DibPixels image;
        ImageCodecDecode(bytes.data(), bytes.size(), image);
        return image;
    }
    static bool Dark(std::uint32_t p) {
        return (p >> 16 & 0xFF) < 90 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90;
    }
    static bool Reddish(std::uint32_t p) {
        return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 120 && (p & 0xFF) < 120;
    }

    TempDir dir;
    std::string pdfinfoPath, pdftoppmPath;
};

TEST_F(GraphPrintTest, PrintsOnePageWithTracesAndTheFigureInBlackAndLeavesTheScreenAlone) {
    UPEX_REQUIRE_PROGRAM(pdfinfo, "pdfinfo");
    UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    pdfinfoPath = pdfinfo;
    pdftoppmPath = pdftoppm;
    int pages = 0;
    const DibPixels plain = Print("plain", 2, 3, &pages);
    EXPECT_EQ(pages, 1) << "a range past the graph's one page prints that page";
    ASSERT_GT(plain.width, 0);
    int red = 0;
    for (std::uint32_t p : plain.pixels)
        red += Reddish(p);
    EXPECT_GT(red, 20) << "channel A's trace in its colour";

    ShowCursorAt(12);
    const auto screen = Screen();
    const DibPixels withCursor = Print("cursor", 1, 1, &pages);
    ASSERT_EQ(withCursor.pixels.size(), plain.pixels.size());
    int changed = 0, darkened = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i)
        if (plain.pixels[i] != withCursor.pixels[i]) {
            ++changed;
            darkened += Dark(withCursor.pixels[i]);
        }
    EXPECT_GT(changed, 10) << "the cursor's lines";
    EXPECT_GT(darkened * 2, changed) << "drawn in black, not inverted";
    EXPECT_TRUE(view->Graph().IsOverlayShown());
    EXPECT_EQ(CountDifferences(screen, Screen()), 0) << "the screen and its figure are as they were";
}

TEST_F(GraphPrintTest, ThePictureIsFiveAndAHalfByThreeAndAHalfInchesAtTheReferencesResolution) {
    struct Case {
        const char* reference;
        bool printer;
        long maxRight;
    } cases[] = {{"screen", false, 528}, {"600-dpi printer", true, 3300}};
    static TempDir* printerDir = nullptr;
    printerDir = &dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        CvGraph::s_defaultPrinterDC = c.printer ? +[]() -> HDC {
            PrinterSettings settings;
            settings.outputFile = Utf8ToUtf16(printerDir->file("reference.pdf"));
            settings.resolution = 600;
            return CreatePrinterDC(settings);
        }
        : nullptr;
        HENHMETAFILE picture = view->CreatePicture();
        CvGraph::s_defaultPrinterDC = nullptr;
        ASSERT_NE(picture, nullptr);
        ENHMETAHEADER header{};
        ASSERT_GT(GetEnhMetaFileHeader(picture, sizeof header, &header), 0u);
        EXPECT_EQ(header.rclFrame.left, 0);
        EXPECT_EQ(header.rclFrame.top, 0);
        EXPECT_EQ(header.rclFrame.right, 13970);
        EXPECT_EQ(header.rclFrame.bottom, 8890);
        EXPECT_LE(header.rclBounds.right, c.maxRight);
        EXPECT_GT(header.rclBounds.right, c.maxRight * 3 / 4) << "drawn across the picture";
        DeleteEnhMetaFile(picture);
    }
}

TEST_F(GraphPrintTest, ThePictureCarriesTheCursorsFigureInBlack) {
    auto play = [&](HENHMETAFILE picture) {
        Surface s(528, 336);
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
            black += shown[i] == 0;
        }
    EXPECT_GT(changed, 50);
    EXPECT_GT(black * 2, changed);
}

} // namespace
