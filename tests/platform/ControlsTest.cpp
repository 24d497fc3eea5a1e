// Controls made with Create: owner-drawn lists, tabs, list views, tips, and the common
// dialogs answered through their hooks.
#include "platform/qt/WindowTestSupport.h"

#include "platform/docview/CPrintInfo.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/windows/Clipboard.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

// A parent that draws owner-drawn items itself and records the notifications it gets.
class Parent : public CWnd {
public:
    std::vector<std::pair<UINT, UINT>> commands; // (id, code)
    std::vector<UINT> notes;                     // WM_NOTIFY codes
    std::vector<UINT> measured, drawn;           // item ids
    bool refuseTabChange = false;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.emplace_back(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
        return CWnd::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        notes.push_back(header->code);
        if (header->code == TCN_SELCHANGING && refuseTabChange) {
            *pResult = TRUE;
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
    void OnMeasureItem(int, MEASUREITEMSTRUCT* mis) override {
        measured.push_back(mis->itemID);
        mis->itemHeight = 30;
    }
    void OnDrawItem(int id, DRAWITEMSTRUCT* dis) override {
        if (dis->CtlType != ODT_LISTBOX) {
            CWnd::OnDrawItem(id, dis);
            return;
        }
        drawn.push_back(dis->itemID);
        // The item's colour comes from its data, drawn where the item lies.
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(dis->itemData));
        FillRect(dis->hDC, &dis->rcItem, brush);
        DeleteObject(brush);
    }
    std::vector<std::pair<UINT, HWND>> scrolls; // (code, bar)
    void OnHScroll(UINT code, UINT, CScrollBar* bar) override {
        scrolls.emplace_back(code, bar ? bar->m_hWnd : nullptr);
    }
    int Count(UINT code) const {
        int n = 0;
        for (UINT c : notes)
            n += c == code;
        return n;
    }
};

} // namespace

TEST(Controls, OwnerDrawnListMeasuresAndDrawsThroughTheParent) {
    Parent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 200, 200));
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, RECT{10, 10, 150, 150},
                            &parent, 7));
    list.AddString(reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(RGB(0, 0, 255))));
    list.AddString(reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(RGB(0, 255, 0))));
    EXPECT_EQ(list.GetItemData(1), static_cast<DWORD_PTR>(RGB(0, 255, 0)));
    // The list lays its items out when the loop runs.
    QImage shot;
    EXPECT_TRUE(RunUntil([&] {
        shot = WidgetOfWnd(list)->grab().toImage();
        return parent.drawn.size() >= 2;
    }));
    EXPECT_FALSE(parent.measured.empty());
    EXPECT_EQ(list.GetItemHeight(0), 30);
    RECT second;
    list.GetItemRect(1, &second);
    EXPECT_EQ(second.bottom - second.top, 30);
    QColor at = shot.pixelColor((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    EXPECT_EQ(at, QColor(0, 255, 0));
}

namespace {

// Colours its static texts as a link: red ink, on yellow or on its own background.
class ColouringParent : public CWnd {
public:
    HBRUSH answer = nullptr;
    int asked = 0;
    HWND askedFor = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CTLCOLORSTATIC && answer) {
            ++asked;
            askedFor = reinterpret_cast<HWND>(lParam);
            SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
            return reinterpret_cast<LRESULT>(answer);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

int CountPixels(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace

TEST(Controls, StaticTextTakesTheColoursItsParentGives) {
    ColouringParent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 200, 100));
    CStatic text;
    ASSERT_TRUE(
        text.Create(u"WWWW MMMM", WS_CHILD | WS_VISIBLE | SS_LEFT, RECT{10, 10, 190, 40}, &parent, 9));
    const QColor red(255, 0, 0), yellow(255, 255, 0);

    // No answer: the standard look.
    QImage plain = WidgetOfWnd(text)->grab().toImage();
    EXPECT_EQ(CountPixels(plain, red), 0);
    EXPECT_EQ(CountPixels(plain, yellow), 0);

    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
    parent.answer = brush;
    QImage solid = WidgetOfWnd(text)->grab().toImage();
    EXPECT_GT(parent.asked, 0);
    EXPECT_EQ(parent.askedFor, text.m_hWnd);
    EXPECT_GT(CountPixels(solid, yellow), solid.width() * solid.height() / 2);
    EXPECT_GT(CountPixels(solid, red), 5) << "the ink the parent set";

    // A hollow brush leaves the background alone and still takes the ink.
    parent.answer = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    QImage hollow = WidgetOfWnd(text)->grab().toImage();
    EXPECT_EQ(CountPixels(hollow, yellow), 0);
    EXPECT_GT(CountPixels(hollow, red), 5);

    // A disabled text stays grey whatever the parent says.
    text.EnableWindow(FALSE);
    QImage disabled = WidgetOfWnd(text)->grab().toImage();
    EXPECT_EQ(CountPixels(disabled, red), 0);
    parent.answer = nullptr;
    DeleteObject(brush);
}

TEST(Controls, ScrollBarReportsAndKeepsTheProgramsPosition) {
    Parent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 200, 100));
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, RECT{0, 0, 160, 16}, &parent, 12));
    bar.SetScrollRange(0, 10);
    bar.SetScrollPos(3);
    auto* widget = WidgetOfWnd(bar);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() - 4, 8));
    ASSERT_FALSE(parent.scrolls.empty());
    EXPECT_EQ(parent.scrolls.front().first, SB_LINEDOWN);
    EXPECT_EQ(parent.scrolls.front().second, bar.m_hWnd);
    EXPECT_EQ(bar.GetScrollPos(), 3); // the program moves it, not the click
    bar.SetScrollPos(50);
    EXPECT_EQ(bar.GetScrollPos(), 10);
}

