// The Table window over a real document: typing values into cells, the row that Enter adds
// on the last row, the edit commands, scrolling by whole cells, the mouse tools and the
// colours a user sees for selections.
#include "tests/views/window/TableViewFixture.h"

#include "core/CxxSentinel.h"
#include "engine/analysis/CjeGraph.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/Clipboard.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

bool SameDoubleBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

class TableView : public TableViewFixture {
protected:
    void Key(UINT key) { view->Editor().GetEdit().SendMessage(WM_KEYDOWN, key, 1); }
    void TypeOver(const std::u16string& text) {
        auto& edit = view->Editor().GetEdit();
        edit.SetSel(0, -1);
        edit.ReplaceSel(u"");
        for (char16_t c : text)
            edit.SendMessage(WM_CHAR, c, 1);
    }
    void PasteOver(const std::u16string& text) {
        auto& edit = view->Editor().GetEdit();
        edit.SetSel(0, -1);
        edit.ReplaceSel(text.c_str());
    }
    std::vector<double> Values(CjeChannel* channel) {
        std::vector<double> values;
        for (int i = 0; i < engine().GetItemCount(); ++i)
            values.push_back(channel->GetValue(i));
        return values;
    }
    bool EditCommandEnabled(UINT id) {
        CTestCmdUI probe;
        probe.m_nID = id;
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe.m_bEnabled != FALSE;
    }
};

} // namespace

TEST_F(TableView, WalkingCellsWithEnterLeavesEveryValueAsItWas) {
    // Thirds show rounded to two decimals: writing the shown text back would change them.
    for (int i = 0; i < 30; ++i)
        a->SetValue(i, i / 3.0);
    const std::vector<double> before = Values(a);
    Forget();
    ASSERT_TRUE(view->BeginEdit(a, 0));
    for (int step = 0; step < 20; ++step)
        Key(VK_RETURN);
    ASSERT_TRUE(view->Editor().IsEditing());
    EXPECT_EQ(view->Editor().GetItem(), 20);
    view->EndEdit();
    const std::vector<double> after = Values(a);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(SameDoubleBits(before[i], after[i])) << "item " << i;
    EXPECT_FALSE(engine().m_modified);
    EXPECT_EQ(doc->Count(CjeHint::ValueEdited), 0);
}

TEST_F(TableView, TextsThatAreNoNumberStoreNothingAndKeepTheEditor) {
    // Put into the box whole, as a paste does (typing refuses most of these characters).
    const std::u16string texts[] = {
        u"e5", u"1e400", u"nan", u"--1", std::u16string(10000, u'7'), std::u16string(10000, u'x')};
    for (const std::u16string& text : texts) {
        const std::string shown(text.begin(), text.begin() + std::min<std::size_t>(text.size(), 8));
        a->SetValue(3, 3.75);
        ASSERT_TRUE(view->BeginEdit(a, 3)) << shown;
        Forget();
        PasteOver(text);
        Key(VK_RETURN);
        EXPECT_TRUE(view->Editor().IsEditing()) << shown;
        EXPECT_EQ(view->Editor().GetItem(), 3) << shown << ": the editor stays on its cell";
        Key(VK_DOWN);
        EXPECT_EQ(view->Editor().GetItem(), 3) << shown;
        int start = -1, end = -1;
        view->Editor().GetEdit().GetSel(start, end);
        EXPECT_EQ(start, 0) << shown << ": the text is selected to be typed over";
        EXPECT_EQ(doc->Count(CjeHint::ValueEdited), 0) << shown;
        // Leaving it another way ends the edit as Escape does: the value it had stays.
        view->EndEdit();
        EXPECT_FALSE(view->Editor().IsEditing()) << shown;
        EXPECT_TRUE(SameDoubleBits(a->GetValue(3), 3.75)) << shown;
        EXPECT_TRUE(SameDoubleBits(a->GetValue(4), 5.0)) << shown << ": the next row untouched";
    }
}

TEST_F(TableView, TypingStoresClearingStoresMissingAndEscapeRestores) {
    ASSERT_TRUE(view->BeginEdit(a, 2));
    TypeOver(u"42.5");
    Key(VK_RETURN);
    EXPECT_EQ(a->GetValue(2), 42.5);
    EXPECT_EQ(view->Editor().GetItem(), 3) << "Enter moves to the next row";
    EXPECT_TRUE(engine().m_modified);

    TypeOver(u"");
    Key(VK_RETURN);
    EXPECT_TRUE(IsMissing(a->GetValue(3))) << "an emptied cell holds no value, not 0";

    TypeOver(u"7");
    Key(VK_ESCAPE);
    EXPECT_FALSE(view->Editor().IsEditing());
    EXPECT_EQ(a->GetValue(4), 5.0) << "Escape keeps the value the cell had";
}

