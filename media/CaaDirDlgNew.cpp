/*
 * Puts the chooser's state on screen and turns window events into calls on it. The first data
 * exchange finds the folders and fills the tabs, grid and folder menu; RefreshAll repeats the
 * filling when the tab or the online folder changes. A timer then reads thumbnails in short steps
 * and looks for a newer online index, and stops itself when it has no work left. Online work that
 * blocks goes through WaitForWorker, which keeps messages flowing; while m_fetching is set, OK
 * does nothing and Cancel ends the fetch instead of the dialog.
 */
#include "media/CaaDirDlgNew.h"

#include "framework/CaaApp.h"
#include "framework/CaaOwnerDrawButton.h"
#include "media/CaaOnlineDownloader.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/windows/CPaintDC.h"

#include "core/CxxThreadMFC.h"
#include "platform/windows/CWinApp.h"

#include <algorithm>

namespace {

constexpr UINT kIdList = 25122;
constexpr UINT kIdTabs = 25121;
constexpr UINT kIdBlank = 25134;
constexpr UINT kIdShowAtStart = 25135;
constexpr UINT kIdCreateFolder = 25136;
constexpr UINT kIdBrowse = 25137;
constexpr UINT kIdHelp = 25138;
constexpr UINT kIdFolderMenu = 57500;
constexpr UINT kIdBrowseBitmap = 25142;

// The controls whose places the layout keeps, in the order of the recorded rectangles.
constexpr UINT kLaidOut[7] = {kIdBrowse, IDOK, IDCANCEL, kIdTabs, kIdList, kIdShowAtStart, kIdCreateFolder};
// These index both kLaidOut and m_rects0, so the order must stay the same in all three.
enum { kBrowse, kOk, kCancel, kTabs, kList, kShowAtStart, kCreateFolder };

RECT ItemRect(CWnd& dialog, UINT id) {
    RECT r{0, 0, 0, 0};
    if (CWnd* item = dialog.GetDlgItem(static_cast<int>(id))) {
        item->GetWindowRect(&r);
        dialog.ScreenToClient(&r);
    }
    return r;
}

void PlaceItem(CWnd& dialog, UINT id, const RECT& r) {
    if (CWnd* item = dialog.GetDlgItem(static_cast<int>(id)))
        item->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// Disabled as well as hidden, because a hidden control can still answer its keyboard mnemonic.
void ShowItem(CWnd& dialog, UINT id, bool show) {
    if (CWnd* item = dialog.GetDlgItem(static_cast<int>(id))) {
        item->ShowWindow(show ? SW_SHOW : SW_HIDE);
        item->EnableWindow(show);
    }
}

} // namespace

// --- the tab control -------------------------------------------------------------------------

void CaaDirTab::Attach(UINT id, CaaDirDlgNew* dialog) {
    if (m_hWnd)
        return;
    m_dialog = dialog;
    if (CWnd* control = dialog->GetDlgItem(static_cast<int>(id)))
        SubclassWindow(control->m_hWnd);
}

void CaaDirTab::OnLButtonDown(UINT flags, CPoint point) {
    // The hit is found before the base call, which can switch tabs and so run a whole refresh
    // before it returns. TabClicked then compares it with the tab that is current by that time.
    int hit = -1;
    for (int i = 0; i < GetItemCount(); ++i) {
        RECT r;
        if (GetItemRect(i, &r) && point.x >= r.left && point.x < r.right && point.y >= r.top &&
            point.y < r.bottom)
            hit = i;
    }
    CTabCtrl::OnLButtonDown(flags, point);
    if (hit >= 0 && m_dialog)
        m_dialog->TabClicked(hit);
}

// --- the chooser -------------------------------------------------------------------------------

CaaDirDlgNew::CaaDirDlgNew(CWnd* parent) : CaaDialog(IDD, parent) {}

CaaDirDlgNew::~CaaDirDlgNew() {
    if (m_browseImages)
        ImageList_Destroy(m_browseImages);
}

const CCommandMap& CaaDirDlgNew::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CaaDialog::ClassCommandMap());
        m.On(kIdList, &CaaDirDlgNew::OnListClicked);
        m.OnNotify(kIdList, 5, &CaaDirDlgNew::OnListDoubleClicked);
        m.On(kIdBlank, &CaaDirDlgNew::OnBlank);
        m.On(kIdBrowse, &CaaDirDlgNew::OnBrowse);
        m.On(kIdCreateFolder, &CaaDirDlgNew::OnCreateFolder);
        m.On(kIdFolderMenu, &CaaDirDlgNew::OnTrackFolderMenu);
        m.OnRange(CaaDirMenu::kFirstId, CaaDirMenu::kLastId, &CaaDirDlgNew::OnFolderMenu);
        return m;
    }();
    return map;
}

