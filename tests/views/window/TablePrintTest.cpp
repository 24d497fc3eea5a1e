// Printing the Table window into a PDF file through the print dialog and the printer DC,
// page by page in column bands, and its picture as an enhanced metafile: as tall as the rows
// with text, and asked about first when it would be very large.
#include "platform/metafile/MetaFileDC.h"
#include "tests/views/window/TableViewFixture.h"

#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/metafile/MetaFile.h"
#include "platform/metafile/MetaFileDC.h"
#include "platform/system/Utf.h"
#include "platform/windows/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "tests/core/MessageBoxRecorder.h"
#include "tests/platform/support/PrintDialogScript.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class TablePrintTest : public TableViewFixture {
protected:
    TablePrintTest() : TableViewFixture(250) {
        paper.resolution = 150;
        // Long names make wide columns: more than one band across a page.
        for (const char16_t* name : {u"A first column with a very long name indeed, to be wide on paper",
                                     u"A second column with a very long name indeed, to be wide on paper",
                                     u"A third column with a very long name indeed, to be wide on paper"}) {
            CjeChannelVariable* c = AddColumn(name, u"V");
            for (int i = 0; i < 250; ++i)
                c->SetValue(i, i * 0.5);
        }
        view->OnUpdate(nullptr, HintNumber(CjeHint::None), nullptr);
        Repaint();
    }
    // Prints into a PDF as the print command does: the paper is Print Setup's, the file and
    // pages `from` to `to` (all when `from` is 0) are typed into the toolkit's print dialog.
    // The number of pages the file holds.
    int Print(const std::string& name, UINT from, UINT to) {
        const PrinterSettings before = GetDefaultPrinterSettings();
        SetDefaultPrinterSettings(paper);
        {
            PrintDialogScript script({PrintDialogAnswer::Pdf(dir.file(name + ".pdf"), from, to)});
            view->PrintOrPreview(false);
            EXPECT_EQ(script.Seen().size(), 1u) << "the print dialog";
            if (!script.Seen().empty()) {
                EXPECT_EQ(script.Seen()[0].maxPage, static_cast<unsigned>(view->GetPageCount()))
                    << "the dialog's pages are the table's";
            }
        }
        SetDefaultPrinterSettings(before);
        std::string out;
        RunProgram({pdfinfoPath, dir.file(name + ".pdf")}, &out);
        const auto at = out.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
    }
    // The table laid out on the paper's printable page, as the printing lays it out.
    bool LayOutOnPaper(CdwTable& pages) {
        // A PDF file on that paper, never written.
        PrinterSettings sheet = paper;
        sheet.outputFile = Utf8ToUtf16(dir.file("layout.pdf"));
        CDC printer;
        if (!printer.Attach(CreatePrinterDC(sheet)))
            return false;
        pages.Bind(&Table(), &Rows(), &Table().GetColumns(), &Cursor());
        const RECT page{0, 0, printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES)};
        return pages.MeasureForPrint(&printer, page);
    }
    // The words pdftotext reads off one page.
    std::vector<std::string> Words(const std::string& name, int page) {
        const std::string n = std::to_string(page), text = dir.file(name + "-" + n + ".txt");
        RunProgram({pdftotextPath, "-f", n, "-l", n, dir.file(name + ".pdf"), text});
        std::vector<std::string> words;
        std::string word;
        for (unsigned char c : ReadBytes(text)) {
            if (std::isspace(c)) {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
            } else {
                word += static_cast<char>(c);
            }
        }
        if (!word.empty())
            words.push_back(word);
        // The PDF's text may join "fi" into its ligature.
        for (std::string& w : words)
            for (std::size_t at; (at = w.find("\xEF\xAC\x81")) != std::string::npos;)
                w.replace(at, 3, "fi");
        return words;
    }
    static bool Has(const std::vector<std::string>& words, const std::string& word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    }
    // Whether the words hold the sentence, word after word.
    static bool HasText(const std::vector<std::string>& words, const std::string& sentence) {
        std::vector<std::string> wanted;
        std::string word;
        for (char c : sentence + " ") {
            if (c == ' ') {
                if (!word.empty())
                    wanted.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        return std::search(words.begin(), words.end(), wanted.begin(), wanted.end()) != words.end();
    }

    std::vector<unsigned char> Page(const std::string& name, int page) {
        const std::string n = std::to_string(page);
        RunProgram({pdftoppmPath, "-r", "30", "-png", "-singlefile", "-f", n, "-l", n,
                    dir.file(name + ".pdf"), dir.file(name + "-" + n)});
        return ReadBytes(dir.file(name + "-" + n + ".png"));
    }

    TempDir dir;
    PrinterSettings paper;
    std::string pdfinfoPath, pdftoppmPath, pdftotextPath;
};

// A rendered picture as plain pixels (0xRRGGBB), white where nothing was drawn.
struct TablePixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
    }
    bool Inked(int x, int y) const {
        const std::uint32_t p = At(x, y);
        // The grid is grey and the header texts take their channels' colours: anything
        // clearly off white is ink.
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 215;
    }
};

