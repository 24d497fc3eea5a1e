#include "platform/windows/CPaintDC.h"

#include "platform/qt/QtDrawing.h"
#include "platform/qt/QtWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <map>
#include <memory>

using namespace winqt;

namespace {

// What each window DC draws into, kept until the DC is released: the surface it shares, and
// for drawing outside the toolkit's paint event what the release puts on screen.
struct WindowTarget {
    std::shared_ptr<QImage> image;
    ScreenSurface screen;
};

std::map<HDC, WindowTarget>& Targets() {
    static auto* targets = new std::map<HDC, WindowTarget>;
    return *targets;
}

HDC ScreenDC() {
    return CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
}

// A DC on a window's surface, drawing nowhere outside `visible` (client coordinates).
HDC SurfaceDC(WindowTarget target, const QRegion& visible) {
    HDC dc = CreateImageDC(target.image.get());
    if (!dc) {
        CloseScreenSurface(target.screen, false);
        return nullptr;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        SetImageDCDeviceSize(dc, screen->geometry().width(), screen->geometry().height());
    SetImageDCVisibleRegion(dc, &visible);
    Targets()[dc] = std::move(target);
    return dc;
}

// A DC drawing on screen outside the window's paint event, limited to `limit` when given.
// Out of sight it draws nowhere, but measures and clips as over the client area, so that
// drawing code sizes its work by the window, not by an unbounded device.
HDC ScreenWindowDC(WindowRecord& r, const QRegion* limit) {
    WindowTarget target;
    if (OpenScreenSurface(r, target.screen)) {
        target.image = target.screen.image;
        const QRegion visible = limit ? target.screen.visible & *limit : target.screen.visible;
        return SurfaceDC(std::move(target), visible);
    }
    HDC dc = ScreenDC();
    if (!dc)
        return nullptr;
    const QRegion client(QRect(QPoint(0, 0), r.ClientRectInWidget().size()));
    const QRegion visible = limit ? client & *limit : client;
    SetImageDCVisibleRegion(dc, &visible);
    Targets()[dc] = WindowTarget{};
    return dc;
}

// Releases a DC; what it drew into a window outside a paint event is shown.
void Forget(HDC dc) {
    auto& targets = Targets();
    const auto found = targets.find(dc);
    if (found == targets.end()) {
        DeleteDC(dc);
        return;
    }
    // A DC that only measured text or read pixels changed nothing to show.
    const bool drawn = ImageDCWasWritten(dc);
    WindowTarget target = std::move(found->second);
    targets.erase(found);
    DeleteDC(dc);
    CloseScreenSurface(target.screen, drawn);
}

} // namespace

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
    WindowRecord* r = Record(hWnd);
    if (!r || !lpPaint)
        return nullptr;
    *lpPaint = PAINTSTRUCT{};
    if (r->selfPainting) {
        lpPaint->hdc = ScreenDC();
        return lpPaint->hdc;
    }
    const QRect client(QPoint(0, 0), r->ClientRectInWidget().size());
    QRegion area = r->invalid & QRegion(client);
    HDC dc = nullptr;
    if (r->paintSurface) {
        // Inside the toolkit's paint: the part it shows now is painted, the rest waits.
        area &= r->paintable;
        dc = SurfaceDC(WindowTarget{r->paintSurface, {}}, area);
    } else {
        // Sent by the program itself: drawn on screen, or nowhere for a window out of sight.
        dc = ScreenWindowDC(*r, &area);
    }
    const QRect box = area.boundingRect();
    lpPaint->rcPaint = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    lpPaint->hdc = dc;
    if (r->eraseNeeded) {
        r->eraseNeeded = false;
        // The background is drawn first, in the same area; TRUE means the window erased it.
        lpPaint->fErase = SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    // What was invalid is valid from here: invalidations while painting make a new area.
    if ((r = Record(hWnd))) {
        r->invalid -= area;
        r->validatedInPaint = r->validatedInPaint || r->painting;
    }
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint || !lpPaint->hdc)
        return FALSE;
    Forget(lpPaint->hdc);
    return TRUE;
}

HDC GetDC(HWND hWnd) {
    if (!hWnd)
        return ScreenDC();
    WindowRecord* r = Record(hWnd);
    if (!r)
        return nullptr;
    if (r->selfPainting)
        return ScreenDC();
    return ScreenWindowDC(*r, nullptr);
}

HDC GetWindowDC(HWND hWnd) {
    return GetDC(hWnd);
}

int ReleaseDC(HWND, HDC hDC) {
    if (!hDC)
        return 0;
    Forget(hDC);
    return 1;
}

bool IsWindowPictureDC(HDC hDC) {
    return hDC && Targets().count(hDC) != 0;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    if (HDC dc = BeginPaint(m_hWnd, &m_ps))
        Attach(dc);
}

CPaintDC::~CPaintDC() {
    if (m_hDC) {
        Detach();
        EndPaint(m_hWnd, &m_ps);
    }
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    if (HDC dc = GetDC(m_hWnd))
        Attach(dc);
}

CClientDC::~CClientDC() {
    if (m_hDC)
        ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    if (HDC dc = GetWindowDC(m_hWnd))
        Attach(dc);
}

CWindowDC::~CWindowDC() {
    if (m_hDC)
        ReleaseDC(m_hWnd, Detach());
}

// ---- The window's own DC functions ---------------------------------------------------

CDC* CWnd::GetDC() {
    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return nullptr;
    // The DC object goes with its handle (released through ReleaseDC).
    auto* object = new CDC;
    object->Attach(dc);
    return object;
}

int CWnd::ReleaseDC(CDC* pDC) {
    if (!pDC)
        return 0;
    HDC dc = pDC->Detach();
    delete pDC;
    return ::ReleaseDC(m_hWnd, dc);
}

CDC* CWnd::BeginPaint(PAINTSTRUCT* lpPaint) {
    HDC dc = ::BeginPaint(m_hWnd, lpPaint);
    return dc ? CDC::FromHandle(dc) : nullptr;
}

void CWnd::EndPaint(PAINTSTRUCT* lpPaint) {
    ::EndPaint(m_hWnd, lpPaint);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? static_cast<HFONT>(*pFont) : nullptr),
                  bRedraw);
}

CFont* CWnd::GetFont() const {
    auto font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    return font ? CFont::FromHandle(font) : nullptr;
}
