// Tooltip controls. Tools that are whole windows keep the toolkit's own tips on their
// widgets; tools that are rectangles of a window show in the tooltip's own window, which the
// program paints through WM_PAINT and custom drawing, and which the owner may place itself
// when the tip is about to show (TTN_SHOW).
//
// The delay before a tip shows is measured on the millisecond clock: a toolkit timer wakes
// the control, which shows the tip only once the clock says the delay is over, and a
// WM_TIMER sent to the control checks the delay at once. With the clock replaced, a test
// steps the delay without waiting.
#include "platform/controls/Controls.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/OwnerDraw.h"
#include "platform/gdi/SysColors.h"
#include "platform/qt/ControlWidgets.h"
#include "platform/system/Clock.h"
#include "platform/windows/CPaintDC.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cstdint>

using namespace winqt;
using namespace winqt::controls;

namespace {

// Between the window's edge and the text: the one-pixel border and a little air.
constexpr RECT kTextMargins{4, 2, 4, 2};
// The tip appears this far below the pointer, clear of the cursor's picture.
constexpr int kBelowPointer = 20;

// The delays when nothing was set: the initial one, a fifth of it for the reshow and ten
// times it for the auto-pop.
constexpr int kDefaultInitial = 500;

bool Contains(const RECT& r, QPoint p) {
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

// Relay makes the tool under the pointer pending, ShowPendingIfDue passes it to Show when its
// delay is over, and Show makes it current until Hide. m_pending and m_current are indexes into
// m_tools, with -1 for none, so whatever moves entries in m_tools has to correct them, as Remove
// does. Notifications run the owner's code in the middle of these methods, and that code may send
// messages back to the control.
class ToolTipWidget : public PlatformWidget, public ControlImpl {
public:
    explicit ToolTipWidget(QWidget* owner) : PlatformWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
        // Showing the tip must not take the activation from the window the user works in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        m_showTimer.setSingleShot(true);
        m_popTimer.setSingleShot(true);
        QObject::connect(&m_showTimer, &QTimer::timeout, this, [this] { ShowPendingIfDue(); });
        QObject::connect(&m_popTimer, &QTimer::timeout, this, [this] { Hide(); });
    }
    QString Text() const override { return {}; }
    void SetText(const QString&) override {}

    // For a window tool, id holds the handle of the tool's window; otherwise rect is in client
    // coordinates of hwnd. The pair of hwnd and id identifies a tool. With callback set, text
    // stays empty and the owner is asked when the tip is about to show.
    struct Tool {
        HWND hwnd;
        UINT_PTR id;
        RECT rect;
        UINT flags;
        QString text;
        bool callback;
        bool IsWindow() const { return (flags & TTF_IDISHWND) != 0; }
    };

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto* ti = reinterpret_cast<TOOLINFOW*>(lParam);
        *result = 0;
        switch (message) {
        case TTM_ADDTOOLW:
            if (!ti)
                return true;
            // Adding a known tool replaces it, so a pair of hwnd and id occurs once in m_tools and
            // Find has one answer.
            if (int i = Find(ti->hwnd, ti->uId); i >= 0)
                Remove(i);
            m_tools.push_back(Tool{ti->hwnd, ti->uId, ti->rect, ti->uFlags, TextOf(ti->lpszText),
                                   ti->lpszText == LPSTR_TEXTCALLBACKW});
            Apply(m_tools.back());
            *result = TRUE;
            return true;
        case TTM_DELTOOLW:
            if (int i = ti ? Find(ti->hwnd, ti->uId) : -1; i >= 0)
                Remove(i);
            return true;
        case TTM_NEWTOOLRECTW:
            if (int i = ti ? Find(ti->hwnd, ti->uId) : -1; i >= 0)
                m_tools[static_cast<std::size_t>(i)].rect = ti->rect;
            return true;
        case TTM_UPDATETIPTEXTW:
            if (int i = ti ? Find(ti->hwnd, ti->uId) : -1; i >= 0) {
                Tool& t = m_tools[static_cast<std::size_t>(i)];
                t.callback = ti->lpszText == LPSTR_TEXTCALLBACKW;
                t.text = TextOf(ti->lpszText);
                Apply(t);
                // PaintDefault draws m_shownText, not the tool's text, so an open tip needs the
                // new text there as well as a repaint.
                if (i == m_current && isVisible()) {
                    m_shownText = t.text;
                    if (CWnd* w = CWnd::FromHandle(link.handle))
                        w->Invalidate();
                }
            }
            return true;
        case TTM_ACTIVATE:
            // Set before the loop, as Apply reads it to decide between the text and an empty tip.
            // A pending tool may stay pending; Show refuses it while the control is inactive.
            m_active = wParam != 0;
            for (const Tool& t : m_tools)
                Apply(t);
            if (!m_active)
                Hide();
            return true;
        case TTM_GETTEXTW:
            if (ti && ti->lpszText) {
                const int i = Find(ti->hwnd, ti->uId);
                std::u16string text =
                    i >= 0 ? U(m_tools[static_cast<std::size_t>(i)].text) : std::u16string();
                // wParam counts the closing zero, so 10 allows 9 characters; 0 is taken as a
                // buffer of 80, which leaves 79. A tool that is not found gives an empty string.
                std::size_t n = std::min<std::size_t>(text.size(), wParam ? wParam - 1 : 79);
                std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), ti->lpszText);
                ti->lpszText[n] = 0;
            }
            return true;
        case TTM_GETTOOLCOUNT:
            *result = static_cast<LRESULT>(m_tools.size());
            return true;
        case TTM_GETCURRENTTOOLW:
            if (m_current < 0)
                return true;
            if (ti) {
                const Tool& t = m_tools[static_cast<std::size_t>(m_current)];
                ti->uFlags = t.flags;
                ti->hwnd = t.hwnd;
                ti->uId = t.id;
                ti->rect = t.rect;
                ti->lpszText = nullptr;
            }
            *result = TRUE;
            return true;
        case TTM_SETDELAYTIME:
            // The cast to short keeps the sign: a low word of 0xFFFF arrives as -1, which SetDelay
            // stores as "not set".
            SetDelay(static_cast<DWORD>(wParam), static_cast<int>(static_cast<short>(LOWORD(lParam))));
            return true;
        case TTM_GETDELAYTIME:
            *result = Delay(static_cast<DWORD>(wParam));
            return true;
        case TTM_SETMAXTIPWIDTH:
            *result = m_maxWidth;
            m_maxWidth = static_cast<int>(lParam);
            return true;
        case TTM_GETMAXTIPWIDTH:
            *result = m_maxWidth;
            return true;
        case TTM_ADJUSTRECT:
            if (auto* r = reinterpret_cast<RECT*>(lParam)) {
                // Nonzero wParam turns a text rectangle into the window's, zero goes back:
                // (0,0,100,16) becomes (-4,-2,104,18).
                const int sign = wParam ? 1 : -1;
                r->left -= sign * kTextMargins.left;
                r->top -= sign * kTextMargins.top;
                r->right += sign * kTextMargins.right;
                r->bottom += sign * kTextMargins.bottom;
                *result = TRUE;
            }
            return true;
        case TTM_POP:
            Hide();
            return true;
        case WM_TIMER:
            ShowPendingIfDue();
            return true;
        case TTM_RELAYEVENT:
            if (auto* msg = reinterpret_cast<const MSG*>(lParam))
                Relay(*msg);
            return true;
        case TTM_SHOWTOOLAT:
            if (auto* at = reinterpret_cast<const TTSHOWTOOLINFO*>(lParam)) {
                const int i = Find(at->tool.hwnd, at->tool.uId);
                *result = i >= 0 && Show(i, QPoint(at->point.x, at->point.y)) ? TRUE : FALSE;
            }
            return true;
        case WM_PAINT:
            PaintDefault();
            return true;
        case WM_ERASEBKGND:
            *result = TRUE;
            return true;
        default:
            return false;
        }
    }

    // Mouse messages that reach the tip itself (the pointer moved onto it) hide it, as the
    // owner would never hear them.
    void HideOnOwnMouse(UINT message) {
        if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
            Hide();
    }

