/*
 * Places windows on the screen, moves values between dialog variables and controls, and ends a
 * modal run that throws as a cancel. Placement shares one path: GetPlacementRects works out a
 * reference rectangle and two limits, and MoveInside applies the limits and moves the window. The
 * rectangles are in screen coordinates for a top-level window and in the parent's client
 * coordinates for a child. The control helpers find their control through Item, so a missing
 * window or control gives a neutral result instead of a failure.
 */
#include "framework/CaaDialog.h"

#include "core/CxxNumberFormat.h"
#include "framework/CaaApp.h"
#include "platform/windows/Monitors.h"

#include <algorithm>

CaaDialog::CaaDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CaaDialog::CaaDialog() = default;

void CaaDialog::DoDataExchange(CDataExchange* pDX) {
    CallDataExchangeHook(pDX);
}

void CaaDialog::ExchangeData(DialogExchange&) {}

INT_PTR CaaDialog::DoModal() {
    // Exceptions of any type stop here, so a caller cannot tell a failed dialog from one that the
    // user cancelled.
    try {
        return CDialog::DoModal();
    } catch (const CException&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    // The window is gone and the bracket closed by now; what the caller sees is a cancel.
    EndDialog(IDCANCEL);
    return IDCANCEL;
}

BOOL CaaDialog::OnInitDialog() {
    // The base class goes first, so its set-up is complete when the window is centred. TRUE lets
    // the system set the focus.
    CDialog::OnInitDialog();
    CenterOnOwner(nullptr);
    return TRUE;
}

namespace {

HWND PlacementOwner(CWnd* reference) {
    // The result can be null; GetPlacementRects then falls back to the window's own parent or
    // owner.
    if (reference && reference->m_hWnd)
        return reference->m_hWnd;
    CaaApp* app = CaaGetApp();
    return app ? app->GetPlacementOwner() : nullptr;
}

CWnd* Item(CWnd* pWnd, int nID) {
    return pWnd && pWnd->m_hWnd ? pWnd->GetDlgItem(nID) : nullptr;
}

LRESULT SendItem(CWnd* pWnd, int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    CWnd* item = Item(pWnd, nID);
    return item ? item->SendMessage(message, wParam, lParam) : CB_ERR;
}

bool IsChildWindow(HWND h) {
    CWnd* w = CWnd::FromHandle(h);
    return w && (w->GetStyle() & WS_CHILD);
}

RECT WorkAreaOf(HMONITOR monitor) {
    MONITORINFO info;
    if (!GetMonitorInfo(monitor, &info))
        return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return info.rcWork;
}

RECT ToParent(HWND parent, RECT r) {
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ScreenToClient(parent, &a);
    ::ScreenToClient(parent, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

void Clamp(int& x, int& y, int w, int h, const RECT& r) {
    // With limits of 0 to 800 and a width of 300, x = 600 becomes 500. One call corrects at most
    // one edge per axis.
    if (x < r.left)
        x = r.left;
    else if (x + w > r.right)
        x = r.right - w;
    if (y < r.top)
        y = r.top;
    else if (y + h > r.bottom)
        y = r.bottom - h;
}

// Moves the window's top-left to (x, y) (in its positioning coordinates) inside the limits.
void MoveInside(HWND hWnd, int x, int y, const RECT& first, const RECT& second) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w)
        return;
    RECT box;
    w->GetWindowRect(&box);
    int width = box.right - box.left, height = box.bottom - box.top;
    // The second limit is applied last and so wins where the two disagree.
    Clamp(x, y, width, height, first);
    Clamp(x, y, width, height, second);
    w->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void GetPlacementRects(HWND hWnd, HWND hReference, RECT* reference, RECT* firstLimit, RECT* secondLimit) {
    RECT ref{}, first{}, second{};
    const bool child = IsChildWindow(hWnd);
    // Without a reference, a child is placed against its parent and a top-level window against its
    // owner, if it has one.
    if (!hReference)
        hReference = child ? ::GetParent(hWnd) : ::GetWindow(hWnd, GW_OWNER);
    if (child) {
        HWND parent = ::GetParent(hWnd);
        RECT client{};
        ::GetClientRect(parent, &client);
        if (hReference) {
            RECT r{};
            ::GetClientRect(hReference, &r);
            // The reference may be a window other than the parent, so its client corners go by way
            // of the screen into the parent's coordinates.
            POINT a{r.left, r.top}, b{r.right, r.bottom};
            ::ClientToScreen(hReference, &a);
            ::ClientToScreen(hReference, &b);
            ref = ToParent(parent, RECT{a.x, a.y, b.x, b.y});
        } else {
            ref = client;
        }
        // A child is held to the monitor's work area first and then, with priority, to its
        // parent's client area.
        first = ToParent(parent, WorkAreaOf(MonitorFromWindow(hReference ? hReference : parent,
                                                              MONITOR_DEFAULTTONEAREST)));
        second = client;
    } else {
        CWnd* r = CWnd::FromHandle(hReference);
        // A hidden or minimised reference gives no useful position, so the window is placed on a
        // monitor's work area instead, that of the main window if there is one.
        if (r && (!r->IsWindowVisible() || r->IsIconic()))
            hReference = nullptr;
        HMONITOR monitor;
        if (hReference) {
            ::GetWindowRect(hReference, &ref);
            first = ref;
            monitor = MonitorFromWindow(hReference, MONITOR_DEFAULTTONEAREST);
        } else {
            CWinApp* app = AfxGetApp();
            CWnd* main = app ? app->GetMainWnd() : nullptr;
            monitor = main && main->m_hWnd ? MonitorFromWindow(main->m_hWnd, MONITOR_DEFAULTTOPRIMARY)
                                           : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
            ref = first = WorkAreaOf(monitor);
        }
        second = WorkAreaOf(monitor);
    }
    if (reference)
        *reference = ref;
    if (firstLimit)
        *firstLimit = first;
    if (secondLimit)
        *secondLimit = second;
}

void CenterWindowOn(HWND hWnd, HWND hReference) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w)
        return;
    RECT ref, first, second, box;
    GetPlacementRects(hWnd, hReference, &ref, &first, &second);
    w->GetWindowRect(&box);
    int width = box.right - box.left, height = box.bottom - box.top;
    // A reference from 100 to 500 and a width of 200 give 300 - 100 = 200 as the left edge, before
    // the limits apply.
    MoveInside(hWnd, (ref.left + ref.right) / 2 - width / 2, (ref.top + ref.bottom) / 2 - height / 2, first,
               second);
}

void PlaceWindowAt(HWND hWnd, int x, int y, HWND hReference) {
    // The point comes in screen coordinates, but a child is positioned in those of its parent.
    if (IsChildWindow(hWnd)) {
        POINT p{x, y};
        ::ScreenToClient(::GetParent(hWnd), &p);
        x = p.x;
        y = p.y;
    }
    RECT first, second;
    GetPlacementRects(hWnd, hReference, nullptr, &first, &second);
    MoveInside(hWnd, x, y, first, second);
}

void KeepWindowInside(HWND hWnd, HWND hReference) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w)
        return;
    RECT box;
    w->GetWindowRect(&box);
    if (IsChildWindow(hWnd))
        box = ToParent(::GetParent(hWnd), box);
    RECT first, second;
    GetPlacementRects(hWnd, hReference, nullptr, &first, &second);
    MoveInside(hWnd, box.left, box.top, first, second);
}