// The grid lines: the rows (or columns) of the picture inked nearly all along, each at its
// last row (or column).
std::vector<int> TableGridLines(const TablePixels& image, bool vertical) {
    std::vector<int> lines;
    const int across = vertical ? image.width : image.height;
    const int along = vertical ? image.height : image.width;
    for (int i = 0; i < across; ++i) {
        int inked = 0;
        for (int j = 0; j < along; ++j)
            inked += vertical ? image.Inked(i, j) : image.Inked(j, i);
        // A grid line crosses the whole picture, where a row of header texts has gaps. A
        // double line, or one drawn wider by one renderer, counts once.
        if (inked * 10 > along * 9) {
            if (lines.empty() || lines.back() + 2 < i)
                lines.push_back(i);
            else
                lines.back() = i;
        }
    }
    return lines;
}

// The inked pixels inside a box, as their bounding box (empty when none).
CRect TableInkIn(const TablePixels& image, const CRect& box) {
    CRect ink(0, 0, 0, 0);
    for (int y = std::max<int>(box.top, 0); y < std::min<int>(box.bottom, image.height); ++y)
        for (int x = std::max<int>(box.left, 0); x < std::min<int>(box.right, image.width); ++x)
            if (image.Inked(x, y)) {
                if (ink.IsRectEmpty())
                    ink = CRect(x, y, x + 1, y + 1);
                ink.left = std::min<int>(ink.left, x);
                ink.top = std::min<int>(ink.top, y);
                ink.right = std::max<int>(ink.right, x + 1);
                ink.bottom = std::max<int>(ink.bottom, y + 1);
            }
    return ink;
}

// The ink a picture's pixels take from white, summed per colour.
struct TableInk {
    double red = 0, green = 0, blue = 0;
    // 1 for ink of the same proportions, less the more they differ.
    double Likeness(const TableInk& other) const {
        const double dot = red * other.red + green * other.green + blue * other.blue;
        const double norms =
            std::sqrt(red * red + green * green + blue * blue) *
            std::sqrt(other.red * other.red + other.green * other.green + other.blue * other.blue);
        return norms > 0 ? dot / norms : 0;
    }
};

TableInk TableInkOf(const TablePixels& image, const CRect& box) {
    TableInk ink;
    for (int y = std::max<int>(box.top, 0); y < std::min<int>(box.bottom, image.height); ++y)
        for (int x = std::max<int>(box.left, 0); x < std::min<int>(box.right, image.width); ++x) {
            const std::uint32_t p = image.At(x, y);
            ink.red += 255.0 - ((p >> 16) & 0xFF);
            ink.green += 255.0 - ((p >> 8) & 0xFF);
            ink.blue += 255.0 - (p & 0xFF);
        }
    return ink;
}

} // namespace

