// The framework's dialog base and small widgets: the guarded modal run, control operations
// and placement; popup menus; the filtered edit, window timer and shared font; the status
// bar's progress; control groups and the font specification dialog.
#include "framework/CaaApp.h"
#include "framework/CaaDialog.h"
#include "framework/CaaEdit.h"
#include "framework/CaaGroup.h"
#include "framework/CaaPopupMenu.h"
#include "framework/CaaSharedFont.h"
#include "framework/CaaWndTimer.h"
#include "framework/CaacStatusProgress.h"
#include "framework/CaadFont.h"
#include "framework/CwaSplash.h"

#include "tests/framework/ButtonTestSupport.h"

#include "core/CxxFontSpec.h"
#include "platform/docview/CControlBar.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/Monitors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

namespace dialog_base_test {

namespace {

// Numbers run on from 1101, so IDC_MODES is 1102 and IDC_THROW 1107. The tests use 4242 as the
// number of a control that does not exist; a new control must not take it.
enum : UINT {
    IDD_PANEL = 400,
    IDC_MODE = 1101,
    IDC_MODES,
    IDC_NAME,
    IDC_VALUE,
    IDC_HIDDEN,
    IDC_RIGHTMOST,
    IDC_THROW,
};

// Items built without this set are invisible on purpose: the static that holds the list entries
// and the far button that fitting has to ignore.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Positions are in dialog units. The visible controls start at 7 and the two buttons on the right
// both end at 80 + 40 = 120, while the invisible one reaches 240, beyond the dialog's own width of
// 160. The fitting test depends on these numbers.
const ResDialogItem kItems[] = {
    {u"COMBOBOX", u"", 0, false, IDC_MODE, 7, 7, 60, 50, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 0},
    // The entries of the list, kept in a hidden and disabled static as the templates do.
    {u"STATIC", u"Free;Run", 0, false, IDC_MODES, 7, 60, 10, 8, WS_CHILD | WS_DISABLED, 0, 0},
    {u"EDIT", u"", 0, false, IDC_NAME, 7, 26, 60, 14, kChild | WS_BORDER | WS_TABSTOP, 0, 0},
    {u"EDIT", u"", 0, false, IDC_VALUE, 7, 44, 60, 14, kChild | WS_BORDER | WS_TABSTOP, 0, 0},
    {u"BUTTON", u"Far", 0, false, IDC_HIDDEN, 200, 7, 40, 14, WS_CHILD | BS_PUSHBUTTON, 0, 0},
    {u"BUTTON", u"Go", 0, false, IDC_RIGHTMOST, 80, 26, 40, 14, kChild | BS_PUSHBUTTON, 0, 0},
    {u"BUTTON", u"Throw", 0, false, IDC_THROW, 80, 44, 40, 14, kChild | BS_PUSHBUTTON, 0, 0},
};

const ResDialog kDialogs[] = {
    {IDD_PANEL, true, 0, 0, 160, 70, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, u"Panel", 0, u"", 8, 400,
     false, 1, u"MS Shell Dlg", kItems, std::size(kItems)},
};

// The module holds plain pointers into the tables above, so it must be defined after them and they
// must live as long as it is installed. The lambda is called at once, which lets the module itself
// be const.
const ResourceModule kModule = [] {
    ResourceModule m;
    m.name = "framework dialog tests";
    m.dialogs = kDialogs;
    m.dialogCount = std::size(kDialogs);
    return m;
}();

// Private message that starts a dialog's script. Numbers from WM_APP up are free for an
// application's own use, so no system message can collide with it.
constexpr UINT WM_RUN_SCRIPT = WM_APP + 7;

// Runs the message loop until the condition holds or the time is up (a bound, not a pause);
// a window timer wakes the loop while nothing else happens.
bool Pump(const std::function<bool()>& condition, int timeoutMs = 3000) {
    CWnd ticker;
    ticker.CreateEx(0, nullptr, u"tick", WS_POPUP, 0, 0, 1, 1, nullptr, 0);
    ticker.SetTimer(99, 10);
    auto start = std::chrono::steady_clock::now();
    bool met = false;
    // The steady clock keeps the bound right even if the system time is changed during the wait.
    AfxRunMessageLoop([&] {
        // The condition is tested before the clock, so one that becomes true in the very last
        // round still counts as met and not as a timeout.
        met = condition();
        return met || std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs);
    });
    return met;
}

// The defaults are picked so that a change shows: 2.5 needs padding to appear as 2.50, and mode 1
// is the second entry, so choosing entry 0 differs from doing nothing.
struct Record {
    CxxTString name = u"first";
    double value = 2.5;
    int mode = 1;
};

// Edits its own copy of the record, and Run hands the copy back after OK. A test drives the dialog
// through the script, which runs inside the dialog's message loop and so sees the state that a
// user would meet while it is open.
class PanelDialog : public CaaDialog {
public:
    explicit PanelDialog(const Record& r, CWnd* parent = nullptr) : CaaDialog(IDD_PANEL, parent), m_r(r) {}
    Record m_r;
    std::function<void(PanelDialog&)> script;

    BOOL OnInitDialog() override {
        // The list is filled before the base class initialises, because a selection cannot be set
        // in an empty list: an exchange made there needs entry 1 to exist already.
        FillComboFromText(this, IDC_MODE, IDC_MODES);
        BOOL result = CaaDialog::OnInitDialog();
        // Posted, not sent, so the script runs once initialisation has returned and messages are
        // being dispatched. A script that ends the dialog therefore does not do so halfway through
        // its creation.
        PostMessage(WM_RUN_SCRIPT);
        return result;
    }
    // One routine serves both directions; the exchange object decides whether the record goes to
    // the controls or comes from them. The 2 is the number of decimals shown.
    void ExchangeData(DialogExchange& dx) override {
        DDX_Text(dx, IDC_NAME, m_r.name);
        DDX_Real(dx, IDC_VALUE, m_r.value, 2);
        DDX_ComboCurSel(dx, IDC_MODE, m_r.mode);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_RUN_SCRIPT) {
            // Dialogs that a test creates directly, without Run, have no script, and the message
            // then does nothing.
            if (script)
                script(*this);
            return 0;
        }
        return CaaDialog::WindowProc(message, wParam, lParam);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // Looks at the control number alone, in the low word, so the notification code in the high
        // word does not matter. The throw stands for a handler that fails while the dialog is
        // open.
        if (LOWORD(static_cast<DWORD>(wParam)) == IDC_THROW)
            throw std::runtime_error("settings could not be read");
        return CaaDialog::OnCommand(wParam, lParam);
    }