BOOL CaaDirDlgNew::OnInitDialog() {
    // OnFolderMenu writes through this pointer, so a caller that gives none gets the dialog's own
    // variable.
    if (!m_onlineFolder)
        m_onlineFolder = &m_ownOnlineFolder;
    m_browse.SubclassDlgItem(kIdBrowse, this);
    // The picture's face colour lets the button show through.
    if (!m_browseImages &&
        LoadImageListFromBitmap(m_browseImages, m_browseBitmap, kIdBrowseBitmap, 1, RGB(192, 192, 192), 0))
        m_browse.SetImage(m_browseImages, 0);
    // The places are recorded before the layout moves anything, because LayoutControls computes
    // from them. The grid must also exist before the base call, since the first data exchange
    // fills it.
    GetClientRect(&m_client0);
    for (int i = 0; i < 7; ++i)
        m_rects0[i] = ItemRect(*this, kLaidOut[i]);
    WidenCheckBoxes();
    m_tab.Attach(kIdTabs, this);
    ReplaceDlgItem(m_list, kIdList, this, WS_VSCROLL | WS_VISIBLE);
    CaaDialog::OnInitDialog();

    if (!m_captionOverride.empty()) {
        SetWindowText(m_captionOverride);
    } else {
        // The title takes one word of the template's caption, or the whole caption when that word
        // is missing: program "Viewer" and word "New" give "Viewer - New".
        CxxTString words(GetWindowText()), word;
        if (!words.GetTrimmedField(word, u' ', m_captionWord))
            word = words;
        CWinApp* app = AfxGetApp();
        CxxTString name(app ? app->m_pszAppName : std::u16string());
        SetWindowText(name.empty() ? word : name + u" - " + word);
    }
    if (CaaApp* app = CaaGetApp()) {
        if (CWnd* main = app->GetMainWindow()) {
            RECT r;
            main->GetWindowRect(&r);
            SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (m_splashAtStart)
            app->ShowSplash(this);
    }
    // Posted, so that the dialog finishes its initialisation before OnBlank ends it.
    if (!HasDocumentTabs())
        PostMessage(WM_COMMAND, MAKEWPARAM(kIdBlank, 0), 0);
    StartTimer();
    return TRUE;
}

// The selection is set before the grid gets the list, so that the focus ring can start blinking at
// once. The cells are measured before Relayout places them.
void CaaDirDlgNew::ShowFreshList() {
    m_menu.Fill(m_folderMenu, m_folderMenuChecked);
    m_entries.SetSelection(m_entries.empty() ? -1 : 0);
    m_list.SetEntries(&m_entries);
    m_list.EnsureScrollBar();
    m_list.MeasureEntries();
    int moved = 0;
    m_list.Relayout(moved);
    m_list.ScrollToEntry(0);
    m_list.Invalidate();
    // A fresh list has its thumbnails to read, or the online tab its index to watch.
    if (TimerHasWork())
        StartTimer();
}

void CaaDirDlgNew::StartTimer() {
    if (!m_timerRunning && m_hWnd)
        m_timerRunning = SetTimer(kTimer, kTimerMs) != 0;
}

bool CaaDirDlgNew::TimerHasWork() const {
    return m_fetching || m_thumbnailsPending || (m_currentKind == kOnline && m_downloader);
}

void CaaDirDlgNew::DoDataExchange(CDataExchange* pDX) {
    CaaDialog::DoDataExchange(pDX);
    // Cleared before the filling, because a fill may wait in a message loop, and an exchange
    // started there must not begin a second one. OnCreateFolder sets the flag again to have the
    // tabs rebuilt.
    if (m_firstExchange) {
        m_firstExchange = false;
        if (!m_foldersGiven)
            InitFolders();
        else
            LoadDefaultIcon();
        BuildTabs();
        FillEntries();
        ResetIcons();
        if (m_relayoutNeeded)
            LayoutControls();
        BuildTabItems();
        m_tab.SetCurSel(m_currentTab);
        ShowFreshList();
        m_list.StartFocusTimer();
    }
    // Saving takes the current tab from the control. Loading goes the other way and also sets
    // whether OK can be pressed, which depends on a cell being selected.
    if (pDX->m_bSaveAndValidate) {
        m_currentTab = m_tab.GetCurSel();
        m_savedSelection = m_entries.GetSelection();
    } else {
        m_savedSelection = m_entries.GetSelection();
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->EnableWindow(m_savedSelection >= 0);
        ShowItem(*this, kIdShowAtStart, m_options[0] && m_options[1]);
        ShowItem(*this, kIdCreateFolder, m_options[0] && m_options[2]);
        ShowItem(*this, kIdBrowse, m_options[6]);
        if (CWnd* help = GetDlgItem(static_cast<int>(kIdHelp))) {
            help->SetWindowText(m_helpText);
            help->ShowWindow(m_helpText.empty() ? SW_HIDE : SW_SHOW);
        }
    }
    ::DDX_Check(pDX, kIdShowAtStart, m_showAtStart);
    ::DDX_Check(pDX, kIdCreateFolder, m_createFolder);
}

// Gives the help line the colours of a tooltip. The brush belongs to the system and must not be
// deleted.
LRESULT CaaDirDlgNew::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLORSTATIC) {
        CWnd* help = GetDlgItem(static_cast<int>(kIdHelp));
        if (help && reinterpret_cast<HWND>(lParam) == help->m_hWnd) {
            auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
            SetBkColor(dc, GetSysColor(COLOR_INFOBK));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INFOBK));
        }
    }
    return CaaDialog::WindowProc(message, wParam, lParam);
}