TEST_F(TablePrintTest, PrintsEveryPageAcrossThenDownAndRefitsTheScreenAfterwards) {
    UPEX_REQUIRE_PROGRAM(pdfinfo, "pdfinfo");
    UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    UPEX_REQUIRE_PROGRAM(pdftotext, "pdftotext");
    pdfinfoPath = pdfinfo;
    pdftoppmPath = pdftoppm;
    pdftotextPath = pdftotext;
    // Paper just tall enough for 60 rows a page: 250 rows go down five pages.
    {
        CdwTable pages;
        ASSERT_TRUE(LayOutOnPaper(pages));
        const CdwTableLayout& layout = pages.Layout();
        ASSERT_EQ(layout.GetPagesAcross(), 3) << "the three long columns are a band each";
        // The body of a page holds its whole rows; sixty and a half of them make sixty.
        const int wanted = 60 * layout.GetRowHeight() + layout.GetRowHeight() / 2;
        paper.paperHeight +=
            static_cast<int>(std::lround(double(wanted - layout.GetPageHeight()) * 254.0 / paper.resolution));
    }
    {
        CdwTable pages;
        ASSERT_TRUE(LayOutOnPaper(pages));
        ASSERT_EQ(pages.Layout().GetRowsPerPage(), 60);
        ASSERT_EQ(pages.Layout().GetPageCount(), 15);
    }
    EXPECT_EQ(Print("all", 0, 0), 15);
    EXPECT_EQ(view->GetPageCount(), 15);
    // Across first: page 1 is band 1's first 60 rows (items 0-59), page 2 band 2's same rows,
    // page 4 band 1 again from the 61st row. Every page has the row header and its band's
    // column names.
    struct Printed {
        int page;
        const char* name;
        const char* other;
        const char* firstRow;
        const char* lastRow;
        const char* beyond;
    };
    const Printed printed[] = {
        {1, "A first column", "A second column", "0", "59", "60"},
        {2, "A second column", "A first column", "0", "59", "60"},
        {3, "A third column", "A second column", "0", "59", "60"},
        {4, "A first column", "A third column", "60", "119", "120"},
        {15, "A third column", "A first column", "240", "249", "250"},
    };
    for (const Printed& p : printed) {
        const std::vector<std::string> words = Words("all", p.page);
        // The page's words without its numbers, for a failure to show.
        std::string texts;
        for (const std::string& w : words)
            if (!std::isdigit(static_cast<unsigned char>(w[0])))
                texts += w + " ";
        SCOPED_TRACE(testing::Message() << "page " << p.page << ": " << texts);
        EXPECT_TRUE(HasText(words, p.name));
        EXPECT_FALSE(HasText(words, p.other));
        EXPECT_TRUE(Has(words, p.firstRow));
        EXPECT_TRUE(Has(words, p.lastRow));
        EXPECT_FALSE(Has(words, p.beyond));
    }
    // The rendered pages are pictures of different bands.
    const auto first = Page("all", 1);
    const auto second = Page("all", 2);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_FALSE(view->Drawing().HasValidMetrics())
        << "the screen's widths are fitted again at the next paint";
    Repaint();
    EXPECT_TRUE(view->Drawing().HasValidMetrics());

    EXPECT_EQ(Print("range", 2, 3), 2) << "a range of pages 2 to 3 ends at page 3";
    EXPECT_TRUE(HasText(Words("range", 2), "A third column")) << "the range's last page is page 3";
}

