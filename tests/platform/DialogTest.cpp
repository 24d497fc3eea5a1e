// Dialogs from templates: layout in dialog units, the controls and their notifications,
// data exchange with a record, the modal run and its keys.
#include "platform/qt/WindowTestSupport.h"

#include "platform/controls/CDialog.h"
#include "platform/windows/CPaintDC.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/windows/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QGuiApplication>
#include <QScreen>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Values after IDC_NAME count up by one, so IDC_FAST is 1003 and IDC_SLOW is 1004. The radio
// helpers below take the pair as a first-to-last range, so the two must stay neighbours.
enum : UINT {
    IDD_ALL = 300,
    IDC_NAME = 1001,
    IDC_ENABLED,
    IDC_FAST,
    IDC_SLOW,
    IDC_MODE,
    IDC_LIST,
    IDC_BAR,
    IDC_SLIDER,
    IDC_COUNT,
    IDC_SPIN,
    IDC_PROGRESS,
    IDC_TABS,
    IDC_VIEW,
    IDC_DRAW,
    IDC_NOTES,
    IDC_FRAME,
    IDC_MANUAL,
    IDC_GROUP,
    IDC_LABEL,
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// One control of each kind, laid out without overlaps (group and frame around others).
const ResDialogItem kItems[] = {
    {u"STATIC", u"&Name:", 0, false, IDC_LABEL, 7, 9, 30, 8, kChild | SS_LEFT, 0, 0},
    {u"EDIT", u"", 0, false, IDC_NAME, 40, 7, 80, 14, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0},
    {u"BUTTON", u"Enabled", 0, false, IDC_ENABLED, 7, 26, 60, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0,
     0},
    {u"BUTTON", u"Manual", 0, false, IDC_MANUAL, 70, 26, 50, 10, kChild | WS_TABSTOP | BS_CHECKBOX, 0, 0},
    {u"BUTTON", u"Speed", 0, false, IDC_GROUP, 7, 40, 113, 28, kChild | BS_GROUPBOX, 0, 0},
    {u"BUTTON", u"Fast", 0, false, IDC_FAST, 14, 52, 40, 10,
     kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 0},
    {u"BUTTON", u"Slow", 0, false, IDC_SLOW, 60, 52, 40, 10, kChild | BS_AUTORADIOBUTTON, 0, 0},
    {u"COMBOBOX", u"", 0, false, IDC_MODE, 7, 74, 80, 60,
     kChild | WS_GROUP | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0},
    {u"LISTBOX", u"", 0, false, IDC_LIST, 130, 7, 60, 40, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 0},
    {u"SCROLLBAR", u"", 0, false, IDC_BAR, 130, 52, 60, 10, kChild | SBS_HORZ, 0, 0},
    {u"msctls_trackbar32", u"", 0, false, IDC_SLIDER, 130, 66, 60, 15, kChild | WS_TABSTOP | TBS_NOTICKS, 0,
     0},
    {u"EDIT", u"", 0, false, IDC_COUNT, 130, 86, 50, 14, kChild | WS_BORDER | WS_TABSTOP | ES_NUMBER, 0, 0},
    {u"msctls_updown32", u"", 0, false, IDC_SPIN, 180, 86, 10, 14,
     kChild | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0},
    {u"msctls_progress32", u"", 0, false, IDC_PROGRESS, 7, 94, 113, 8, kChild | PBS_SMOOTH, 0, 0},
    {u"SysTabControl32", u"", 0, false, IDC_TABS, 200, 7, 90, 40, kChild | WS_TABSTOP, 0, 0},
    {u"SysListView32", u"", 0, false, IDC_VIEW, 200, 52, 90, 48, kChild | WS_BORDER | LVS_REPORT, 0, 0},
    {u"BUTTON", u"", 0, false, IDC_DRAW, 7, 108, 50, 14, kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 0},
    {u"EDIT", u"", 0, false, IDC_NOTES, 62, 108, 128, 30,
     kChild | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, 0, 0},
    {u"STATIC", u"", 0, false, IDC_FRAME, 4, 104, 190, 38, kChild | SS_ETCHEDFRAME, 0, 0},
    {u"BUTTON", u"OK", 0, false, static_cast<UINT>(IDOK), 200, 108, 50, 14,
     kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0},
    {u"BUTTON", u"Cancel", 0, false, static_cast<UINT>(IDCANCEL), 200, 126, 50, 14,
     kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 0},
};

// The order of kItems is part of the template. The label stands just before the edit box that its
// Alt letter reaches, the spin just after the edit box it takes as buddy, and WS_GROUP on Fast and
// again on the combo box bounds the radio group to Fast and Slow.
const ResDialog kDialogs[] = {
    {IDD_ALL, true, 0, 0, 300, 146, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0,
     u"All controls", 0, u"", 8, 400, false, 1, u"MS Shell Dlg", kItems, std::size(kItems)},
};

// Built in a lambda so that the object can be const although its fields are assigned one by one.
// It holds a plain pointer to kDialogs, which has static storage and so stays valid for the whole
// run.
const ResourceModule kModule = [] {
    ResourceModule m;
    m.name = "dialog tests";
    m.dialogs = kDialogs;
    m.dialogCount = std::size(kDialogs);
    return m;
}();

// Selections are zero-based positions: speed 1 is the second radio button, mode 2 is "Step" and
// list 1 is "two". The defaults are non-zero, so a control that was never filled from the record
// can be told from one that was.
struct Settings {
    std::u16string name = u"probe";
    int enabled = 1;
    int speed = 1; // Slow
    int mode = 2;
    int count = 5;
    int list = 1;
    int slider = 30;
};

// A settings dialog as the program writes them: a copy of the record, exchanged with the
// controls, handed back only on OK.
class SettingsDialog : public CDialog {
public:
    explicit SettingsDialog(const Settings& s, CWnd* parent = nullptr) : CDialog(IDD_ALL, parent), m_s(s) {}
    Settings m_s;
    // Called at the end of OnInitDialog, when the lists are filled and the base class has done its
    // part, but before the modal loop starts. Work that needs the running loop has to be queued
    // from here with a timer.
    std::function<void(SettingsDialog&)> onInit;
    // Each pair is stored before the command is handled, so it is there even when the handler then
    // throws.
    std::vector<std::pair<UINT, UINT>> commands; // (id, code)
    std::vector<UINT> drawn;                     // owner-draw requests: CtlID
    COLORREF drawColor = RGB(255, 0, 0);
    // Despite its name this has nothing to do with drawing: OnCommand reads it, and throws when a
    // command from IDC_MANUAL arrives while it is set.
    bool throwOnDraw = false;

