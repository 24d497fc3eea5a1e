/*
 * Fills a dialog template with the request's texts and runs it either as a modal box on the
 * caller's stack or as a heap-allocated splash that deletes itself. The splash's timer and any
 * click or key on it lead to BeginClose, which posts WM_CLOSE; once the window is destroyed,
 * OnDestroy releases timer and fonts and PostNcDestroy deletes the object. Pointer movement
 * reaches the link through OnSetCursor and UpdateLink, which switches the control between two
 * copies of its own font. The closing flag, the timer id and the font fields are shared by these
 * paths, and End resets them.
 */
#include "media/CaadAbout.h"

#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "platform/gdi/CDC.h"
#include "platform/system/DesktopOpener.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/ModalBracket.h"
#include "resources/resource.h"

namespace {

constexpr int kNameId = 25150;
constexpr int kPublisherId = 25151;
constexpr int kVersionId = 25152;
constexpr int kRightsId = 25153;

// Raised in ShowSplash once Create has succeeded, lowered in PostNcDestroy just before the object
// deletes itself.
int g_splashes = 0;

// Right and bottom are exclusive: with left 10 and right 20, x = 10 is inside and x = 20 is not. A
// zero rectangle therefore contains no point.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

CaadAbout::CaadAbout(const CaaAboutRequest& request, CWnd* parent)
    : CaaDialog(request.m_templateId, parent), m_request(request) {}

CaadAbout::~CaadAbout() {
    // End may already have run from OnDestroy; the second run finds the timer id and the font flag
    // cleared.
    End();
}

int CaadAbout::SplashCount() {
    return g_splashes;
}

const CCommandMap& CaadAbout::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CaaDialog::ClassCommandMap());
        m.On(kLinkId, &CaadAbout::OpenLink);
        return m;
    }();
    return map;
}

INT_PTR CaadAbout::ShowModal(const CaaAboutRequest& request, CWnd* parent) {
    CaadAbout box(request, parent);
    return box.DoModal();
}

CaadAbout* CaadAbout::ShowSplash(const CaaAboutRequest& request, CWnd* parent) {
    auto* box = new CaadAbout(request, parent);
    // Must be set before Create, which makes no window without it, and before OnInitDialog, which
    // hides the OK button by it.
    box->m_splash = true;
    if (!box->Create(request.m_templateId, parent)) {
        delete box;
        return nullptr;
    }
    ++g_splashes;
    // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE. Neither this call nor the next
    // one activates the splash, so the focus stays where it was.
    box->SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    box->ShowWindow(SW_SHOWNOACTIVATE);
    // Paints at once, without waiting for the caller to get back to a message loop.
    box->UpdateWindow();
    return box;
}

BOOL CaadAbout::Create(UINT templateId, CWnd* parent) {
    if (!m_splash)
        return TRUE;
    m_closing = true; // no close request while it is being made
    if (!CDialog::Create(templateId, parent))
        return FALSE;
    if (m_timer)
        KillTimer(m_timer);
    m_timer = SetTimer(kSplashTimer, kSplashMs);
    m_closing = false;
    return TRUE;
}

BOOL CaadAbout::OnInitDialog() {
    const BOOL result = CaaDialog::OnInitDialog();
    const std::pair<int, const CxxTString*> texts[] = {
        {kNameId, &m_request.m_name},       {kPublisherId, &m_request.m_publisher},
        {kVersionId, &m_request.m_version}, {kRightsId, &m_request.m_rights},
        {kLinkId, &m_request.m_linkText},   {kAddressId, &m_request.m_linkAddress}};
    for (const auto& [id, text] : texts) {
        if (!text->empty())
            SetDlgItemText(this, id, *text);
    }
    if (!m_request.m_name.empty())
        SetWindowText(u"About " + m_request.m_name);
    if (m_splash) {
        // The button is of use only to the modal box; a template without one is accepted.
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->ShowWindow(SW_HIDE);
    }
    return result;
}

// EndDialog only ends a modal run, so the modeless splash destroys its window instead. That leads
// to PostNcDestroy and the deletion of this object, so nothing may touch a member after
// DestroyWindow.
void CaadAbout::OnOK() {
    if (m_splash)
        DestroyWindow();
    else
        CaaDialog::OnOK();
}

void CaadAbout::OnCancel() {
    if (m_splash)
        DestroyWindow();
    else
        CaaDialog::OnCancel();
}

// Posts the close instead of destroying the window, because the callers are still inside a handler
// of this object, which would be deleted under them. A second click, or the timer after a click,
// finds m_closing set and does nothing.
void CaadAbout::BeginClose() {
    if (m_closing)
        return;
    m_closing = true;
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    m_timer = 0;
    if (m_hWnd)
        PostMessage(WM_CLOSE);
}

BOOL CaadAbout::PreTranslateMessage(MSG* msg) {
    const BOOL result = CaaDialog::PreTranslateMessage(msg);
    // Input goes to the child control under the pointer or with the focus, so messages for
    // children count as well as those for the box. The message is only observed: the base's result
    // is returned either way.
    if (m_splash && m_hWnd && msg && (msg->hwnd == m_hWnd || IsChild(FromHandle(msg->hwnd)))) {
        switch (msg->message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            BeginClose();
            break;
        default:
            break;
        }
    }
    return result;
}