// A progress bar moved once per recorded item keeps the program's exact position, and draws
// at every position what a bar set to that position draws.
TEST(Controls, ProgressBarKeepsEveryPositionAndDrawsIt) {
    Parent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 200, 100));
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 160, 16}, &parent, 14));
    constexpr int kHigh = 100000;
    bar.SetRange32(0, kHigh);
    auto* widget = WidgetOfWnd(bar);
    QProgressBar reference(widget->parentWidget());
    reference.setTextVisible(false);
    reference.setGeometry(0, 40, widget->width(), widget->height());
    reference.setRange(0, kHigh);
    auto drawnAlike = [&](int pos) {
        reference.setValue(pos);
        return widget->grab().toImage() == reference.grab().toImage();
    };
    int wrong = -1;
    for (int pos = 0; pos <= kHigh; ++pos) {
        bar.SetPos(pos);
        if (wrong < 0 && bar.GetPos() != pos)
            wrong = pos;
        if (wrong < 0 && (pos % 997 == 0 || pos == kHigh) && !drawnAlike(pos))
            wrong = pos;
    }
    EXPECT_EQ(wrong, -1);
    // Backwards, and at a new size, the same.
    bar.SetPos(31234);
    EXPECT_EQ(bar.GetPos(), 31234);
    EXPECT_TRUE(drawnAlike(31234));
    bar.SetPos(31240);
    widget->resize(90, widget->height());
    reference.resize(90, widget->height());
    EXPECT_TRUE(drawnAlike(31240));
}

TEST(Controls, MultipleSelectionListsCountTheirSelections) {
    Parent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 200, 200));
    CListBox list;
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_SORT, RECT{0, 0, 150, 150}, &parent, 13));
    for (const char16_t* t : {u"pear", u"Apple", u"fig"})
        list.AddString(t);
    std::u16string first;
    list.GetText(0, first);
    EXPECT_EQ(first, u"Apple");
    EXPECT_EQ(list.SetCurSel(1), LB_ERR); // not for multiple selection
    list.SetSel(0);
    list.SetSel(2);
    EXPECT_EQ(list.GetSelCount(), 2);
    int chosen[3] = {};
    EXPECT_EQ(list.GetSelItems(3, chosen), 2);
    EXPECT_EQ(chosen[1], 2);
    EXPECT_EQ(list.FindString(-1, u"F"), 1);
    EXPECT_EQ(list.FindStringExact(-1, u"PEAR"), 2);
    list.SetSel(-1, FALSE);
    EXPECT_EQ(list.GetSelCount(), 0);
}