    // The lists are filled before the base call because that call brings the record into the
    // controls, and a selection such as mode 2 can't be made in a list that is still empty.
    BOOL OnInitDialog() override {
        ComboBox().ResetContent();
        for (const char16_t* t : {u"Free", u"Run", u"Step"})
            ComboBox().AddString(t);
        for (const char16_t* t : {u"one", u"two", u"three"})
            ::SendMessage(GetDlgItem(IDC_LIST)->m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        // The spin's range, 0 to 99, matches the limits that DoDataExchange checks for the same
        // field; change them together.
        SendDlgItemMessage(IDC_SPIN, UDM_SETRANGE32, 0, 99);
        BOOL result = CDialog::OnInitDialog();
        if (onInit)
            onInit(*this);
        return result;
    }
    // One function serves both directions, and pDX says which one is running. Each DDV check
    // directly follows the DDX line of its own control, because a failed check puts the focus on
    // the control exchanged last. Values already read stay in m_s, which is why Run copies m_s out
    // only after IDOK.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_NAME, m_s.name);
        DDV_MaxChars(pDX, m_s.name, 20);
        DDX_Check(pDX, IDC_ENABLED, m_s.enabled);
        // The id names the first button of the group, and the value is the position of the checked
        // one within it: 0 for Fast, 1 for Slow.
        DDX_Radio(pDX, IDC_FAST, m_s.speed);
        DDX_CBIndex(pDX, IDC_MODE, m_s.mode);
        DDX_Text(pDX, IDC_COUNT, m_s.count);
        DDV_MinMaxInt(pDX, m_s.count, 0, 99);
        DDX_LBIndex(pDX, IDC_LIST, m_s.list);
        DDX_Slider(pDX, IDC_SLIDER, m_s.slider);
    }
    // The low word of wParam is the control's id and the high word its notification code. An
    // EN_CHANGE (0x0300) from IDC_NAME (1001, 0x3E9) comes as 0x030003E9 and is logged as (1001,
    // 0x0300).
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.emplace_back(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
        if (LOWORD(static_cast<DWORD>(wParam)) == IDC_MANUAL && throwOnDraw)
            throw std::runtime_error("handler failed");
        return CDialog::OnCommand(wParam, lParam);
    }
    // Logs the request, then fills the whole item rectangle of a button with drawColor. Requests
    // for other control types go on to the base class.
    void OnDrawItem(int id, DRAWITEMSTRUCT* dis) override {
        drawn.push_back(static_cast<UINT>(id));
        if (dis && dis->CtlType == ODT_BUTTON) {
            // A brush is made for each request and must be deleted before returning, otherwise
            // every repaint would leave a GDI object behind.
            HBRUSH brush = CreateSolidBrush(drawColor);
            FillRect(dis->hDC, &dis->rcItem, brush);
            DeleteObject(brush);
            return;
        }
        CDialog::OnDrawItem(id, dis);
    }
    // Looks for the exact pair anywhere in the log, without regard to order or number. Callers
    // that want to know about one step clear commands first, since an earlier match would satisfy
    // it too.
    bool Saw(UINT id, UINT code) const {
        for (auto& c : commands)
            if (c.first == id && c.second == code)
                return true;
        return false;
    }
    // Attaches m_combo on first use, because the control has no window until the dialog is
    // created. The test of m_hWnd keeps later calls from attaching again. Call it only while the
    // dialog's window exists.
    CComboBox& ComboBox() {
        if (!m_combo.m_hWnd)
            m_combo.SubclassDlgItem(IDC_MODE, this);
        return m_combo;
    }
    CComboBox m_combo;

    // Runs a modal dialog on a copy of s and lets script play the user. Returns true only for
    // IDOK, and only then changes s; any other result leaves s as it was. The raw result goes to
    // code when that is not null, whichever way the run ended. The script has to end the dialog,
    // or DoModal goes on waiting.
    static bool Run(Settings& s, const std::function<void(SettingsDialog&)>& script,
                    INT_PTR* code = nullptr) {
        SettingsDialog d(s);
        // The script is captured by copy, as the timer fires after this callback has returned. The
        // reference to the dialog stays good because d lives in Run until DoModal is over.
        d.onInit = [script](SettingsDialog& dlg) {
            // The script runs inside the modal loop, as the user would act.
            QTimer::singleShot(0, [&dlg, script] { script(dlg); });
        };
        INT_PTR result = d.DoModal();
        if (code)
            *code = result;
        if (result != IDOK)
            return false;
        s = d.m_s;
        return true;
    }
};

// Puts the shared template module and a message box hook in place for each test and restores both
// afterwards. The hook stores the text and answers IDOK at once, so a box neither appears nor
// holds up a script, and the texts can be compared in order.
struct DialogFixture : ::testing::Test {
    HINSTANCE previous = nullptr;
    MessageBoxHook previousHook;
    std::vector<std::u16string> boxes;
    // The application object comes first, since no Qt widget can be made without it.
    void SetUp() override {
        EnsureTestApplication();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(&kModule);
        // The hook captures this fixture, so TearDown has to put the former hook back before the
        // fixture goes away.
        previousHook = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        AfxSetResourceHandle(previous);
        SetMessageBoxHook(previousHook);
    }
};

// The rectangle is relative to the parent widget. QRect::right() is the last column inside, so
// comparisons with an edge add one.
QRect GeometryOf(CWnd* w) {
    return WidgetOfWnd(*w)->geometry();
}

// Sends the click rather than posting it, so the command handler has finished when this returns
// and the caller can look at the outcome at once. The id must belong to a control of the dialog,
// as the pointer is used unchecked.
void Click(CDialog& d, int id) {
    ::SendMessage(d.GetDlgItem(id)->m_hWnd, BM_CLICK, 0, 0);
}

} // namespace