    // Returns true for IDOK alone and leaves r untouched for every other result. The code, if
    // asked for, is stored in both cases, so a test can tell a cancel from another failure.
    static bool Run(Record& r, std::function<void(PanelDialog&)> script, INT_PTR* code = nullptr) {
        PanelDialog d(r);
        d.script = std::move(script);
        INT_PTR result = d.DoModal();
        if (code)
            *code = result;
        if (result != IDOK)
            return false;
        r = d.m_r;
        return true;
    }
};

class TestApp : public CaaApp {
public:
    TestApp() : CaaApp(u"Dialog tests") {}
};

// Installs the test resources and gives the application a main window plus a second top-level
// window. The members are destroyed in reverse order, so both windows go before the application
// object.
struct Fixture : ::testing::Test {
    TestApp app;
    CWnd main, tool;
    HINSTANCE previous = nullptr;

    void SetUp() override {
        // Saved first, so that TearDown can put back what was there before, even when one of the
        // window assertions below fails.
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(&kModule);
        ASSERT_TRUE(main.CreateEx(0, nullptr, u"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300,
                                  nullptr, 0));
        // A popup owned by the main window. It gives the modal run a second window to disable,
        // beside the main one.
        ASSERT_TRUE(
            tool.CreateEx(0, nullptr, u"tool", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, main.m_hWnd, 0));
        app.m_pMainWnd = &main;
    }
    void TearDown() override {
        // Cleared before the fixture's windows are destroyed, so the application does not keep a
        // pointer to a window that is gone.
        app.m_pMainWnd = nullptr;
        AfxSetResourceHandle(previous);
    }
};

void Click(CWnd& dialog, int id) {
    // BM_CLICK is sent, so the button's command has been handled by the time this returns and the
    // caller can check the effect at once.
    dialog.GetDlgItem(id)->SendMessage(BM_CLICK);
}

RECT WorkArea() {
    // The origin lies on the primary monitor by definition. The placement test expects the same
    // work area for the main window, which the fixture creates at 40, 40.
    MONITORINFO info;
    GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

} // namespace

// ---- Dialog base -----------------------------------------------------------------------------

TEST_F(Fixture, RecordComesBackOnlyOnOk) {
    Record r;
    // The new text reaches the control, but the dialog ends with a cancel, so the copy is dropped
    // and the caller's record keeps its name.
    ASSERT_FALSE(PanelDialog::Run(r, [](PanelDialog& d) {
        d.SetDlgItemText(IDC_NAME, u"changed");
        d.OnCancel();
    }));
    EXPECT_EQ(r.name, u"first");

    // Both are filled inside the script, as the controls are gone once Run returns.
    std::u16string shownValue;
    int entries = 0;
    ASSERT_TRUE(PanelDialog::Run(r, [&](PanelDialog& d) {
        d.GetDlgItemText(IDC_VALUE, shownValue);
        entries = CaaDialog::ComboGetCount(&d, IDC_MODE);
        d.SetDlgItemText(IDC_NAME, u"second");
        d.SetDlgItemText(IDC_VALUE, u"1.25");
        CaaDialog::ComboSetCurSel(&d, IDC_MODE, 0);
        d.OnOK();
    }));
    // The record's 2.5 as shown with two decimals.
    EXPECT_EQ(shownValue, u"2.50");
    // "Free;Run" splits at the semicolon into two entries.
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(r.name, u"second");
    EXPECT_DOUBLE_EQ(r.value, 1.25);
    EXPECT_EQ(r.mode, 0);
}

TEST_F(Fixture, ExceptionInAHandlerCancelsAndGivesTheWindowsBack) {
    Record r;
    bool disabled = false;
    INT_PTR code = 0;
    EXPECT_FALSE(PanelDialog::Run(
        r,
        [&](PanelDialog& d) {
            // Has to be read while the dialog is open: after the modal run both windows are
            // enabled again, and the difference would be lost.
            disabled = !main.IsWindowEnabled() && !tool.IsWindowEnabled();
            d.SetDlgItemText(IDC_NAME, u"half written");
            // The exception thrown for this button must not leave the modal run. It ends the
            // dialog as a cancel, so the text set just before does not reach the record.
            Click(d, IDC_THROW);
        },
        &code));
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(main.IsWindowEnabled());
    EXPECT_TRUE(tool.IsWindowEnabled());
    EXPECT_EQ(r.name, u"first");
}