void CaadAbout::OnTimer(UINT_PTR id) {
    if (id == kSplashTimer && m_splash)
        BeginClose();
    else
        CaaDialog::OnTimer(id);
}

LRESULT CaadAbout::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A static control asks its parent for colours before it paints, with its device context in
    // wParam and its window in lParam. A COLORREF is laid out as 0x00BBGGRR, so 0xC00000 is a blue
    // of 192. The stock hollow brush leaves the background unpainted and needs no deleting.
    if (message == WM_CTLCOLORSTATIC) {
        CWnd* link = GetDlgItem(kLinkId);
        if (link && reinterpret_cast<HWND>(lParam) == link->m_hWnd) {
            auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, kLinkColour);
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        }
    }
    return CaaDialog::WindowProc(message, wParam, lParam);
}

RECT CaadAbout::LinkRect() {
    RECT r{0, 0, 0, 0};
    GetDlgItemRect(this, kLinkId, &r);
    return r;
}

// Reads the state from the control's current font instead of keeping a flag. Without the checks on
// the copies, a control with no font and an underlined font not yet made would both be null and
// compare equal.
bool CaadAbout::LinkLit() {
    CWnd* link = GetDlgItem(kLinkId);
    return link && m_linkFontTaken && m_linkUnderlined.m_hObject &&
           reinterpret_cast<HFONT>(link->SendMessage(WM_GETFONT)) == static_cast<HFONT>(m_linkUnderlined);
}

bool CaadAbout::UpdateLink(POINT point) {
    CWnd* link = GetDlgItem(kLinkId);
    if (!link)
        return false;
    // The copies are made once, on the first call. WM_GETFONT answers null for a control that uses
    // the system font, and the default GUI font then serves as the pattern.
    if (!m_linkFontTaken) {
        m_linkFontTaken = true;
        m_linkFontBefore = reinterpret_cast<HFONT>(link->SendMessage(WM_GETFONT));
        LOGFONTW lf{};
        if (!m_linkFontBefore || !GetObjectW(m_linkFontBefore, sizeof lf, &lf))
            GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        m_linkPlain.CreateFontIndirect(&lf);
        // Only the underline differs between the two copies, so the text keeps its face and size
        // when it lights up.
        lf.lfUnderline = 1;
        m_linkUnderlined.CreateFontIndirect(&lf);
    }
    const RECT rect = LinkRect();
    const bool over = Contains(rect, point);
    CFont& chosen = over ? m_linkUnderlined : m_linkPlain;
    const auto current = reinterpret_cast<HFONT>(link->SendMessage(WM_GETFONT));
    // This runs for each cursor message, so the font is set only when it changes; otherwise every
    // mouse move would repaint the link.
    if (chosen.m_hObject && static_cast<HFONT>(chosen) != current) {
        // Only the link is repainted, so the rest of the box does not flicker.
        link->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(chosen)), TRUE);
        link->Invalidate();
        InvalidateRect(&rect, FALSE);
    }
    return over;
}

// The cursor message carries no coordinates, so the pointer is read in screen coordinates and
// converted to the client ones that LinkRect uses. Returning TRUE ends the handling, so that the
// hand is not replaced by the default cursor.
BOOL CaadAbout::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(&point);
    if (UpdateLink(point)) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    }
    return CaaDialog::OnSetCursor(wnd, hitTest, message);
}

void CaadAbout::OpenLink() {
    CxxTString address;
    GetDlgItemText(this, GetDlgItem(kAddressId) ? kAddressId : kLinkId, address);
    if (address.empty())
        return;
    // The desktop opener gets the address as it stands, as one argument. A failure names the
    // address (the box itself may be a splash that is gone by then).
    CModalBracket bracket;
    OpenWithDesktop(address, [address](const DesktopOpenOutcome& outcome) {
        if (outcome.opened)
            return;
        CxxTString text = CxxMessages().GetText(IDS_BROWSER_LAUNCH_FAILED);
        text.append(u"\n\n").append(address).append(u"\n\n").append(outcome.reason);
        AfxMessageBox(text.c_str(), MB_ICONWARNING);
    });
}

void CaadAbout::End() {
    m_closing = true;
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    m_timer = 0;
    if (m_linkFontTaken) {
        // The control gets its own font back before the copies go.
        if (m_hWnd) {
            if (CWnd* link = GetDlgItem(kLinkId))
                link->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_linkFontBefore), FALSE);
        }
        m_linkFontTaken = false;
        m_linkFontBefore = nullptr;
    }
    m_linkPlain.DeleteObject();
    m_linkUnderlined.DeleteObject();
}

void CaadAbout::OnDestroy() {
    // Has to come while the window still exists: End needs it to stop the timer and to give the
    // link its font back.
    End();
    CaaDialog::OnDestroy();
}

// The last call a window object gets, so the splash can delete itself here and must return without
// using a member again. A modal box lives on ShowModal's stack and must not be deleted.
void CaadAbout::PostNcDestroy() {
    if (m_splash) {
        --g_splashes;
        delete this;
        return;
    }
    CaaDialog::PostNcDestroy();
}