// The dialog is created without a modal loop, so its controls can be examined directly and the
// test itself destroys the window.
TEST_F(DialogFixture, TemplateLaysOutInDialogUnitsAndAnswersEveryId) {
    SettingsDialog d(Settings{});
    ASSERT_TRUE(d.CreateIndirect(&kDialogs[0], nullptr));
    d.ShowWindow(SW_SHOW);

    // The units come from the template font, and every control sits where they put it.
    SIZE units = d.GetBaseUnits();
    SIZE expected = DialogBaseUnitsOf(8, u"MS Shell Dlg");
    EXPECT_EQ(units.cx, expected.cx);
    EXPECT_EQ(units.cy, expected.cy);
    EXPECT_GT(units.cx, 3);
    EXPECT_GT(units.cy, 8);
    // Four horizontal units make one base width and eight vertical ones a base height; the added 2
    // and 4 round to the nearest pixel. With a base of 6 by 13, px(7) is (42 + 2) / 4 = 11 and
    // py(9) is (117 + 4) / 8 = 15.
    auto px = [&](int dlu) { return (dlu * units.cx + 2) / 4; };
    auto py = [&](int dlu) { return (dlu * units.cy + 4) / 8; };
    RECT client;
    // The template's 300 by 146 units describe the client area, so caption and border come on top
    // and are not measured here.
    d.GetClientRect(&client);
    EXPECT_EQ(client.right, px(300));
    EXPECT_EQ(client.bottom, py(146));

    for (const ResDialogItem& item : kItems) {
        SCOPED_TRACE(item.id);
        CWnd* w = d.GetDlgItem(static_cast<int>(item.id));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetDlgCtrlID(), static_cast<int>(item.id));
        if (item.id == IDC_SPIN || item.id == IDC_COUNT)
            continue; // the spin sits against its buddy's right edge
        QRect g = GeometryOf(w);
        EXPECT_EQ(g.left(), px(item.x));
        EXPECT_EQ(g.top(), py(item.y));
        // Both edges are converted and then subtracted, which can differ by a pixel from
        // converting the width. For the group box at 7, 113 wide, with a base width of 6, px(120)
        // - px(7) is 180 - 11 = 169, while px(113) would be 170.
        EXPECT_EQ(g.width(), px(item.x + item.cx) - px(item.x));
        if (item.id != IDC_MODE) { // the closed drop-down list is one line high
            EXPECT_EQ(g.height(), py(item.y + item.cy) - py(item.y));
        }
    }
    // The spin took its buddy's right end; together they keep the template's extent.
    QRect buddy = GeometryOf(d.GetDlgItem(IDC_COUNT)), spin = GeometryOf(d.GetDlgItem(IDC_SPIN));
    EXPECT_EQ(spin.left(), buddy.right() + 1);
    // The edit box spans 130 to 180 in the template, and the spin has to end at 180 too: it is
    // moved inside its buddy's extent instead of staying at its own place, 180 to 190.
    EXPECT_EQ(spin.right() + 1, px(180));
    EXPECT_EQ(::SendMessage(d.GetDlgItem(IDC_SPIN)->m_hWnd, UDM_GETBUDDY, 0, 0),
              reinterpret_cast<LRESULT>(d.GetDlgItem(IDC_COUNT)->m_hWnd));
    EXPECT_EQ(d.GetDlgItem(4242), nullptr);
    // The low word carries the id; the high word holds a flag saying that there is a default
    // button, so it has to be cut off before comparing.
    EXPECT_EQ(LOWORD(d.GetDefID()), IDOK);

    // Texts, checks and the helpers by id.
    d.SetDlgItemText(IDC_NAME, u"abc");
    std::u16string text;
    d.GetDlgItemText(IDC_NAME, text);
    EXPECT_EQ(text, u"abc");
    // The value travels as UINT in both directions, and the casts bring the sign back. The edit
    // box itself shows "-12".
    d.SetDlgItemInt(IDC_COUNT, static_cast<UINT>(-12));
    BOOL ok = FALSE;
    EXPECT_EQ(static_cast<int>(d.GetDlgItemInt(IDC_COUNT, &ok)), -12);
    EXPECT_TRUE(ok);
    // Trailing letters make the whole conversion fail; the leading 12 is not accepted as a number.
    // ok was TRUE from the call before, so FALSE here comes from this one.
    d.SetDlgItemText(IDC_COUNT, u"12x");
    d.GetDlgItemInt(IDC_COUNT, &ok);
    EXPECT_FALSE(ok);
    d.CheckRadioButton(IDC_FAST, IDC_SLOW, IDC_SLOW);
    EXPECT_EQ(d.GetCheckedRadioButton(IDC_FAST, IDC_SLOW), static_cast<int>(IDC_SLOW));
    d.GetDlgItem(IDC_NAME)->EnableWindow(FALSE);
    EXPECT_FALSE(WidgetOfWnd(*d.GetDlgItem(IDC_NAME))->isEnabled());
    d.GetDlgItem(IDC_NAME)->EnableWindow(TRUE);
    d.GetDlgItem(IDC_LIST)->ShowWindow(SW_HIDE);
    EXPECT_FALSE(d.GetDlgItem(IDC_LIST)->IsWindowVisible());
    d.GetDlgItem(IDC_LIST)->ShowWindow(SW_SHOW);

    // Fill the list view and tabs so that the picture shows them, then keep a picture.
    CListCtrl view;
    // The control already exists from the template, so the wrapper is attached to it rather than
    // created. The same is done for the tabs below.
    ASSERT_TRUE(view.SubclassDlgItem(IDC_VIEW, &d));
    view.InsertColumn(0, u"Sensor", LVCFMT_LEFT, 60);
    view.InsertColumn(1, u"Unit", LVCFMT_LEFT, 40);
    view.InsertItem(0, u"Light");
    view.SetItemText(0, 1, u"lx");
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.SubclassDlgItem(IDC_TABS, &d));
    tabs.InsertItem(0, u"General");
    tabs.InsertItem(1, u"Axes");
    ::SendMessage(d.GetDlgItem(IDC_PROGRESS)->m_hWnd, PBM_SETPOS, 40, 0);
    d.SetDlgItemText(IDC_NOTES, u"First line\r\nSecond line");
    // Drawing happens when events are processed, so wait until the owner-draw button has asked at
    // least once before taking the picture.
    ASSERT_TRUE(RunUntil([&] { return !d.drawn.empty(); }));
    QImage picture = WidgetOfWnd(d)->grab().toImage();
    picture.save(QStringLiteral("%1/dialog.png").arg(QString::fromUtf8(::testing::TempDir().c_str())));
    // The picture covers exactly the client area, which is why the geometry of a child can be used
    // below as a position in it without an offset.
    EXPECT_EQ(picture.width(), client.right);

    // The owner-drawn button drew through the DC it was given.
    QRect draw = GeometryOf(d.GetDlgItem(IDC_DRAW));
    EXPECT_EQ(picture.pixelColor(draw.center()), QColor(255, 0, 0));
    // Both wrappers are local and declared after the dialog, so they go first. Detaching them here
    // leaves the controls to the dialog before its window is destroyed.
    view.UnsubclassWindow();
    tabs.UnsubclassWindow();
    d.DestroyWindow();
}

