#include "media/CaadAbout.h"

#include "platform/CDC.h"
#include "platform/CPaintDC.h"
#include "platform/CWinApp.h"
#include "platform/ModalBracket.h"
#include "platform/DesktopOpener.h"
#include "platform/WinGdi.h"

#include <algorithm>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 200;
constexpr int kMargin = 16;
constexpr UINT kTextFormat = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

int g_splashes = 0;

void MakeFont(CFont& font, int height, int weight, bool underline) {
    LOGFONTW lf{};
    lf.lfHeight = -height;
    lf.lfWeight = weight;
    lf.lfUnderline = underline ? 1 : 0;
    std::u16string face = u"Tahoma";
    face.copy(lf.lfFaceName, face.size());
    font.CreateFontIndirect(&lf);
}

bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

CaadAbout::CaadAbout(const CaaAboutRequest& request) : m_request(request) {
    MakeFont(m_textFont, 12, FW_NORMAL, false);
    MakeFont(m_titleFont, 16, FW_BOLD, false);
    MakeFont(m_linkFont, 12, FW_NORMAL, false);
    MakeFont(m_linkUnderlined, 12, FW_NORMAL, true);
}

CaadAbout::~CaadAbout() {
    End();
}

int CaadAbout::SplashCount() {
    return g_splashes;
}

bool CaadAbout::CreateBox(CWnd* parent) {
    const DWORD style = m_splash ? (WS_POPUP | WS_BORDER) : (WS_POPUP | WS_CAPTION | WS_SYSMENU);
    if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), m_request.m_name.c_str(), style, 0, 0, kWidth, kHeight,
                  parent ? parent->GetSafeHwnd() : nullptr, 0))
        return false;
    // The client area has the box's size whatever the frame takes.
    CRect client;
    GetClientRect(&client);
    CRect outer;
    GetWindowRect(&outer);
    MoveWindow(outer.left, outer.top, outer.Width() + kWidth - client.Width(),
               outer.Height() + kHeight - client.Height(), FALSE);
    CenterWindow(parent);
    Layout();
    return true;
}

void CaadAbout::Layout() {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_linkFont);
    const CxxTString& text = m_request.m_linkText.empty() ? m_request.m_linkAddress : m_request.m_linkText;
    CSize extent = dc.GetTextExtent(text);
    dc.SelectObject(old);
    const int width = std::min<int>(extent.cx, kWidth - 2 * kMargin);
    const int top = 118;
    m_linkRect = {(kWidth - width) / 2, top, (kWidth - width) / 2 + width, top + extent.cy + 2};
    m_okRect = {kWidth - kMargin - 80, kHeight - kMargin - 26, kWidth - kMargin, kHeight - kMargin};
}

CaadAbout* CaadAbout::ShowSplash(const CaaAboutRequest& request, CWnd* parent) {
    auto* box = new CaadAbout(request);
    box->m_splash = true;
    box->m_closing = true; // no close request while it is being made
    if (!box->CreateBox(parent)) {
        delete box;
        return nullptr;
    }
    ++g_splashes;
    box->m_timer = box->SetTimer(kSplashTimer, kSplashMs);
    box->m_closing = false;
    box->SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    box->ShowWindow(SW_SHOWNOACTIVATE);
    box->UpdateWindow();
    return box;
}

void CaadAbout::ShowModal(const CaaAboutRequest& request, CWnd* parent) {
    CModalBracket bracket;
    CaadAbout box(request);
    if (!box.CreateBox(parent))
        return;
    box.ShowWindow(SW_SHOW);
    box.SetFocus();
    AfxRunMessageLoop([&box] { return box.m_hWnd == nullptr || !IsWindow(box.m_hWnd); });
}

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
    BOOL result = CWnd::PreTranslateMessage(msg);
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
        CWnd::OnTimer(id);
}

BOOL CaadAbout::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(&point);
    const bool over = UpdateLink(point);
    if (over && hitTest == HTCLIENT) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

bool CaadAbout::UpdateLink(POINT point) {
    const bool over = Contains(m_linkRect, point);
    if (over != m_linkLit) {
        // Only the link is repainted, so the rest of the box does not flicker.
        m_linkLit = over;
        InvalidateRect(&m_linkRect, FALSE);
    }
    return over;
}

void CaadAbout::OnMouseMove(UINT, CPoint point) {
    UpdateLink(point);
}

void CaadAbout::OnLButtonDown(UINT flags, CPoint point) {
    if (Contains(m_linkRect, point)) {
        OpenLink();
        return;
    }
    if (!m_splash && Contains(m_okRect, point)) {
        PostMessage(WM_CLOSE);
        return;
    }
    CWnd::OnLButtonDown(flags, point);
}

void CaadAbout::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (!m_splash && (key == VK_RETURN || key == VK_ESCAPE)) {
        PostMessage(WM_CLOSE);
        return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}

void CaadAbout::OpenLink() {
    const CxxTString& address =
        m_request.m_linkAddress.empty() ? m_request.m_linkText : m_request.m_linkAddress;
    if (address.empty())
        return;
    // The desktop opener gets the address as it stands, as one argument; a failure is not
    // reported (the user sees the address and can type it).
    CModalBracket bracket;
    OpenWithDesktop(address);
}

void CaadAbout::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    CFont* old = dc.SelectObject(&m_titleFont);
    RECT line{kMargin, kMargin, kWidth - kMargin, kMargin + 24};
    dc.DrawText(m_request.m_name, &line, kTextFormat);
    dc.SelectObject(&m_textFont);
    const CxxTString version = u"Version " + m_request.m_version;
    const CxxTString* lines[] = {&m_request.m_publisher, &version, &m_request.m_rights};
    for (const CxxTString* text : lines) {
        line.top = line.bottom + 4;
        line.bottom = line.top + 18;
        dc.DrawText(*text, &line, kTextFormat);
    }
    dc.SelectObject(m_linkLit ? &m_linkUnderlined : &m_linkFont);
    dc.SetTextColor(kLinkColour);
    RECT link = m_linkRect;
    const CxxTString& text = m_request.m_linkText.empty() ? m_request.m_linkAddress : m_request.m_linkText;
    dc.DrawText(text, &link, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (!m_splash) {
        dc.SelectObject(&m_textFont);
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        dc.Draw3dRect(&m_okRect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        RECT ok = m_okRect;
        dc.DrawText(u"OK", &ok, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc.SelectObject(old);
}

void CaadAbout::OnClose() {
    DestroyWindow();
}

void CaadAbout::End() {
    if (m_ended)
        return;
    m_ended = true;
    m_closing = true;
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    m_timer = 0;
}

void CaadAbout::OnDestroy() {
    End();
    CWnd::OnDestroy();
}

void CaadAbout::PostNcDestroy() {
    if (m_splash) {
        --g_splashes;
        delete this;
        return;
    }
    CWnd::PostNcDestroy();
}