TEST_F(Fixture, ControlOperationsById) {
    PanelDialog d(Record{});
    // Created directly, without a modal loop, so the controls can be worked on from the test
    // itself. The list has been filled by OnInitDialog.
    ASSERT_TRUE(d.CreateIndirect(&kDialogs[0], &main));

    // The list's entries come from the hidden caption, in order, spaces kept.
    std::u16string text;
    ASSERT_EQ(CaaDialog::ComboGetCount(&d, IDC_MODE), 2);
    // CB_GETLBTEXT is given no buffer size, so the array must hold the longest entry and its end
    // mark; the longest here, " 5 seconds", has 10 characters.
    char16_t entry[32];
    d.SendDlgItemMessage(IDC_MODE, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::u16string(entry), u"Free");
    d.SendDlgItemMessage(IDC_MODE, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::u16string(entry), u"Run");
    d.SetDlgItemText(IDC_MODES, u" 5 seconds;10 seconds");
    // Filling adds to what is there and does not clear the list: the two new entries become
    // numbers 2 and 3. That is why index 2 is read next and the count below is 4.
    CaaDialog::FillComboFromText(&d, IDC_MODE, IDC_MODES);
    d.SendDlgItemMessage(IDC_MODE, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::u16string(entry), u" 5 seconds");
    CaaDialog::FillComboFromText(&d, IDC_MODE, 4242); // nothing without both controls
    EXPECT_EQ(CaaDialog::ComboGetCount(&d, IDC_MODE), 4);

    // Item data goes to the entry just added; a missing control answers as no control.
    CaaDialog::ComboReset(&d, IDC_MODE);
    CaaDialog::ComboAddItem(&d, IDC_MODE, u"a", 11);
    CaaDialog::ComboAddItem(&d, IDC_MODE, u"b", 22);
    // Entry 1 is "b", so 22 shows that the data went to the newest entry and not to the first.
    EXPECT_EQ(d.SendDlgItemMessage(IDC_MODE, CB_GETITEMDATA, 1), 22);
    EXPECT_EQ(CaaDialog::ComboGetCurSel(&d, 4242), -1);
    // Emptying the list dropped the selection, and adding entries does not set one. The answer is
    // the same -1 as for a missing control, so a caller cannot tell the two apart.
    EXPECT_EQ(CaaDialog::ComboGetCurSel(&d, IDC_MODE), -1);

    // Opening the list only when it is closed: a second open sends nothing.
    class Watch : public CComboBox {
    public:
        int shows = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            // The comparison adds 1 for each request to open or close the list, whatever its
            // parameters.
            shows += message == CB_SHOWDROPDOWN;
            return CComboBox::WindowProc(message, wParam, lParam);
        }
    } watch;
    // Subclassing routes the control's messages through the counter before they reach the list
    // itself.
    ASSERT_TRUE(watch.SubclassDlgItem(IDC_MODE, &d));
    CaaDialog::ShowDropDown(&d, IDC_MODE, TRUE);
    CaaDialog::ShowDropDown(&d, IDC_MODE, TRUE);
    EXPECT_EQ(watch.shows, 1);
    CaaDialog::ShowDropDown(&d, IDC_MODE, FALSE);
    // Closing an open list does send its message, so the count goes from 1 to 2.
    EXPECT_EQ(watch.shows, 2);
    watch.UnsubclassWindow();

    // Rectangles in the window's client coordinates.
    RECT r;
    ASSERT_TRUE(CaaDialog::GetDlgItemRect(&d, IDC_NAME, &r));
    // Moves the box by 5 and 3 and makes it 7 taller (10 - 3), so both the position and the size
    // have to be taken over.
    RECT moved{r.left + 5, r.top + 3, r.right + 5, r.bottom + 10};
    ASSERT_TRUE(CaaDialog::SetDlgItemRect(&d, IDC_NAME, moved));
    CaaDialog::GetDlgItemRect(&d, IDC_NAME, &r);
    EXPECT_EQ(r.left, moved.left);
    EXPECT_EQ(r.bottom, moved.bottom);
    EXPECT_FALSE(CaaDialog::GetDlgItemRect(&d, 4242, &r));

    // Reals: the fixed form with the decimals, the general form, and what a text reads as.
    struct Case {
        double value;
        int decimals;
        const char16_t* shown;
    };
    // 1e25 would need 26 digits before the point in the fixed form, so it comes out in the general
    // form although two decimals were asked for.
    const Case cases[] = {{3.14159, 2, u"3.14"}, {-0.5, 3, u"-0.500"}, {1e25, 2, u"1e+25"}};
    for (const Case& c : cases) {
        // FALSE means from the value to the control; the TRUE further down reads the other way.
        CDataExchange show(&d, FALSE);
        DialogExchange dx{&show};
        double v = c.value;
        CaaDialog::DDX_Real(dx, IDC_VALUE, v, c.decimals);
        d.GetDlgItemText(IDC_VALUE, text);
        EXPECT_EQ(text, c.shown);
    }
    d.SetDlgItemText(IDC_VALUE, u"abc");
    CDataExchange read(&d, TRUE);
    DialogExchange rx{&read};
    // Starts at 7 so that the zero below proves the variable was written: text without a number
    // reads as 0 and does not leave the old value in place.
    double parsed = 7;
    CaaDialog::DDX_RealGeneral(rx, IDC_VALUE, parsed);
    EXPECT_EQ(parsed, 0.0);
    d.DestroyWindow();
}

TEST_F(Fixture, FitToChildrenKeepsTheLeftMarginOnTheRight) {
    PanelDialog d(Record{});
    ASSERT_TRUE(d.CreateIndirect(&kDialogs[0], &main));
    CaaDialog::FitToChildren(&d);
    RECT client;
    d.GetClientRect(&client);
    RECT rightmost;
    CaaDialog::GetDlgItemRect(&d, IDC_RIGHTMOST, &rightmost);
    // 7 dialog units is the x of the leftmost controls in the template. MapDialogRect turns it
    // into pixels for this dialog's font, so the expected margin holds for any font size.
    RECT margin{7, 0, 0, 0};
    d.MapDialogRect(&margin);
    // The hidden button far right does not widen the dialog.
    EXPECT_EQ(client.right, rightmost.right + margin.left);
    d.DestroyWindow();
}

