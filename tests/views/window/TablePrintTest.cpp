// Printing the Table window into a PDF file through the printer DC, page by page in column
// bands, and its picture as an enhanced metafile: as tall as the rows with text, and asked
// about first when it would be very large.
#include "tests/views/window/TableViewFixture.h"

#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/metafile/MetaFile.h"
#include "platform/system/Utf.h"
#include "platform/windows/MessageBox.h"
#include "tests/common/TestSupport.h"

#include <cstdlib>
#include <string>

namespace {

class TablePrintTest : public TableViewFixture {
protected:
    TablePrintTest() : TableViewFixture(250) {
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
    // Prints pages `from` to `to` into a PDF; the number of pages it holds.
    int Print(const std::string& name, UINT from, UINT to) {
        CPrintInfo info;
        info.m_bDirect = TRUE;
        info.m_printer.outputFile = Utf8ToUtf16(dir.file(name + ".pdf"));
        info.m_printer.resolution = 150;
        info.SetPageRange(from, to);
        EXPECT_TRUE(view->PrintJob(info));
        std::string out;
        RunProgram({pdfinfoPath, dir.file(name + ".pdf")}, &out);
        const auto at = out.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
    }
    std::vector<unsigned char> Page(const std::string& name, int page) {
        const std::string n = std::to_string(page);
        RunProgram({pdftoppmPath, "-r", "30", "-png", "-singlefile", "-f", n, "-l", n,
                    dir.file(name + ".pdf"), dir.file(name + "-" + n)});
        return ReadBytes(dir.file(name + "-" + n + ".png"));
    }

    TempDir dir;
    std::string pdfinfoPath, pdftoppmPath;
};

} // namespace

TEST_F(TablePrintTest, PrintsEveryPageAcrossThenDownAndRefitsTheScreenAfterwards) {
    UPEX_REQUIRE_PROGRAM(pdfinfo, "pdfinfo");
    UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    pdfinfoPath = pdfinfo;
    pdftoppmPath = pdftoppm;
    const int pages = Print("all", 1, 0xFFFF);
    EXPECT_EQ(pages, view->GetPageCount());
    EXPECT_GE(pages, 6) << "250 rows in more than one band take several pages";
    // Pages 1 and 2 are the first rows of two different column bands.
    const auto first = Page("all", 1);
    const auto second = Page("all", 2);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_FALSE(view->Drawing().HasValidMetrics())
        << "the screen's widths are fitted again at the next paint";
    Repaint();
    EXPECT_TRUE(view->Drawing().HasValidMetrics());

    EXPECT_EQ(Print("range", 2, 3), 2) << "a range of pages 2 to 3 ends at page 3";
}

TEST_F(TablePrintTest, ThePictureEndsAtTheLastRowWithText) {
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