TEST_F(TableView, EnterOnTheLastRowAddsARowAndEditsIt) {
    const int items = engine().GetItemCount();
    ASSERT_TRUE(view->BeginEdit(b, items - 1));
    Forget();
    TypeOver(u"3");
    Key(VK_RETURN);
    EXPECT_EQ(b->GetValue(items - 1), 3.0);
    EXPECT_EQ(engine().GetItemCount(), items + 1);
    EXPECT_EQ(doc->Count(CjeHint::RowAdded), 1);
    ASSERT_TRUE(view->Editor().IsEditing());
    EXPECT_EQ(view->Editor().GetItem(), items);
    EXPECT_EQ(view->Editor().GetOwner(), b);
    // The new row was scrolled into sight: the editor stands over its cell.
    const int row = view->Drawing().RowOfItem(items);
    EXPECT_GE(row, view->Drawing().Layout().GetFirstRow());
    CRect box;
    view->Editor().GetEdit().GetWindowRect(&box);
    view->ScreenToClient(&box);
    EXPECT_EQ(box.top, view->Drawing().CellRect(ColumnOf(b), row).top);
    EXPECT_LT(box.bottom, kHeight);
}

TEST_F(TableView, EditCommandsOnlyWhileACellIsEdited) {
    for (UINT id : {57635u, 57634u, 57637u, 57643u})
        EXPECT_FALSE(EditCommandEnabled(id)) << id;
    ASSERT_TRUE(view->BeginEdit(a, 1));
    for (UINT id : {57635u, 57634u, 57637u, 57643u})
        EXPECT_TRUE(EditCommandEnabled(id)) << id;
}

TEST_F(TableView, EditMenuCommandsWorkInTheCellAndPastedLettersAreNotStored) {
    a->SetValue(1, 2.5);
    ASSERT_TRUE(view->BeginEdit(a, 1));
    CEdit& edit = view->Editor().GetEdit();
    auto command = [&](UINT id) { view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); };
    const std::u16string shown = edit.GetWindowText();
    ASSERT_FALSE(shown.empty());
    // With no text on the clipboard, Paste leaves the selected value where it is.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    command(57637);
    EXPECT_EQ(edit.GetWindowText(), shown);
    command(57634); // Copy
    TypeOver(u"");
    command(57637); // Paste
    EXPECT_EQ(edit.GetWindowText(), shown);
    edit.SetSel(0, -1);
    command(57635); // Cut
    EXPECT_EQ(edit.GetWindowText(), u"");
    command(57643); // Undo
    EXPECT_EQ(edit.GetWindowText(), shown);

    // Letters come in by a paste, where typing refuses them; Enter does not store them, and
    // the cell keeps its value when the edit ends.
    PasteOver(u"abc");
    edit.SetSel(0, -1);
    command(57635);
    TypeOver(shown);
    edit.SetSel(0, -1);
    command(57637);
    EXPECT_EQ(edit.GetWindowText(), u"abc");
    Forget();
    Key(VK_RETURN);
    EXPECT_TRUE(view->Editor().IsEditing());
    EXPECT_EQ(view->Editor().GetItem(), 1);
    view->EndEdit();
    EXPECT_EQ(a->GetValue(1), 2.5);
    EXPECT_EQ(doc->Count(CjeHint::ValueEdited), 0);
}

TEST_F(TableView, ScrollCodesGiveWholeColumnsAndRows) {
    const CdwTableLayout& layout = view->Drawing().Layout();
    auto vscroll = [&](UINT code, int thumb = 0) {
        view->SendMessage(WM_VSCROLL, MAKEWPARAM(code, thumb), 0);
        return layout.GetFirstRow();
    };
    auto hscroll = [&](UINT code) {
        view->SendMessage(WM_HSCROLL, MAKEWPARAM(code, 0), 0);
        return layout.GetFirstColumn();
    };
    const int rows = view->Drawing().GetRowCount();
    EXPECT_EQ(vscroll(SB_LINEDOWN), 1);
    EXPECT_EQ(vscroll(SB_LINEUP), 0);
    EXPECT_EQ(vscroll(SB_LINEUP), 0) << "no row above the first";
    const int page = vscroll(SB_PAGEDOWN);
    EXPECT_GT(page, 5);
    EXPECT_EQ(Table().m_currentRow, page) << "the part keeps the first visible row";
    EXPECT_EQ(vscroll(SB_PAGEUP), 0);
    EXPECT_EQ(vscroll(SB_THUMBTRACK, 5), 5);
    // The last row at the bottom of the window, and no line further.
    const int lastTop = vscroll(SB_BOTTOM);
    const RECT last = view->Drawing().CellRect(1, rows - 1);
    RECT client{};
    view->GetClientRect(&client);
    EXPECT_LE(last.bottom, client.bottom) << "the last row is whole";
    EXPECT_GT(last.bottom + layout.GetRowHeight(), client.bottom) << "no empty row below the last";
    EXPECT_EQ(vscroll(SB_LINEDOWN), lastTop);
    EXPECT_EQ(vscroll(SB_PAGEDOWN), lastTop);
    EXPECT_EQ(vscroll(SB_TOP), 0);

    EXPECT_EQ(hscroll(SB_LINEDOWN), 2);
    EXPECT_EQ(hscroll(SB_LINEDOWN), 3);
    EXPECT_EQ(hscroll(SB_LINEDOWN), 3) << "the last column stays";
    EXPECT_EQ(hscroll(SB_LINEUP), 2);
    EXPECT_EQ(hscroll(SB_LINEUP), 1);
    EXPECT_EQ(hscroll(SB_LINEUP), 1) << "scrolling left stops at column 1";
}