// Reuses the items already there, so it can run again: with five items and m_tabCount 3, three are
// renamed and items 4 and 3 are deleted, in that order.
void CaaDirDlgNew::BuildTabItems() {
    for (int tab = 0; tab < m_tabCount; ++tab) {
        CxxTString caption = TabCaption(tab);
        if (tab < m_tab.GetItemCount()) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = caption.data();
            m_tab.SetItem(tab, &item);
        } else {
            m_tab.InsertItem(tab, caption.c_str());
        }
    }
    while (m_tab.GetItemCount() > m_tabCount)
        m_tab.DeleteItem(m_tab.GetItemCount() - 1);
}

void CaaDirDlgNew::RefreshAll() {
    // The exchange comes first because it brings the newly chosen tab into m_currentTab, which
    // both fills work from.
    UpdateData(TRUE);
    // An empty grid at once, so the tab answers before its folder is read.
    QuickFill();
    if (m_relayoutNeeded)
        LayoutControls();
    ShowFreshList();
    // Paints the empty grid now, because FillEntries keeps this thread busy next.
    m_list.UpdateWindow();
    UpdateData(FALSE);

    FillEntries();
    ResetIcons();
    if (m_relayoutNeeded)
        LayoutControls();
    ShowFreshList();
    UpdateData(FALSE);
}

void CaaDirDlgNew::RememberMenuPlace() {
    POINT where{0, 0};
    GetCursorPos(&where);
    m_menu.SetScreenPosition(this, where);
}

void CaaDirDlgNew::OnTabChanged() {
    RememberMenuPlace();
    m_folderMenu.clear();
    m_menu.Clear();
    RefreshAll();
    // Changing to the online tab offers its folders at once.
    if (m_menu.GetCount() > 0)
        PostMessage(WM_COMMAND, MAKEWPARAM(kIdFolderMenu, 0), 0);
}

// A click on the tab that is already current sends no TCN_SELCHANGE, so this is what offers the
// folder menu again.
void CaaDirDlgNew::TabClicked(int index) {
    if (index != m_currentTab)
        return;
    RememberMenuPlace();
    if (m_menu.GetCount() > 0)
        PostMessage(WM_COMMAND, MAKEWPARAM(kIdFolderMenu, 0), 0);
}