TEST_F(Fixture, PlacementKeepsDialogsInsideTheWorkArea) {
    PanelDialog d(Record{});
    ASSERT_TRUE(d.CreateIndirect(&kDialogs[0], &main));
    RECT box;
    d.GetWindowRect(&box);
    // Centring and clamping must not change the size, so these two serve for the expected
    // positions further down.
    int w = box.right - box.left, h = box.bottom - box.top;
    RECT work = WorkArea();

    // On a visible owner: centred on it.
    RECT owner;
    main.GetWindowRect(&owner);
    d.CenterOnOwner(&main);
    d.GetWindowRect(&box);
    // Both halves are rounded separately, which matters for odd sizes. With an owner from 40 to
    // 440 and a width of 161 this gives 240 - 80 = 160, while (480 - 161) / 2 would give 159.
    EXPECT_EQ(box.left, (owner.left + owner.right) / 2 - w / 2);
    EXPECT_EQ(box.top, (owner.top + owner.bottom) / 2 - h / 2);

    // A hidden owner counts as none: the main window's monitor's work area.
    CWnd hidden;
    // Created without WS_VISIBLE. It stands well away from the centre of a usual screen, so
    // centring on it by mistake would show.
    ASSERT_TRUE(hidden.CreateEx(0, nullptr, u"hidden", WS_POPUP, 500, 400, 20, 20, nullptr, 0));
    CenterWindowOn(d.m_hWnd, hidden.m_hWnd);
    d.GetWindowRect(&box);
    EXPECT_EQ(box.left, (work.left + work.right) / 2 - w / 2);
    EXPECT_EQ(box.top, (work.top + work.bottom) / 2 - h / 2);

    // A visible reference keeps the dialog inside itself where it fits.
    d.PlaceAt(owner.right - 10, owner.bottom - 10, &main);
    d.GetWindowRect(&box);
    // The corner was asked for 10 pixels inside the owner's far corner. The dialog is pushed back
    // until its edges meet the owner's, which needs a dialog smaller than the owner.
    EXPECT_EQ(box.right, owner.right);
    EXPECT_EQ(box.bottom, owner.bottom);
    // Past the edge of the work area: back inside.
    PlaceWindowAt(d.m_hWnd, work.right - 10, work.bottom - 10, hidden.m_hWnd);
    d.GetWindowRect(&box);
    EXPECT_EQ(box.right, work.right);
    EXPECT_EQ(box.bottom, work.bottom);
    // The opposite corner: a position 50 pixels before the work area is pulled forward to its
    // start.
    PlaceWindowAt(d.m_hWnd, work.left - 50, work.top - 50, hidden.m_hWnd);
    d.GetWindowRect(&box);
    EXPECT_EQ(box.left, work.left);
    EXPECT_EQ(box.top, work.top);

    // Wider than the work area: its right edge meets the work area's.
    d.SetWindowPos(nullptr, 0, 0, (work.right - work.left) + 100, h, SWP_NOMOVE | SWP_NOZORDER);
    d.CenterOnOwner(&main);
    d.GetWindowRect(&box);
    EXPECT_EQ(box.right, work.right);
    d.DestroyWindow();
}

// ---- Popup menus -----------------------------------------------------------------------------

namespace {

// An owner of a list menu: it handles the list range only while its menu is the tracked one.
class MenuOwner : public CWnd {
public:
    CaaPopupMenu menu;
    std::vector<UINT> handled;
    void OnListCommand(UINT id) {
        // Several owners share the same range of numbers, so the number alone does not say whose
        // list was used. The tracked menu decides.
        if (!menu.IsTracked())
            return;
        handled.push_back(id);
    }
    static const CCommandMap& ClassCommandMap() {
        // Built once, on the first call, and chained to the base class's map so that commands
        // outside the range are still looked up there.
        static const CCommandMap map = [] {
            CCommandMap m(&CWnd::ClassCommandMap());
            m.OnRange(57000, 57499, &MenuOwner::OnListCommand);
            return m;
        }();
        return map;
    }
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }
};

// The callback is a plain function pointer without state of its own, so the results go to a static
// vector.
struct Chosen {
    static std::vector<int> positions;
    static void Callback(DWORD_PTR b, UINT, int position, DWORD_PTR a) {
        // Packs all three into one number and thereby checks their order, too: position 1 with
        // contexts 3 and 4 gives 100 + 30 + 4 = 134. The second context arrives as the first
        // argument.
        positions.push_back(position * 100 + static_cast<int>(a) * 10 + static_cast<int>(b));
    }
};
std::vector<int> Chosen::positions;

} // namespace

TEST(PopupMenu, ColumnsBreakEvenly) {
    CaaPopupMenu menu;
    ASSERT_TRUE(menu.Create());
    for (UINT k = 0; k < 60; ++k)
        menu.AppendItem(57000 + k, u"item");
    menu.BreakIntoColumns(25);
    ASSERT_EQ(menu.GetMenuItemCount(), 60u);
    for (UINT k = 0; k < 60; ++k) {
        bool broken = (menu.GetMenuState(k, MF_BYPOSITION) & MF_MENUBARBREAK) != 0;
        // 60 items at no more than 25 a column need three columns, and they share the items
        // evenly, 20 each. Breaking whenever a column is full would instead put the breaks at 25
        // and 50 and leave a last column of 10.
        EXPECT_EQ(broken, k == 20 || k == 40) << k;
        // Setting a break changes an item in place; its number must survive that.
        EXPECT_EQ(menu.GetMenuItemID(static_cast<int>(k)), 57000 + k);
    }
    // A list that fits in one column is left alone.
    CaaPopupMenu small;
    small.Create();
    small.AppendItem(1, u"one");
    small.BreakIntoColumns(25);
    EXPECT_EQ(small.GetMenuState(0, MF_BYPOSITION) & MF_MENUBARBREAK, 0u);
}