// The wheel scrolls the Table by the desktop's lines a notch (three in the toolkit's
// default), adding up the part notches a fine wheel sends; the keys give the scroll bar's
// codes: a page, a line, and with Ctrl the top and the bottom of the table.
namespace {

class LongTableView : public TableViewFixture {
protected:
    LongTableView() : TableViewFixture(100) {}
};

} // namespace

TEST_F(LongTableView, TheWheelAndTheKeysScrollItAsItsScrollBarDoes) {
    const CdwTableLayout& layout = view->Drawing().Layout();
    auto wheel = [&](int delta) {
        view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(delta))), 0);
        return layout.GetFirstRow();
    };
    auto key = [&](UINT vk, bool control = false) {
        BYTE keys[256] = {};
        keys[VK_CONTROL] = control ? 0x80 : 0;
        SetKeyboardState(keys);
        view->SendMessage(WM_KEYDOWN, vk, 1);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        return layout.GetFirstRow();
    };
    EXPECT_EQ(wheel(-WHEEL_DELTA), 3);
    EXPECT_EQ(wheel(-2 * WHEEL_DELTA), 9);
    EXPECT_EQ(wheel(WHEEL_DELTA), 6);
    EXPECT_EQ(wheel(-WHEEL_DELTA / 2), 6) << "half a notch waits for the other half";
    EXPECT_EQ(wheel(-WHEEL_DELTA / 2), 9);
    EXPECT_EQ(wheel(4 * WHEEL_DELTA), 0);

    RECT client{};
    view->GetClientRect(&client);
    const int rows = view->Drawing().GetRowCount();
    // The row under the window's bottom edge comes to the top.
    const int page = (client.bottom - layout.GetBodyTop()) / layout.GetRowHeight();
    ASSERT_LT(page, rows / 3);
    EXPECT_EQ(key(VK_NEXT), page);
    EXPECT_EQ(key(VK_DOWN), page + 1);
    EXPECT_EQ(key(VK_UP), page);
    EXPECT_EQ(key(VK_PRIOR), 0);
    // The last whole row the window holds is the table's last.
    const int lastTop = rows - page;
    EXPECT_EQ(key(VK_END, true), lastTop);
    EXPECT_EQ(key(VK_DOWN), lastTop);
    EXPECT_EQ(wheel(-WHEEL_DELTA), lastTop);
    EXPECT_EQ(key(VK_HOME, true), 0);
    EXPECT_EQ(layout.GetFirstColumn(), 1);
    EXPECT_EQ(key(VK_END), 0) << "End alone goes to the last column";
    EXPECT_EQ(layout.GetFirstColumn(), view->Drawing().GetColumnCount() - 1);
}

TEST_F(TableView, ScrollingMovesThePaintedCellsAndPaintsTheRest) {
    // After a scroll by a line each way the screen is what a fresh paint of the new
    // position shows: nothing unpainted was moved into sight.
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    Repaint();
    const std::vector<unsigned char> scrolled = Screen()->Bytes();
    view->InvalidateAll();
    Repaint();
    EXPECT_EQ(Screen()->Bytes(), scrolled);
}

TEST_F(TableView, StoredFirstCellBeyondTheTableIsBroughtInside) {
    Table().m_currentColumn = 99;
    Table().m_currentRow = 5000;
    view->OnUpdate(nullptr, HintNumber(CjeHint::None), nullptr);
    Repaint();
    EXPECT_EQ(Table().m_currentColumn, Table().GetColumns().Count() - 1);
    EXPECT_EQ(Table().m_currentRow, view->Drawing().GetRowCount() - 1);
    Table().m_currentColumn = -3;
    Table().m_currentRow = -3;
    view->OnUpdate(nullptr, HintNumber(CjeHint::None), nullptr);
    EXPECT_EQ(Table().m_currentColumn, 1);
    EXPECT_EQ(Table().m_currentRow, 0);
}

