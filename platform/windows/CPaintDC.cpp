#include "platform/windows/CPaintDC.h"

#include "platform/qt/QtDrawing.h"
#include "platform/qt/QtWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <map>
#include <memory>
#include <set>
#include <utility>

using namespace winqt;

namespace {

// The image each window DC draws into, kept alive until the DC is released.
std::map<HDC, std::shared_ptr<QImage>>& Targets() {
    static auto* targets = new std::map<HDC, std::shared_ptr<QImage>>;
    return *targets;
}

HDC ScreenDC() {
    return CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
}

// Client DCs drawing straight on the screen, for windows that gave their picture up.
std::set<HDC>& OnScreen() {
    static auto* dcs = new std::set<HDC>;
    return *dcs;
}

HDC ImageDC(WindowRecord& r, const QRegion* visible) {
    // A client DC on a window that gave its picture up draws on (or reads) what the screen
    // shows of it: most only measure, and a picture is made again only for what was drawn.
    if (!visible && r.pictureDropped && !r.backing) {
        QRegion shown;
        if (std::shared_ptr<QImage> screen = ScreenUnderWindow(r, shown)) {
            HDC dc = CreateImageDC(screen.get());
            if (!dc)
                return nullptr;
            if (QScreen* s = QGuiApplication::primaryScreen())
                SetImageDCDeviceSize(dc, s->geometry().width(), s->geometry().height());
            SetImageDCVisibleRegion(dc, &shown);
            Targets()[dc] = screen;
            OnScreen().insert(dc);
            return dc;
        }
    }
    // A client DC draws over (or reads) what the window shows, all of it.
    if (!visible)
        RestorePicture(r);
    EnsureBackingImage(r);
    if (!r.backing || r.backing->isNull())
        return ScreenDC();
    HDC dc = CreateImageDC(r.backing.get());
    if (!dc)
        return nullptr;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        SetImageDCDeviceSize(dc, screen->geometry().width(), screen->geometry().height());
    if (visible)
        SetImageDCVisibleRegion(dc, visible);
    Targets()[dc] = r.backing;
    return dc;
}

void Forget(HDC dc) {
    Targets().erase(dc);
    OnScreen().erase(dc);
    DeleteDC(dc);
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
    EnsureBackingImage(*r);
    QRegion area = r->invalid & QRegion(QRect(QPoint(0, 0), r->BackingSize()));
    if (r->pictureDropped)
        r->pictureHeld += area;
    r->paintArea = area;
    QRect box = area.boundingRect();
    lpPaint->rcPaint = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    HDC dc = ImageDC(*r, &area);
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

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint || !lpPaint->hdc)
        return FALSE;
    Forget(lpPaint->hdc);
    if (WindowRecord* r = Record(hWnd)) {
        // The DC drew inside the area it was given, which is seldom the whole of its box (a
        // window that paints itself was given none).
        const RECT& p = lpPaint->rcPaint;
        const QRect box(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1));
        ShowBackingArea(*r, std::exchange(r->paintArea, QRegion()) & box);
    }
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
    return ImageDC(*r, nullptr);
}

HDC GetWindowDC(HWND hWnd) {
    return GetDC(hWnd);
}

int ReleaseDC(HWND hWnd, HDC hDC) {
    if (!hDC)
        return 0;
    // A DC that only measured text or read pixels changed nothing to show.
    const bool drewIntoWindow = Targets().count(hDC) != 0 && ImageDCWasWritten(hDC);
    const bool onScreen = OnScreen().count(hDC) != 0;
    Forget(hDC);
    if (WindowRecord* r = Record(hWnd)) {
        if (drewIntoWindow) {
            // What was drawn outside the paint lives in the picture alone: one drawn on the
            // screen takes it from there.
            if (onScreen)
                RestorePicture(*r);
            r->keepsPicture = true;
            ShowBackingArea(*r, QRect(QPoint(0, 0), r->BackingSize()));
        } else {
            GiveUpPictureIfCheap(*r);
        }
    }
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