void PlaceWindowAtCursor(HWND hWnd, HWND hReference) {
    POINT p{0, 0};
    GetCursorPos(&p);
    PlaceWindowAt(hWnd, p.x, p.y, hReference);
}

void FitWindowToChildren(HWND hWnd) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w)
        return;
    bool anyAll = false, anyVisible = false;
    RECT all{}, visible{};
    auto unite = [](RECT& u, bool& any, const RECT& r) {
        // The first rectangle is taken as it is; uniting it with the zero start value would drag
        // the result to the origin.
        if (!any) {
            u = r;
            any = true;
            return;
        }
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    };
    for (HWND c = ::GetWindow(hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        CWnd* child = CWnd::FromHandle(c);
        if (!child)
            continue;
        RECT r;
        child->GetWindowRect(&r);
        r = ToParent(hWnd, r);
        unite(all, anyAll, r);
        // The child's own style is tested and not IsWindowVisible, which is false for every child
        // while the parent is hidden.
        if (child->GetStyle() & WS_VISIBLE)
            unite(visible, anyVisible, r);
    }
    if (!anyVisible)
        return;
    RECT client, outer;
    w->GetClientRect(&client);
    w->GetWindowRect(&outer);
    // The gap to the left of the children is repeated on the right, and the top gap at the bottom.
    // If a child lies at a negative position, the visible ones set the gap instead.
    int left = all.left - client.left;
    if (left < 0)
        left = visible.left - client.left;
    int top = all.top - client.top;
    if (top < 0)
        top = visible.top - client.top;
    // Outer size minus client size is the frame. With an outer width of 316, a client width of
    // 300, visible children reaching to 200 and a gap of 10, the new width is 316 - 300 + 200 + 10
    // = 226.
    int width = (outer.right - outer.left) - client.right + visible.right + left;
    int height = (outer.bottom - outer.top) - client.bottom + visible.bottom + top;
    w->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Control operations ----------------------------------------------------------------------

void CaaDialog::SetDlgItemText(CWnd* pWnd, int nID, const CxxTString& text) {
    if (CWnd* item = Item(pWnd, nID))
        item->SetWindowText(text.c_str());
}

void CaaDialog::GetDlgItemText(CWnd* pWnd, int nID, CxxTString& text) {
    CWnd* item = Item(pWnd, nID);
    // A missing control empties the text, so no old value survives.
    text = item ? CxxTString(item->GetWindowText()) : CxxTString();
}

void CaaDialog::DDX_Text(DialogExchange& dx, int nID, CxxTString& value) {
    if (dx.Saving())
        GetDlgItemText(dx.Window(), nID, value);
    else
        SetDlgItemText(dx.Window(), nID, value);
}

void CaaDialog::DDX_TextMax(DialogExchange& dx, int nID, CxxTString& value, int nMaxChars) {
    DDX_Text(dx, nID, value);
    // The limit is applied only when a framework exchange object is present. DDX_Text does not
    // pass through that object, so PrepareEditCtrl has to name the control before DDV_MaxChars
    // runs.
    if (dx.pDX) {
        dx.pDX->PrepareEditCtrl(nID);
        DDV_MaxChars(dx.pDX, value, nMaxChars);
    }
}

void CaaDialog::DDX_RealGeneral(DialogExchange& dx, int nID, double& value) {
    if (dx.Saving()) {
        CxxTString text;
        GetDlgItemText(dx.Window(), nID, text);
        value = ParseNumber(text);
        return;
    }
    char16_t buffer[20];
    FormatNumberG(buffer, 20, value);
    SetDlgItemText(dx.Window(), nID, CxxTString(buffer));
}

void CaaDialog::DDX_Real(DialogExchange& dx, int nID, double& value, int nDecimals) {
    if (dx.Saving()) {
        // The number of decimals affects only the display. Saving parses the control's text, so
        // the value comes back with no more precision than that text holds.
        DDX_RealGeneral(dx, nID, value);
        return;
    }
    CxxTString text;
    FormatNumberFixed(text, 20, value, nDecimals);
    SetDlgItemText(dx.Window(), nID, text);
}

void CaaDialog::DDX_ComboCurSel(DialogExchange& dx, int nID, int& index) {
    if (dx.Saving())
        index = ComboGetCurSel(dx.Window(), nID);
    else
        ComboSetCurSel(dx.Window(), nID, index);
}

int CaaDialog::ComboGetCount(CWnd* pWnd, int nID) {
    return static_cast<int>(SendItem(pWnd, nID, CB_GETCOUNT));
}

void CaaDialog::ComboReset(CWnd* pWnd, int nID) {
    SendItem(pWnd, nID, CB_RESETCONTENT);
}

int CaaDialog::ComboAddItem(CWnd* pWnd, int nID, const char16_t* text, DWORD itemData) {
    int k =
        static_cast<int>(SendItem(pWnd, nID, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : u"")));
    int last = ComboGetCount(pWnd, nID) - 1;
    // For a missing control the count is -1 and last becomes -2, so no data is sent.
    if (last >= 0)
        SendItem(pWnd, nID, CB_SETITEMDATA, static_cast<WPARAM>(last), static_cast<LPARAM>(itemData));
    return k;
}