void CaaDirDlgNew::OnTrackFolderMenu() {
    if (m_menu.GetCount() == 0)
        return;
    if (!m_menu.HasPlace())
        RememberMenuPlace();
    m_menu.Track();
}

void CaaDirDlgNew::OnFolderMenu(UINT id) {
    // Another window's list menu numbers its items in the same range.
    if (!m_menu.IsTracked())
        return;
    // The folder number is the menu position less one: item 3 gives folder 2, and item 0 gives -1,
    // which stands for no single folder.
    const int item = m_menu.FindItem(id);
    if (item < 0)
        return;
    // Item 0 is "All files".
    *m_onlineFolder = item - 1;
    if (m_currentKind == kOnline && m_downloader) {
        m_downloader->Stop();
        m_downloader->AcceptNewIndex();
        RefreshAll();
    }
    TimerStep();
}

BOOL CaaDirDlgNew::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->idFrom == kIdTabs && header->code == TCN_SELCHANGE) {
        OnTabChanged();
        if (result)
            *result = 0;
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}

// New thumbnails can change cell sizes, and cells can leave the grid, so the cells are measured
// and laid out again before the repaint.
void CaaDirDlgNew::TimerStep() {
    if (!LoadThumbnails())
        return;
    const bool measured = m_list.MeasureEntries();
    int firstMoved = -1;
    if (m_list.Relayout(firstMoved) || measured)
        m_list.Invalidate(FALSE);
    else
        m_list.Invalidate(FALSE); // a thumbnail arrived: its cell shows it
}

void CaaDirDlgNew::OnTimer(UINT_PTR id) {
    if (id != kTimer) {
        CaaDialog::OnTimer(id);
        return;
    }
    if (m_fetching)
        return; // the tick only wakes the fetch's wait
    if (m_currentKind == kOnline && m_downloader && m_downloader->HasNewIndex()) {
        // A folder number from the old index may mean another folder in the new one, so the choice
        // goes back to 0.
        if (m_onlineFolder)
            *m_onlineFolder = 0;
        m_downloader->Stop();
        m_downloader->AcceptNewIndex();
        m_menu.Clear();
        RefreshAll();
        if (m_menu.GetCount() > 0)
            PostMessage(WM_COMMAND, MAKEWPARAM(kIdFolderMenu, 0), 0);
    }
    TimerStep();
    if (!TimerHasWork() && m_timerRunning) {
        KillTimer(kTimer);
        m_timerRunning = false;
    }
}

void CaaDirDlgNew::OnDestroy() {
    if (m_timerRunning)
        KillTimer(kTimer);
    m_timerRunning = false;
    CaaDialog::OnDestroy();
}

void CaaDirDlgNew::OnListClicked() {
    // Saving first keeps the check boxes as the user set them; loading then enables OK for the new
    // selection.
    UpdateData(TRUE);
    UpdateData(FALSE);
}

void CaaDirDlgNew::OnListDoubleClicked() {
    OnOK();
}

// Runs the job on a worker thread while this thread handles messages in a nested loop. The job
// gets the worker's stop flag, and the result is false when the worker did not start or the user
// cancelled.
bool CaaDirDlgNew::WaitForWorker(const std::function<void(const std::atomic<bool>* cancel)>& job) {
    class Worker : public CxxThreadMFC {
    public:
        explicit Worker(const std::function<void(const std::atomic<bool>*)>& job) : m_job(job) {}
        ~Worker() override { Stop(); }
        int Run() override {
            m_job(&m_stopRequested);
            return 0;
        }
        const std::function<void(const std::atomic<bool>*)>& m_job;
    } worker(job);
    // Shown before the wait, so that a fill during initialisation can be cancelled too;
    // the timer's ticks wake the wait when the worker ends.
    if (!IsWindowVisible())
        ShowWindow(SW_SHOW);
    StartTimer();
    // These could start another fill or close the dialog during the wait. Cancel stays enabled,
    // since it is what ends the wait early.
    const UINT waiting[] = {IDOK, kIdBrowse, kIdTabs, kIdList};
    for (UINT id : waiting)
        if (CWnd* item = GetDlgItem(static_cast<int>(id)))
            item->EnableWindow(FALSE);
    m_fetching = true;
    m_fetchCancelled = false;
    const bool started = worker.Start();
    if (started)
        AfxRunMessageLoop([&] { return worker.WaitForBody(0) || m_fetchCancelled.load() || !m_hWnd; });
    // Jobs write to their callers' local variables, so the worker must have stopped before this
    // returns.
    worker.Stop();
    m_fetching = false;
    for (UINT id : waiting)
        if (CWnd* item = GetDlgItem(static_cast<int>(id)))
            item->EnableWindow(TRUE);
    return started && !m_fetchCancelled.load();
}