TEST_F(TableView, DraggingDownTheRowHeaderAndBackTogglesOnlyTheRowsStillCovered) {
    // Row 5 was selected before: dragging over it and back gives it its state again.
    Rows().items.items[5].Set(CjeTableItem::kMarked, true);
    Press(CellCentre(0, 2));
    for (int row : {3, 4, 5, 6, 5, 4})
        Drag(CellCentre(0, row));
    Release(CellCentre(0, 4));
    EXPECT_EQ(SelectedItems(), (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(TableView, AColumnHeaderClickSelectsItAloneAndASecondDeselects) {
    const POINT headerA = CellCentre(ColumnOf(a), 0);
    const POINT headerB = CellCentre(ColumnOf(b), 0);
    const int headerY = view->Drawing().Layout().GetTableTop() + 3;
    Click(POINT{headerA.x, headerY});
    EXPECT_TRUE(Table().GetColumns().At(ColumnOf(a))->IsSelected());
    Click(POINT{headerB.x, headerY});
    EXPECT_FALSE(Table().GetColumns().At(ColumnOf(a))->IsSelected()) << "one column at a time";
    EXPECT_TRUE(Table().GetColumns().At(ColumnOf(b))->IsSelected());
    Click(POINT{headerB.x, headerY});
    EXPECT_FALSE(Table().GetColumns().At(ColumnOf(b))->IsSelected());
}

TEST_F(TableView, AClickInAnEntryCellStartsItsEdit) {
    Click(CellCentre(ColumnOf(a), 4));
    ASSERT_TRUE(view->Editor().IsEditing());
    EXPECT_EQ(view->Editor().GetOwner(), a);
    EXPECT_EQ(view->Editor().GetItem(), 4);
    // A click elsewhere ends it without a change.
    Click(CellCentre(0, 1));
    EXPECT_FALSE(view->Editor().IsEditing());
    EXPECT_FALSE(engine().m_modified);
}

TEST_F(TableView, ASelectedColumnWithSelectedRowsIsPaintedInTheChannelsColour) {
    a->m_colour = 0x020000FF;
    Table().GetColumns().At(ColumnOf(a))->SetSelected(true);
    for (int item : {1, 2})
        Rows().items.items[static_cast<std::size_t>(item)].Set(CjeTableItem::kMarked, true);
    view->InvalidateAll();
    Repaint();
    const auto s = Screen();
    auto background = [&](int column, int row) {
        const RECT r = view->Drawing().CellRect(column, row);
        return s->At(r.left + 2, r.top + 2);
    };
    EXPECT_EQ(background(ColumnOf(a), 1), RGB(255, 0, 0)) << "selected row in the selected column";
    EXPECT_EQ(background(ColumnOf(a), 2), RGB(255, 0, 0));
    EXPECT_EQ(background(ColumnOf(a), 3), RGB(0, 0, 0)) << "the column's other cells";
    EXPECT_EQ(background(ColumnOf(b), 1), RGB(255, 255, 255)) << "another column stays plain";
    EXPECT_EQ(background(ColumnOf(b), 3), RGB(255, 255, 255));
}

// Later layouts measure only the rows they have not seen and keep the widths of the rest;
// the widths they give are those of a layout that measures every cell again.
TEST_F(TableView, LayoutsThatReuseMeasuredWidthsEqualAFullMeasure) {
    Surface surface(kWidth, kHeight);
    const RECT area{0, 0, kWidth, kHeight};
    auto widths = [](const CdwTable& drawing) {
        std::vector<int> w;
        for (int c = 0; c < drawing.Layout().GetColumnCount(); ++c)
            w.push_back(drawing.Layout().ColumnWidth(c));
        return w;
    };
    auto fullMeasure = [&] {
        CdwTable fresh;
        fresh.Bind(&Table(), &Rows(), &Table().GetColumns(), &Cursor());
        EXPECT_TRUE(fresh.MeasureOnScreen(&surface.dc, area));
        return widths(fresh);
    };
    CdwTable kept;
    kept.Bind(&Table(), &Rows(), &Table().GetColumns(), &Cursor());
    ASSERT_TRUE(kept.MeasureOnScreen(&surface.dc, area));
    const int columns = kept.GetColumnCount();
    EXPECT_EQ(kept.GetMeasuredCells(), 30LL * columns) << "every row of every column, the row header's too";
    EXPECT_EQ(widths(kept), fullMeasure());

    // Rows appended, one of them wider than anything before: only they are measured.
    SetItems(40);
    for (int i = 30; i < 40; ++i) {
        a->SetValue(i, 1.25 * i);
        b->SetValue(i, i == 35 ? -123456789.5 : 3.0);
    }
    kept.InvalidateMetrics();
    ASSERT_TRUE(kept.MeasureOnScreen(&surface.dc, area));
    EXPECT_EQ(kept.GetMeasuredCells(), 10LL * columns);
    EXPECT_EQ(widths(kept), fullMeasure());

    // A value changed above the rows seen: the channel's widths are forgotten and measured
    // again, and the column shrinks back when the wide value goes.
    b->SetValue(35, 1.0);
    kept.ForgetMeasuredWidths(b);
    kept.InvalidateMetrics();
    ASSERT_TRUE(kept.MeasureOnScreen(&surface.dc, area));
    EXPECT_EQ(kept.GetMeasuredCells(), 40LL);
    EXPECT_EQ(widths(kept), fullMeasure());

    // Rows removed: the kept widths counted rows that are gone and are not trusted.
    SetItems(20);
    kept.InvalidateMetrics();
    ASSERT_TRUE(kept.MeasureOnScreen(&surface.dc, area));
    EXPECT_EQ(widths(kept), fullMeasure());
}

namespace {

// Widths summed from per-character advances, as the DC's measurer does: figures of one width
// (as table fonts have) or of different widths, the sign and separator narrower, the rest
// wider.
class AdvanceMeasurer : public CdwTableMeasurer {
public:
    explicit AdvanceMeasurer(bool evenFigures) : m_evenFigures(evenFigures) {}
    CdwTableFontMetrics Metrics() override { return {16, 7, 12, 7}; }
    int TextWidth(const CxxTString& text) override { return Sum(text); }
    int UnitWidth(const CxxTString& units) override { return Sum(units); }
    int ValueWidth(const CxxTString& text) override { return Sum(text); }

private:
    int Sum(const CxxTString& text) const {
        int width = 0;
        for (char16_t c : text) {
            if (c >= u'0' && c <= u'9')
                width += m_evenFigures ? 7 : 4 + (c - u'0') % 5;
            else if (c == u'-')
                width += 4;
            else if (c == u'.')
                width += 3;
            else
                width += 9;
        }
        return width;
    }
    bool m_evenFigures;
};

} // namespace

// A column is as wide as the widest text of its rows, found there by wording and measuring
// every cell: the fitted width from the values' extremes must equal it, whatever the values
// (signs, no data, many decimals, values too large for their decimals or for the plain form,
// values that are no numbers) and with the heading wider than every value.
TEST_F(TableView, FittedColumnsAreAsWideAsTheirWidestCellMeasuredCellByCell) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int decimals;
        std::vector<double> values;
        const char16_t* name = u"A";
        bool hideSome = false;
    };
    const Case cases[] = {
        {"negative and missing", 2, {3.0, -12.5, kMissingValue, -0.004, 7.777, kFailedValue}},
        {"rounded up to another digit", 2, {9.996, 0.5, -9.996}},
        {"only small negatives", 1, {-0.01, -0.04}},
        {"negative zero", 2, {-0.0, 1.0}},
        {"many decimals", 8, {0.123456789, -3.5, 12.25, 0.0}},
        {"decimals given up for the field", 2, {1234567.891, 0.5, -98765.4321}},
        {"beyond the plain form", 2, {123456789012.0, 5.0, -7.0}},
        {"no numbers", 2, {nan, -nan, inf, -inf, 2.5}},
        {"no data at all", 3, {kMissingValue, kMissingValue}},
        {"heading wider", 1, {1.0, 2.0}, u"A heading wider than its numbers"},
        {"the widest value on a hidden row", 2, {1.0, -123456.75, 2.0}, u"A", true},
    };
    Surface surface(kWidth, kHeight);
    const RECT area{0, 0, kWidth, kHeight};
    for (bool evenFigures : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (evenFigures ? "" : ", figures of different widths"));
            a->m_decimals = c.decimals;
            a->SetName(c.name);
            for (int i = 0; i < engine().GetItemCount(); ++i)
                a->SetValue(i, c.values[static_cast<std::size_t>(i) % c.values.size()]);
            // Marked rows stay on show; the hidden ones hold the widest value.
            for (int i = 0; i < Rows().items.Count(); ++i)
                Rows().items.items[static_cast<std::size_t>(i)].Set(CjeTableItem::kMarked, i % 3 != 1);
            Rows().SetRowFilter(c.hideSome ? 1 : 0);
            AdvanceMeasurer measurer(evenFigures);
            CdwTable fitted;
            fitted.SetMeasurer(&measurer);
            fitted.Bind(&Table(), &Rows(), &Table().GetColumns(), &Cursor());
            ASSERT_TRUE(fitted.MeasureOnScreen(&surface.dc, area));
            int widest = std::max(measurer.TextWidth(a->GetName()), measurer.UnitWidth(a->GetUnits()));
            CxxTString text;
            for (int row = 0; row < fitted.GetRowCount(); ++row)
                widest = std::max(
                    widest, measurer.ValueWidth(a->GetValueTextOrEmpty(fitted.ItemIndexAtRow(row), text)));
            const int expected = widest + 2 * fitted.Layout().GetInset();
            const int width = fitted.Layout().ColumnWidth(ColumnOf(a));
            if (evenFigures)
                EXPECT_EQ(width, expected);
            else
                EXPECT_GE(width, expected) << "no text is cut";
        }
    }
    Rows().SetRowFilter(0);
}