// Runs the same record through two dialogs: the first changes a field and cancels, the second
// changes each field and confirms.
TEST_F(DialogFixture, OkCopiesTheRecordBackAndCancelLeavesIt) {
    Settings s;
    s.name = u"old";
    // Showing: every control shows the record.
    bool shown = false;
    ASSERT_FALSE(SettingsDialog::Run(s, [&](SettingsDialog& d) {
        std::u16string name;
        d.GetDlgItemText(IDC_NAME, name);
        // Collected inside the script because the controls no longer exist once Run returns. Speed
        // 1 has to appear as Slow checked and Fast unchecked.
        shown = name == u"old" && d.IsDlgButtonChecked(IDC_ENABLED) == 1 &&
                d.IsDlgButtonChecked(IDC_SLOW) == 1 && d.IsDlgButtonChecked(IDC_FAST) == 0 &&
                d.ComboBox().GetCurSel() == 2 && d.GetDlgItemInt(IDC_COUNT) == 5 &&
                d.SendDlgItemMessage(IDC_SLIDER, TBM_GETPOS) == 30 &&
                d.SendDlgItemMessage(IDC_LIST, LB_GETCURSEL) == 1;
        // An edit made before Cancel, so the unchanged name afterwards shows that m_s was dropped
        // and not merely left equal.
        d.SetDlgItemText(IDC_NAME, u"changed");
        Click(d, IDCANCEL);
    }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(s.name, u"old");

    ASSERT_TRUE(SettingsDialog::Run(s, [&](SettingsDialog& d) {
        d.SetDlgItemText(IDC_NAME, u"new");
        Click(d, IDC_ENABLED); // auto check box: the click unchecks it
        Click(d, IDC_FAST);    // auto radio: the group follows
        d.ComboBox().SetCurSel(0);
        // Blanks around the number are accepted; the field is read back as 42.
        d.SetDlgItemText(IDC_COUNT, u" 42 ");
        d.SendDlgItemMessage(IDC_SLIDER, TBM_SETPOS, TRUE, 77);
        d.SendDlgItemMessage(IDC_LIST, LB_SETCURSEL, 2);
        Click(d, IDOK);
    }));
    EXPECT_EQ(s.name, u"new");
    EXPECT_EQ(s.enabled, 0);
    EXPECT_EQ(s.speed, 0);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.count, 42);
    EXPECT_EQ(s.slider, 77);
    EXPECT_EQ(s.list, 2);
}

// Covers the two ways the number field can fail: 150 is an integer but above 99, while "seven" is
// no integer at all. Each gives its own message and leaves the dialog running, so the script still
// has to cancel.
TEST_F(DialogFixture, FailedCheckKeepsTheDialogOpenOnTheControl) {
    Settings s;
    INT_PTR code = 0;
    bool stillOpen = false, focused = false;
    ASSERT_FALSE(SettingsDialog::Run(
        s,
        [&](SettingsDialog& d) {
            // Focus is tied to the active window, so the check of the focus further down needs the
            // dialog to be active first.
            RunUntil([&] { return WidgetOfWnd(d)->isActiveWindow(); });
            d.SetDlgItemText(IDC_COUNT, u"150");
            Click(d, IDOK);
            stillOpen = d.m_hWnd && d.IsWindowVisible();
            focused = RunUntil([&] { return CWnd::GetFocus() == d.GetDlgItem(IDC_COUNT); }, 2000);
            d.SetDlgItemText(IDC_COUNT, u"seven");
            Click(d, IDOK);
            Click(d, IDCANCEL);
        },
        &code));
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(focused);
    // Compares the whole list, so an additional box or another order fails as well.
    EXPECT_EQ(boxes, (std::vector<std::u16string>{u"Please enter an integer between 0 and 99.",
                                                  u"Please enter an integer."}));
    EXPECT_EQ(s.count, 5);
}

// Each case acts on a fresh dialog and is judged by the result of DoModal. The codes 55, 66 and 77
// differ from IDOK and IDCANCEL, so they show that the script itself ended the run; 66 marks a
// focus that went to the wrong control.
TEST_F(DialogFixture, EndCodesKeysAndTheCloseBox) {
    struct Case {
        const char* what;
        std::function<void(SettingsDialog&)> act;
        INT_PTR code;
    };
    const Case cases[] = {
        {"EndDialog with a code of its own", [](SettingsDialog& d) { d.EndDialog(77); }, 77},
        {"Enter presses the default button",
         [](SettingsDialog& d) {
             d.GetDlgItem(IDC_NAME)->SetFocus();
             QTest::keyClick(WidgetOfWnd(*d.GetDlgItem(IDC_NAME)), Qt::Key_Return);
         },
         IDOK},
        {"Enter after the focused control is disabled goes to the default button, not the next control",
         [](SettingsDialog& d) {
             RunUntil([&] { return WidgetOfWnd(d)->isActiveWindow(); });
             d.GetDlgItem(IDOK)->SetFocus();
             d.GetDlgItem(IDOK)->EnableWindow(FALSE);
             // Disabling the focused OK button must not move the focus on to Cancel. The answer is
             // kept and reported after the key presses, since ending the run here would skip them.
             const bool nextHasIt = CWnd::GetFocus() == d.GetDlgItem(IDCANCEL);
             // With the focused control disabled there may be no focus widget at all; the keys
             // then go to the dialog's own widget. The target is fixed now, so both presses go to
             // the same place.
             QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : WidgetOfWnd(d);
             // The default button is the disabled one: Enter presses nothing.
             QTest::keyClick(keys, Qt::Key_Return);
             d.GetDlgItem(IDOK)->EnableWindow(TRUE);
             // With OK enabled again the same key has to press it. Had the first Enter already
             // pressed Cancel, the result would not be IDOK.
             QTest::keyClick(keys, Qt::Key_Return);
             if (nextHasIt)
                 d.EndDialog(66);
         },
         IDOK},
        {"a control disabled with the focus hands it to the default button, which Enter presses",
         [](SettingsDialog& d) {
             RunUntil([&] { return WidgetOfWnd(d)->isActiveWindow(); });
             d.GetDlgItem(IDC_LIST)->SetFocus();
             d.GetDlgItem(IDC_LIST)->EnableWindow(FALSE);
             // Ends with 66 and leaves, because the key press below relies on a focus widget being
             // there.
             if (CWnd::GetFocus() != d.GetDlgItem(IDOK)) {
                 d.EndDialog(66);
                 return;
             }
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         IDOK},
        {"Escape cancels",
         [](SettingsDialog& d) { QTest::keyClick(WidgetOfWnd(*d.GetDlgItem(IDC_NAME)), Qt::Key_Escape); },
         IDCANCEL},
        {"the close box cancels", [](SettingsDialog& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL},
        {"Alt and a label's letter go to the control after it",
         [](SettingsDialog& d) {
             RunUntil([&] { return WidgetOfWnd(d)->isActiveWindow(); });
             // Starts from a control other than the edit box, so finding the focus on IDC_NAME can
             // only come from the key. The label itself takes no focus and passes it to the
             // control that follows it in the template.
             d.GetDlgItem(IDC_COUNT)->SetFocus();
             QTest::keyClick(WidgetOfWnd(*d.GetDlgItem(IDC_COUNT)), Qt::Key_N, Qt::AltModifier);
             d.EndDialog(CWnd::GetFocus() == d.GetDlgItem(IDC_NAME) ? 55 : 66);
         },
         55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each case, so nothing an earlier one confirmed carries over.
        Settings s;
        INT_PTR code = 0;
        SettingsDialog::Run(s, c.act, &code);
        EXPECT_EQ(code, c.code);
    }
}

// An exception thrown in a command handler has to leave DoModal as it was thrown, with the
// dialog's window destroyed and the windows disabled for the run enabled again.
TEST_F(DialogFixture, ExceptionInAHandlerEndsTheRunAndGivesTheWindowsBack) {
    CWinApp app;
    CWnd main, tool;
    ASSERT_TRUE(MakeTopLevel(main, 200, 100));
    // A popup owned by the main window. The run has to disable it along with the main window, and
    // to enable both again.
    ASSERT_TRUE(tool.CreateEx(0, nullptr, u"tool", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, main.m_hWnd, 0));
    app.m_pMainWnd = &main;
    bool disabledDuringRun = false;
    SettingsDialog d(Settings{});
    d.throwOnDraw = true;
    d.onInit = [&](SettingsDialog& dlg) {
        // Delayed until the loop runs, because the owner windows are examined in their state
        // during the run and the throw has to pass through the loop.
        QTimer::singleShot(0, [&] {
            disabledDuringRun = !main.IsWindowEnabled() && !tool.IsWindowEnabled();
            Click(dlg, IDC_MANUAL);
        });
    };
    EXPECT_THROW(d.DoModal(), std::runtime_error);
    EXPECT_EQ(d.m_hWnd, nullptr);
    EXPECT_TRUE(disabledDuringRun);
    EXPECT_TRUE(main.IsWindowEnabled());
    EXPECT_TRUE(tool.IsWindowEnabled());
    // The main window is declared after app and so is destroyed before it; clearing the pointer
    // keeps app from holding a dead window.
    app.m_pMainWnd = nullptr;
}

// A script that acts on "the dialog now running" finds the inner one while two run nested,
// and the outer one again once the inner has ended.
TEST_F(DialogFixture, TheInnermostModalRunIsTheOneTheUserAnswers) {
    EXPECT_EQ(CDialog::GetInnermostModal(), nullptr);
    SettingsDialog outer(Settings{});
    SettingsDialog inner(Settings{});
    CDialog* seenInside = nullptr;
    CDialog* seenAfter = nullptr;
    inner.onInit = [&](SettingsDialog& dlg) {
        QTimer::singleShot(0, [&] {
            seenInside = CDialog::GetInnermostModal();
            dlg.EndDialog(IDCANCEL);
        });
    };
    outer.onInit = [&](SettingsDialog& dlg) {
        QTimer::singleShot(0, [&] {
            // This blocks in a second loop inside the outer dialog's timer callback, so the next
            // line runs when the inner dialog has ended while the outer one is still running.
            inner.DoModal();
            seenAfter = CDialog::GetInnermostModal();
            dlg.EndDialog(IDOK);
        });
    };
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(seenInside, &inner);
    EXPECT_EQ(seenAfter, &outer);
    EXPECT_EQ(CDialog::GetInnermostModal(), nullptr);
}

// A control of the program's own class whose handler fails.
class FailingEdit : public CEdit {
public:
    // Throws before CEdit sees the character, so the failure starts in a control's handler and not
    // in the dialog's.
    void OnChar(UINT, UINT, UINT) override { throw std::runtime_error("cannot take that"); }
};

TEST_F(DialogFixture, FailureInAControlsHandlerEndsTheRunToo) {
    SettingsDialog d(Settings{});
    FailingEdit failing;
    d.onInit = [&](SettingsDialog& dlg) {
        // Attached here because the edit box exists by now and no key has arrived yet. The
        // exception then starts below Qt's own event delivery and still has to come out of
        // DoModal.
        failing.SubclassDlgItem(IDC_NAME, &dlg);
        QTimer::singleShot(0, [&] {
            QWidget* edit = WidgetOfWnd(failing);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A);
        });
    };
    EXPECT_THROW(d.DoModal(), std::runtime_error);
    EXPECT_EQ(d.m_hWnd, nullptr);
    EXPECT_TRUE(boxes.empty()); // the run took it; nobody was told in a box
}

// While a dialog runs, its owner takes no input, also in the parts of its controls that the
// toolkit handles alone (a list's item area).
TEST_F(DialogFixture, OwnerTakesNoInputDuringTheRun) {
    CWinApp app;
    RecordingWnd main;
    // Records WM_COMMAND, so that a notification from the list would show up even if its selection
    // stayed the same.
    main.watch = {WM_COMMAND};
    ASSERT_TRUE(MakeTopLevel(main, 300, 200));
    app.m_pMainWnd = &main;
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, RECT{10, 10, 200, 150}, &main, 21));
    list.AddString(u"one");
    list.AddString(u"two");
    auto* widget = static_cast<QListWidget*>(WidgetOfWnd(list));
    // The row's centre is converted from the list's viewport to the top-level window, because the
    // click is sent to the window. Sent to the viewport directly, it would bypass the window-level
    // check that holds input back from a blocked window.
    QPoint second =
        widget->viewport()->mapTo(widget->window(), widget->visualItemRect(widget->item(1)).center());
    SettingsDialog d(Settings{});
    d.onInit = [&](SettingsDialog& dlg) {
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(WindowOfWnd(main), Qt::LeftButton, {}, second);
            dlg.EndDialog(IDCANCEL);
        });
    };
    d.DoModal();
    // The list had no selection before the run, so LB_ERR means that the click did nothing.
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(main.Count(WM_COMMAND), 0);
    // After the run the list answers again.
    QTest::mouseClick(WindowOfWnd(main), Qt::LeftButton, {}, second);
    // The very same click works now, which shows that the point was right and that the run alone
    // kept it from the list.
    EXPECT_EQ(list.GetCurSel(), 1);
    app.m_pMainWnd = nullptr;
}