bool CaaDirDlgNew::FetchSample(CaaOnlineFile& file, const std::atomic<bool>*) {
    // The worker gets its own copy, so the list's entry is not written from another thread;
    // success is carried back through m_present alone. The caller's cancel flag is not used, as
    // WaitForWorker supplies one.
    CaaOnlineFile copy = file;
    std::atomic<bool> ok{false};
    const bool finished =
        WaitForWorker([&](const std::atomic<bool>* cancel) { ok = copy.EnsureLocal(cancel); });
    if (finished && ok.load())
        file.m_present = true;
    return finished && ok.load();
}

bool CaaDirDlgNew::GetOnlineIndex(CaaOnlineIndex& index, int currentFolder) {
    // With automatic download the worker fetches the web index; the answer is at once.
    if (m_downloader->m_autoDownload.load())
        return CaaDirChooser::GetOnlineIndex(index, currentFolder);
    // The answer comes from GetIndex, not from whether the wait was cancelled, so an index found
    // before a cancel still counts.
    std::atomic<bool> available{false};
    WaitForWorker([&](const std::atomic<bool>* cancel) {
        available = m_downloader->GetIndex(index, currentFolder, m_firstAddress, m_secondAddress, m_subFolder,
                                           m_indexName, m_refresh, cancel);
    });
    return available.load();
}

void CaaDirDlgNew::OnCancel() {
    if (m_fetching) {
        m_fetchCancelled = true;
        return;
    }
    CaaDialog::OnCancel();
}

void CaaDirDlgNew::OnOK() {
    // Accept can fetch a sample in a nested message loop, where a second OK would otherwise start
    // another fetch.
    if (m_fetching)
        return;
    if (!UpdateData(TRUE))
        return;
    UpdateData(FALSE);
    if (Accept(&m_fetchCancelled) == Choice::Open)
        EndDialog(IDOK);
}

void CaaDirDlgNew::OnBlank() {
    UpdateData(TRUE);
    UpdateData(FALSE);
    ChooseNothing();
    EndDialog(IDOK);
}

void CaaDirDlgNew::OnBrowse() {
    UpdateData(TRUE);
    UpdateData(FALSE);
    ChooseNothing();
    EndDialog(kResultBrowse);
}

void CaaDirDlgNew::OnCreateFolder() {
    UpdateData(TRUE);
    if (m_options[3] && m_createFolder) {
        CxxFileSpec folder;
        if (folder.SetMyDocumentsPath(m_userFolderTextId))
            folder.CreateFolders(false);
        // With no tab for the user's documents yet, the flag makes the UpdateData(FALSE) below
        // rebuild the tabs. Folders given by the caller are left as they are.
        if (m_tabUserDocs < 0) {
            if (!m_foldersGiven)
                m_userFolder = folder;
            m_firstExchange = true;
        }
    }
    UpdateData(FALSE);
}

void CaaDirDlgNew::OnSize(UINT type, int cx, int cy) {
    CaaDialog::OnSize(type, cx, cy);
    // A size message can arrive before OnInitDialog has recorded the places and made the grid,
    // when there is nothing to lay out from.
    if (m_list.m_hWnd)
        LayoutControls();
}