TEST(Controls, TabsAskBeforeTheyChange) {
    Parent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 300, 200));
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &parent, 8));
    tabs.InsertItem(0, u"One");
    tabs.InsertItem(1, u"Two");
    TCITEMW item;
    item.mask = TCIF_PARAM;
    item.lParam = 55;
    tabs.SetItem(1, &item);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    tabs.SetCurSel(0);
    EXPECT_TRUE(parent.notes.empty()); // the program's change tells nothing

    auto* bar = WidgetOfWnd(tabs)->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    parent.refuseTabChange = true;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(parent.Count(TCN_SELCHANGE), 0);
    parent.refuseTabChange = false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(parent.Count(TCN_SELCHANGE), 1);
    TCITEMW back;
    back.mask = TCIF_PARAM;
    ASSERT_TRUE(tabs.GetItem(1, &back));
    EXPECT_EQ(back.lParam, 55);

    // The page area lies under the tabs, inside the frame.
    RECT page{0, 0, 300, 200};
    tabs.AdjustRect(FALSE, &page);
    EXPECT_GT(page.top, 10);
    tabs.AdjustRect(TRUE, &page);
    EXPECT_EQ(page.top, 0);
}

TEST(Controls, ListViewReportsColumnsItemsAndSelection) {
    Parent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 300, 200));
    CListCtrl view;
    ASSERT_TRUE(
        view.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, RECT{0, 0, 300, 200}, &parent, 9));
    view.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    view.InsertColumn(1, u"Unit", LVCFMT_LEFT, 60);
    EXPECT_EQ(view.InsertItem(0, u"Light"), 0);
    EXPECT_EQ(view.InsertItem(1, u"Sound"), 1);
    view.SetItemText(1, 1, u"dB");
    view.SetItemData(1, 1234);
    EXPECT_EQ(view.GetItemText(1, 1), u"dB");
    EXPECT_EQ(view.GetItemData(1), 1234u);
    EXPECT_EQ(view.GetColumnWidth(0), 100);

    view.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(view.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(parent.Count(LVN_ITEMCHANGED), 0);

    auto* tree = static_cast<QTreeWidget*>(WidgetOfWnd(view));
    QRect row = tree->visualItemRect(tree->topLevelItem(1));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(view.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(view.GetSelectedCount(), 1u);
    EXPECT_GE(parent.Count(LVN_ITEMCHANGED), 2); // one item lost the selection, one gained it
    EXPECT_EQ(parent.Count(NM_CLICK), 1);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(parent.Count(NM_DBLCLK), 1);

    view.DeleteItem(0);
    EXPECT_EQ(view.GetItemCount(), 1);
    EXPECT_EQ(view.GetItemText(0, 0), u"Sound");
}

// A report list's client area is what its columns may fill: inside its frame and beside the
// upright scroll bar its rows call for. Columns sized to it before the list is laid out show
// no sideways bar once it is; columns wider than it do.
TEST(Controls, ListViewColumnsSizedToTheClientAreaShowNoSidewaysBar) {
    struct Case {
        const char* what;
        int rows;
        int wider;
        bool sideways;
    };
    const Case cases[] = {
        {"rows that fit", 2, 0, false},
        {"rows past the bottom", 40, 0, false},
        {"columns wider than the client", 40, 20, true},
    };
    for (const Case& c : cases) {
        Parent parent;
        ASSERT_TRUE(MakeTopLevel(parent, 300, 200));
        CListCtrl view;
        ASSERT_TRUE(
            view.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, RECT{10, 10, 250, 160}, &parent, 9));
        view.InsertColumn(0, u"Name");
        view.InsertColumn(1, u"Units");
        for (int k = 0; k < c.rows; ++k)
            view.InsertItem(k, u"Row");
        RECT client{};
        view.GetClientRect(&client);
        const int width = client.right - client.left;
        view.SetColumnWidth(0, width / 2);
        view.SetColumnWidth(1, width - width / 2 + c.wider);
        auto* tree = static_cast<QTreeWidget*>(WidgetOfWnd(view));
        const bool upright = c.rows > 10;
        RunUntil([&] { return tree->verticalScrollBar()->isVisible() == upright; });
        QCoreApplication::processEvents();
        EXPECT_LT(width, 240 - (upright ? tree->verticalScrollBar()->width() : 0)) << c.what << ": the frame";
        EXPECT_EQ(tree->horizontalScrollBar()->isVisible(), c.sideways) << c.what;
        EXPECT_EQ(tree->verticalScrollBar()->isVisible(), upright) << c.what;
        if (!c.sideways) {
            EXPECT_EQ(tree->viewport()->width(), width) << c.what << ": the columns fill the rows' width";
        }
    }
}