protected:
    // Serves rectangle tools with TTF_SUBCLASS, whose owner need not relay its mouse messages:
    // Apply puts this filter on the widget of the tool's window, and the toolkit's tip event there
    // leads straight to Show, without the control's own delay. True keeps the event from the
    // widget, false lets it through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !m_active)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        for (std::size_t i = 0; i < m_tools.size(); ++i) {
            const Tool& t = m_tools[i];
            if (t.IsWindow() || !(t.flags & TTF_SUBCLASS) || WidgetOf(t.hwnd) != watched)
                continue;
            WindowRecord* r = Record(t.hwnd);
            // The event counts from the widget's corner, the tool's rectangle from the client
            // area's: with a client origin of (0,20) the point (15,30) becomes (15,10).
            QPoint client = help->pos() - (r ? r->ClientOrigin() : QPoint());
            if (Contains(t.rect, client)) {
                Show(static_cast<int>(i), help->globalPos());
                return true;
            }
        }
        return false;
    }

private:
    // The callback marker is not the address of a text, so it is sorted out before the pointer is
    // read.
    static QString TextOf(const char16_t* text) { return text == LPSTR_TEXTCALLBACKW ? QString() : Q(text); }

    int Find(HWND hwnd, UINT_PTR id) const {
        for (std::size_t i = 0; i < m_tools.size(); ++i)
            if (m_tools[i].hwnd == hwnd && m_tools[i].id == id)
                return static_cast<int>(i);
        return -1;
    }

    void Remove(int i) {
        Tool& t = m_tools[static_cast<std::size_t>(i)];
        if (QWidget* w = t.IsWindow() ? WidgetOf(reinterpret_cast<HWND>(t.id)) : nullptr)
            w->setToolTip(QString());
        // Hide comes before the erase because it still looks the tool up to send TTN_POP.
        // Afterwards the indexes behind the gap move down: with tool 3 current, removing tool 1
        // makes it 2.
        if (i == m_current)
            Hide();
        if (i == m_pending)
            CancelPending();
        m_tools.erase(m_tools.begin() + i);
        if (m_current > i)
            --m_current;
        if (m_pending > i)
            --m_pending;
    }

    void Apply(const Tool& t) {
        if (t.IsWindow()) {
            if (QWidget* w = WidgetOf(reinterpret_cast<HWND>(t.id)))
                w->setToolTip(m_active ? t.text : QString());
        } else if (QWidget* w = WidgetOf(t.hwnd); w && (t.flags & TTF_SUBCLASS)) {
            w->removeEventFilter(this);
            w->installEventFilter(this);
        }
    }

    void SetDelay(DWORD which, int ms) {
        if (which == TTDT_AUTOMATIC) {
            // -1 marks a delay that is not set. An automatic time of 1000 gives 1000 for the
            // initial delay, 200 for the reshow and 10000 for the auto-pop; a negative one leaves
            // them unset, so Delay falls back on its defaults.
            m_delays.fill(-1);
            if (ms >= 0) {
                m_delays[TTDT_INITIAL] = ms;
                m_delays[TTDT_RESHOW] = ms / 5;
                m_delays[TTDT_AUTOPOP] = ms * 10;
            }
        } else if (which < m_delays.size()) {
            m_delays[which] = ms < 0 ? -1 : ms;
        }
    }
    int Delay(DWORD which) const {
        if (which == TTDT_AUTOMATIC)
            which = TTDT_INITIAL;
        if (which >= m_delays.size())
            return 0;
        if (m_delays[which] >= 0)
            return m_delays[which];
        // Unset delays follow the initial one: with nothing set they are 500, 100 and 5000; with
        // just the initial delay set to 300, the reshow is 60 and the auto-pop 3000.
        const int initial = m_delays[TTDT_INITIAL] >= 0 ? m_delays[TTDT_INITIAL] : kDefaultInitial;
        switch (which) {
        case TTDT_RESHOW:
            return initial / 5;
        case TTDT_AUTOPOP:
            return initial * 10;
        default:
            return initial;
        }
    }

    // The tool of the owner's window under a point of its client area.
    int ToolAt(HWND hwnd, QPoint client) const {
        // The first match in the order of m_tools wins when rectangles overlap. A window tool
        // matches by its handle alone, wherever the point is.
        for (std::size_t i = 0; i < m_tools.size(); ++i) {
            const Tool& t = m_tools[i];
            if (t.IsWindow() ? reinterpret_cast<HWND>(t.id) == hwnd
                             : t.hwnd == hwnd && Contains(t.rect, client))
                return static_cast<int>(i);
        }
        return -1;
    }

    void Relay(const MSG& msg) {
        if (msg.message == WM_MOUSEMOVE) {
            const QPoint client(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            const int tool = m_active ? ToolAt(msg.hwnd, client) : -1;
            POINT screen{client.x(), client.y()};
            ClientToScreen(msg.hwnd, &screen);
            if (tool < 0) {
                CancelPending();
                Hide();
                return;
            }
            if (tool == m_current && isVisible())
                return;
            // Moves within the pending tool change the place but do not restart the delay, so the
            // tip appears where the pointer was last.
            if (tool == m_pending) {
                m_pendingPoint = QPoint(screen.x, screen.y);
                return;
            }
            // Read before Hide, which would make it false. Going straight from a shown tip to
            // another tool uses the shorter delay, by default 100 ms in place of 500.
            const bool reshow = isVisible();
            Hide();
            m_pending = tool;
            m_pendingPoint = QPoint(screen.x, screen.y);
            const int delay = Delay(reshow ? TTDT_RESHOW : TTDT_INITIAL);
            m_pendingDue = timeGetTime() + static_cast<DWORD>(delay);
            m_showTimer.start(delay);
        } else if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                   msg.message == WM_MBUTTONDOWN || msg.message == WM_LBUTTONUP ||
                   msg.message == WM_RBUTTONUP || msg.message == WM_MBUTTONUP) {
            // A button ends both the wait and the tip; the next mouse move over a tool starts a
            // fresh delay.
            CancelPending();
            Hide();
        }
    }

    void CancelPending() {
        m_showTimer.stop();
        m_pending = -1;
    }

    // The toolkit's timer may wake a little early, and a replaced clock may not have moved:
    // until the clock reaches the due time the timer is only set again for what is left.
    void ShowPendingIfDue() {
        if (m_pending < 0)
            return;
        // Subtracting unsigned and reading the difference as signed survives the clock's wrap: due
        // at 0x10 with the clock at 0xFFFFFFF0 gives 32 ms left. Zero or less means the delay is
        // over.
        const auto left = static_cast<std::int32_t>(m_pendingDue - timeGetTime());
        if (left > 0) {
            m_showTimer.start(left);
            return;
        }
        const int tool = m_pending;
        m_pending = -1;
        if (tool >= 0 && tool < static_cast<int>(m_tools.size()))
            Show(tool, m_pendingPoint);
    }

    // Sends a notification about the current tool to the tool's window (the owner).
    LRESULT Notify(NMHDR& header, UINT code, UINT_PTR id, HWND to) const {
        if (!link.handle || !IsWindow(to))
            return 0;
        header.hwndFrom = link.handle;
        header.idFrom = id;
        header.code = code;
        // The header's address goes out as lParam, and some callers pass the header at the start
        // of a larger structure, so what the owner writes into that structure comes back to them.
        return ::SendMessage(to, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
    }

    HWND OwnerOf(const Tool& t) const {
        // When the tool's window is gone or was not given, the tooltip's own owner stands in, then
        // its parent. A null result is allowed, as Notify sends nothing to it.
        if (IsWindow(t.hwnd))
            return t.hwnd;
        WindowRecord* r = link.Rec();
        return r ? (r->owner ? r->owner : r->parent) : nullptr;
    }

    QString AskText(const Tool& t) const {
        if (!t.callback)
            return t.text;
        NMTTDISPINFOW info;
        info.uFlags = t.flags;
        Notify(info.hdr, TTN_NEEDTEXTW, t.id, OwnerOf(t));
        // The owner may point lpszText at a text of its own or fill szText; a pointer that is null
        // or still the callback marker leads to szText.
        return Q(info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW ? info.lpszText : info.szText);
    }

    // Measuring and painting take the same flags, so lines break alike in both. A negative maximum
    // width means one line without wrapping.
    UINT DrawFlags() const {
        return DT_LEFT | DT_NOPREFIX | (m_maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE);
    }

    HFONT Font() const {
        WindowRecord* r = link.Rec();
        return r && r->font ? r->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }

    // The window's size for the text: measured by the control, or by the owner when its
    // custom drawing answers the measuring step (its rectangle is then the window's size).
    QSize MeasureWindow(const Tool& t, const QString& text) {
        CWnd* wnd = CWnd::FromHandle(link.handle);
        CDC* cdc = wnd ? wnd->GetDC() : nullptr;
        if (!cdc)
            return QSize(0, 0);
        HDC dc = cdc->GetSafeHdc();
        HGDIOBJ oldFont = SelectObject(dc, Font());
        std::u16string s = U(text);
        // With no maximum width the rectangle gets a very large one; DT_CALCRECT then sets r to
        // the size of the text without drawing it.
        RECT r{0, 0, m_maxWidth >= 0 ? m_maxWidth : 0x7FFF, 0};
        DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, DrawFlags() | DT_CALCRECT);
        NMTTCUSTOMDRAW cd;
        cd.nmcd.dwDrawStage = CDDS_PREPAINT;
        cd.nmcd.hdc = dc;
        cd.nmcd.rc = r;
        cd.nmcd.dwItemSpec = t.id;
        // DT_CALCRECT in uDrawFlags tells the owner that this is the measuring step; PaintDefault
        // sends the same stage without it.
        cd.uDrawFlags = DrawFlags() | DT_CALCRECT;
        const LRESULT answer = Notify(cd.nmcd.hdr, NM_CUSTOMDRAW, t.id, OwnerOf(t));
        SelectObject(dc, oldFont);
        wnd->ReleaseDC(cdc);
        if (answer & CDRF_SKIPDEFAULT)
            return QSize(std::max(0L, static_cast<long>(cd.nmcd.rc.right - cd.nmcd.rc.left)),
                         std::max(0L, static_cast<long>(cd.nmcd.rc.bottom - cd.nmcd.rc.top)));
        // A text of 100x16 gives a window of 108x20, the border included.
        RECT w = r;
        w.left -= kTextMargins.left;
        w.top -= kTextMargins.top;
        w.right += kTextMargins.right;
        w.bottom += kTextMargins.bottom;
        return QSize(w.right - w.left, w.bottom - w.top);
    }

    // Returns true once the tip is up. The text comes first, as an empty one means no tip; then
    // the window is sized and placed while still unshown, so that the owner can move it in
    // TTN_SHOW before it is seen.
    bool Show(int index, QPoint screenPoint) {
        if (!m_active || !link.handle || index < 0 || index >= static_cast<int>(m_tools.size()))
            return false;
        CancelPending();
        // A copy, since the owner's code runs below and may add or remove tools, which would leave
        // a reference dangling.
        const Tool tool = m_tools[static_cast<std::size_t>(index)];
        const QString text = AskText(tool);
        if (text.isEmpty()) {
            Hide();
            return false;
        }
        // Set before the notifications that follow, so that TTM_GETCURRENTTOOLW answers with this
        // tool while the owner handles them.
        m_current = index;
        m_shownText = text;
        const QSize size = MeasureWindow(tool, text);
        QPoint at = screenPoint + QPoint(0, kBelowPointer);
        if (QScreen* screen = QGuiApplication::screenAt(screenPoint)) {
            const QRect area = screen->availableGeometry();
            // right() is the last column inside, hence the + 1: on a screen from 0 to 1919 a tip
            // 300 wide starts at 1620 at the latest. The inner max keeps the clamp's bounds in
            // order when the tip is wider than the screen; it then starts at the left edge.
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
            // A tip that would pass the bottom edge goes above the pointer: with the pointer at
            // 1070, a height of 20 and an area ending at 1080, 1090 + 20 is too far, so the top
            // becomes 1048.
            if (at.y() + size.height() > area.bottom() + 1)
                at.setY(screenPoint.y() - size.height() - 2);
        }
        CWnd* wnd = CWnd::FromHandle(link.handle);
        if (!wnd)
            return false;
        wnd->SetWindowPos(&wndTopMost, at.x(), at.y(), size.width(), size.height(), SWP_NOACTIVATE);
        NMHDR header;
        Notify(header, TTN_SHOW, tool.id, OwnerOf(tool));
        if (m_current != index || !link.handle)
            return false; // the owner took the tool away while it was asked
        wnd->ShowWindow(SW_SHOWNOACTIVATE);
        wnd->Invalidate();
        const int pop = Delay(TTDT_AUTOPOP);
        // A delay of 0 starts no timer, and the tip stays until something else hides it.
        if (pop > 0)
            m_popTimer.start(pop);
        return true;
    }

    void Hide() {
        m_popTimer.stop();
        const int was = m_current;
        // Cleared before TTN_POP goes out, so that a Hide from within the owner's handler finds no
        // current tool and does not notify again. A pending tool is left alone; callers that want
        // it dropped use CancelPending.
        m_current = -1;
        if (!link.handle)
            return;
        if (isVisible())
            ShowWindow(link.handle, SW_HIDE);
        if (was >= 0 && was < static_cast<int>(m_tools.size())) {
            const Tool& t = m_tools[static_cast<std::size_t>(was)];
            NMHDR header;
            Notify(header, TTN_POP, t.id, OwnerOf(t));
        }
    }

    // The control's own drawing, offered to the owner as custom drawing first.
    void PaintDefault() {
        CWnd* wnd = CWnd::FromHandle(link.handle);
        if (!wnd)
            return;
        PAINTSTRUCT ps;
        CDC* dc = wnd->BeginPaint(&ps);
        if (!dc)
            return;
        RECT client;
        wnd->GetClientRect(&client);
        HDC hdc = dc->GetSafeHdc();
        HGDIOBJ oldFont = SelectObject(hdc, Font());
        LRESULT answer = 0;
        if (m_current >= 0) {
            const Tool& t = m_tools[static_cast<std::size_t>(m_current)];
            NMTTCUSTOMDRAW cd;
            cd.nmcd.dwDrawStage = CDDS_PREPAINT;
            cd.nmcd.hdc = hdc;
            cd.nmcd.rc = client;
            cd.nmcd.dwItemSpec = t.id;
            cd.uDrawFlags = DrawFlags();
            answer = Notify(cd.nmcd.hdr, NM_CUSTOMDRAW, t.id, OwnerOf(t));
        }
        if (!(answer & CDRF_SKIPDEFAULT)) {
            HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
            FillRect(hdc, &client, back);
            DeleteObject(back);
            // The margins count from the window's edge, but the client area starts inside the
            // one-pixel border, hence the 1. A 108x20 window has a 106x18 client area, where the
            // text runs from 3 to 103 and from 1 to 17, which is the measured 100x16.
            RECT text{client.left + kTextMargins.left - 1, client.top + kTextMargins.top - 1,
                      client.right - kTextMargins.right + 1, client.bottom - kTextMargins.bottom + 1};
            const COLORREF oldColour = SetTextColor(hdc, GetSysColor(COLOR_INFOTEXT));
            const int oldMode = SetBkMode(hdc, TRANSPARENT);
            std::u16string s = U(m_shownText);
            DrawTextW(hdc, s.c_str(), static_cast<int>(s.size()), &text, DrawFlags());
            SetBkMode(hdc, oldMode);
            SetTextColor(hdc, oldColour);
        }
        SelectObject(hdc, oldFont);
        wnd->EndPaint(&ps);
    }

    std::vector<Tool> m_tools;
    bool m_active = true;
    // In milliseconds, indexed by the TTDT_ values; -1 where nothing was set.
    std::array<int, 4> m_delays{-1, -1, -1, -1};
    int m_maxWidth = -1;
    int m_current = -1;
    QString m_shownText;
    int m_pending = -1;
    QPoint m_pendingPoint;
    DWORD m_pendingDue = 0;
    QTimer m_showTimer;
    QTimer m_popTimer;
};

} // namespace