TEST(PopupMenu, OnlyTheOwnerOfTheTrackedMenuTakesTheListRange) {
    MenuOwner a, b;
    ASSERT_TRUE(a.CreateEx(0, nullptr, u"a", WS_POPUP, 0, 0, 50, 50, nullptr, 0));
    ASSERT_TRUE(b.CreateEx(0, nullptr, u"b", WS_POPUP, 0, 0, 50, 50, nullptr, 0));
    // The hook answers in place of a menu on the screen, picking 57001 at once. Without it Track
    // would wait for a user.
    MenuTrackHook previous = SetMenuTrackHook([](HMENU, UINT, POINT, HWND) -> UINT { return 57001; });

    // An empty menu does not track.
    ASSERT_TRUE(a.menu.Create());
    EXPECT_FALSE(a.menu.Track());
    EXPECT_EQ(CaaPopupMenu::GetTrackedMenu(), nullptr);

    a.menu.AppendItem(57000, u"zero");
    a.menu.AppendItem(57001, u"one");
    // A second item with the same number, there to show that a search gives the first.
    a.menu.AppendItem(57001, u"again");
    // Also names the owner, the window that the chosen command is posted to.
    a.menu.SetScreenPosition(&a, POINT{10, 10});
    ASSERT_TRUE(a.menu.Track());
    // The menu stays the tracked one after Track has returned. It has to, because the command is
    // still in the queue and OnListCommand checks the tracked menu when it arrives.
    EXPECT_TRUE(a.menu.IsTracked());
    // The chosen command comes as a posted message, after the tracking has ended.
    EXPECT_TRUE(Pump([&] { return !a.handled.empty(); }));
    EXPECT_EQ(a.handled, (std::vector<UINT>{57001}));
    EXPECT_EQ(a.menu.FindItem(57001), 1); // the first of two
    EXPECT_EQ(a.menu.FindItem(4), -1);

    // The same number reaching another owner is not its business.
    b.SendMessage(WM_COMMAND, 57001, 0);
    EXPECT_TRUE(b.handled.empty());

    // Tracking another menu replaces the tracked one; destroying it clears it.
    b.menu.Create();
    b.menu.AppendItem(57001, u"b");
    b.menu.SetScreenPosition(&b, POINT{0, 0});
    ASSERT_TRUE(b.menu.Track());
    EXPECT_EQ(CaaPopupMenu::GetTrackedMenu(), &b.menu);
    EXPECT_TRUE(Pump([&] { return !b.handled.empty(); }));
    // The number is in a's range and in its menu, but b's menu is now the tracked one, so a
    // ignores it.
    a.SendMessage(WM_COMMAND, 57001, 0);
    EXPECT_EQ(a.handled.size(), 1u);
    {
        // Lives just for this block, so it is destroyed while its chosen command is still waiting
        // in the queue.
        CaaPopupMenu temporary;
        temporary.Create();
        temporary.AppendItem(57002, u"t");
        temporary.m_pOwner = &b;
        ASSERT_TRUE(temporary.Track());
    }
    EXPECT_EQ(CaaPopupMenu::GetTrackedMenu(), nullptr);
    // Delivers that waiting command to b. It passes the range test, but no menu is tracked any
    // more, so b drops it.
    AfxPumpWaitingMessages();
    EXPECT_EQ(b.handled.size(), 1u); // the temporary menu's command was nobody's
    // The hook is shared by the whole program, so the earlier one goes back before other tests
    // run.
    SetMenuTrackHook(previous);

    // The selection callback gets the item's position and both contexts.
    a.menu.m_pfnSelect = &Chosen::Callback;
    a.menu.m_contextA = 3;
    a.menu.m_contextB = 4;
    EXPECT_TRUE(a.menu.OnItemCommand(57001));
    // A number that is not in the menu is refused and the callback is not called: the list below
    // holds a single entry.
    EXPECT_FALSE(a.menu.OnItemCommand(9));
    EXPECT_EQ(Chosen::positions, (std::vector<int>{134}));
    EXPECT_TRUE(a.menu.Clear());
    EXPECT_EQ(a.menu.FindItem(57000), -1);
}

// ---- Filtered edit, timer, shared font -------------------------------------------------------

namespace {
class CountingEdit : public CaaEdit {
public:
    std::u16string refused;
    UINT current = 0;
    void OnRejectedChar() override { refused += static_cast<char16_t>(current); }
    void OnChar(UINT c, UINT r, UINT f) override {
        // Kept before the base class filters the character, because OnRejectedChar is called from
        // there without being told which one it was.
        current = c;
        CaaEdit::OnChar(c, r, f);
    }
};
} // namespace

TEST(FilteredEdit, MaskDecidesWhichCharactersPass) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_POPUP, 0, 0, 100, 40, nullptr, 0));
    CountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, &parent, 5));
    // Sends each character straight to the edit and returns those refused, so an empty result
    // means that all passed.
    auto type = [&](const std::u16string& keys) {
        edit.refused.clear();
        for (char16_t c : keys)
            edit.SendMessage(WM_CHAR, c, 1);
        return edit.refused;
    };
    // The default mask refuses every key, backspace included.
    EXPECT_EQ(type(u"1a\b"), u"1a\b");
    // This mask lets backspace through as well: it is missing from the refused characters two
    // lines down.
    edit.SetSignedRealChars();
    EXPECT_EQ(type(u"0123456789+-.eE"), u"");
    EXPECT_EQ(type(u"xAf,\b"), u"xAf,");
    edit.SetUnsignedRealChars();
    // The mask goes by single characters and not by place, so the sign of an exponent is refused
    // along with a leading one.
    EXPECT_EQ(type(u"1.5e3-+"), u"-+");

    int n = 9;
    // Leading spaces are skipped and reading stops at the first character that is no digit, which
    // gives -42.
    edit.SetText(u"  -42abc");
    EXPECT_TRUE(edit.GetInt(n));
    EXPECT_EQ(n, -42);
    edit.SetText(u"x12");
    EXPECT_TRUE(edit.GetInt(n));
    // Text that does not start with a number gives 0 and still reports success, so the result does
    // not tell a typed 0 from nonsense.
    EXPECT_EQ(n, 0);
    edit.SetReal(0.25);
    CxxTString t;
    edit.GetText(t);
    EXPECT_EQ(t, u"0.25");
    double v = 0;
    EXPECT_TRUE(edit.GetReal(v));
    EXPECT_DOUBLE_EQ(v, 0.25);
    edit.SetInt(-7);
    edit.GetText(t);
    EXPECT_EQ(t, u"-7");
}