TEST(Controls, ToolTipsFollowTheirTools) {
    Parent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 200, 100));
    CButton button;
    ASSERT_TRUE(button.Create(u"Go", WS_CHILD | WS_VISIBLE, RECT{5, 5, 60, 30}, &parent, 11));
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&parent));
    ASSERT_TRUE(tips.AddTool(&button, u"Starts the recording"));
    EXPECT_EQ(tips.GetToolCount(), 1);
    EXPECT_EQ(WidgetOfWnd(button)->toolTip(), QStringLiteral("Starts the recording"));
    tips.UpdateTipText(u"Stops it", &button);
    EXPECT_EQ(tips.GetToolText(&button), u"Stops it");
    tips.Activate(FALSE);
    EXPECT_TRUE(WidgetOfWnd(button)->toolTip().isEmpty());
    tips.DelTool(&button);
    EXPECT_EQ(tips.GetToolCount(), 0);
}

TEST(CommonDialogs, HooksAnswerAndTheResultsComeBack) {
    EnsureTestApplication();
    // Colour: the chosen colour, and the custom colours kept for the next run.
    ColorDialogHook previousColor = SetColorDialogHook([](CHOOSECOLORW& cc) -> INT_PTR {
        EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
        cc.lpCustColors[0] = RGB(9, 9, 9);
        cc.rgbResult = RGB(200, 100, 50);
        return IDOK;
    });
    CColorDialog colour(RGB(1, 2, 3));
    EXPECT_EQ(colour.DoModal(), IDOK);
    EXPECT_EQ(colour.GetColor(), RGB(200, 100, 50));
    EXPECT_EQ(CColorDialog::GetSavedCustomColors()[0], RGB(9, 9, 9));
    SetColorDialogHook(previousColor);

    // Page set-up: the paper in the dialog's unit, and OK makes the settings the default.
    PrinterSettings before = GetDefaultPrinterSettings();
    PageSetupDialogHook previousPage =
        SetPageSetupDialogHook([](PAGESETUPDLGW& psd, PrinterSettings& s) -> INT_PTR {
            EXPECT_EQ(psd.ptPaperSize.x, s.paperWidth * 10); // hundredths of a millimetre
            s.landscape = true;
            psd.rtMargin = RECT{1000, 1500, 1000, 1500};
            return IDOK;
        });
    CPageSetupDialog page;
    EXPECT_EQ(page.DoModal(), IDOK);
    EXPECT_TRUE(GetDefaultPrinterSettings().landscape);
    EXPECT_EQ(page.GetPaperSize().cx, before.paperHeight * 10);
    RECT margins;
    page.GetMargins(&margins, nullptr);
    EXPECT_EQ(margins.top, 1500);
    SetPageSetupDialogHook(previousPage);
    SetDefaultPrinterSettings(before);

    // Print: a cancelled dialog changes nothing; a range chosen comes back.
    PrintDialogHook previousPrint = SetPrintDialogHook([](PRINTDLGW& pd, PrinterSettings&) -> INT_PTR {
        if (pd.nMaxPage == 3)
            return IDCANCEL;
        pd.Flags |= PD_PAGENUMS;
        pd.nFromPage = 2;
        pd.nToPage = 4;
        pd.nCopies = 3;
        return IDOK;
    });
    CPrintDialog cancelled(FALSE, PD_ALLPAGES);
    cancelled.m_pd.nMaxPage = 3;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    CPrintDialog print(FALSE, PD_ALLPAGES);
    EXPECT_EQ(print.DoModal(), IDOK);
    EXPECT_TRUE(print.PrintRange());
    EXPECT_EQ(print.GetFromPage(), 2);
    EXPECT_EQ(print.GetToPage(), 4);
    EXPECT_EQ(print.m_settings.copies, 3);
    SetPrintDialogHook(previousPrint);
}

