// Printing the Chart window into PDF files through the print dialog and the printer DC (the
// vertical chart on one page, the horizontal chart in pages of whole rows, their texts read
// back by pdftotext) and its pictures as enhanced metafiles, which an independent reader
// renders as our own playback does.
#include "tests/views/window/ChartViewFixture.h"

#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/metafile/MetaFile.h"
#include "platform/metafile/MetaFileDC.h"
#include "platform/system/Utf.h"
#include "platform/windows/CPaintDC.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/support/PrintDialogScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kChartPrintDpi = 150;

bool ChartReddish(std::uint32_t p) {
    return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 120 && (p & 0xFF) < 120;
}

bool ChartDark(std::uint32_t p) {
    return (p >> 16 & 0xFF) < 90 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90;
}

// Neither white nor a bar: text and lines, anti-aliased grey included.
bool ChartInked(std::uint32_t p) {
    return !ChartReddish(p) && ((p >> 16 & 0xFF) < 200 || (p >> 8 & 0xFF) < 200 || (p & 0xFF) < 200);
}

int CountWhere(const DibPixels& image, bool (*test)(std::uint32_t)) {
    int n = 0;
    for (std::uint32_t p : image.pixels)
        n += test(p & 0xFFFFFF) ? 1 : 0;
    return n;
}

// The box of the pixels a test picks, empty when none.
RECT ChartBoxOf(const DibPixels& image, bool (*test)(std::uint32_t)) {
    RECT box{100000, 100000, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (test(image.At(x, y) & 0xFFFFFF)) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box.right < 0 ? RECT{} : box;
}

class ChartPrintTest : public ChartViewFixture {
protected:
    ChartPrintTest() : ChartViewFixture(40) {}

    PrinterSettings Printer(const std::string& file) {
        PrinterSettings settings;
        settings.outputFile = Utf8ToUtf16(dir.file(file));
        settings.resolution = kChartPrintDpi;
        return settings;
    }
    // Prints every page into a PDF as the print command does, the file typed into the
    // toolkit's print dialog; the number of pages it holds.
    int Print(const std::string& name) {
        PrinterSettings paper;
        paper.resolution = kChartPrintDpi;
        const PrinterSettings before = GetDefaultPrinterSettings();
        SetDefaultPrinterSettings(paper);
        {
            PrintDialogScript script({PrintDialogAnswer::Pdf(dir.file(name + ".pdf"))});
            view->PrintOrPreview(false);
            EXPECT_EQ(script.Seen().size(), 1u) << "the print dialog";
        }
        SetDefaultPrinterSettings(before);
        std::string out;
        RunProgram({pdfinfoPath, dir.file(name + ".pdf")}, &out);
        const auto at = out.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
    }
    // The lines pdftotext reads off one page, blank ones left out.
    std::vector<std::string> Lines(const std::string& name, int page) {
        const std::string n = std::to_string(page);
        std::string text;
        RunProgram({pdftotextPath, "-f", n, "-l", n, dir.file(name + ".pdf"), "-"}, &text);
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line != "\f")
                lines.push_back(line);
        return lines;
    }
    DibPixels Page(const std::string& name, int page) {
        const std::string n = std::to_string(page);
        RunProgram({pdftoppmPath, "-r", "40", "-png", "-singlefile", "-f", n, "-l", n,
                    dir.file(name + ".pdf"), dir.file(name + "-" + n)});
        const auto bytes = ReadBytes(dir.file(name + "-" + n + ".png"));
        if (const char* keep = std::getenv("UPEX_SCREENSHOT_DIR"))
            WriteBytes(std::string(keep) + "/chart-print-" + name + "-" + n + ".png", bytes);
        DibPixels image;
        ImageCodecDecode(bytes.data(), bytes.size(), image);
        return image;
    }
    // The rows a page of that printer holds for the horizontal chart.
    int RowsPerPrintedPage() {
        CDC printer;
        const HDC hdc = CreatePrinterDC(Printer("measure.pdf"));
        if (!hdc || !printer.Attach(hdc))
            return 0;
        CdwChartH chart;
        chart.Bind(&Chart(), &Cursor(), &Rows());
        chart.MeasureWhole(&printer,
                           RECT{0, 0, printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES)});
        const int rows = chart.GetRowsPerPage();
        printer.DeleteDC();
        return rows;
    }

    TempDir dir;
    std::string pdfinfoPath, pdftoppmPath, pdftotextPath;
};

} // namespace