TEST(WndTimer, StartingAgainRestartsAtTheNewInterval) {
    class Ticks : public CWnd {
    public:
        int ticks = 0;
        void OnTimer(UINT_PTR id) override { ticks += id == 6; }
    } w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, u"t", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    CaaWndTimer timer;
    timer.m_nTimerId = 6;
    // Ten minutes, far beyond the three seconds that Pump waits. If the second Start left this
    // interval in force, no tick could arrive in time.
    EXPECT_EQ(timer.Start(&w, 600000), 6u);
    EXPECT_EQ(timer.Start(&w, 5), 6u);
    EXPECT_TRUE(timer.IsRunning());
    // Only the short timer can have ticked within the bound.
    EXPECT_TRUE(Pump([&] { return w.ticks >= 2; }));
    timer.Stop(&w);
    EXPECT_FALSE(timer.IsRunning());
    // KillTimer fails for a timer that does not exist, which proves that the restart did not leave
    // a second one behind.
    EXPECT_FALSE(w.KillTimer(6)); // nothing left running
    timer.Stop(&w);               // stopping a stopped timer is harmless
}

TEST(SharedFont, LastReleaseDeletesIt) {
    CaaSharedFont font;
    ASSERT_TRUE(font.CreateMenuFont());
    EXPECT_TRUE(font.m_made);
    // Making the font does not count as a use: two references are added here, and the second
    // Release is the one that deletes it.
    font.AddRef();
    font.AddRef();
    font.Release();
    EXPECT_TRUE(font.m_valid);
    EXPECT_NE(font.GetSafeHandle(), nullptr);
    font.Release();
    EXPECT_FALSE(font.m_valid);
    EXPECT_FALSE(font.m_made);
    EXPECT_EQ(font.GetSafeHandle(), nullptr);
    EXPECT_EQ(font.DeleteFont(), 0);

    // A bold copy of a window's font.
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, u"w", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    CFont source;
    source.CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    w.SetFont(&source, FALSE);
    // The same object can be used again after its font was deleted.
    ASSERT_TRUE(font.CreateBoldFrom(&w));
    LOGFONTW lf{};
    font.GetObject(sizeof lf, &lf);
    // A negative height is a character height, and it is carried over unchanged; just the weight
    // differs from the source.
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
}

// ---- Status-bar progress ---------------------------------------------------------------------

namespace {
class CountingProgress : public CaacStatusProgress {
public:
    int sets = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Counts what the control is really sent, as opposed to the calls made on the object.
        sets += message == PBM_SETPOS;
        return CaacStatusProgress::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST(StatusProgress, BarKeepsFiftyPixelsAndClampsItsRange) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 100)));
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    const UINT panes[] = {0, 0};
    bar.SetIndicators(panes, 2);
    bar.SetPaneInfo(1, 0, 0, 120);
    bar.MoveWindow(0, 70, 400, 24);
    RECT pane;
    bar.GetItemRect(1, &pane);

    CountingProgress progress;
    progress.m_pane = 1;
    progress.m_low = 100; // either bound may be the larger
    progress.m_high = 0;
    // The label is far wider than the pane's 120 pixels and would leave the bar no room at all.
    // The bar still gets its 50 pixels, measured from the pane's right end.
    ASSERT_TRUE(progress.Create(&bar, std::u16string(200, u'W')));
    RECT r;
    ASSERT_TRUE(progress.ComputeRect(&r));
    EXPECT_GT(progress.m_labelWidth, pane.right - pane.left);
    EXPECT_EQ(r.right, pane.right);
    EXPECT_EQ(r.right - r.left, 50);
    // Hidden, the bar waits; showing it puts it in its place.
    const RECT made = progress.m_placement;
    progress.UpdatePosition();
    EXPECT_EQ(progress.m_placement.left, made.left);
    progress.ShowBar(true);
    EXPECT_EQ(progress.m_placement.left, r.left);
    RECT shown;
    progress.GetWindowRect(&shown);
    // The window's rectangle is in screen coordinates and the computed one in the status bar's, so
    // it is converted before comparing.
    bar.ScreenToClient(&shown);
    EXPECT_EQ(shown.left, r.left);
    EXPECT_EQ(shown.right, r.right);

    // Reset here so that messages from creating and showing the bar are not counted.
    progress.sets = 0;
    progress.SetPosClamped(150);
    EXPECT_EQ(progress.m_pos, 100);
    progress.SetPosClamped(-5);
    EXPECT_EQ(progress.m_pos, 0);
    progress.SetPosClamped(0);
    EXPECT_EQ(progress.sets, 2); // the same position again is not sent

    // Without a bar the rectangle is the provisional one.
    CaacStatusProgress orphan;
    // Reports failure but still fills the rectangle, so the caller has something to create the bar
    // with.
    EXPECT_FALSE(orphan.ComputeRect(&r));
    EXPECT_EQ(r.right, 10);
}