namespace {

// The height of the rows that hold dark ink right of `fromX`, inside the button's frame.
int InkHeight(const QImage& image, int fromX) {
    constexpr int kFrame = 5;
    int first = -1, last = -1;
    for (int y = kFrame; y < image.height() - kFrame; ++y) {
        bool ink = false;
        for (int x = std::max(fromX, kFrame); x < image.width() - kFrame && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 90;
        if (ink) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

// A caption too long for its box wraps over the lines the box has when the button asks for
// it, and stays on one line otherwise.
TEST(Controls, MultilineButtonsWrapTheirText) {
    Parent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 300, 200));
    struct Case {
        const char* name;
        DWORD type;
        int fromX; // left of the text: past the check mark
    };
    const Case cases[] = {{"check box", BS_AUTOCHECKBOX, 20},
                          {"radio button", BS_AUTORADIOBUTTON, 20},
                          {"push button", BS_PUSHBUTTON, 4}};
    UINT id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool multiline : {true, false}) {
            CButton button;
            const DWORD style = WS_CHILD | WS_VISIBLE | c.type | (multiline ? BS_MULTILINE : 0);
            ASSERT_TRUE(
                button.Create(u"Create folder in My Documents", style, RECT{10, 10, 100, 60}, &parent, ++id));
            QWidget* widget = WidgetOfWnd(button);
            const int line = widget->fontMetrics().height();
            const int ink = InkHeight(widget->grab().toImage(), c.fromX);
            if (multiline)
                EXPECT_GT(ink, line * 3 / 2);
            else
                EXPECT_LE(ink, line);
            // The ideal size tells the caller the same: one line at the width that shows the
            // caption whole, and more than one at the box's own width for a multi-line box.
            SIZE oneLine{0, 0};
            ASSERT_TRUE(button.GetIdealSize(&oneLine));
            EXPECT_GT(oneLine.cx, 90);
            EXPECT_LT(oneLine.cy, line * 2);
            SIZE wrapped{90, 0};
            ASSERT_TRUE(button.GetIdealSize(&wrapped));
            if (multiline) {
                EXPECT_GE(wrapped.cy, line * 2);
                EXPECT_GE(wrapped.cy, ink);
                SIZE wide{oneLine.cx, 0};
                ASSERT_TRUE(button.GetIdealSize(&wide));
                EXPECT_LT(wide.cy, line * 2);
            } else {
                EXPECT_EQ(wrapped.cy, oneLine.cy);
            }
            button.DestroyWindow();
        }
    }
}

TEST(Controls, EditBoxesTakeCharactersTheProgramSendsAndTellWhereTheTextStands) {
    Parent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 300, 100));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 70, 30}, &parent, 11));
    for (char16_t c : std::u16string(u"ab\bc&("))
        edit.SendMessage(WM_CHAR, c, 1);
    EXPECT_EQ(edit.GetWindowText(), u"ac&(");
    edit.SetReadOnly(TRUE);
    edit.SendMessage(WM_CHAR, u'x', 1);
    EXPECT_EQ(edit.GetWindowText(), u"ac&(");
    edit.SetReadOnly(FALSE);

    // A short text stays where it is wherever the caret goes; a long one scrolls so that
    // the caret at its end is in view, moving its first character to the left.
    edit.SetSel(0, 0);
    const CPoint start = edit.PosFromChar(0);
    EXPECT_GE(start.x, 0);
    edit.SetSel(0, -1);
    EXPECT_EQ(edit.PosFromChar(0), start);
    EXPECT_EQ(edit.PosFromChar(4), CPoint(-1, -1)) << "past the end";
    EXPECT_GT(edit.PosFromChar(2).x, edit.PosFromChar(1).x);

    edit.SetWindowText(u"a text much wider than its little box");
    edit.SetSel(0, 0);
    EXPECT_EQ(edit.PosFromChar(0), start);
    edit.SetSel(0, -1);
    const int scrolled = start.x - edit.PosFromChar(0).x;
    const int width =
        QFontMetrics(WidgetOfWnd(edit)->font()).horizontalAdvance("a text much wider than its little box");
    EXPECT_GT(scrolled, width - 60);
    EXPECT_LT(scrolled, width);
    edit.SetSel(0, 0);
    EXPECT_EQ(edit.PosFromChar(0), start) << "back to the start";
}