// A check box's caption in the dialog's font may need more room than the template gives it: it
// would wrap onto a third line. Such a box grows to the left until its caption takes at most
// two lines, and the tabs and the grid, which stand to its left, give up what it takes of the
// gap between them. The layout then keeps these places as the template's.
void CaaDirDlgNew::WidenCheckBoxes() {
    // An example for the whole method: tabs ending at 400 and boxes starting at 410 give a gap of
    // 10. A box that grows left to 395 sets gridRight to 385, so the tabs and the grid each lose
    // 15.
    const LONG gap = std::max<LONG>(0, std::min(m_rects0[kShowAtStart].left, m_rects0[kCreateFolder].left) -
                                           m_rects0[kTabs].right);
    LONG gridRight = m_rects0[kTabs].right;
    for (int i : {kShowAtStart, kCreateFolder}) {
        CWnd* box = GetDlgItem(static_cast<int>(kLaidOut[i]));
        if (!box || !(box->GetStyle() & BS_MULTILINE))
            continue;
        TEXTMETRICW metrics{};
        {
            CClientDC dc(box);
            CFont* font = box->GetFont();
            CFont* old = font ? dc.SelectObject(font) : nullptr;
            dc.GetTextMetrics(&metrics);
            if (old)
                dc.SelectObject(old);
        }
        const LONG line = metrics.tmHeight + metrics.tmExternalLeading;
        const auto ideal = [box](SIZE& size) {
            return box->SendMessage(BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&size)) != 0;
        };
        SIZE oneLine{0, 0};
        if (line <= 0 || !ideal(oneLine))
            continue;
        RECT& r = m_rects0[i];
        // The limit of two and a half lines tells two from three and leaves room for margins: at
        // 16 pixels a line it is 40, which lets 32 pass and stops 48.
        const auto fits = [&](LONG width) {
            SIZE size{width, 0};
            return ideal(size) && size.cy < line * 5 / 2;
        };
        LONG width = r.right - r.left;
        // Grows one pixel at a time, at most to the one-line width, where the caption needs no
        // wrapping.
        while (width < oneLine.cx && !fits(width))
            ++width;
        r.left = r.right - width;
        gridRight = std::min(gridRight, r.left - gap);
        PlaceItem(*this, kLaidOut[i], r);
    }
    const LONG narrower = m_rects0[kTabs].right - gridRight;
    if (narrower > 0) {
        m_rects0[kTabs].right -= narrower;
        m_rects0[kList].right -= narrower;
        PlaceItem(*this, kIdTabs, m_rects0[kTabs]);
        PlaceItem(*this, kIdList, m_rects0[kList]);
    }
}

void CaaDirDlgNew::LayoutControls() {
    RECT client;
    GetClientRect(&client);
    // Measured from the recorded size, not from the last one, so that repeated resizing does not
    // drift: a client grown from 600 to 700 wide gives 100.
    const LONG dx = (client.right - client.left) - (m_client0.right - m_client0.left);
    const LONG dy = (client.bottom - client.top) - (m_client0.bottom - m_client0.top);
    auto shifted = [](RECT r, LONG x, LONG y) {
        return RECT{r.left + x, r.top + y, r.right + x, r.bottom + y};
    };

    // Buttons keep their distances to the right and top edges.
    for (int i : {kBrowse, kOk, kCancel})
        PlaceItem(*this, kLaidOut[i], shifted(m_rects0[i], dx, 0));
    // The tabs and the grid grow with the window.
    RECT tabs = m_rects0[kTabs];
    tabs.right += dx;
    tabs.bottom += dy;
    PlaceItem(*this, kIdTabs, tabs);
    RECT list = m_rects0[kList];
    list.right += dx;
    list.bottom += dy;
    // The help line takes the top strip of the grid's place, and the grid starts below it when
    // there is text to show. Its present height is used, which this layout keeps.
    RECT help = ItemRect(*this, kIdHelp);
    const LONG helpHeight = help.bottom - help.top;
    if (!m_helpText.empty())
        list.top += helpHeight;
    PlaceItem(*this, kIdList, list);
    PlaceItem(*this, kIdHelp,
              RECT{list.left, m_rects0[kList].top, list.right, m_rects0[kList].top + helpHeight});
    // The check boxes keep their distances to the right and bottom edges.
    for (int i : {kShowAtStart, kCreateFolder}) {
        // Read before the move, so that both the old and the new place are repainted.
        RECT before = ItemRect(*this, kLaidOut[i]);
        RECT after = shifted(m_rects0[i], dx, dy);
        PlaceItem(*this, kLaidOut[i], after);
        InvalidateRect(&before);
        InvalidateRect(&after);
    }
    // The grid's size may have changed, and with it the number of cells that fit in a row, so the
    // cells are placed again.
    int moved = 0;
    m_list.Relayout(moved);
    m_list.Invalidate();
    m_relayoutNeeded = false;
}
