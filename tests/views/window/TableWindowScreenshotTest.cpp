// The Table window as a user sees it, over a document of two typed-entry columns beside the
// time. With UPEX_SCREENSHOT_DIR set each picture is also written there as a PNG for a
// person to look at; the checks look at the pixels a user would.
#include "tests/views/window/TableViewFixture.h"

#include "tests/views/window/PreviewShot.h"
#include "views/window/CvTablePreview.h"

#include "engine/analysis/CjeGraph.h"
#include "tests/common/TestSupport.h"

#include <cstdlib>
#include <string>

namespace {

constexpr COLORREF kCursorYellow = RGB(255, 255, 0);

class TableWindowScreenshot : public TableViewFixture {
protected:
    TableWindowScreenshot() : TableViewFixture(200) {
        a->m_colour = 0x020000FF;
        b->m_colour = 0x02008000;
        // The cursor reads along time, as the Graph shows it.
        auto& graph = static_cast<CjeGraph&>(engine().GetGraph());
        graph.GetParams().x = {Time(), Time(), Time()};
        graph.GetParams().left = {a, b, nullptr};
        graph.GetParams().activePane = 0;
        Time()->ResetOrder();
        // The window opened before the colours and the cursor's axis were set: it shows them.
        view->InvalidateAll();
        Repaint();
    }
    void Save(const std::string& name, const Surface& s) {
        if (const char* dir = std::getenv("UPEX_SCREENSHOT_DIR"))
            WriteBytes(std::string(dir) + "/table-window-" + name + ".png", s.Png());
    }
    std::unique_ptr<Surface> Shown() {
        view->InvalidateAll();
        Repaint();
        return Screen();
    }
    // The colour a cell is filled with, just inside its top left corner.
    COLORREF Fill(const Surface& s, int column, int row) {
        const RECT r = view->Drawing().CellRect(column, row);
        return s.At(r.left + 2, r.top + 2);
    }
};

} // namespace

TEST_F(TableWindowScreenshot, Plain) {
    const auto s = Shown();
    Save("plain", *s);
    EXPECT_EQ(Fill(*s, ColumnOf(a), 0), RGB(255, 255, 255));
    // Headers, row numbers and values are written: the body holds ink.
    const RECT body = view->Drawing().Layout().GetBodyRect();
    EXPECT_FALSE(
        s->InkBox(RGB(255, 255, 255), CRect(body.left + 1, body.top + 1, body.right - 1, kHeight - 1))
            .IsRectEmpty());
}

TEST_F(TableWindowScreenshot, SelectedColumnAndRows) {
    Table().GetColumns().At(ColumnOf(a))->SetSelected(true);
    for (int item : {2, 3, 4})
        Rows().items.items[static_cast<std::size_t>(item)].Set(CjeTableItem::kMarked, true);
    const auto s = Shown();
    Save("selected", *s);
    EXPECT_EQ(Fill(*s, ColumnOf(a), 3), RGB(255, 0, 0));
    EXPECT_EQ(Fill(*s, ColumnOf(a), 6), RGB(0, 0, 0));
    EXPECT_EQ(Fill(*s, ColumnOf(b), 3), RGB(255, 255, 255));
}

TEST_F(TableWindowScreenshot, CursorBetweenTwoItemsHighlightsBothRows) {
    CjeCursor& cursor = Cursor();
    cursor.toolMode = kToolCursor;
    cursor.shown = true;
    cursor.position.item = 6;
    cursor.position.xChannel = Time();
    cursor.position.readChannel = a;
    cursor.position.x = (Time()->GetValue(6) + Time()->GetValue(7)) / 2;
    const auto s = Shown();
    Save("cursor", *s);
    for (int column : {ColumnOf(a), ColumnOf(b)}) {
        EXPECT_EQ(Fill(*s, column, 5), RGB(255, 255, 255)) << column;
        EXPECT_EQ(Fill(*s, column, 6), kCursorYellow) << column;
        EXPECT_EQ(Fill(*s, column, 7), kCursorYellow) << column;
        EXPECT_EQ(Fill(*s, column, 8), RGB(255, 255, 255)) << column;
    }
}