// A box of several lines counts each line break as its two characters, CR and LF, in every
// index it takes or gives: selections, the place of a character and the character at a place.
TEST(Controls, ABoxOfSeveralLinesCountsTheLineBreakAsTwoCharacters) {
    Parent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 300, 100));
    CEdit edit;
    ASSERT_TRUE(
        edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, RECT{10, 10, 290, 80}, &parent, 11));
    const std::u16string text = u"If a > 5\r\nmake b = 0\r\nthen";
    edit.SetWindowText(text.c_str());
    const int make = static_cast<int>(text.find(u"make"));
    const int then = static_cast<int>(text.find(u"then"));
    edit.SetSel(make, make + 4);
    int start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, make);
    EXPECT_EQ(end, make + 4);
    auto* box = static_cast<QPlainTextEdit*>(WidgetOfWnd(edit));
    EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("make"));
    edit.SetSel(0, -1);
    edit.GetSel(start, end);
    EXPECT_EQ(end, static_cast<int>(text.size()));

    for (int index : {0, 3, make, make + 5, then + 2}) {
        const LRESULT at = edit.SendMessage(EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
        ASSERT_NE(at, -1) << index;
        const LRESULT back = edit.SendMessage(EM_CHARFROMPOS, 0, at);
        EXPECT_EQ(LOWORD(static_cast<DWORD>(back)), index);
        EXPECT_EQ(HIWORD(static_cast<DWORD>(back)), index >= then ? 2 : index >= make ? 1 : 0) << index;
    }
    EXPECT_EQ(edit.SendMessage(EM_POSFROMCHAR, text.size(), 0), -1) << "past the end";
}

// The Edit menu's Cut, Copy, Paste, Delete and Undo reach a box as messages; one line or
// several, the box does what its keys would, and a read-only box only copies.
TEST(Controls, EditBoxesCutCopyPasteClearAndUndoByMessage) {
    Parent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 300, 100));
    for (DWORD lines : {DWORD{0}, DWORD{ES_MULTILINE}}) {
        SCOPED_TRACE(lines ? "several lines" : "one line");
        CEdit edit;
        ASSERT_TRUE(
            edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | lines, RECT{10, 10, 290, 80}, &parent, 11));
        edit.SetWindowText(u"12.5");
        edit.SetSel(4, 4);
        for (char16_t c : std::u16string(u"abc"))
            edit.SendMessage(WM_CHAR, c, 1);
        EXPECT_EQ(edit.GetWindowText(), u"12.5abc");
        edit.SetSel(4, 7);
        edit.SendMessage(WM_CUT);
        EXPECT_EQ(edit.GetWindowText(), u"12.5");
        edit.SetSel(0, 2);
        edit.SendMessage(WM_PASTE);
        EXPECT_EQ(edit.GetWindowText(), u"abc.5");
        EXPECT_NE(edit.SendMessage(EM_CANUNDO), 0);
        EXPECT_NE(edit.SendMessage(EM_UNDO), 0);
        EXPECT_EQ(edit.GetWindowText(), u"12.5");
        edit.SetSel(0, 2);
        edit.SendMessage(WM_COPY);
        edit.SetSel(3, 4);
        edit.SendMessage(WM_CLEAR);
        EXPECT_EQ(edit.GetWindowText(), u"12.");
        edit.SetSel(3, 3);
        edit.SendMessage(WM_PASTE);
        EXPECT_EQ(edit.GetWindowText(), u"12.12");

        edit.SetReadOnly(TRUE);
        edit.SetSel(0, 3);
        edit.SendMessage(WM_COPY);
        for (UINT message : {WM_CUT, WM_CLEAR, WM_PASTE, EM_UNDO})
            edit.SendMessage(message);
        EXPECT_EQ(edit.GetWindowText(), u"12.12") << "a read-only box changed";
        edit.SetReadOnly(FALSE);
        edit.SetSel(0, -1);
        edit.SendMessage(WM_PASTE);
        EXPECT_EQ(edit.GetWindowText(), u"12.") << "the read-only box's copy";

        // Nothing to paste: the selection stays.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        edit.SetSel(0, -1);
        edit.SendMessage(WM_PASTE);
        EXPECT_EQ(edit.GetWindowText(), u"12.");
        edit.DestroyWindow();
    }
}