// A long column is fitted from the extremes its store keeps per block of 256 items, where a
// block lies on one side of zero and holds only numbers, and from the values elsewhere: the
// width must still be the widest cell's, wherever the widest value sits, and values changed
// after a fit count in the next one.
TEST_F(TableView, LongColumnsFitFromTheirBlocksAsWideAsTheirWidestCell) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        int items;
        // Item and value of the few items that differ from the block's plain value.
        std::vector<std::pair<int, double>> values;
    };
    // Plain values: blocks 0 and 2 hold 1.5, blocks 1 and 3 hold -2.25.
    Case cases[] = {
        {"widest in plain blocks", 1024, {{300, 98765.25}, {700, -4321.5}}},
        {"widest beside zero in a block across it",
         1024,
         {{10, -7654.125}, {11, 0.0}, {12, -0.5}, {600, -0.0}}},
        {"a block of zeros of both signs", 1024, {{256, 0.0}, {257, -0.0}, {258, 12345.5}}},
        {"an infinity, a NaN and marks in their blocks",
         1024,
         {{5, inf}, {6, 77777.5}, {260, nan}, {261, -88888.25}, {520, kMissingValue}, {521, kFailedValue}}},
        {"widest in the last, partial block", 1000, {{999, -123456.5}, {998, 654321.25}}},
        {"only an infinity beside small numbers", 1024, {{5, -inf}}},
        {"a block of nothing but missing values, marks of both kinds in the next", 1024, {}},
    };
    Surface surface(kWidth, kHeight);
    const RECT area{0, 0, kWidth, kHeight};
    AdvanceMeasurer measurer(true);
    auto cellByCell = [&](CdwTable& fitted) {
        int widest = std::max(measurer.TextWidth(a->GetName()), measurer.UnitWidth(a->GetUnits()));
        CxxTString text;
        for (int row = 0; row < fitted.GetRowCount(); ++row)
            widest = std::max(widest,
                              measurer.ValueWidth(a->GetValueTextOrEmpty(fitted.ItemIndexAtRow(row), text)));
        return widest + 2 * fitted.Layout().GetInset();
    };
    auto fit = [&](CdwTable& fitted) {
        fitted.SetMeasurer(&measurer);
        fitted.Bind(&Table(), &Rows(), &Table().GetColumns(), &Cursor());
        return fitted.MeasureOnScreen(&surface.dc, area);
    };
    // A block that has recorded nothing, as a channel added late holds, and a wide value
    // after it.
    std::vector<std::pair<int, double>>& unrecorded = cases[std::size(cases) - 1].values;
    for (int item = 256; item < 512; ++item)
        unrecorded.emplace_back(item, kMissingValue);
    unrecorded.insert(unrecorded.end(), {{520, kFailedValue}, {521, kMissingValue}, {700, -54321.5}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetItems(c.items);
        a->m_decimals = 2;
        for (int i = 0; i < c.items; ++i)
            a->SetValue(i, (i / 256) % 2 == 0 ? 1.5 : -2.25);
        for (const auto& [item, value] : c.values)
            a->SetValue(item, value);
        CdwTable fitted;
        ASSERT_TRUE(fit(fitted));
        EXPECT_EQ(fitted.Layout().ColumnWidth(ColumnOf(a)), cellByCell(fitted));

        // The wide values written over with plain ones after the fit: the column narrows.
        for (const auto& [item, value] : c.values)
            a->SetValue(item, (item / 256) % 2 == 0 ? 1.5 : -2.25);
        CdwTable refitted;
        ASSERT_TRUE(fit(refitted));
        EXPECT_EQ(refitted.Layout().ColumnWidth(ColumnOf(a)), cellByCell(refitted));
        EXPECT_LT(refitted.Layout().ColumnWidth(ColumnOf(a)), fitted.Layout().ColumnWidth(ColumnOf(a)));
    }
}