TEST_F(TablePrintTest, ThePictureEndsAtTheLastRowWithText) {
    // So tall a picture is asked about; the user goes on with it.
    MessageBoxRecorder boxes(IDOK);
    bool declined = true;
    HENHMETAFILE whole = view->CreatePicture(declined);
    ASSERT_NE(whole, nullptr);
    EXPECT_FALSE(declined);
    ENHMETAHEADER header{};
    ASSERT_GT(GetEnhMetaFileHeader(whole, sizeof header, &header), 0u);
    DeleteEnhMetaFile(whole);

    // Twenty more rows with nothing in them but the time: the picture does not grow.
    SetItems(270);
    view->OnUpdate(nullptr, HintNumber(CjeHint::TableRows), nullptr);
    HENHMETAFILE longer = view->CreatePicture(declined);
    ASSERT_NE(longer, nullptr);
    ENHMETAHEADER again{};
    ASSERT_GT(GetEnhMetaFileHeader(longer, sizeof again, &again), 0u);
    DeleteEnhMetaFile(longer);
    EXPECT_EQ(again.rclFrame.bottom, header.rclFrame.bottom);
    EXPECT_EQ(again.rclFrame.right, header.rclFrame.right);
    EXPECT_GT(header.rclFrame.bottom, 250 * 300) << "250 rows of at least 3 mm";
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(TablePrintTest, AVeryTallPictureIsAskedAboutAndCancelMakesNone) {
    SetItems(20000);
    for (int i = 0; i < 20000; ++i)
        a->SetValue(i, i);
    view->OnUpdate(nullptr, HintNumber(CjeHint::TableRows), nullptr);
    int asked = 0;
    const MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest&) {
        ++asked;
        return IDCANCEL;
    });
    bool declined = false;
    HENHMETAFILE picture = view->CreatePicture(declined);
    SetMessageBoxHook(previous);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(picture, nullptr);
    EXPECT_TRUE(declined);
}