TEST(Controls, ListViewItemsHaveRowsAndLoseTheirFocus) {
    Parent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 300, 200));
    CListCtrl view;
    ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 300, 200}, &parent, 9));
    view.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    view.InsertItem(0, u"Light");
    view.InsertItem(1, u"Sound");
    RECT first{}, second{}, none{};
    ASSERT_TRUE(view.GetItemRect(0, &first, LVIR_BOUNDS));
    ASSERT_TRUE(view.GetItemRect(1, &second, LVIR_BOUNDS));
    EXPECT_FALSE(view.GetItemRect(2, &none, LVIR_BOUNDS));
    EXPECT_GT(first.top, 0) << "below the header";
    EXPECT_EQ(second.top, first.bottom);
    EXPECT_EQ(second.bottom - second.top, first.bottom - first.top);

    view.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(view.GetItemState(1, LVIS_FOCUSED), LVIS_FOCUSED);
    view.SetItemState(0, 0, LVIS_FOCUSED); // another item's: no change
    EXPECT_EQ(view.GetItemState(1, LVIS_FOCUSED), LVIS_FOCUSED);
    view.SetItemState(1, 0, LVIS_FOCUSED);
    EXPECT_EQ(view.GetItemState(1, LVIS_FOCUSED), 0u);
}

namespace {

// Records what the open list of its drop-down box shows while it asks for its colours.
class HighlightParent : public CWnd {
public:
    std::vector<LRESULT> shown;
    HWND asker = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CTLCOLORLISTBOX) {
            asker = reinterpret_cast<HWND>(lParam);
            shown.push_back(::SendMessage(asker, CB_GETCURSEL, 0, 0));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

// A dialog that shows a picture of the item under the mouse in an open list asks the list's
// selection whenever the list repaints; the box keeps its own selection until a choice.
TEST(Controls, AnOpenDropDownListTellsItsParentWhatItHighlights) {
    HighlightParent parent;
    ASSERT_TRUE(MakeTopLevel(parent, 200, 100));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 190, 200}, &parent, 5));
    for (const char16_t* t : {u"one", u"two", u"three"})
        combo.AddString(t);
    combo.SetCurSel(0);
    combo.ShowDropDown(TRUE);
    ASSERT_TRUE(combo.GetDroppedState());
    QComboBox* box = qobject_cast<QComboBox*>(WidgetOfWnd(combo));
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Down);
    EXPECT_EQ(parent.asker, combo.m_hWnd);
    EXPECT_EQ(parent.shown, (std::vector<LRESULT>{1, 2}));
    // The program may move the highlight of an open list too.
    combo.SetCurSel(1);
    EXPECT_EQ(parent.shown.back(), 1);
    combo.ShowDropDown(FALSE);
    EXPECT_EQ(combo.GetCurSel(), 1);
    parent.shown.clear();
    combo.SetCurSel(2);
    EXPECT_TRUE(parent.shown.empty()); // a closed list does not repaint
}