TEST_F(DialogFixture, ControlsNotifyTheUsersActionsOnly) {
    SettingsDialog d(Settings{});
    ASSERT_TRUE(d.CreateIndirect(&kDialogs[0], nullptr));
    d.ShowWindow(SW_SHOW);
    // Creating the dialog fills the edit boxes and may already have logged changes; start from an
    // empty log.
    d.commands.clear();

    // What the program does tells nothing, except an edit box's change.
    d.ComboBox().SetCurSel(1);
    d.CheckDlgButton(IDC_ENABLED, BST_CHECKED);
    d.SendDlgItemMessage(IDC_LIST, LB_SETCURSEL, 0);
    EXPECT_TRUE(d.commands.empty());
    d.SetDlgItemText(IDC_NAME, u"x");
    EXPECT_TRUE(d.Saw(IDC_NAME, EN_CHANGE));

    // What the user does tells the parent.
    d.commands.clear();
    auto* combo = static_cast<QComboBox*>(WidgetOfWnd(*d.GetDlgItem(IDC_MODE)));
    combo->setFocus();
    // The selection was set to 1 above, so one step down has to give 2.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_TRUE(d.Saw(IDC_MODE, CBN_SELCHANGE));
    EXPECT_EQ(d.ComboBox().GetCurSel(), 2);

    auto* list = static_cast<QListWidget*>(WidgetOfWnd(*d.GetDlgItem(IDC_LIST)));
    // The rectangle is in viewport coordinates, so the clicks below go to the viewport and not to
    // the list widget.
    QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_TRUE(d.Saw(IDC_LIST, LBN_SELCHANGE));
    EXPECT_EQ(d.SendDlgItemMessage(IDC_LIST, LB_GETCURSEL), 1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_TRUE(d.Saw(IDC_LIST, LBN_DBLCLK));

    // A manual check box reports the click and leaves the check to the program.
    d.CheckDlgButton(IDC_MANUAL, BST_UNCHECKED);
    Click(d, IDC_MANUAL);
    EXPECT_TRUE(d.Saw(IDC_MANUAL, BN_CLICKED));
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_MANUAL), 0u);

    // Typing into the edit box comes as characters, through the program first.
    auto* edit = static_cast<QLineEdit*>(WidgetOfWnd(*d.GetDlgItem(IDC_NAME)));
    d.SetDlgItemText(IDC_NAME, u"");
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    std::u16string typed;
    d.GetDlgItemText(IDC_NAME, typed);
    EXPECT_EQ(typed, u"ab");

    // A number-only edit box refuses letters.
    auto* count = static_cast<QLineEdit*>(WidgetOfWnd(*d.GetDlgItem(IDC_COUNT)));
    d.SetDlgItemText(IDC_COUNT, u"");
    count->setFocus();
    // The x is refused and typing goes on, so 4 and 2 remain and read as 42.
    QTest::keyClicks(count, QStringLiteral("4x2"));
    EXPECT_EQ(d.GetDlgItemInt(IDC_COUNT), 42u);

    // The spin steps its buddy and reports the position.
    d.SetDlgItemInt(IDC_COUNT, 10);
    auto* spin = WidgetOfWnd(*d.GetDlgItem(IDC_SPIN));
    // A point two pixels below the top edge lies on the upper of the spin's buttons, the one that
    // counts up.
    QWidget* up = spin->childAt(spin->width() / 2, 2);
    ASSERT_NE(up, nullptr);
    QTest::mouseClick(up, Qt::LeftButton, {}, QPoint(up->width() / 2, up->height() / 2));
    EXPECT_EQ(d.GetDlgItemInt(IDC_COUNT), 11u);
    d.DestroyWindow();
}