// Another program's reader draws the picture's grid and header texts where our own playback
// puts them, and in the same colours: what we write is a picture others can read, not one
// only we understand.
TEST_F(TablePrintTest, AnIndependentReaderRendersTheGridAndHeadersWhereOurPlaybackDoes) {
    UPEX_REQUIRE_PROGRAM(emf2svg, "emf2svg-conv");
    UPEX_REQUIRE_PROGRAM(rsvg, "rsvg-convert");
    SetItems(12);
    view->OnUpdate(nullptr, HintNumber(CjeHint::TableRows), nullptr);
    bool declined = true;
    HENHMETAFILE picture = view->CreatePicture(declined);
    ASSERT_NE(picture, nullptr);
    ENHMETAHEADER header{};
    ASSERT_GT(GetEnhMetaFileHeader(picture, sizeof header, &header), 0u);
    std::vector<unsigned char> bytes(GetEnhMetaFileBits(picture, 0, nullptr));
    GetEnhMetaFileBits(picture, static_cast<UINT>(bytes.size()), bytes.data());
    // The picture in pixels of the device it was made for.
    const int width = static_cast<int>(
        std::lround(header.rclFrame.right / 100.0 * header.szlDevice.cx / header.szlMillimeters.cx));
    const int height = static_cast<int>(
        std::lround(header.rclFrame.bottom / 100.0 * header.szlDevice.cy / header.szlMillimeters.cy));
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 100);
    ASSERT_LT(std::size_t(width) * height, std::size_t{40'000'000}) << "a picture of twelve rows";

    TablePixels ours{width, height, {}};
    {
        Surface s(width, height);
        const RECT r{0, 0, width, height};
        PlayEnhMetaFile(s.dc.GetSafeHdc(), picture, &r);
        ours.pixels.resize(std::size_t(width) * height);
        // The surface answers COLORREFs (0x00BBGGRR); the pictures compared hold 0xRRGGBB.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF c = s.At(x, y);
                ours.pixels[std::size_t(y) * width + x] =
                    (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
            }
    }
    DeleteEnhMetaFile(picture);

    const std::string emf = dir.file("table.emf"), svg = dir.file("table.svg"), png = dir.file("table.png");
    WriteBytes(emf, bytes);
    ASSERT_EQ(RunProgram({emf2svg, "-i", emf, "-o", svg}), 0);
    ASSERT_EQ(RunProgram({rsvg, "-b", "white", "-o", png, svg}), 0);
    const auto pngBytes = ReadBytes(png);
    DibPixels rendered;
    ASSERT_TRUE(!pngBytes.empty() && ImageCodecDecode(pngBytes.data(), pngBytes.size(), rendered));
    if (const char* keep = std::getenv("UPEX_SCREENSHOT_DIR")) {
        WriteBytes(std::string(keep) + "/table-picture-emf2svg.png", pngBytes);
        WriteBytes(std::string(keep) + "/table-picture.emf", bytes);
        DibPixels own;
        own.width = width;
        own.height = height;
        own.pixels = ours.pixels;
        for (auto& p : own.pixels)
            p |= 0xFF000000u;
        std::vector<unsigned char> ownPng;
        if (ImageCodecEncodePng(own, ownPng))
            WriteBytes(std::string(keep) + "/table-picture-own-playback.png", ownPng);
    }
    // That reader's first pixel is the top-left corner of the header's bounds.
    TablePixels theirs{width, height, std::vector<std::uint32_t>(std::size_t(width) * height, 0xFFFFFF)};
    for (int y = 0; y < rendered.height; ++y)
        for (int x = 0; x < rendered.width; ++x) {
            const int tx = x + header.rclBounds.left, ty = y + header.rclBounds.top;
            if (tx >= 0 && ty >= 0 && tx < width && ty < height)
                theirs.pixels[std::size_t(ty) * width + tx] =
                    rendered.pixels[std::size_t(y) * rendered.width + x];
        }

    constexpr int kTolerance = 2;
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical grid lines" : "horizontal grid lines");
        const std::vector<int> a = TableGridLines(ours, vertical), b = TableGridLines(theirs, vertical);
        ASSERT_EQ(a.size(), b.size());
        // Two header rows and twelve item rows; the row header and five columns.
        EXPECT_GE(a.size(), vertical ? 6u : 14u);
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_LE(std::abs(a[i] - b[i]), kTolerance)
                << "line " << i << ": ours " << a[i] << " theirs " << b[i];
    }
    // Each column's header text stands in the same cell, starting at the same place.
    const std::vector<int> across = TableGridLines(ours, true), down = TableGridLines(ours, false);
    ASSERT_GE(down.size(), 2u);
    for (std::size_t c = 0; c + 1 < across.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "header of column " << c);
        const CRect cell(across[c] + 3, down[0] + 3, across[c + 1] - 2, down[1] - 2);
        const CRect a = TableInkIn(ours, cell), b = TableInkIn(theirs, cell);
        ASSERT_FALSE(a.IsRectEmpty());
        ASSERT_FALSE(b.IsRectEmpty()) << "the other reader shows the name";
        // Fonts differ between the two: the text starts at the same place, its end may not.
        EXPECT_LE(std::abs(a.left - b.left), 4) << a.left << " vs " << b.left;
        EXPECT_LE(std::abs(a.top - b.top), 4) << a.top << " vs " << b.top;
        // And in the same colour, its channel's: smoothing mixes the text with the white
        // ground in any amount, but the ink taken from white keeps its proportions.
        const CjeChannel* channel = view->Drawing().ChannelOfColumn(static_cast<int>(c));
        const COLORREF colour = channel ? channel->m_colour & 0xFFFFFF : RGB(0, 0, 0);
        const TableInk expected{255.0 - GetRValue(colour), 255.0 - GetGValue(colour),
                                255.0 - GetBValue(colour)};
        EXPECT_GT(TableInkOf(ours, a).Likeness(expected), 0.98)
            << "our playback, colour " << std::hex << colour;
        EXPECT_GT(TableInkOf(theirs, b).Likeness(expected), 0.98)
            << "the other reader, colour " << std::hex << colour;
    }
}