TEST_F(ChartPrintTest, VerticalChartPrintsOnOnePageWithItsBarsAndTexts) {
    UPEX_REQUIRE_PROGRAM(pdfinfo, "pdfinfo");
    UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    UPEX_REQUIRE_PROGRAM(pdftotext, "pdftotext");
    pdfinfoPath = pdfinfo;
    pdftoppmPath = pdftoppm;
    pdftotextPath = pdftotext;
    EXPECT_EQ(Print("vertical"), 1);
    // The value axis from 0 up, and the channel's name and units beside it.
    const std::vector<std::string> text = Lines("vertical", 1);
    for (const char* word : {"A (V)", "0", "20", "100"})
        EXPECT_NE(std::find(text.begin(), text.end(), word), text.end()) << word;
    const DibPixels page = Page("vertical", 1);
    ASSERT_GT(page.width, 0);
    EXPECT_GT(CountWhere(page, &ChartReddish), 2000) << "the bars";
    EXPECT_GT(CountWhere(page, &ChartDark), 200) << "axes and numbers";
}

TEST_F(ChartPrintTest, HorizontalChartPrintsItsCountedRowsOnPagesOfWholeRows) {
    UPEX_REQUIRE_PROGRAM(pdfinfo, "pdfinfo");
    UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    UPEX_REQUIRE_PROGRAM(pdftotext, "pdftotext");
    pdfinfoPath = pdfinfo;
    pdftoppmPath = pdftoppm;
    pdftotextPath = pdftotext;
    SetVertical(false);
    const int perPage = RowsPerPrintedPage();
    ASSERT_GT(perPage, 10);
    // Two pages and a half of rows, and rows without values after them that do not count.
    const int counted = perPage * 5 / 2;
    SetItems(counted + 20);
    for (int i = 0; i < counted + 20; ++i)
        a->SetValue(i, i < counted ? 1.0 + i % 17 : kMissingValue);
    Reset();
    EXPECT_EQ(Print("rows"), 3);
    EXPECT_EQ(view->GetPageCount(), 3) << "the count of the last printer broadcast";
    // Each page's value texts, row by row: item i holds 1 + i % 17, shown with two decimals.
    const auto values = [](int first, int end) {
        std::vector<std::string> texts;
        char text[32];
        for (int i = first; i < end; ++i) {
            std::snprintf(text, sizeof text, "%.2f", 1.0 + i % 17);
            texts.push_back(text);
        }
        return texts;
    };
    EXPECT_EQ(Lines("rows", 1), values(0, perPage));
    EXPECT_EQ(Lines("rows", 3), values(2 * perPage, counted));
    const DibPixels first = Page("rows", 1), third = Page("rows", 3);
    ASSERT_GT(first.width, 0);
    ASSERT_GT(third.width, 0);
    EXPECT_GT(CountWhere(first, &ChartReddish), 500) << "the bars";
    EXPECT_GT(CountWhere(first, &ChartInked), 300) << "the value texts";
    // The third page holds half a page of rows: its ink ends about half-way down.
    const RECT full = ChartBoxOf(first, &ChartReddish), half = ChartBoxOf(third, &ChartReddish);
    EXPECT_LT(half.bottom - half.top, (full.bottom - full.top) * 3 / 4);
    EXPECT_GT(half.bottom - half.top, (full.bottom - full.top) / 4);
}

TEST_F(ChartPrintTest, VerticalPictureIsFiveAndAHalfByThreeAndAHalfInchesAtAnyWindowSize) {
    for (const CSize size : {CSize(500, 400), CSize(220, 600)}) {
        view->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER);
        Repaint();
        HENHMETAFILE picture = view->CreatePicture();
        ASSERT_NE(picture, nullptr);
        ENHMETAHEADER header{};
        ASSERT_GT(GetEnhMetaFileHeader(picture, sizeof header, &header), 0u);
        EXPECT_EQ(header.rclFrame.left, 0);
        EXPECT_EQ(header.rclFrame.top, 0);
        EXPECT_EQ(header.rclFrame.right, 13970);
        EXPECT_EQ(header.rclFrame.bottom, 8890);
        DeleteEnhMetaFile(picture);
    }
}