// A control class of the program's own that filters characters before the edit box sees
// them (as the framework's filtered edit does).
class DigitsOnly : public CEdit {
public:
    int refused = 0;
    // Digits go on to CEdit, which inserts them. Other characters are counted and not passed on,
    // so they never reach the text.
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override {
        if (nChar >= u'0' && nChar <= u'9')
            CEdit::OnChar(nChar, nRepCnt, nFlags);
        else
            ++refused;
    }
};

TEST_F(DialogFixture, SubclassedControlSeesCharactersFirst) {
    SettingsDialog d(Settings{});
    ASSERT_TRUE(d.CreateIndirect(&kDialogs[0], nullptr));
    d.ShowWindow(SW_SHOW);
    DigitsOnly digits;
    ASSERT_TRUE(digits.SubclassDlgItem(IDC_NAME, &d));
    // Once attached, the lookup by id gives the program's own object. An id without a control
    // makes the attachment return false.
    EXPECT_EQ(d.GetDlgItem(IDC_NAME), &digits);
    EXPECT_FALSE(digits.SubclassDlgItem(4242, &d));
    digits.SetWindowText(u"");
    auto* edit = static_cast<QLineEdit*>(WidgetOfWnd(digits));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("1a2b"));
    // Of "1a2b" the digits get through and the two letters are counted.
    EXPECT_EQ(digits.GetWindowText(), u"12");
    EXPECT_EQ(digits.refused, 2);
    d.DestroyWindow();
    // Destroying the dialog destroys its controls too, and the attached object has to lose its
    // handle with them.
    EXPECT_EQ(digits.m_hWnd, nullptr);
}