// Fitting a long column words a few texts, not every cell.
TEST_F(TableView, FittingALongColumnWordsAFewTextsNotEveryCell) {
    SetItems(20000);
    for (int i = 0; i < 20000; ++i) {
        a->SetValue(i, std::sin(i * 0.01) * 1000);
        b->SetValue(i, i % 7 == 0 ? kMissingValue : i * 0.25);
    }
    Surface surface(kWidth, kHeight);
    CdwTable fitted;
    fitted.Bind(&Table(), &Rows(), &Table().GetColumns(), &Cursor());
    ASSERT_TRUE(fitted.MeasureOnScreen(&surface.dc, RECT{0, 0, kWidth, kHeight}));
    EXPECT_EQ(fitted.GetMeasuredCells(), 20000LL * fitted.GetColumnCount());
    // Each side of zero a value's text and zero's, the nearest and the farthest.
    EXPECT_LE(fitted.GetWordedTexts(), 6LL * fitted.GetColumnCount());
}

// A cursor move repaints the rows whose highlight changes and leaves the others alone.
TEST_F(TableView, ACursorMoveInvalidatesOnlyTheRowsWhoseHighlightChanges) {
    auto& graph = static_cast<CjeGraph&>(engine().GetGraph());
    graph.GetParams().x = {Time(), Time(), Time()};
    graph.GetParams().left = {a, b, nullptr};
    graph.GetParams().activePane = 0;
    Time()->ResetOrder();
    CjeCursor& cursor = Cursor();
    cursor.toolMode = kToolCursor;
    cursor.shown = true;
    cursor.position.xChannel = Time();
    cursor.position.readChannel = a;
    // An item, or half way to the next one (which highlights both).
    auto at = [&](int item, bool between) {
        CjeCursorPosition p = cursor.position;
        p.item = item;
        p.x = between ? (Time()->GetValue(item) + Time()->GetValue(item + 1)) / 2 : Time()->GetValue(item);
        return p;
    };
    struct Case {
        int fromItem;
        bool fromBetween;
        int toItem;
        bool toBetween;
        std::vector<int> repainted;
    };
    const Case cases[] = {
        {3, false, 8, false, {3, 8}},
        {3, false, 4, false, {3, 4}},
        {2, true, 9, true, {2, 3, 9, 10}},
        // Half way 4-5 to half way 5-6: row 5 stays lit but holds the new position's item.
        {4, true, 5, true, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromItem << " -> " << c.toItem);
        cursor.position = at(c.fromItem, c.fromBetween);
        view->InvalidateAll();
        Repaint();
        CRect waiting;
        ASSERT_FALSE(view->GetUpdateRect(&waiting));
        ASSERT_TRUE(cursor.SetPosition(at(c.toItem, c.toBetween)));
        CRgn region;
        region.CreateRectRgn(0, 0, 0, 0);
        view->GetUpdateRgn(&region);
        std::vector<int> repainted;
        for (int row = 0; row < 12; ++row) {
            const POINT centre = CellCentre(ColumnOf(b), row);
            const POINT header = CellCentre(0, row);
            const bool body = region.PtInRegion(centre) != FALSE;
            EXPECT_EQ(region.PtInRegion(header) != FALSE, body) << "the row header goes with its row " << row;
            if (body)
                repainted.push_back(row);
        }
        EXPECT_EQ(repainted, c.repainted);
        RECT headers = view->Drawing().Layout().GetColumnHeaderRect();
        EXPECT_FALSE(region.RectInRegion(&headers)) << "the column headers stay";
    }
}