// A recording moves the bar once per item: the control must show every pixel the run
// reaches and its end, without hearing each item.
TEST(StatusProgress, BarHearsOnlyPositionsItWouldDrawOtherwise) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 100)));
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    const UINT panes[] = {0};
    bar.SetIndicators(panes, 1);
    bar.SetPaneInfo(0, 0, 0, 240);
    bar.MoveWindow(0, 70, 400, 24);
    struct Case {
        int low, high;
    } cases[] = {{0, 5000}, {5000, 0}, {-7, 70993}};
    for (const Case& c : cases) {
        CountingProgress progress;
        progress.m_pane = 0;
        progress.m_low = c.low;
        progress.m_high = c.high;
        ASSERT_TRUE(progress.Create(&bar, u"Rec"));
        progress.ShowBar(true);
        const long long width = progress.m_placement.right - progress.m_placement.left;
        // More than the minimum of 50, so the short label has left real room and the widths can
        // shrink later in the test.
        ASSERT_GT(width, 50);
        // The pixels of the width a position fills, worked out here from the range.
        const auto pixel = [&](long long pos) { return (pos - c.low) * width / (c.high - c.low); };
        progress.sets = 0;
        const int step = c.high > c.low ? 1 : -1;
        int distinct = 0;
        // No position gives pixel -1, so the first one always counts as new.
        long long last = -1;
        // Starts one step off the low end and includes the high end; the step's sign makes the
        // same loop serve rising and falling ranges.
        for (int pos = c.low + step; pos != c.high + step; pos += step) {
            progress.SetPosClamped(pos);
            const auto shown = static_cast<int>(progress.SendMessage(PBM_GETPOS));
            // Compares pixels and not positions: the control may lag behind as long as it would
            // draw the same.
            ASSERT_EQ(pixel(shown), pixel(pos)) << pos << " in " << c.low << ".." << c.high;
            distinct += pixel(pos) != last;
            last = pixel(pos);
        }
        // At the end the exact value is required, not just the same pixel.
        EXPECT_EQ(progress.SendMessage(PBM_GETPOS), c.high);
        // Every pixel once, the first step off the low end and the high end itself once more.
        EXPECT_LE(progress.sets, distinct + 2);
        // For a range of 5000 this allows fewer than 500 messages, which a bar in a pane of 240
        // pixels can meet with one message for each pixel.
        EXPECT_LT(progress.sets, std::abs(c.high - c.low) / 10);

        // A position held back at one width is told when the bar is placed at another.
        progress.SetPosClamped(c.low + 3 * step);
        // One step further fills no new pixel at this width, so the control is not told; the
        // object remembers the position.
        progress.SetPosClamped(c.low + 4 * step);
        bar.MoveWindow(0, 70, 300, 24);
        progress.UpdatePosition();
        ASSERT_LT(progress.m_placement.right - progress.m_placement.left, width);
        // The pixels fall elsewhere at the new width, so the remembered position is sent even
        // though it has not changed since.
        EXPECT_EQ(progress.SendMessage(PBM_GETPOS), c.low + 4 * step);
        progress.DestroyWindow();
        // The status bar is shared by all cases, so the next one needs its full width back.
        bar.MoveWindow(0, 70, 400, 24);
    }
}

TEST(StatusProgress, ValuesArePlacedBetweenTheBarsBounds) {
    struct Case {
        int barLow, barHigh;
        double value, low, high;
        int pos;
    } cases[] = {
        {0, 100, 5, 0, 10, 50},     {0, 100, 7, 7, 7, 0},   {0, 100, 25, 0, 10, 100},
        {0, 100, -3, 0, 10, 0},     {0, 100, 1, 0, 3, 33},  {100, 0, 2, 0, 10, 80},
        {0, 100, 1e300, 0, 1, 100}, {0, 100, 5, 10, 0, 50}, {10, 20, 0, 0, 0, 10},
    };
    // The value's share of its own range is applied to the bar's: 2 of 0 to 10 on a bar from 100
    // to 0 gives 100 - 20 = 80, and 1 of 0 to 3 gives 33. A range without width gives the low
    // bound, and 1e300 must be limited before it becomes an int, which could not hold it.
    for (const Case& c : cases) {
        CaacStatusProgress progress;
        progress.m_low = c.barLow;
        progress.m_high = c.barHigh;
        // No window has been created here; the position is worked out and kept all the same.
        progress.SetPosFromValue(c.value, c.low, c.high);
        EXPECT_EQ(progress.m_pos, c.pos) << c.value << " in " << c.low << ".." << c.high;
    }
    CaacStatusProgress hidden;
    hidden.ShowBar(true);
    EXPECT_TRUE(hidden.m_shown);
}

TEST(StatusProgress, PointingReportsTheFractionToTheFrame) {
    class Frame : public CFrameWnd {
    public:
        std::vector<UINT> commands;
        BOOL OnCommand(WPARAM wParam, LPARAM) override {
            // The command number is in the low word. Returning TRUE ends the handling here.
            commands.push_back(LOWORD(static_cast<DWORD>(wParam)));
            return TRUE;
        }
    } frame;
    ASSERT_TRUE(frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 100)));
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    const UINT panes[] = {0};
    bar.SetIndicators(panes, 1);
    CaacStatusProgress progress;
    progress.m_interactive = true;
    progress.m_nCommandId = 777;
    ASSERT_TRUE(progress.Create(&bar, u""));
    progress.MoveWindow(0, 0, 200, 10);
    progress.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 5));
    // 50 of the bar's 200 pixels.
    EXPECT_FLOAT_EQ(progress.m_pointed, 0.25f);
    // The coordinate travels as 16 bits and must be read back as signed: -20 taken as unsigned
    // would be 65516, far past the right end.
    progress.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-20), 5));
    progress.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-40), 5));
    EXPECT_LT(progress.m_pointed, 0.0f); // a drag past the left end
    // Press, move and release each report once.
    EXPECT_EQ(frame.commands, (std::vector<UINT>{777, 777, 777}));
    // The release must give the mouse back, or other windows would go on missing its messages.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// ---- Groups, font dialog, splash -------------------------------------------------------------