int CaaDialog::ComboSetCurSel(CWnd* pWnd, int nID, int index) {
    return static_cast<int>(SendItem(pWnd, nID, CB_SETCURSEL, static_cast<WPARAM>(index)));
}

int CaaDialog::ComboGetCurSel(CWnd* pWnd, int nID) {
    // The answer is -1 for a missing control as well as for no selection.
    return Item(pWnd, nID) ? static_cast<int>(SendItem(pWnd, nID, CB_GETCURSEL)) : -1;
}

void CaaDialog::ShowDropDown(CWnd* pWnd, int nID, BOOL bShow) {
    CWnd* item = Item(pWnd, nID);
    if (!item)
        return;
    bool open = item->SendMessage(CB_GETDROPPEDSTATE) != 0;
    if (open != (bShow != FALSE))
        item->SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(bShow));
}

BOOL CaaDialog::GetDlgItemRect(CWnd* pWnd, int nID, RECT* rect) {
    CWnd* item = Item(pWnd, nID);
    if (!item || !rect)
        return FALSE;
    item->GetWindowRect(rect);
    // The result is in the client coordinates of pWnd, which SetDlgItemRect also takes, so a
    // rectangle read here can be changed and written back.
    pWnd->ScreenToClient(rect);
    return TRUE;
}