// Holding the pointer on the last visible row while dragging down the row header keeps
// scrolling and selecting, one idle tick at a time.
POINT g_tablePointer{};
bool TablePointerForTest(CtTable::PointerState& state) {
    state.screen = g_tablePointer;
    return true;
}

TEST_F(TableView, HoldingThePointerOnTheLastRowWhileDraggingKeepsScrollingAndSelecting) {
    SetItems(60);
    view->OnUpdate(nullptr, HintNumber(CjeHint::None), nullptr);
    Repaint();
    CtTable::SetPointerSource(&TablePointerForTest);
    const CdwTableLayout& layout = view->Drawing().Layout();
    Press(CellCentre(0, 2));
    // The last row wholly in sight.
    int last = layout.GetFirstRow();
    while (view->Drawing().CellRect(0, last + 1).bottom <= kHeight)
        ++last;
    const POINT hold = CellCentre(0, last);
    Drag(hold);
    const int firstAfterDrag = layout.GetFirstRow();
    POINT onScreen = hold;
    view->ClientToScreen(&onScreen);
    g_tablePointer = onScreen;
    int top = firstAfterDrag;
    for (int tick = 0; tick < 5; ++tick) {
        view->OnUpdate(nullptr, HintNumber(CjeHint::IdleTick), nullptr);
        EXPECT_GT(layout.GetFirstRow(), top) << "tick " << tick;
        top = layout.GetFirstRow();
    }
    // Every row from the press down to the one under the pointer now is selected.
    const int under = view->Drawing().RowAtY(hold.y);
    Release(hold);
    std::vector<int> expected;
    for (int row = 2; row <= under; ++row)
        expected.push_back(view->Drawing().ItemIndexAtRow(row));
    EXPECT_EQ(SelectedItems(), expected);
    EXPECT_GE(under, last + 5);
}

// While a logger runs, a column header's double click (the channel's editor) and right click
// (its menu) would interrupt the recording and do nothing; the row header still selects.
TEST_F(TableView, WhileALoggerRunsHeaderDoubleAndRightClicksDoNothingButRowsSelect) {
    int edits = 0;
    doc->seams.dialogs.variableEditor = [&](CjeVariableEditRequest&) {
        ++edits;
        return false;
    };
    engine().SelectLogger();
    CjeLoggerPart* logger = engine().GetActiveLogger();
    ASSERT_NE(logger, nullptr);
    const POINT header{CellCentre(ColumnOf(a), 0).x, view->Drawing().Layout().GetTableTop() + 3};
    auto clickHeaderTwiceAndRight = [&] {
        Click(header);
        view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(header.x, header.y));
        Release(header);
        view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(header.x, header.y));
        view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(header.x, header.y));
    };

    logger->m_state = CjeLoggerState::Running;
    clickHeaderTwiceAndRight();
    EXPECT_EQ(edits, 0) << "no editor while logging";
    EXPECT_EQ(engine().GetContextChannel(), nullptr) << "no column menu while logging";
    Click(CellCentre(0, 3));
    EXPECT_EQ(SelectedItems(), (std::vector<int>{view->Drawing().ItemIndexAtRow(3)}));

    // The same clicks with the logger stopped reach the editor and the column's menu.
    logger->m_state = CjeLoggerState::Idle;
    clickHeaderTwiceAndRight();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(engine().GetContextChannel(), a);
    doc->seams.dialogs.variableEditor = nullptr;
}