TEST_F(Fixture, GroupMovesItsControlsAndComesBack) {
    PanelDialog d(Record{});
    ASSERT_TRUE(d.CreateIndirect(&kDialogs[0], &main));
    RECT name, value, go;
    CaaDialog::GetDlgItemRect(&d, IDC_NAME, &name);
    CaaDialog::GetDlgItemRect(&d, IDC_VALUE, &value);
    CaaDialog::GetDlgItemRect(&d, IDC_RIGHTMOST, &go);
    // The group: the two edit boxes (the button beside them stays out).
    CaaGroup group;
    // The rectangle spans both edit boxes, from the top of the first to the bottom of the second.
    group.Attach(&d, RECT{name.left, name.top, name.right, value.bottom});
    POINT same{name.left, name.top};
    // Moving the group to where it already stands must change nothing.
    group.MoveTo(&same);
    RECT r;
    CaaDialog::GetDlgItemRect(&d, IDC_NAME, &r);
    EXPECT_EQ(r.left, name.left);

    group.MoveRelative(IDC_RIGHTMOST, IDC_NAME); // the name box comes to where the button is
    CaaDialog::GetDlgItemRect(&d, IDC_NAME, &r);
    EXPECT_EQ(r.left, go.left);
    EXPECT_EQ(r.top, go.top);
    CaaDialog::GetDlgItemRect(&d, IDC_VALUE, &r);
    // The whole group shifts by one offset, so the second box moves as far as the first and keeps
    // its place beside it.
    EXPECT_EQ(r.left - value.left, go.left - name.left);
    // The button is the reference and not a member, so it stays where it was.
    CaaDialog::GetDlgItemRect(&d, IDC_RIGHTMOST, &r);
    EXPECT_EQ(r.left, go.left);

    // Without a point the group returns to the place it had when it was attached.
    group.MoveTo(nullptr);
    CaaDialog::GetDlgItemRect(&d, IDC_NAME, &r);
    EXPECT_EQ(r.left, name.left);
    EXPECT_EQ(r.top, name.top);
    CaaDialog::GetDlgItemRect(&d, IDC_VALUE, &r);
    EXPECT_EQ(r.top, value.top);
    d.DestroyWindow();
}

TEST_F(Fixture, FontSpecGoesThroughTheDialogInTenthsOfAPoint) {
    CxxFontSpec spec;
    spec.m_size = 120;
    LONG askedHeight = 0;
    DWORD askedFlags = 0;
    // The hook takes the dialog's place: it notes what was asked and then answers like a user who
    // picks bold at 14 points.
    FontDialogHook previous = SetFontDialogHook([&](CHOOSEFONTW& cf) -> INT_PTR {
        askedHeight = cf.lpLogFont->lfHeight;
        askedFlags = cf.Flags;
        cf.lpLogFont->lfWeight = FW_BOLD;
        cf.iPointSize = 140;
        return IDOK;
    });
    EXPECT_TRUE(ChooseFontSpec(spec, nullptr));
    // 120 tenths are 12 points, and 12 * 96 / 72 = 16 pixels; the minus sign asks for a character
    // height.
    EXPECT_EQ(askedHeight, -16); // 12 points on 96 pixels per inch
    EXPECT_EQ(askedFlags & (CF_SCREENFONTS | CF_TTONLY), CF_SCREENFONTS | CF_TTONLY);
    EXPECT_EQ(spec.m_size, 140);
    EXPECT_EQ(spec.m_logFont.lfWeight, FW_BOLD);

    SetFontDialogHook([](CHOOSEFONTW& cf) -> INT_PTR {
        cf.iPointSize = 300;
        return IDCANCEL;
    });
    EXPECT_FALSE(ChooseFontSpec(spec, &main));
    // The size written before the cancel is discarded, and the spec keeps what the first run gave
    // it.
    EXPECT_EQ(spec.m_size, 140);
    SetFontDialogHook(previous);
}

TEST_F(Fixture, SplashStaysAwayUnlessSwitchedOn) {
    ShowSplash(&main);
    EXPECT_EQ(CwaSplash::s_current, nullptr);
    // Switched on but without a picture: nothing either, and nothing left behind.
    CwaSplash::s_enabled = true;
    CwaSplash::s_bitmapId = 4321;
    ShowSplash(&main);
    EXPECT_EQ(CwaSplash::s_current, nullptr);
    // The switch and the picture number are static, so they are reset for the tests that follow.
    CwaSplash::s_enabled = false;
    CwaSplash::s_bitmapId = 0;
}

TEST_F(Fixture, SplashShowsItsPictureCentredUntilItsTimer) {
    TestBitmaps bitmaps;
    bitmaps.Add(77, MakeBmp(40, 20, [](int, int) { return RGB(10, 20, 30); }));
    bitmaps.Install();
    CwaSplash::s_enabled = true;
    CwaSplash::s_bitmapId = 77;
    ShowSplash(&main);
    CwaSplash* splash = CwaSplash::s_current;
    ASSERT_NE(splash, nullptr);
    RECT box;
    splash->GetWindowRect(&box);
    // The window takes exactly the picture's size, with no border added.
    EXPECT_EQ(box.right - box.left, 40);
    EXPECT_EQ(box.bottom - box.top, 20);
    ShowSplash(&main); // one at a time
    EXPECT_EQ(CwaSplash::s_current, splash);
    // Its timer ends it; the object goes with its window.
    splash->SendMessage(WM_TIMER, 1);
    EXPECT_EQ(CwaSplash::s_current, nullptr);
    CwaSplash::s_enabled = false;
    CwaSplash::s_bitmapId = 0;
}

namespace {
// A flat list of a tree: kPopup opens a level and kEnd marks the last item of one. The popup is
// thus the single top-level item, and the two commands are its content.
const ResMenuItem kMenuItems[] = {
    {ResMenuItem::kPopup | ResMenuItem::kEnd, 0, 0, 0, 0, u"Context"},
    {0, 0, 0, 300, 0, u"Copy"},
    {ResMenuItem::kEnd, 0, 0, 301, 0, u"Paste"},
};
const ResMenu kMenus[] = {{500, false, kMenuItems, std::size(kMenuItems)}};
} // namespace

TEST(PopupMenu, LoadsTheFirstPopupOfAResource) {
    ResourceModule module;
    module.menus = kMenus;
    module.menuCount = 1;
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(&module);
    CaaPopupMenu menu;
    ASSERT_TRUE(menu.LoadFromResource(500));
    // Counts the popup's own two items; the "Context" entry above them is not part of the loaded
    // menu.
    EXPECT_EQ(menu.GetMenuItemCount(), 2u);
    EXPECT_EQ(menu.FindItem(301), 1);
    EXPECT_FALSE(menu.LoadFromResource(501));
    // A load that fails leaves no menu behind, not even the one loaded before.
    EXPECT_EQ(menu.m_hMenu, nullptr);
    // The handle is a pointer to the local module, so it must be replaced before the module goes
    // out of scope.
    AfxSetResourceHandle(previous);
}

} // namespace dialog_base_test