TEST_F(TableWindowScreenshot, MarkedCells) {
    for (int item : {3, 4, 5})
        Table().AddPair(b, item);
    const auto s = Shown();
    Save("marked", *s);
    EXPECT_EQ(Fill(*s, ColumnOf(b), 4), RGB(128, 128, 128));
    EXPECT_EQ(Fill(*s, ColumnOf(a), 4), RGB(255, 255, 255));
}

TEST_F(TableWindowScreenshot, EditorWithItsSpin) {
    ASSERT_TRUE(view->BeginEdit(a, 4));
    Repaint();
    const auto s = Screen();
    Save("editor", *s);
    CRect box, spin;
    view->Editor().GetEdit().GetWindowRect(&box);
    view->Editor().GetSpin().GetWindowRect(&spin);
    view->ScreenToClient(&box);
    view->ScreenToClient(&spin);
    const RECT cell = view->Drawing().CellRect(ColumnOf(a), 4);
    EXPECT_EQ(box.top, cell.top);
    EXPECT_EQ(spin.left, box.right);
}

TEST_F(TableWindowScreenshot, ScrolledToTheMiddleOfALongRecording) {
    view->ScrollTo(1, 100);
    Repaint();
    const auto s = Screen();
    Save("scrolled", *s);
    EXPECT_EQ(Table().m_currentRow, 100);
    EXPECT_EQ(view->Drawing().RowAtY(view->Drawing().Layout().GetBodyTop()), 100);
    // What the scroll moved and painted is what a fresh paint shows.
    const std::vector<unsigned char> moved = s->Bytes();
    EXPECT_EQ(Shown()->Bytes(), moved);
}

TEST_F(TableWindowScreenshot, PrintedPage) {
    // The first page as the printer gets it, drawn at the screen's resolution on a page of
    // 600 by 800 pixels.
    Surface page(600, 800);
    CdwTable drawing;
    drawing.Bind(&Table(), &Rows(), &Table().GetColumns(), &Cursor());
    const RECT area{0, 0, 600, 800};
    ASSERT_TRUE(drawing.MeasureForPrint(&page.dc, area));
    ASSERT_TRUE(drawing.DrawPage(&page.dc, area, 0));
    Save("printed-page", page);
    EXPECT_GT(drawing.Layout().GetPageCount(), 1) << "200 rows take more than one page";
    EXPECT_FALSE(page.InkBox().IsRectEmpty());
}

TEST_F(TableWindowScreenshot, PrintPreview) {
    const PreviewShot shot = ShootPreview(*view, new CvTablePreview);
    ASSERT_TRUE(shot.window && shot.page) << "the preview opens on its first page";
    Save("print-preview", *shot.window);
    Save("print-preview-page", *shot.page);
    EXPECT_EQ(shot.lastPage, static_cast<UINT>(view->GetPageCount()));
    EXPECT_GT(shot.lastPage, 1u) << "200 rows take more than one page";
    // The page holds the table: the grid and values in black and grey, the column names in
    // their channels' colours.
    // Small text is smoothed on the page: its colour shows in the pixels it dominates.
    auto tinted = [&](int channel) {
        int n = 0;
        for (int y = 0; y < shot.page->height; ++y)
            for (int x = 0; x < shot.page->width; ++x) {
                const COLORREF p = shot.page->At(x, y);
                const int rgb[3] = {GetRValue(p), GetGValue(p), GetBValue(p)};
                n += rgb[channel] > 100 && rgb[(channel + 1) % 3] < rgb[channel] / 2 &&
                     rgb[(channel + 2) % 3] < rgb[channel] / 2;
            }
        return n;
    };
    EXPECT_GT(tinted(0), 5) << "A's name in red";
    EXPECT_GT(tinted(1), 5) << "B's name in green";
    const CRect ink = shot.page->InkBox();
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_GT(ink.Height(), shot.page->height / 2) << "rows down most of the page";
    EXPECT_FALSE(doc->engine.m_modified);
}
