// Windows for the tests of the window layer: a window that records the messages it gets, and
// a bounded wait on the message loop.
#pragma once

#include "platform/windows/CWinApp.h"
#include "platform/windows/CWnd.h"
#include "platform/qt/QtWindow.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <vector>

struct Recorded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Records the messages it is told to watch (all input, timer, scroll and capture messages
// unless a list is given) and passes every message on.
class RecordingWnd : public CWnd {
public:
    std::vector<Recorded> seen;
    std::vector<UINT> watch;
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (Watched(message)) {
            seen.push_back(Recorded{message, wParam, lParam});
            if (onMessage)
                onMessage(message, wParam, lParam);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    std::vector<UINT> Messages() const {
        std::vector<UINT> m;
        for (const auto& r : seen)
            m.push_back(r.message);
        return m;
    }
    int Count(UINT message) const {
        int n = 0;
        for (const auto& r : seen)
            n += r.message == message;
        return n;
    }

private:
    bool Watched(UINT m) const {
        if (!watch.empty()) {
            for (UINT w : watch)
                if (w == m)
                    return true;
            return false;
        }
        return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_KEYFIRST && m <= WM_KEYLAST) ||
               m == WM_TIMER || m == WM_VSCROLL || m == WM_HSCROLL || m == WM_CAPTURECHANGED ||
               m == WM_MOUSELEAVE || m == WM_COMMAND;
    }
};

// Runs the message loop until the condition holds or the time is up (a bound, never a pause).
inline bool RunUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    // Wakes the loop now and then, so that the bound is checked while nothing happens.
    QTimer tick;
    tick.start(10);
    bool met = false;
    AfxRunMessageLoop([&] {
        met = condition();
        return met || clock.elapsed() > timeoutMs;
    });
    return met;
}

// The offscreen platform says it cannot raise windows; that is expected and only noise here.
inline QtMessageHandler& PreviousMessageHandler() {
    static QtMessageHandler previous = nullptr;
    return previous;
}

inline void QuietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains("does not support raise()") ||
        message.contains("does not support propagateSizeHints"))
        return;
    if (PreviousMessageHandler())
        PreviousMessageHandler()(type, context, message);
}

inline void EnsureTestApplication() {
    winqt::EnsureApplication();
    static const bool quiet = [] {
        PreviousMessageHandler() = qInstallMessageHandler(QuietPlatformNotes);
        return true;
    }();
    (void)quiet;
}

inline QWidget* WidgetOfWnd(const CWnd& w) {
    return winqt::WidgetOf(w.m_hWnd);
}

inline QWindow* WindowOfWnd(const CWnd& w) {
    QWidget* widget = WidgetOfWnd(w);
    return widget ? widget->window()->windowHandle() : nullptr;
}

// A shown top-level window of the given client size, ready for input.
inline bool MakeTopLevel(CWnd& wnd, int width, int height, const char16_t* className = nullptr) {
    EnsureTestApplication();
    if (!wnd.CreateEx(0, className, u"test", WS_OVERLAPPED | WS_VISIBLE, 100, 100, width, height, nullptr, 0))
        return false;
    QWidget* widget = WidgetOfWnd(wnd);
    widget->activateWindow();
    return RunUntil(
        [&] { return widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed(); });
}