// No template has the id 9999, so DoModal answers -1 without entering a loop and Create answers
// false.
TEST(DialogResources, MissingTemplateFailsWithoutAWindow) {
    EnsureTestApplication();
    CDialog d(9999);
    EXPECT_EQ(d.DoModal(), -1);
    EXPECT_FALSE(d.Create(9999));
    EXPECT_EQ(d.m_hWnd, nullptr);
}

namespace {

// Builds a complete bitmap file in memory: the file header, followed by the packed DIB, which is
// its info header and the pixels.
std::vector<unsigned char> SolidBmp(int w, int h, COLORREF c) {
    DibPixels image;
    image.width = w;
    image.height = h;
    // COLORREF keeps red in the lowest byte, while these pixels keep blue there, so the channels
    // are placed one by one below full alpha. RGB(0, 128, 255) is 0x00FF8000 as a COLORREF and
    // becomes 0xFF0080FF.
    image.pixels.assign(static_cast<std::size_t>(w) * h,
                        0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    std::vector<BYTE> packed = EncodePackedDib32(image);
    BITMAPFILEHEADER header;
    header.bfType = kBitmapFileType;
    header.bfSize = static_cast<DWORD>(sizeof header + packed.size());
    // The pixels start after the file header and the 40 bytes of the info header; a 32-bit bitmap
    // without a colour table has nothing in between.
    header.bfOffBits = static_cast<DWORD>(sizeof header + 40);
    std::vector<unsigned char> file(sizeof header + packed.size());
    std::memcpy(file.data(), &header, sizeof header);
    std::memcpy(file.data() + sizeof header, packed.data(), packed.size());
    return file;
}

} // namespace

TEST(DialogTemplates, BitmapStaticsShowTheirResourceAndCentredDialogsCentre) {
    EnsureTestApplication();
    static const std::vector<unsigned char> bmp = SolidBmp(12, 10, RGB(0, 128, 255));
    // The entry points into bmp without copying it, so the bytes must outlive the module's use.
    // Its number 90 is what the static control below names in place of a text.
    const ResFileEntry files[] = {{2, 90, bmp.data(), bmp.size()}};
    const ResDialogItem items[] = {
        {u"STATIC", u"", 90, true, 1, 4, 4, 20, 20, kChild | SS_BITMAP, 0, 0},
    };
    const ResDialog dialogs[] = {{500, true, 0, 0, 60, 40, WS_POPUP | WS_CAPTION | DS_SETFONT | DS_CENTER, 0,
                                  0, u"", 0, u"", 8, 400, false, 1, u"MS Shell Dlg", items,
                                  std::size(items)}};
    ResourceModule module;
    module.files = files;
    module.fileCount = 1;
    module.dialogs = dialogs;
    module.dialogCount = 1;
    HINSTANCE previous = AfxGetResourceHandle();
    // The module is local to this test and no fixture cleans up here, so the former handle has to
    // be set again before the function ends.
    AfxSetResourceHandle(&module);
    CDialog d;
    ASSERT_TRUE(d.CreateIndirect(&dialogs[0], nullptr));
    CStatic picture;
    ASSERT_TRUE(picture.SubclassDlgItem(1, &d));
    EXPECT_NE(picture.GetBitmap(), nullptr);
    QImage shot = WidgetOfWnd(picture)->grab().toImage();
    // The bitmap is 12 by 10 pixels, so the point (3, 3) lies inside it when it is drawn from the
    // control's top left corner.
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(0, 128, 255));
    // Centred on the screen's work area without an owner.
    RECT box;
    d.GetWindowRect(&box);
    QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Halving whole pixels can round either way, hence the tolerance of one.
    EXPECT_NEAR((box.left + box.right) / 2, work.center().x(), 1);
    picture.UnsubclassWindow();
    d.DestroyWindow();
    AfxSetResourceHandle(previous);
}

// A program told to end cancels every dialog it is running, the inner one first, and each
// run answers as Cancel does.
TEST_F(DialogFixture, CancelAllModalEndsNestedRuns) {
    INT_PTR inner = 0;
    INT_PTR outer = 0;
    Settings s;
    // The inner Run is called from the outer script, so both loops are on the stack when
    // everything is cancelled. The inner code is written first, when the inner DoModal returns,
    // and only then can the outer one return.
    SettingsDialog::Run(
        s,
        [&](SettingsDialog&) {
            Settings t;
            SettingsDialog::Run(
                t, [](SettingsDialog&) { CDialog::CancelAllModal(); }, &inner);
        },
        &outer);
    EXPECT_EQ(inner, IDCANCEL);
    EXPECT_EQ(outer, IDCANCEL);
    // With no run going on it does nothing.
    EXPECT_EQ(CDialog::CancelAllModal(), 0);
}