BOOL CaaDialog::SetDlgItemRect(CWnd* pWnd, int nID, const RECT& rect) {
    CWnd* item = Item(pWnd, nID);
    if (!item)
        return FALSE;
    item->MoveWindow(rect, TRUE);
    return TRUE;
}

void CaaDialog::FitToChildren(CWnd* pWnd) {
    if (pWnd)
        FitWindowToChildren(pWnd->m_hWnd);
}

void CaaDialog::FillComboFromText(CWnd* pWnd, int nComboID, int nSourceID) {
    CWnd* combo = Item(pWnd, nComboID);
    CWnd* source = Item(pWnd, nSourceID);
    if (!combo || !source)
        return;
    CxxTString caption(source->GetWindowText());
    combo->SendMessage(WM_CLEAR);
    CxxTString field;
    // Each field of the source's text becomes one item: "one;two;three" adds three. The loop ends
    // when GetField finds no field k.
    for (int k = 0; caption.GetField(field, u';', k); ++k)
        combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(field.c_str()));
}

// ---- Placement -------------------------------------------------------------------------------

void CaaDialog::CenterOnOwner(CWnd* pReference) {
    // The window must exist by now. A null reference leads to the application's placement owner,
    // here and in the three methods below.
    CenterWindowOn(m_hWnd, PlacementOwner(pReference));
}

void CaaDialog::PlaceAt(int x, int y, CWnd* pReference) {
    PlaceWindowAt(m_hWnd, x, y, PlacementOwner(pReference));
}

void CaaDialog::KeepInside(CWnd* pReference) {
    KeepWindowInside(m_hWnd, PlacementOwner(pReference));
}

void CaaDialog::PlaceAtCursor(CWnd* pReference) {
    PlaceWindowAtCursor(m_hWnd, PlacementOwner(pReference));
}
