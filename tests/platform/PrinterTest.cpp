// A printed page checked by an independent reader: the PDF the printer DC writes is
// rendered by poppler's pdftoppm, and the ink must be where the page was drawn.
#include "platform/gdi/CDC.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace printer_test {

namespace {

// Prints one page with a line and a text through a printer DC into a PDF, renders that PDF and
// counts dark pixels where ink should and should not be. The drawing runs in the order GDI asks
// for: document, page, output, end of page, end of document. The file is read back only after
// EndDoc. Drawing uses 600 dots per inch from the printable corner, while the picture shows the
// whole sheet at 60, so the offsets read from the DC link the two.
bool RunTool(const QString& program, const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

TEST(PrinterDC, OnePagePdfShowsItsInkWhereItWasDrawn) {
    UPEX_REQUIRE_PROGRAM(pdfinfo, "pdfinfo");
    UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    TempDir dir;
    const std::string pdf = dir.file("page.pdf");
    PrinterSettings settings;
    settings.outputFile = Utf8ToUtf16(pdf);
    settings.resolution = 600;
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreatePrinterDC(settings)));
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    const int width = dc.GetDeviceCaps(HORZRES), height = dc.GetDeviceCaps(VERTRES);
    const int offX = dc.GetDeviceCaps(PHYSICALOFFSETX), offY = dc.GetDeviceCaps(PHYSICALOFFSETY);
    const int paperW = dc.GetDeviceCaps(PHYSICALWIDTH);
    // A4 is 210 mm wide: 210 / 25.4 * 600 is about 4961 dots. The tolerance allows for rounding.
    EXPECT_NEAR(paperW, 4961, 5) << "A4 at 600 dots per inch";
    EXPECT_GT(width, 4000);
    EXPECT_GT(height, 6000);

    ASSERT_GT(dc.StartDoc(u"Test page"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    // 24 dots become about 2.4 pixels in the rendering, thick enough to be found.
    CPen pen(PS_SOLID, 24, RGB(0, 0, 0));
    dc.SelectObject(&pen);
    dc.MoveTo(600, 600);
    dc.LineTo(3000, 600); // a thick line across the top
    LOGFONTW lf;
    lf.lfHeight = -200; // a third of an inch
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(600, 3000, u"Printed text");
    // Measured while the font is still selected, because this size bounds the area searched for
    // the text.
    const CSize text = dc.GetTextExtent(u"Printed text");
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);

    QString info;
    ASSERT_TRUE(RunTool("pdfinfo", {QString::fromStdString(pdf)}, &info));
    // The word boundary keeps a count such as 12 from passing as 1.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b"))) << info.toStdString();

    const QString prefix = QString::fromStdString(dir.file("page"));
    ASSERT_TRUE(
        RunTool("pdftoppm", {"-r", "60", "-png", "-singlefile", QString::fromStdString(pdf), prefix}));
    QImage page(prefix + ".png");
    ASSERT_FALSE(page.isNull());
    // Printer dots to pixels of the 60-dots-per-inch rendering.
    auto px = [&](int dots, int offset) { return (dots + offset) * 60 / 600; };
    auto dark = [&](int x, int y, int w, int h) {
        int n = 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                if (qGray(page.pixel(xx, yy)) < 128)
                    ++n;
        return n;
    };
    // Starts and stops 100 dots inside the line's ends: about 220 pixels across and 5 rows around
    // its centre.
    EXPECT_GT(dark(px(700, offX), px(600, offY) - 2, px(2900, offX) - px(700, offX), 5), 100) << "the line";
    EXPECT_GT(dark(px(600, offX), px(3000, offY), px(600 + text.cx, offX) - px(600, offX),
                   px(3000 + text.cy, offY) - px(3000, offY)),
              30)
        << "the text";
    EXPECT_EQ(dark(px(600, offX), px(4000, offY), 200, 200), 0) << "nothing elsewhere";
    // Covers dots 900 to 1000, below the line at 600 and well above the text at 3000.
    EXPECT_EQ(dark(px(600, offX), px(900, offY), 200, 10), 0) << "between line and text";
}

} // namespace

} // namespace printer_test