TEST_F(ChartPrintTest, HorizontalPictureCoversEveryCountedRow) {
    SetVertical(false);
    HENHMETAFILE picture = view->CreatePicture();
    ASSERT_NE(picture, nullptr);
    ENHMETAHEADER header{};
    ASSERT_GT(GetEnhMetaFileHeader(picture, sizeof header, &header), 0u);
    CClientDC dc(view.get());
    CdwChartH whole;
    whole.Bind(&Chart(), &Cursor(), &Rows());
    RECT client{};
    view->GetClientRect(&client);
    ASSERT_TRUE(whole.MeasureWhole(&dc, client));
    EXPECT_EQ(whole.GetRowCount(), 40);
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY);
    const long expected = static_cast<long>(whole.GetPictureExtent().bottom) * 2540 / dpi;
    EXPECT_NEAR(header.rclFrame.bottom, expected, 2);
    EXPECT_GT(whole.GetPictureExtent().bottom, client.bottom) << "taller than the window";
    DeleteEnhMetaFile(picture);
}

TEST_F(ChartPrintTest, AnIndependentReaderRendersBothPicturesWhereOurPlaybackDoes) {
    UPEX_REQUIRE_PROGRAM(emf2svg, "emf2svg-conv");
    UPEX_REQUIRE_PROGRAM(rsvg, "rsvg-convert");
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        SetVertical(vertical);
        const std::string name = vertical ? "vertical" : "horizontal";
        HENHMETAFILE picture = view->CreatePicture();
        ASSERT_NE(picture, nullptr);
        ENHMETAHEADER header{};
        GetEnhMetaFileHeader(picture, sizeof header, &header);
        // The frame in the reference device's pixels: playback scales the frame to the
        // rectangle given, so that a pixel of ours is a pixel of the picture.
        const int width = static_cast<int>(
            std::lround(header.rclFrame.right / 100.0 * header.szlDevice.cx / header.szlMillimeters.cx));
        const int height = static_cast<int>(
            std::lround(header.rclFrame.bottom / 100.0 * header.szlDevice.cy / header.szlMillimeters.cy));
        ASSERT_GT(width, 10);
        ASSERT_GT(height, 10);
        Surface ours(width, height);
        const RECT bounds{0, 0, width, height};
        PlayEnhMetaFile(ours.dc.GetSafeHdc(), picture, &bounds);
        std::vector<unsigned char> bytes(GetEnhMetaFileBits(picture, 0, nullptr));
        GetEnhMetaFileBits(picture, static_cast<UINT>(bytes.size()), bytes.data());
        DeleteEnhMetaFile(picture);
        const std::string emf = dir.file(name + ".emf"), svg = dir.file(name + ".svg"),
                          png = dir.file(name + ".png");
        WriteBytes(emf, bytes);
        EXPECT_EQ(RunProgram({emf2svg, "-i", emf, "-o", svg}), 0);
        EXPECT_EQ(RunProgram({rsvg, "-b", "white", "-o", png, svg}), 0);
        const auto pngBytes = ReadBytes(png);
        if (const char* keep = std::getenv("UPEX_SCREENSHOT_DIR"))
            WriteBytes(std::string(keep) + "/chart-picture-" + name + "-emf2svg.png", pngBytes);
        DibPixels theirs;
        ASSERT_TRUE(!pngBytes.empty() && ImageCodecDecode(pngBytes.data(), pngBytes.size(), theirs));
        DibPixels mine;
        mine.width = width;
        mine.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mine.pixels.push_back(ours.At(x, y));
        // Our surface keeps COLORREF order (red lowest); the decoded PNG keeps red highest.
        for (std::uint32_t& p : mine.pixels)
            p = (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
        // That reader's first pixel is the top-left corner of the header's bounds.
        const int dx = header.rclBounds.left, dy = header.rclBounds.top;
        const RECT a = ChartBoxOf(mine, &ChartReddish), b = ChartBoxOf(theirs, &ChartReddish);
        ASSERT_LT(a.left, a.right) << "bars in our playback";
        ASSERT_LT(b.left, b.right) << "bars in theirs";
        EXPECT_NEAR(a.left, b.left + dx, 3);
        EXPECT_NEAR(a.top, b.top + dy, 3);
        EXPECT_NEAR(a.right, b.right + dx, 3);
        EXPECT_NEAR(a.bottom, b.bottom + dy, 3);
        const RECT ta = ChartBoxOf(mine, &ChartDark), tb = ChartBoxOf(theirs, &ChartDark);
        ASSERT_LT(tb.left, tb.right) << "axes and texts in theirs";
        EXPECT_NEAR(ta.left, tb.left + dx, 4);
        EXPECT_NEAR(ta.top, tb.top + dy, 4);
    }
}