namespace {

// A top-level window that fills its client area with one colour.
class FilledWnd : public CWnd {
public:
    COLORREF colour = RGB(20, 120, 200);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Anything but painting keeps the default handling.
        if (message != WM_PAINT)
            return CWnd::WindowProc(message, wParam, lParam);
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT client;
        GetClientRect(&client);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
};

// The size of a top-level window's surface and the colour it shows in the middle of the
// window's client area; an invalid colour while it has no surface.
struct TopSurface {
    QSize size;
    QRgb middle = 0;
};

TopSurface SurfaceOf(CWnd& wnd) {
    QWidget* widget = WidgetOfWnd(wnd);
    // The backing store belongs to the top-level widget, so the middle of the client area has to
    // be mapped into that widget before a pixel is read.
    QWidget* top = widget->window();
    QBackingStore* store = top->backingStore();
    TopSurface s;
    if (!store)
        return s;
    s.size = store->size();
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    const QPoint middle = widget->mapTo(top, widget->rect().center());
    // The pixel is read only if the store paints into a QImage and the point lies inside it;
    // otherwise middle stays 0. The mask drops the alpha byte so that the value compares equal to
    // what Rgb gives.
    if (image && image->rect().contains(middle))
        s.middle = image->pixel(middle) & 0xffffff;
    return s;
}

QRgb Rgb(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xffffff;
}

} // namespace

// A dialog laid wholly over its owner (the document chooser over the main window at start)
// leaves nothing of the owner to show: the owner holds no surface while it runs. Once the
// owner shows again, however that comes, it shows what it paints now, changed meanwhile.
TEST_F(DialogFixture, AnOwnerWhollyUnderItsDialogHoldsNoSurfaceAndShowsItsPresentPaintAgain) {
    enum class Uncover { MoveAside, End };
    // Both ways of uncovering run with new windows, so the second starts from a freshly painted
    // owner.
    for (Uncover how : {Uncover::MoveAside, Uncover::End}) {
        SCOPED_TRACE(how == Uncover::MoveAside ? "the dialog moves aside" : "the dialog ends");
        CWinApp app;
        FilledWnd main;
        ASSERT_TRUE(MakeTopLevel(main, 300, 200));
        app.m_pMainWnd = &main;
        const QSize whole = WidgetOfWnd(main)->window()->size();
        // The owner must have shown its colour once; without that, an empty surface later would
        // prove nothing about the dialog.
        ASSERT_TRUE(RunUntil([&] { return SurfaceOf(main).middle == Rgb(main.colour); }));

        TopSurface covered, uncovered;
        SettingsDialog d(Settings{});
        d.onInit = [&](SettingsDialog& dlg) {
            RECT r;
            main.GetWindowRect(&r);
            // Takes the owner's window rectangle exactly, so no pixel of it stays in sight.
            dlg.SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            QTimer::singleShot(0, [&] {
                // Giving up the surface may take a few events. The result of the wait is not used
                // here; the expectation on covered after the run reports it.
                RunUntil([&] { return SurfaceOf(main).size.isEmpty(); });
                covered = SurfaceOf(main);
                // What the owner paints changes while nobody sees it.
                main.colour = RGB(200, 60, 10);
                // Asks for a repaint while covered and lets events run, so a paint that came too
                // early or was lost would show as the wrong colour later.
                main.InvalidateRect(nullptr);
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                if (how == Uncover::MoveAside) {
                    // SWP_NOSIZE makes the call ignore the two zeros, so the dialog only moves.
                    dlg.SetWindowPos(nullptr, 600, 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                    RunUntil([&] { return SurfaceOf(main).middle == Rgb(main.colour); });
                    // Read while the dialog is still running, since ending it would uncover the
                    // owner anyway.
                    uncovered = SurfaceOf(main);
                }
                dlg.EndDialog(IDCANCEL);
            });
        };
        d.DoModal();
        EXPECT_TRUE(covered.size.isEmpty()) << covered.size.width() << "x" << covered.size.height();
        if (how == Uncover::MoveAside) {
            EXPECT_EQ(uncovered.size, whole);
            EXPECT_EQ(uncovered.middle, Rgb(RGB(200, 60, 10)));
        }
        // Holds for both ways: when the run is over, the owner shows the second colour at its full
        // size.
        ASSERT_TRUE(RunUntil([&] { return SurfaceOf(main).middle == Rgb(main.colour); }));
        EXPECT_EQ(SurfaceOf(main).size, whole);
        app.m_pMainWnd = nullptr;
    }
}

// A dialog that leaves part of its owner in sight takes nothing from it.
TEST_F(DialogFixture, AnOwnerPartlyInSightKeepsItsSurface) {
    CWinApp app;
    FilledWnd main;
    ASSERT_TRUE(MakeTopLevel(main, 600, 500));
    app.m_pMainWnd = &main;
    const QSize whole = WidgetOfWnd(main)->window()->size();
    ASSERT_TRUE(RunUntil([&] { return SurfaceOf(main).middle == Rgb(main.colour); }));
    TopSurface during;
    SettingsDialog d(Settings{});
    d.onInit = [&](SettingsDialog& dlg) {
        RECT r;
        // The dialog starts one pixel further right and is one pixel narrower, so the right edges
        // meet and the owner's leftmost column stays in sight. An owner from 0 to 600 is covered
        // from 1 to 600.
        main.GetWindowRect(&r);
        // All of it but one column of pixels.
        dlg.SetWindowPos(nullptr, r.left + 1, r.top, r.right - r.left - 1, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        QTimer::singleShot(0, [&] {
            // The dialog has to be on the screen before the check means anything. Pending events
            // are then worked off, so that a surface wrongly given up would be gone by the time it
            // is read.
            RunUntil([&] { return WidgetOfWnd(dlg)->windowHandle()->isExposed(); });
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            during = SurfaceOf(main);
            dlg.EndDialog(IDCANCEL);
        });
    };
    d.DoModal();
    EXPECT_EQ(during.size, whole);
    EXPECT_EQ(during.middle, Rgb(main.colour));
    app.m_pMainWnd = nullptr;
}