// With the cursor shown, pressing in one cell and moving into another turns the cursor into
// the zoom rectangle, or the zone rectangle when zones are on, starting in the pressed cell.
TEST_F(TableView, MovingFromThePressedCellSwitchesTheCursorToZoomOrZone) {
    auto& graph = static_cast<CjeGraph&>(engine().GetGraph());
    graph.GetParams().x = {Time(), Time(), Time()};
    graph.GetParams().left = {a, b, nullptr};
    graph.GetParams().activePane = 0;
    Time()->ResetOrder();
    for (const bool zone : {false, true}) {
        SCOPED_TRACE(zone ? "zones on" : "zones off");
        engine().GetSys()->m_zoneActive = zone;
        CjeCursor& cursor = Cursor();
        cursor.SetToolMode(kToolCursor);
        ASSERT_TRUE(cursor.shown);
        // The time column takes no typed values: the press goes to the cursor.
        const int time = ColumnOf(Time());
        ASSERT_GT(time, 0);
        Press(CellCentre(time, 3));
        EXPECT_EQ(cursor.toolMode, kToolCursor) << "a press alone keeps the cursor";
        Drag(CellCentre(time, 3));
        EXPECT_EQ(cursor.toolMode, kToolCursor) << "moving inside the pressed cell keeps it";
        Drag(CellCentre(time, 7));
        EXPECT_EQ(cursor.toolMode, zone ? kToolZone : kToolZoom);
        EXPECT_TRUE(cursor.dragging);
        EXPECT_EQ(cursor.position.anchorItem, view->Drawing().ItemIndexAtRow(3));
        Release(CellCentre(time, 7));
        EXPECT_FALSE(cursor.dragging);
    }
}

// Rows recorded while logging: a new last row that falls out of sight becomes the top row;
// rows that come in sight repaint themselves and nothing else.
TEST_F(TableView, RowsAddedWhileLoggingScrollOrRepaintOnlyThemselves) {
    CjeUpdate& throttle = Table().GetUpdate();
    auto record = [&](int from, int to) {
        SetItems(to);
        for (int i = from; i < to; ++i) {
            a->SetValue(i, 1.25 * i);
            b->SetValue(i, 100.0 - 0.5 * i);
        }
        throttle.Init(100, 1, true);
        view->OnUpdate(nullptr, HintNumber(CjeHint::RunningTick), nullptr);
    };
    SetItems(5);
    view->OnUpdate(nullptr, HintNumber(CjeHint::None), nullptr);
    Repaint();
    CRect waiting;
    ASSERT_FALSE(view->GetUpdateRect(&waiting));

    record(5, 7);
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    view->GetUpdateRgn(&region);
    for (int row = 0; row < 9; ++row) {
        const bool expected = row == 5 || row == 6;
        EXPECT_EQ(region.PtInRegion(CellCentre(ColumnOf(b), row)) != FALSE, expected) << "row " << row;
    }
    EXPECT_EQ(Table().m_currentRow, 0);
    Repaint();

    // Rows beyond the window: the newest becomes the first row shown.
    const CdwTableLayout& layout = view->Drawing().Layout();
    const int whole = (kHeight - layout.GetBodyTop()) / layout.GetRowHeight();
    record(7, whole + 10);
    Repaint();
    EXPECT_EQ(Table().m_currentRow, whole + 9);
    EXPECT_EQ(view->Drawing().RowAtY(layout.GetBodyTop() + 1), whole + 9);
    // What the screen shows is what a fresh paint gives.
    const std::vector<unsigned char> shown = Screen()->Bytes();
    view->InvalidateAll();
    Repaint();
    EXPECT_EQ(Screen()->Bytes(), shown);
}

// A scroll bar that comes or goes with a paint changes the client area under the table: the
// bars settle before the table is drawn, which it is once, and what shows is what a fresh
// paint of the settled window shows.
namespace {

class DrawCountingTable : public CvTable {
public:
    void OnDraw(CDC* pDC) override {
        ++draws;
        CvTable::OnDraw(pDC);
    }
    int draws = 0;
};

class CountedTableView : public ColumnViewFixture<DrawCountingTable> {
protected:
    CountedTableView() : ColumnViewFixture(100, u"table view tests") {
        for (int i = 0; i < 100; ++i) {
            a->SetValue(i, 1.25 * i);
            b->SetValue(i, 100.0 - 0.5 * i);
        }
    }
    bool HasBar(DWORD bar) { return (view->GetStyle() & bar) != 0; }
    // Paints until nothing is left invalid (the window is out of sight: what a paint
    // invalidates waits for the next one), a few rounds at most.
    void PaintAll() {
        CRect waiting;
        for (int round = 0; round < 4 && view->GetUpdateRect(&waiting); ++round)
            Repaint();
    }
};

} // namespace

TEST_F(CountedTableView, APaintThatBringsOrTakesAScrollBarDrawsTheTableOnce) {
    // Made with both bars, as every Table window is: its columns fit, so the first paint
    // takes the horizontal one away.
    Open();
    PaintAll();
    EXPECT_EQ(view->draws, 1);
    EXPECT_FALSE(HasBar(WS_HSCROLL));
    EXPECT_TRUE(HasBar(WS_VSCROLL));

    // Too narrow for its columns, the horizontal bar comes back; wide again, it goes, and the
    // uncovered strip is painted with the rest.
    const struct {
        int width;
        bool bar;
    } sizes[] = {{120, true}, {kWidth, false}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        view->draws = 0;
        view->MoveWindow(0, 0, size.width, kHeight);
        PaintAll();
        EXPECT_EQ(view->draws, 1);
        EXPECT_EQ(HasBar(WS_HSCROLL), size.bar);
        const std::vector<unsigned char> shown = Screen()->Bytes();
        view->InvalidateAll();
        PaintAll();
        EXPECT_EQ(Screen()->Bytes(), shown);
    }
}