namespace winqt::controls {

void RegisterToolTips() {
    RegisterWidgetFactory(
        TOOLTIPS_CLASSW, [](WindowRecord& r, const CREATESTRUCT& cs, QWidget* owner) -> QWidget* {
            auto* widget = new ToolTipWidget(owner);
            // Tips of an always-tip tooltip show whether or not the owner's window is active;
            // the toolkit decides that by the window, before it asks for any tip.
            if (owner && (static_cast<DWORD>(cs.style) & TTS_ALWAYSTIP))
                owner->window()->setAttribute(Qt::WA_AlwaysShowToolTips);
            widget->link.handle = r.handle;
            // The program paints the tip (WM_PAINT into the window's image); the control's own
            // messages are answered below before any default handling.
            r.selfPainting = false;
            r.background = nullptr;
            // The one-pixel frame is the window's border, outside the client area the
            // program paints.
            r.style |= WS_BORDER;
            // Should the widget go before the window record, the guard turns null and messages are
            // left unanswered.
            QPointer<ToolTipWidget> guard(widget);
            r.nativeProc = [guard](UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
                if (!guard)
                    return false;
                guard->HideOnOwnMouse(message);
                return guard->Handle(message, wParam, lParam, result);
            };
            return widget;
        });
}

} // namespace winqt::controls

namespace {
CToolTipCtrl* g_threadTip = nullptr;
} // namespace

CToolTipCtrl* AfxGetThreadToolTip() {
    return g_threadTip;
}

CToolTipCtrl* AfxSetThreadToolTip(CToolTipCtrl* pTip) {
    CToolTipCtrl* previous = g_threadTip;
    // The pointer is stored, not owned: the previous control is handed back to the caller, not
    // deleted.
    g_threadTip = pTip;
    return previous;
}
