// The message queue and loop on the toolkit's event loop, and the translation of toolkit
// events into window messages: mouse, keyboard, focus, placement, timers, capture, pointer
// shapes.
#include "platform/windows/CWinApp.h"
#include "platform/system/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/windows/MessageBox.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtWindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <QThread>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWindow>

#include <atomic>
#include <bitset>
#include <future>
#include <mutex>

#include <unistd.h>

namespace winqt {

namespace {

// ---- The application and the queue ----------------------------------------------------

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kSentMessage = static_cast<QEvent::Type>(QEvent::registerEventType());
// Carries no data: RunPaintPass looks for the windows that need painting itself.
const QEvent::Type kPaintPass = static_cast<QEvent::Type>(QEvent::registerEventType());

// Holds a copy of the message. The toolkit's queue owns the event and deletes it after delivery,
// so the poster keeps nothing alive.
struct PostedMessageEvent : QEvent {
    explicit PostedMessageEvent(const MSG& m) : QEvent(kPostedMessage), msg(m) {}
    MSG msg;
};

// A message sent from another thread; the sender waits for the answer. An event that is
// never handled (the queue goes away) still answers, so no sender waits for ever.
struct SentMessageEvent : QEvent {
    // The promise is shared between the event and the sending thread, so it lives until both have
    // let go of it, whichever ends first.
    SentMessageEvent(const MSG& m, std::shared_ptr<std::promise<LRESULT>> r)
        : QEvent(kSentMessage), msg(m), reply(std::move(r)) {}
    ~SentMessageEvent() override {
        // A promise takes one value only; a second set_value would throw, and here out of a
        // destructor. The flag keeps the two places that set it apart.
        if (!answered)
            reply->set_value(0);
    }
    void Answer(LRESULT value) {
        answered = true;
        reply->set_value(value);
    }
    MSG msg;
    std::shared_ptr<std::promise<LRESULT>> reply;
    bool answered = false;
};

// Receives the posted messages, the messages sent from other threads and the paint passes.
// EnsureApplication makes it on the user-interface thread, and the toolkit delivers posted events
// in the receiver's thread, which is what brings messages from other threads over to the windows'
// thread.
class MessagePump : public QObject {
public:
    bool event(QEvent* e) override;
};

// Null until EnsureApplication has run. Atomic because PostMessage and SendMessage read it from
// other threads.
std::atomic<MessagePump*> g_pump{nullptr};
// Set by PostQuitMessage and left set until TakeQuitCode clears it, so that nested loops all see
// the same quit and return one after the other.
std::atomic<bool> g_quit{false};
std::atomic<int> g_quitCode{0};
// True from the posting of a paint pass until that pass starts, so that many invalidations in
// between share one event.
bool g_paintScheduled = false;
QElapsedTimer& Clock() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}
// Milliseconds since the clock first ran. The cast keeps the low 32 bits, so the count wraps after
// about 49.7 days; compare times by unsigned subtraction.
DWORD Now() {
    return static_cast<DWORD>(Clock().elapsed());
}

// The message being handled, innermost last.
struct MessageFrame {
    MSG msg;
    bool fromToolkit = false;   // made from a toolkit event
    bool passToToolkit = false; // Default() asked the toolkit to handle that event
};
// Points to frames that live on the stack of Deliver and DispatchFromQueue. Each pushes its own
// and pops it through a guard, so the last entry is the message handled right now, even after a
// handler has thrown.
thread_local std::vector<MessageFrame*> t_frames;

// Running message loops, innermost last; a dispatched idle message restarts idle processing.
struct LoopFrame {
    bool idleReset = false;
};
thread_local std::vector<LoopFrame*> t_loops;

DWORD g_messageTime = 0;
POINT g_messagePos;

// Input state as of the last input message.
Qt::KeyboardModifiers g_modifiers;
Qt::MouseButtons g_buttons;
// Indexed by virtual key, written by Translator::Key and SetKeyboardState. KeyStateOf answers
// shift, control, alt and the mouse buttons from modifier and button flags instead of from here.
std::bitset<256> g_keysDown;
HWND g_capture = nullptr;
HWND g_focusLostBy = nullptr;    // the window that lost the focus last, until another gains it
// A QPointer turns null by itself when the widget is deleted, so CursorWidget can hand it out
// without asking whether the window still exists.
QPointer<QWidget> g_mouseWidget; // where the pointer was last seen
UINT g_caretBlink = 530;

// Window-less timers (SetTimer without a window).
class ThreadTimerHost;
ThreadTimerHost* ThreadTimers();

void RunPaintPass();
void InstallThreadTimers();

} // namespace

// False on every thread while there is no application object, which is where it differs from
// MayUseWindows.
bool OnUserInterfaceThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Wider than OnUserInterfaceThread: before the application exists it already lets the thread
// through that is to make it. On Linux gettid equals getpid in the process's first thread only.
bool MayUseWindows() {
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    // Before the application is made, only the thread that will make it may: the process's
    // first. Another (a driver's) would make the application its own.
    return gettid() == getpid();
}

namespace {

bool BlockedByDisabledWindow(QObject* watched, QEvent* event);

// Watches the whole application for what no single window sees: losing the activation
// ends a capture, as the platform does when another program takes over; input to the inner
// parts of toolkit controls (a list's item area, a spin box's arrows), which are no windows
// of ours, is held back while their top-level window is disabled.
class ApplicationWatcher : public QObject {
protected:
    // Answering true here stops the event before the watched object, and any filter of its own,
    // gets it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationDeactivate && watched == QCoreApplication::instance() &&
            g_capture)
            ReleaseCapture();
        return BlockedByDisabledWindow(watched, event);
    }
};

} // namespace

void EnsureApplication() {
    EnsureQtApplication();
    // A pump that exists marks the set-up as done, so repeated calls do nothing more. The thread
    // test matters as the pump, the watcher and the timer hosts belong to the thread that makes
    // them.
    if (!g_pump.load() && OnUserInterfaceThread()) {
        // The program ends through PostQuitMessage; the toolkit must not end it on its own when
        // the last window closes.
        QApplication::setQuitOnLastWindowClosed(false);
        g_pump.store(new MessagePump);
        QCoreApplication::instance()->installEventFilter(new ApplicationWatcher);
        InstallThreadTimers();
        // Starts the clock now, so that message times count from the set-up at the latest and not
        // from the first message.
        Clock();
    }
}

// The direct way into a window procedure: no pre-translation and no idle check. The frame's
// fromToolkit stays false, so a window that asks for the toolkit's default while it handles such a
// message is refused. Time and position are those of the last message that came through
// DispatchFromQueue. An exception from the handler passes on to the caller.
LRESULT Deliver(WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!record.wnd)
        return 0; // the object went before its window
    if (message == WM_CLOSE && DeferCloseWhilePopupTracks(record.handle))
        return 0;
    MessageFrame frame;
    frame.msg = MSG{record.handle, message, wParam, lParam, g_messageTime, g_messagePos};
    t_frames.push_back(&frame);
    struct Pop {
        ~Pop() { t_frames.pop_back(); }
    } pop;
    return record.wnd->WindowProc(message, wParam, lParam);
}

namespace {

struct Dispatched {
    bool passToToolkit = false; // Default() asked for the toolkit's handling
    bool translated = false;    // pre-translation took the message (an accelerator)
};

// A queued or input message through the application: pre-translation, then the window (or
// a timer's procedure).
Dispatched DispatchFromQueue(MSG& msg, bool fromToolkit) {
    // Set before pre-translation, so that GetMessageTime and GetMessagePos already answer for this
    // message there, as well as in messages sent while it is handled.
    g_messageTime = msg.time;
    g_messagePos = msg.pt;
    bool passToToolkit = false;
    bool translated = AfxPreTranslateMessage(&msg);
    if (!translated) {
        // A timer with a procedure carries its pointer in lParam and never reaches a window. No
        // frame is pushed for it, so GetCurrentMessage inside the procedure gives the enclosing
        // message or null.
        if (msg.message == WM_TIMER && msg.lParam) {
            reinterpret_cast<TIMERPROC>(msg.lParam)(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
        } else if (msg.message == WM_CLOSE && msg.hwnd && DeferCloseWhilePopupTracks(msg.hwnd)) {
            // Comes again once the popup menu that runs has returned.
        } else if (WindowRecord* r = Record(msg.hwnd); r && r->wnd) {
            MessageFrame frame;
            frame.msg = msg;
            frame.fromToolkit = fromToolkit;
            t_frames.push_back(&frame);
            struct Pop {
                ~Pop() { t_frames.pop_back(); }
            } pop;
            r->wnd->WindowProc(msg.message, msg.wParam, msg.lParam);
            // Read from the frame, which is still on this stack, and not from the record: the
            // handler may have destroyed its window.
            passToToolkit = frame.passToToolkit;
        }
    }
    CWinApp* app = AfxGetApp();
    // Reached for translated messages too, since an accelerator's command can change what idle
    // processing has to update. Without an application object every message counts. Only the
    // innermost loop is told, being the one that runs now.
    bool idleMessage = app ? app->IsIdleMessage(&msg) : true;
    if (idleMessage && !t_loops.empty())
        t_loops.back()->idleReset = true;
    return Dispatched{passToToolkit, translated};
}

} // namespace

void DispatchQueued(MSG& msg) {
    DispatchFromQueue(msg, false);
}

// Marks the toolkit event behind the current message as one the toolkit should handle after all;
// Translator reads the mark when the handler has returned. The innermost frame must come from a
// toolkit event and be for this same window, otherwise a message sent from within a handler could
// release an event that is not its own.
bool RequestToolkitDefault(HWND hWnd) {
    if (t_frames.empty())
        return false;
    MessageFrame* f = t_frames.back();
    if (!f->fromToolkit || f->msg.hwnd != hWnd)
        return false;
    f->passToToolkit = true;
    return true;
}

namespace {
std::vector<std::function<bool()>>& EscapeSinks() {
    // Allocated once and never deleted, so the list still exists for code that runs while static
    // objects are being destroyed.
    static auto* sinks = new std::vector<std::function<bool()>>;
    return *sinks;
}
} // namespace

// Only the sink pushed last is asked. It answers true when it has dealt with the exception; on
// false the message box comes, not the next sink. Pushes and pops must pair up.
void PushEscapeSink(std::function<bool()> sink) {
    EscapeSinks().push_back(std::move(sink));
}

void PopEscapeSink() {
    if (!EscapeSinks().empty())
        EscapeSinks().pop_back();
}

// Call this only from inside a catch block: the bare throw below raises the current exception
// again to learn its type, and without one it would end the program. A sink is called in the same
// state and can rethrow likewise.
void ReportEscapedException() {
    if (!EscapeSinks().empty() && EscapeSinks().back()())
        return;
    std::u16string text;
    try {
        throw;
    } catch (const CException& e) {
        // The order of the handlers counts: std::bad_alloc derives from std::exception and has to
        // be caught before it to get the memory text.
        text = e.GetErrorMessage();
    } catch (const std::bad_alloc&) {
        text = CMemoryException().GetErrorMessage();
    } catch (const std::exception& e) {
        std::string what = e.what();
        text.assign(what.begin(), what.end());
    } catch (...) {
        text = u"An unexpected error occurred.";
    }
    // An exception may come with an empty text; the box then still says something.
    if (text.empty())
        text = u"An unexpected error occurred.";
    MessageBoxW(nullptr, text, u"", MB_OK | MB_ICONEXCLAMATION);
}

namespace {

// Exceptions must not travel through the toolkit's event delivery, so whatever a handler throws
// ends here and is reported. The answer true tells the toolkit that the event is done.
bool MessagePump::event(QEvent* e) {
    try {
        if (e->type() == kPostedMessage) {
            // A copy, because pre-translation gets a pointer to the message and may change it.
            MSG msg = static_cast<PostedMessageEvent*>(e)->msg;
            // PostMessage checked the handle when the message was queued; the window can have been
            // destroyed since.
            if (msg.hwnd && !Record(msg.hwnd))
                return true; // its window went meanwhile
            DispatchFromQueue(msg, false);
            return true;
        }
        if (e->type() == kSentMessage) {
            auto* se = static_cast<SentMessageEvent*>(e);
            // A window that has gone answers 0. If Deliver throws, Answer is skipped and the
            // event's destructor gives the waiting sender its 0.
            LRESULT result = 0;
            if (WindowRecord* r = Record(se->msg.hwnd))
                result = Deliver(*r, se->msg.message, se->msg.wParam, se->msg.lParam);
            se->Answer(result);
            return true;
        }
        if (e->type() == kPaintPass) {
            RunPaintPass();
            return true;
        }
    } catch (...) {
        ReportEscapedException();
        return true;
    }
    return QObject::event(e);
}

void RunPaintPass() {
    // Cleared before any painting, so that a window invalidated by a paint handler gets a new
    // pass. Cleared afterwards, that request would be lost.
    g_paintScheduled = false;
    for (HWND h : AllHandles()) {
        // Each handle is looked up afresh, since painting one window may destroy another. Windows
        // that are hidden or have redrawing off are passed over with their invalid area kept.
        WindowRecord* r = Record(h);
        if (r && !r->invalid.isEmpty() && r->widget && r->widget->isVisible() && !r->redrawOff)
            PaintNow(*r);
    }
}

} // namespace

void SchedulePaint() {
    if (g_paintScheduled)
        return;
    // Without a pump the flag stays clear, so that the first call after EnsureApplication can
    // still post a pass.
    if (MessagePump* pump = g_pump.load()) {
        g_paintScheduled = true;
        // Painting waits until the queue has nothing more urgent, as WM_PAINT does.
        QCoreApplication::postEvent(pump, new QEvent(kPaintPass), Qt::LowEventPriority);
    }
}

// ---- Timers ----------------------------------------------------------------------------

namespace {

// Owns the toolkit timers of one window; SetTimer makes it on first need and ForgetWindow deletes
// it. It keeps the handle instead of a pointer to the record, so a window that has gone shows as a
// failed lookup.
class TimerHost : public QObject {
public:
    explicit TimerHost(HWND handle) : m_handle(handle) {}

protected:
    void timerEvent(QTimerEvent* e) override {
        WindowRecord* r = Record(m_handle);
        if (!r) {
            killTimer(e->timerId());
            return;
        }
        // The toolkit reports its own timer id, so the program's id is searched for by it.
        for (const auto& [id, entry] : r->timers) {
            if (entry.qtId == e->timerId()) {
                MSG msg{m_handle, WM_TIMER, id, reinterpret_cast<LPARAM>(entry.proc), Now(), g_messagePos};
                try {
                    DispatchFromQueue(msg, false);
                } catch (...) {
                    ReportEscapedException();
                }
                // Leave at once: the handler may have called KillTimer or SetTimer, after which
                // the loop's iterator and the references id and entry can be dangling.
                return;
            }
        }
    }

private:
    HWND m_handle;
};

class ThreadTimerHost : public QObject {
public:
    // An id of 0 draws a fresh one from m_next: 0x7000, then 0x7001 and so on. Any other id is
    // kept as given; if it is already running, the old toolkit timer is stopped first, so one id
    // never fires from two timers.
    UINT_PTR Set(UINT_PTR id, UINT elapse, TIMERPROC proc) {
        if (id == 0 || !m_timers.count(id)) {
            if (id == 0)
                id = m_next++;
        } else {
            killTimer(m_timers[id].qtId);
        }
        // Coarse timers may be some 5 % off, in return for fewer wake-ups. Below 20 ms the precise
        // kind is used.
        int qtId = startTimer(static_cast<int>(elapse), elapse < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
        if (!qtId)
            return 0;
        m_timers[id] = TimerEntry{qtId, proc};
        return id;
    }
    BOOL Kill(UINT_PTR id) {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            return FALSE;
        killTimer(it->second.qtId);
        m_timers.erase(it);
        return TRUE;
    }
    void List(std::vector<ArmedTimer>& armed) const {
        for (const auto& entry : m_timers)
            armed.push_back(ArmedTimer{nullptr, entry.first});
    }

protected:
    void timerEvent(QTimerEvent* e) override {
        for (const auto& [id, entry] : m_timers) {
            if (entry.qtId == e->timerId()) {
                MSG msg{nullptr, WM_TIMER, id, reinterpret_cast<LPARAM>(entry.proc), Now(), g_messagePos};
                try {
                    DispatchFromQueue(msg, false);
                } catch (...) {
                    ReportEscapedException();
                }
                // As in TimerHost, nothing may touch the map's iterator after the dispatch,
                // because the handler can kill this very timer.
                return;
            }
        }
    }

private:
    std::map<UINT_PTR, TimerEntry> m_timers;
    UINT_PTR m_next = 0x7000;
};

// Made on the first call and never deleted. Toolkit timers can only be started and stopped on the
// thread their object belongs to, hence the thread tests in SetTimer, KillTimer and ArmedTimers
// before they come here.
ThreadTimerHost* ThreadTimers() {
    static ThreadTimerHost* host = new ThreadTimerHost;
    return host;
}

// The thread timers of the core (the drawing hook timer) run on the same event loop.
class WindowThreadTimers : public ThreadTimerService, public QObject {
public:
    UINT_PTR Start(UINT periodMs, std::function<void()> callback) override {
        if (!OnUserInterfaceThread())
            return 0;
        // A period of 0 would make the toolkit fire on every turn of the event loop, so it is
        // raised to 1 ms. The toolkit's timer id serves as the caller's id; 0 is free to mean
        // failure.
        int id = startTimer(static_cast<int>(std::max<UINT>(periodMs, 1)), Qt::PreciseTimer);
        if (!id)
            return 0;
        m_callbacks[id] = std::move(callback);
        return static_cast<UINT_PTR>(id);
    }
    void Stop(UINT_PTR id) override {
        if (!OnUserInterfaceThread())
            return;
        // An id that is not in the map is ignored, so a timer can be stopped twice, and a toolkit
        // timer that was not started here is not touched.
        if (m_callbacks.erase(static_cast<int>(id)))
            killTimer(static_cast<int>(id));
    }
    void List(std::vector<ArmedTimer>& armed) const {
        for (const auto& entry : m_callbacks)
            armed.push_back(ArmedTimer{nullptr, static_cast<UINT_PTR>(entry.first)});
    }

protected:
    void timerEvent(QTimerEvent* e) override {
        auto it = m_callbacks.find(e->timerId());
        if (it == m_callbacks.end())
            return;
        // A copy, since the callback may stop its own timer: Stop then erases the map's entry
        // while the function is still running.
        std::function<void()> callback = it->second;
        try {
            callback();
        } catch (...) {
            ReportEscapedException();
        }
    }

private:
    std::map<int, std::function<void()>> m_callbacks;
};

WindowThreadTimers* CoreThreadTimers() {
    static WindowThreadTimers* timers = new WindowThreadTimers;
    return timers;
}

void InstallThreadTimers() {
    SetThreadTimerService(CoreThreadTimers());
}

} // namespace

// ---- Keys ------------------------------------------------------------------------------

namespace {

// Virtual keys of the platform from the toolkit's keys: each pair a toolkit key and the
// virtual key it stands for. Shifted symbols map back to the key that makes them on a US
// keyboard, so that Shift+9 is VK '9' with Shift, as on the platform.
struct KeyPair {
    int key;
    UINT vk;
};

// Keys of the number pad (the digits aside), told apart by the keypad modifier.
constexpr KeyPair kKeypadKeys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},      {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
    {Qt::Key_Enter, VK_RETURN},
};

// Letters, digits and function keys are missing here because VirtualKeyOf computes them from their
// ranges. Several toolkit keys may share a virtual key, as ';' and ':' share VK_OEM_1, but each
// toolkit key stands once, as FindKey takes the first match.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
};

template <std::size_t N>
UINT FindKey(const KeyPair (&table)[N], int key) {
    for (const KeyPair& pair : table)
        if (pair.key == key)
            return pair.vk;
    return 0;
}

// Gives 0 for a key without a counterpart. The number pad is asked first: with the keypad modifier
// '+' is VK_ADD, without it VK_OEM_PLUS, and a keypad 7 is VK_NUMPAD0 + 7. A keypad key found in
// neither way, such as Home with the number lock off, goes on to the general table and becomes
// VK_HOME.
UINT VirtualKeyOf(const QKeyEvent* e) {
    const int key = e->key();
    if (e->modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + (key - Qt::Key_0);
        if (UINT vk = FindKey(kKeypadKeys, key))
            return vk;
    }
    // The virtual keys of letters and digits are their ASCII codes, whatever the shift state.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    return FindKey(kKeys, key);
}

// Decided by the virtual key alone; where the key sits on the keyboard plays no part.
bool IsExtendedKey(UINT vk) {
    switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_DIVIDE:
    case VK_NUMLOCK:
        return true;
    default:
        return false;
    }
}

// The character the platform's TranslateMessage would make of a key press, 0 for none.
char16_t CharacterOf(const QKeyEvent* e, UINT vk) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool alt = e->modifiers() & Qt::AltModifier;
    // Ctrl with a letter makes a control character, Ctrl+C for example 'C' - 'A' + 1 = 3. With Alt
    // held as well the key goes on to its text below, since Ctrl+Alt is how AltGr can arrive, and
    // AltGr makes ordinary characters on many layouts.
    if (ctrl && !alt && vk >= 'A' && vk <= 'Z')
        return static_cast<char16_t>(vk - 'A' + 1);
    // These four keys have fixed characters, so they do not depend on the text the toolkit
    // supplies. They are also control codes, which the test at the end would drop.
    switch (vk) {
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_RETURN:
        return 13;
    case VK_ESCAPE:
        return 27;
    default:
        break;
    }
    QString text = e->text();
    if (text.isEmpty())
        return 0;
    char16_t c = text.at(0).unicode();
    // Control codes and 0x7F make no character message; the Delete key, whose text can be 0x7F,
    // therefore sends only its key messages.
    return c >= 0x20 && c != 0x7F ? c : 0;
}

void NoteInputState(const QInputEvent* e) {
    // A key event changes the modifiers and leaves the buttons as the last pointer event had them.
    // The callers pass mouse, wheel and key events; the first two are single-point events, which
    // the cast relies on.
    g_modifiers = e->modifiers();
    if (e->isPointerEvent())
        g_buttons = static_cast<const QSinglePointEvent*>(e)->buttons();
}

UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

LPARAM PointParam(QPoint p) {
    // The way through SHORT keeps negative coordinates, which occur under capture or on a screen
    // to the left: -5 becomes 0xFFFB, and the receiver gets -5 back by reading the half as signed.
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x())),
                      static_cast<WORD>(static_cast<SHORT>(p.y())));
}

POINT ToPOINT(QPoint p) {
    return POINT{p.x(), p.y()};
}

// ---- Translation of toolkit events -------------------------------------------------------

// Whether a window takes input: it and its parents are enabled, and a top-level window has
// not been disabled (for example by a modal run of its owner).
bool AcceptsInput(const WindowRecord* r) {
    // Climbs from child to parent and ends after the first window that is not a child. The owner
    // of a top-level window is not asked, so a dialog takes input while its owner is disabled.
    for (; r; r = r->IsChild() ? Record(r->parent) : nullptr) {
        if (!r->enabled)
            return false;
    }
    return true;
}

// A disabled top-level window only stops taking input at the message level (disabling its
// widget would disable the windows it owns, which are the toolkit's children of it), so the
// toolkit's own handling of inner widgets must be held back here.
bool BlockedByDisabledWindow(QObject* watched, QEvent* event) {
    // Presses, releases, the wheel, keys and context menus are held back. Everything else, such as
    // moves, painting and focus changes, goes through, so a disabled window still draws itself.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // Windows the toolkit makes for itself (file dialogs, menus) have no record and pass.
    const WindowRecord* top = RecordOfWidgetExact(widget->window());
    return top && !top->IsChild() && !top->enabled;
}

// Stops at the last window whose parent still has a record; null in gives null out.
HWND TopLevelOf(const WindowRecord* r) {
    while (r && r->IsChild() && Record(r->parent))
        r = Record(r->parent);
    return r ? r->handle : nullptr;
}

// One object filters the events of every window given to InstallTranslator. It keeps no state of
// its own: what lasts between events is in the record or in the globals above. In its methods true
// means that the toolkit gets nothing more of the event, false that it handles the event as usual.
class Translator : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Mouse(WindowRecord& r, QMouseEvent* e);
    bool Wheel(WindowRecord& r, QWheelEvent* e);
    bool Key(WindowRecord& r, QKeyEvent* e);
    void Placement(WindowRecord& r);
};

Translator* TheTranslator() {
    static Translator* translator = new Translator;
    return translator;
}

bool Translator::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    WindowRecord* r = widget ? RecordOfWidgetExact(widget) : nullptr;
    // A window being destroyed gets no more messages from toolkit events; the toolkit finishes
    // with the widget by itself.
    if (!r || r->destroying)
        return false;
    try {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return Mouse(*r, static_cast<QMouseEvent*>(event));
        case QEvent::Wheel:
            return Wheel(*r, static_cast<QWheelEvent*>(event));
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return Key(*r, static_cast<QKeyEvent*>(event));
        case QEvent::ContextMenu:
            // Our own windows make WM_CONTEXTMENU from the right button's release.
            return !r->native;
        case QEvent::FocusIn: {
            // The window that lost the focus to this one, as the toolkit told it just before.
            HWND old = g_focusLostBy && g_focusLostBy != r->handle && IsWindow(g_focusLostBy) ? g_focusLostBy
                                                                                              : nullptr;
            // Cleared before the message goes out, because its handler may move the focus on, and
            // the focus-out that follows then records a new loser that must not be wiped.
            g_focusLostBy = nullptr;
            Deliver(*r, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
            return false;
        }
        case QEvent::FocusOut: {
            g_focusLostBy = r->handle;
            WindowRecord* next = RecordOfWidget(QApplication::focusWidget());
            // When the focus goes to no window of the program, wParam is 0.
            Deliver(*r, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next ? next->handle : nullptr), 0);
            return false;
        }
        case QEvent::Enter:
            g_mouseWidget = widget;
            return false;
        case QEvent::Leave:
            if (r->trackLeave) {
                // A request for the leave message holds for one leave only; the window has to ask
                // again through TrackMouseEvent.
                r->trackLeave = false;
                PostMessage(r->handle, WM_MOUSELEAVE, 0, 0);
            }
            return false;
        case QEvent::Resize:
        case QEvent::Move:
            Placement(*r);
            return false;
        case QEvent::Close:
            // Closing is the program's decision: WM_CLOSE, whose default destroys the window.
            event->ignore();
            // The ignored event keeps the toolkit from closing the widget itself. The handler may
            // destroy the window, so r must not be used after this call.
            Deliver(*r, WM_CLOSE, 0, 0);
            return true;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // The toolkit sends activation events to the child widgets of a window as well. Only
            // the top-level one is to get WM_ACTIVATE, once per change.
            if (!r->IsChild()) {
                bool active = event->type() == QEvent::WindowActivate;
                if (active)
                    RaiseTopLevel(r->handle);
                Deliver(*r, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
            }
            return false;
        default:
            return false;
        }
    } catch (...) {
        ReportEscapedException();
        return true;
    }
}

void Translator::Placement(WindowRecord& r) {
    ReportPlacement(r);
}

// Finds the window the event is meant for, which need not be the one the toolkit chose, then sends
// up to three messages in the platform's order: WM_MOUSEACTIVATE, WM_SETCURSOR and the mouse
// message itself. Any of them can destroy the window, so after each the record is looked up again
// or no longer used.
bool Translator::Mouse(WindowRecord& rec, QMouseEvent* e) {
    NoteInputState(e);
    WindowRecord* r = &rec;
    QPoint global = e->globalPosition().toPoint();
    QPoint local = e->position().toPoint();
    bool captured = g_capture == r->handle;
    // Without capture the platform gives the mouse to the window under it; the toolkit keeps
    // giving a pressed button's moves to the pressed widget, so those go where they belong.
    if (!captured && !r->widget->rect().contains(local) && e->type() != QEvent::MouseButtonPress) {
        // Presses are exempt from this search, as the toolkit already gives them to the widget
        // under the pointer. When there is no other window of the program's own kind there, the
        // event stays with the first: one of our windows swallows it, a toolkit control handles
        // it.
        QWidget* under = QApplication::widgetAt(global);
        WindowRecord* other = under ? RecordOfWidget(under) : nullptr;
        if (!other || other == r || other->native)
            return !r->native;
        r = other;
        // Goes through screen coordinates, since the two windows need not be related.
        local = r->widget->mapFromGlobal(global);
    }
    if (g_capture && !captured) {
        // Another window holds the capture; the toolkit's grab normally sees to that.
        if (WindowRecord* c = Record(g_capture)) {
            r = c;
            local = r->widget->mapFromGlobal(global);
            captured = true;
        }
    }
    if (!AcceptsInput(r))
        return true;
    g_mouseWidget = r->widget;
    // From widget to client coordinates: with the client area starting at (2, 2), widget point
    // (12, 7) is client point (10, 5). Under capture the result may be negative or beyond the
    // client's size.
    QPoint client = local - r->ClientOrigin();
    // The border belongs to the frame, not to the client area. Where the toolkit draws the
    // frame itself (a child frame's title bar with its close, minimise and maximise boxes,
    // its sizing edges) the toolkit handles it; its close box then asks for WM_CLOSE.
    if (!captured && !r->ClientRectInWidget().contains(local) && !r->native)
        return !r->passAll;

    UINT message = 0;
    Qt::MouseButton button = e->button();
    switch (e->type()) {
    case QEvent::MouseMove:
        message = WM_MOUSEMOVE;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The toolkit sends a double click in place of the second press. A window class without
        // CS_DBLCLKS therefore gets a second plain button-down here, and no press goes missing.
        bool dbl = e->type() == QEvent::MouseButtonDblClick && (r->classStyle & CS_DBLCLKS);
        if (button == Qt::LeftButton)
            message = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        else if (button == Qt::RightButton)
            message = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
        else if (button == Qt::MiddleButton)
            message = dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
        break;
    }
    case QEvent::MouseButtonRelease:
        if (button == Qt::LeftButton)
            message = WM_LBUTTONUP;
        else if (button == Qt::RightButton)
            message = WM_RBUTTONUP;
        else if (button == Qt::MiddleButton)
            message = WM_MBUTTONUP;
        break;
    default:
        break;
    }
    // Other buttons, such as the side buttons, have no message here: a toolkit control may still
    // use them, our own windows swallow them.
    if (!message)
        return !r->native;
    // Kept apart from r, which may dangle once a message has been delivered; the handle can always
    // be looked up again.
    HWND handle = r->handle;
    // Activation of an inactive window by a click, and the pointer shape for the place.
    if (message != WM_MOUSEMOVE && message != WM_LBUTTONUP && message != WM_RBUTTONUP &&
        message != WM_MBUTTONUP) {
        QWidget* top = r->widget->window();
        // Only a press comes this far, and only one in an inactive window asks the window whether
        // it wants to be activated.
        if (top && !top->isActiveWindow()) {
            LRESULT how = Deliver(*r, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(TopLevelOf(r)),
                                  MAKELPARAM(HTCLIENT, static_cast<WORD>(message)));
            if (!(r = Record(handle)))
                return true;
            // Two independent decisions lie in the answer: whether to activate, and whether the
            // click is used up by it. MA_ACTIVATEANDEAT activates and drops the click,
            // MA_NOACTIVATE leaves the window inactive and still delivers it.
            if (how != MA_NOACTIVATE && how != MA_NOACTIVATEANDEAT && r->widget)
                r->widget->activateWindow();
            if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT)
                return true;
        }
    }
    // Not sent under capture: the capturing window keeps the pointer shape it has set, wherever
    // the pointer goes.
    if (!captured && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                      message == WM_MBUTTONDOWN || message == WM_LBUTTONDBLCLK)) {
        Deliver(*r, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle),
                MAKELPARAM(HTCLIENT, static_cast<WORD>(message)));
        if (!(r = Record(handle)))
            return true;
    }
    UINT flags = MouseKeyFlags(e->buttons(), e->modifiers());
    MSG msg{handle, message, flags, PointParam(client), Now(), ToPOINT(global)};
    // Copied before the dispatch, after which the record may be gone.
    bool native = r->native;
    bool passAll = r->passAll;
    bool pass = DispatchFromQueue(msg, true).passToToolkit;
    // A window with passAll always lets the toolkit have the event too. A toolkit control does so
    // only when its handler asked for the default, and one of our own windows never does.
    return !(passAll || (native && pass));
}

bool Translator::Wheel(WindowRecord& r, QWheelEvent* e) {
    NoteInputState(e);
    if (!AcceptsInput(&r))
        return true;
    QPoint global = e->globalPosition().toPoint();
    int delta = e->angleDelta().y();
    UINT message = WM_MOUSEWHEEL;
    // The vertical turn comes first; a sideways one counts only when there is no vertical part.
    // The toolkit and the platform both count 120 for a notch, so the value needs no conversion.
    if (delta == 0) {
        delta = e->angleDelta().x();
        message = WM_MOUSEHWHEEL;
    }
    if (delta == 0)
        return true;
    HWND target = r.handle;
    // The wheel goes to the focus window when it is one of ours, as on the platform.
    if (WindowRecord* f = RecordOfWidget(QApplication::focusWidget()))
        target = f->handle;
    UINT flags = MouseKeyFlags(e->buttons(), e->modifiers());
    // Unlike the other mouse messages, the wheel ones carry screen coordinates. The turn is in the
    // high half of wParam as a signed 16-bit value: -120 travels as 0xFF88.
    MSG msg{target,
            message,
            MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(static_cast<SHORT>(delta))),
            PointParam(global),
            Now(),
            ToPOINT(global)};
    // These belong to the window that got the toolkit's event, not to the target, because they
    // decide what the toolkit does with that event.
    bool native = r.native;
    bool passAll = r.passAll;
    bool pass = DispatchFromQueue(msg, true).passToToolkit;
    return !(passAll || (native && pass));
}

// Sends the key message and, for a press that makes a character, the character message right after
// it. The platform's loop would do that through TranslateMessage; here both are dispatched before
// the next toolkit event.
bool Translator::Key(WindowRecord& r, QKeyEvent* e) {
    NoteInputState(e);
    if (!AcceptsInput(&r))
        return true;
    UINT vk = VirtualKeyOf(e);
    if (vk == 0)
        return !r.native;
    const bool down = e->type() == QEvent::KeyPress;
    const bool alt = e->modifiers() & Qt::AltModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Alt without Ctrl makes a system key, and so does F10 alone. Ctrl+Alt does not, so that AltGr
    // characters arrive as normal input.
    const bool sys = (alt && !ctrl) || (vk == VK_F10 && !ctrl);
    if (vk < 256)
        g_keysDown[vk] = down;
    // A repeat count of 1 in the low word and the scan code in bits 16 to 23: scan code 0x1E gives
    // 0x001E0001.
    LPARAM lParam = 1 | ((static_cast<LPARAM>(e->nativeScanCode()) & 0xFF) << 16);
    if (IsExtendedKey(vk))
        lParam |= KF_EXTENDED_BIT;
    if (alt)
        lParam |= KF_ALTDOWN_BIT;
    // The repeat bit says that the key was down before this message, which holds for every release
    // and for presses that repeat while the key is held.
    if (!down)
        lParam |= KF_REPEAT_BIT | KF_UP_BIT;
    else if (e->isAutoRepeat())
        lParam |= KF_REPEAT_BIT;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    HWND handle = r.handle;
    bool native = r.native;
    bool passAll = r.passAll;
    MSG msg{handle, message, vk, lParam, Now(), g_messagePos};
    Dispatched done = DispatchFromQueue(msg, true);
    bool pass = done.passToToolkit;
    if (done.translated)
        return true; // an accelerator: no character, and nothing for the toolkit
    // A release makes no character, and neither does a press whose handler destroyed the window.
    if (!down || !Record(handle))
        return !(passAll || (native && pass));
    char16_t c = CharacterOf(e, vk);
    if (!c)
        return !(passAll || (native && pass));
    MSG chr{handle, sys ? WM_SYSCHAR : WM_CHAR, c, lParam, Now(), g_messagePos};
    bool passChar = DispatchFromQueue(chr, true).passToToolkit;
    // A toolkit control types the character itself from this one event, so both messages must have
    // asked for the default. A handler that filters WM_CHAR thereby keeps the character out of the
    // control.
    return !(passAll || (native && pass && passChar));
}

} // namespace

void ReportPlacement(WindowRecord& r) {
    if (!r.widget)
        return;
    // The size report below invalidates a resized client, whose picture its paint makes.
    LayoutNonClient(r, false);
    // A child's position is told relative to its parent's client area: at (12, 32) in a parent
    // whose client area starts at (2, 2) it is (10, 30). A top-level window is measured with its
    // frame, in screen coordinates.
    QRect g = r.widget->geometry();
    QPoint pos = r.IsChild() ? g.topLeft() : r.widget->frameGeometry().topLeft();
    QSize size = r.IsChild() ? g.size() : r.widget->frameGeometry().size();
    if (r.IsChild()) {
        if (WindowRecord* p = Record(r.parent))
            pos -= p->ClientOrigin();
    }
    // One change can bring both a move and a resize event; the second finds nothing new and sends
    // nothing.
    if (pos == r.reportedPos && size == r.reportedSize)
        return;
    WINDOWPOS wp;
    wp.hwnd = r.handle;
    wp.x = pos.x();
    wp.y = pos.y();
    wp.cx = size.width();
    wp.cy = size.height();
    wp.flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (pos == r.reportedPos)
        wp.flags |= SWP_NOMOVE;
    if (size == r.reportedSize)
        wp.flags |= SWP_NOSIZE;
    // Stored before the message goes out. A handler that moves the window again is then compared
    // with the new values, and one that destroys it leaves nothing here to be written afterwards.
    r.reportedPos = pos;
    r.reportedSize = size;
    Deliver(r, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
}

void InstallTranslator(QWidget* widget) {
    widget->installEventFilter(TheTranslator());
}

void SendScroll(HWND handle, bool vertical, UINT code, int pos) {
    WindowRecord* r = Record(handle);
    if (!r)
        return;
    try {
        // Position and code share wParam, so only the low 16 bits of the position travel.
        Deliver(*r, vertical ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
    } catch (...) {
        ReportEscapedException();
    }
}

void ForgetWindow(WindowRecord& record) {
    // Comes first, while the record still exists, because ReleaseCapture sends the window
    // WM_CAPTURECHANGED.
    if (g_capture == record.handle)
        ReleaseCapture();
    for (auto& [id, entry] : record.timers) {
        if (record.timerHost)
            record.timerHost->killTimer(entry.qtId);
    }
    record.timers.clear();
    delete record.timerHost;
    record.timerHost = nullptr;
}

// The widget whose pointer shape SetCursor sets: the capture's, else the one under the pointer.
QWidget* CursorWidget() {
    if (!MayUseWindows())
        return nullptr;
    if (WindowRecord* c = Record(g_capture))
        return c->widget;
    return g_mouseWidget.data();
}

void CancelModes() {
    if (g_capture) {
        if (WindowRecord* r = Record(g_capture))
            Deliver(*r, WM_CANCELMODE, 0, 0);
        // The window may have given up the capture while handling WM_CANCELMODE. If it did not,
        // the capture is taken from it.
        if (g_capture)
            ReleaseCapture();
    }
}

} // namespace winqt

using namespace winqt;

// The pointer leads into a frame on the stack of the running dispatch and is valid only until that
// message has been handled.
const MSG* CWnd::GetCurrentMessage() {
    return t_frames.empty() ? nullptr : &t_frames.back()->msg;
}

// ---- Queue and loop --------------------------------------------------------------------

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MessagePump* pump = g_pump.load();
    if (!pump)
        return FALSE;
    // A message without a window belongs to the queue of the thread that posts it: another
    // thread than the windows' has none, and its quit must not end the program.
    if (!hWnd && !MayUseWindows())
        return FALSE;
    // The handle is tested again when the message is taken from the queue, as the window may go in
    // between.
    if (hWnd && !IsLiveHandle(hWnd))
        return FALSE;
    // A quit is not queued: it sets the flag at once, so the loops end even if messages posted
    // earlier are still waiting.
    if (message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(wParam));
        return TRUE;
    }
    MSG msg{hWnd, message, wParam, lParam, Now(), g_messagePos};
    QCoreApplication::postEvent(pump, new PostedMessageEvent(msg));
    return TRUE;
}

BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessage(nullptr, message, wParam, lParam);
}

// On the user-interface thread this is a plain call, and an exception from the handler reaches the
// sender. From another thread the message is queued and the sender blocks until the answer is
// there, so the user-interface thread must be serving events: if it waits for that thread without
// doing so, neither goes on.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (OnUserInterfaceThread()) {
        WindowRecord* r = Record(hWnd);
        return r ? Deliver(*r, message, wParam, lParam) : 0;
    }
    MessagePump* pump = g_pump.load();
    if (!pump || !IsLiveHandle(hWnd))
        return 0;
    auto reply = std::make_shared<std::promise<LRESULT>>();
    std::future<LRESULT> answer = reply->get_future();
    QCoreApplication::postEvent(pump,
                                new SentMessageEvent(MSG{hWnd, message, wParam, lParam, Now(), {}}, reply));
    return answer.get();
}

void PostQuitMessage(int nExitCode) {
    if (!MayUseWindows())
        return;
    // The code is stored before the flag, so whoever sees the flag also reads the right code.
    g_quitCode.store(nExitCode);
    g_quit.store(true);
    // A loop with nothing to do sleeps in the dispatcher and would not look at the flag until some
    // event came; this wakes it.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(
            QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr))
        d->wakeUp();
}

BOOL IsWindow(HWND hWnd) {
    return hWnd && IsLiveHandle(hWnd) ? TRUE : FALSE;
}

BOOL AfxPreTranslateMessage(MSG* pMsg) {
    if (CWinApp* app = AfxGetApp())
        return app->PreTranslateMessage(pMsg);
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

LRESULT DispatchMessage(const MSG* pMsg) {
    // The same rule for timer procedures as in DispatchFromQueue, but without pre-translation and
    // without restarting idle processing.
    if (pMsg->message == WM_TIMER && pMsg->lParam) {
        reinterpret_cast<TIMERPROC>(pMsg->lParam)(pMsg->hwnd, WM_TIMER, pMsg->wParam, pMsg->time);
        return 0;
    }
    WindowRecord* r = Record(pMsg->hwnd);
    return r ? Deliver(*r, pMsg->message, pMsg->wParam, pMsg->lParam) : 0;
}

namespace {
// Only looks at the flag and does not clear it, so that a quit ends every loop that is running.
bool TakeQuit(int* code) {
    if (!g_quit.load())
        return false;
    if (code)
        *code = g_quitCode.load();
    return true;
}
} // namespace

BOOL AfxPumpWaitingMessages() {
    // The messages are the user-interface thread's. Another thread (a driver's wait loop on
    // its library's thread) has none to take and is told to stop waiting, as after a quit.
    if (!MayUseWindows())
        return FALSE;
    EnsureApplication();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Objects given to deleteLater would stay pending, as the toolkit deletes them from its own
    // running loop and not for events processed by hand like this.
    while (!g_quit.load() && dispatcher->processEvents(QEventLoop::AllEvents))
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return g_quit.load() ? FALSE : TRUE;
}

namespace {
thread_local bool t_waitCursor = false;
// A count, since an event served during a wait can start another wait. While it is above 0, a
// close requested by a signal is held back.
thread_local int t_servingWait = 0;
constexpr DWORD kWaitCursorAfterMs = 250;
// A pass longer than this ran a loop of its own (a box): its time is the user's.
constexpr DWORD kUserLoopMs = 100;
} // namespace

// Called again and again by code that waits, with the time waited so far. The result is the time a
// box opened meanwhile has taken, so that the caller can leave it out of its own time limit: a
// pass of 40 ms gives 0, one of 2500 ms gives 2500.
DWORD AfxServeWhileWaiting(DWORD elapsedMs) {
    // A wait that began inside a paint (long drawing runs the engine's tick, which polls the
    // driver) only waits: events served there would paint again inside the paint, or let a
    // window covered by a modal one give up the surface the paint is drawing into.
    if (!OnUserInterfaceThread() || PaintingOnThisThread())
        return 0;
    // Short waits leave the pointer alone. The flag makes the wait cursor begin once per wait;
    // AfxEndWaiting takes it back.
    if (!t_waitCursor && elapsedMs >= kWaitCursorAfterMs) {
        if (CWinApp* app = AfxGetApp()) {
            app->BeginWaitCursor();
            t_waitCursor = true;
        }
    }
    QElapsedTimer pass;
    pass.start();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher) {
        struct Serving {
            Serving() { ++t_servingWait; }
            ~Serving() { --t_servingWait; }
        } serving;
        // Without user input nobody can start a command under the caller that waits. Input and
        // socket events stay pending in the toolkit and come with a later pass, after the wait.
        dispatcher->processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    }
    const qint64 spent = pass.elapsed();
    return spent > static_cast<qint64>(kUserLoopMs) ? static_cast<DWORD>(spent) : 0;
}

bool AfxServingWait() {
    return t_servingWait > 0;
}

void AfxEndWaiting() {
    // Stands before the early return, so that short waits without a wait cursor also have a
    // pending close looked at again.
    AfxRecheckTermination();
    if (!t_waitCursor)
        return;
    t_waitCursor = false;
    if (CWinApp* app = AfxGetApp())
        app->EndWaitCursor();
}

// Runs until done answers true, which gives TRUE, or until a quit, which gives FALSE, as does a
// call from the wrong thread. In between it serves events, then calls idle with 0, 1, 2 and so on
// until that answers FALSE, and then sleeps. Loops can be nested.
BOOL AfxRunMessageLoop(const std::function<bool()>& done, const std::function<BOOL(LONG)>& idle) {
    if (!MayUseWindows())
        return FALSE;
    EnsureApplication();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    LoopFrame frame;
    t_loops.push_back(&frame);
    struct Pop {
        ~Pop() { t_loops.pop_back(); }
    } pop;
    bool idling = true;
    LONG count = 0;
    for (;;) {
        if (TakeQuit(nullptr))
            return FALSE;
        if (done && done())
            return TRUE;
        bool any = dispatcher->processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (any)
            continue;
        // DispatchFromQueue sets this when a message has arrived that may give idle work something
        // to do; idle counting then starts from 0 again.
        if (frame.idleReset) {
            frame.idleReset = false;
            idling = true;
            count = 0;
        }
        // Asked again because the deferred deletions above can run code that ends the loop;
        // without this the loop could go to sleep with its end already decided.
        if (TakeQuit(nullptr))
            return FALSE;
        if (done && done())
            return TRUE;
        if (idling && idle) {
            try {
                // One idle step per turn: the loop goes back to the events after each, so long
                // idle work does not hold up input.
                if (!idle(count++))
                    idling = false;
            } catch (...) {
                ReportEscapedException();
                // An idle step that threw is not repeated until a message restarts idling;
                // otherwise its error box would come back on every turn.
                idling = false;
            }
            continue;
        }
        // Sleeps until an event arrives. Anything that makes done answer true has to come with an
        // event, or it goes unnoticed here.
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Ends the quit state once the outermost loop has seen it (so that a program, or a test,
// can run a loop again).
int winqt::TakeQuitCode() {
    int code = g_quitCode.load();
    g_quit.store(false);
    g_quitCode.store(0);
    return code;
}

// ---- Capture, focus, activation -----------------------------------------------------------

HWND SetCapture(HWND hWnd) {
    if (!MayUseWindows())
        return nullptr;
    HWND old = g_capture;
    WindowRecord* r = Record(hWnd);
    if (!r || old == hWnd)
        return old;
    // Set before the old window is told, so that its WM_CAPTURECHANGED handler already sees the
    // new holder through GetCapture.
    g_capture = hWnd;
    // A hidden widget gets no toolkit grab. Mouse events that reach other windows of the program
    // are still redirected by Translator::Mouse, which goes by g_capture.
    if (r->widget && r->widget->isVisible())
        r->widget->grabMouse();
    if (WindowRecord* o = Record(old)) {
        if (o->widget && QWidget::mouseGrabber() == o->widget)
            o->widget->releaseMouse();
        Deliver(*o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    }
    return old;
}

HWND GetCapture() {
    return g_capture;
}

BOOL ReleaseCapture() {
    if (!MayUseWindows())
        return FALSE;
    HWND old = g_capture;
    // Cleared before the message goes out: a handler that calls ReleaseCapture again then finds no
    // window, and the two do not call each other without end.
    g_capture = nullptr;
    if (WindowRecord* o = Record(old)) {
        if (o->widget && QWidget::mouseGrabber() == o->widget)
            o->widget->releaseMouse();
        Deliver(*o, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

// Answers the window that had the focus before. A handle without a window changes nothing, and so
// does null.
HWND SetFocus(HWND hWnd) {
    HWND old = GetFocus();
    WindowRecord* r = Record(hWnd);
    if (!r || !r->widget)
        return old;
    QWidget* top = r->widget->window();
    if (top && !top->isActiveWindow())
        top->activateWindow();
    r->widget->setFocus(Qt::OtherFocusReason);
    return old;
}

HWND GetFocus() {
    if (!MayUseWindows())
        return nullptr;
    WindowRecord* r = RecordOfWidget(QApplication::focusWidget());
    return r ? r->handle : nullptr;
}

HWND GetActiveWindow() {
    if (!MayUseWindows())
        return nullptr;
    WindowRecord* r = RecordOfWidget(QApplication::activeWindow());
    return r ? r->handle : nullptr;
}

HWND GetForegroundWindow() {
    return GetActiveWindow();
}

// ---- Timers --------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    if (!OnUserInterfaceThread())
        return 0;
    // An interval of 0 becomes 1 ms, since the toolkit would otherwise fire on every turn of the
    // loop.
    uElapse = std::max<UINT>(uElapse, 1);
    if (!hWnd)
        return ThreadTimers()->Set(nIDEvent, uElapse, lpTimerFunc);
    WindowRecord* r = Record(hWnd);
    if (!r)
        return 0;
    if (!r->timerHost)
        r->timerHost = new TimerHost(hWnd);
    // A timer set again under the same id replaces the running one, whose toolkit timer has to be
    // stopped first or it would go on firing without an entry.
    auto it = r->timers.find(nIDEvent);
    if (it != r->timers.end())
        r->timerHost->killTimer(it->second.qtId);
    int qtId = r->timerHost->startTimer(static_cast<int>(uElapse),
                                        uElapse < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
    if (!qtId) {
        // The earlier timer of this id is already stopped, so its entry must go as well.
        r->timers.erase(nIDEvent);
        return 0;
    }
    r->timers[nIDEvent] = TimerEntry{qtId, lpTimerFunc};
    // The platform answers the id; an id of 0 still gives a usable (non-zero) answer.
    return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    if (!MayUseWindows())
        return FALSE;
    if (!hWnd)
        return ThreadTimers()->Kill(uIDEvent);
    WindowRecord* r = Record(hWnd);
    if (!r)
        return FALSE;
    auto it = r->timers.find(uIDEvent);
    if (it == r->timers.end())
        return FALSE;
    // An entry in timers means that the host exists: SetTimer makes the host before it adds an
    // entry, and ForgetWindow clears the entries before deleting it. Timer messages are dispatched
    // straight from the toolkit's event, so no late one is left in the queue.
    r->timerHost->killTimer(it->second.qtId);
    r->timers.erase(it);
    return TRUE;
}

// Gathers three sources: the windows' timers, those set without a window, and those of the drawing
// core. The last two have a null window. Other threads get an empty list.
std::vector<ArmedTimer> ArmedTimers() {
    std::vector<ArmedTimer> armed;
    if (!OnUserInterfaceThread())
        return armed;
    for (HWND h : AllHandles())
        if (const WindowRecord* r = Record(h))
            for (const auto& entry : r->timers)
                armed.push_back(ArmedTimer{h, entry.first});
    ThreadTimers()->List(armed);
    CoreThreadTimers()->List(armed);
    return armed;
}

// ---- Keyboard and pointer state ---------------------------------------------------------

namespace {
// Left and right variants of shift, control and alt answer alike, as the toolkit's flags do not
// tell them apart. Other keys come from g_keysDown for both callers, so even GetAsyncKeyState
// knows them only as of the last key event.
SHORT KeyStateOf(int vk, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    bool down = false;
    switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        down = mods & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        down = mods & Qt::ControlModifier;
        break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        down = mods & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = buttons & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = buttons & Qt::RightButton;
        break;
    case VK_MBUTTON:
        down = buttons & Qt::MiddleButton;
        break;
    default:
        down = vk >= 0 && vk < 256 && g_keysDown[static_cast<std::size_t>(vk)];
        break;
    }
    // The high bit makes the result negative for a key that is down. The low bit, the platform's
    // toggle state, stays 0.
    return down ? static_cast<SHORT>(0x8000) : 0;
}
} // namespace

// The state as of the last input event translated, which is what a handler working through its
// messages needs; GetAsyncKeyState asks for the modifiers and buttons of this moment.
SHORT GetKeyState(int nVirtKey) {
    return KeyStateOf(nVirtKey, g_modifiers, g_buttons);
}

BOOL SetKeyboardState(const BYTE* lpKeyState) {
    if (!lpKeyState)
        return FALSE;
    // The high bit of each entry tells the key is down; the next input event replaces the
    // state, as the system's queue does.
    auto down = [lpKeyState](int vk) { return (lpKeyState[vk] & 0x80) != 0; };
    Qt::KeyboardModifiers mods;
    // The caller's array must have 256 entries. A modifier counts as held if its general, left or
    // right entry is down.
    mods.setFlag(Qt::ShiftModifier, down(VK_SHIFT) || down(VK_LSHIFT) || down(VK_RSHIFT));
    mods.setFlag(Qt::ControlModifier, down(VK_CONTROL) || down(VK_LCONTROL) || down(VK_RCONTROL));
    mods.setFlag(Qt::AltModifier, down(VK_MENU) || down(VK_LMENU) || down(VK_RMENU));
    Qt::MouseButtons buttons;
    buttons.setFlag(Qt::LeftButton, down(VK_LBUTTON));
    buttons.setFlag(Qt::RightButton, down(VK_RBUTTON));
    buttons.setFlag(Qt::MiddleButton, down(VK_MBUTTON));
    g_modifiers = mods;
    g_buttons = buttons;
    for (int vk = 0; vk < 256; ++vk)
        g_keysDown[static_cast<std::size_t>(vk)] = down(vk);
    return TRUE;
}

SHORT GetAsyncKeyState(int vKey) {
    if (!QCoreApplication::instance())
        return 0;
    return KeyStateOf(vKey, QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
}

BOOL GetCursorPos(POINT* point) {
    if (!point)
        return FALSE;
    *point = ToPOINT(QCursor::pos());
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    if (!MayUseWindows())
        return FALSE;
    QCursor::setPos(x, y);
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* t) {
    if (!t)
        return FALSE;
    WindowRecord* r = Record(t->hwndTrack);
    // A query changes nothing but the caller's structure, and is answered for an unknown window
    // too, with 0.
    if (t->dwFlags & TME_QUERY) {
        t->dwFlags = r && r->trackLeave ? TME_LEAVE : 0;
        return TRUE;
    }
    if (!r || !r->widget)
        return FALSE;
    if (t->dwFlags & TME_CANCEL) {
        if (t->dwFlags & TME_LEAVE)
            r->trackLeave = false;
        if (t->dwFlags & TME_HOVER)
            r->trackHover = false;
        return TRUE;
    }
    if (t->dwFlags & TME_LEAVE) {
        // Asked while the pointer is already elsewhere: the leave is due at once.
        QPoint local = r->widget->mapFromGlobal(QCursor::pos());
        if (!r->widget->rect().contains(local) && g_mouseWidget != r->widget)
            PostMessage(r->handle, WM_MOUSELEAVE, 0, 0);
        else
            r->trackLeave = true;
    }
    if (t->dwFlags & TME_HOVER)
        r->trackHover = true;
    return TRUE;
}

DWORD GetMessageTime() {
    return g_messageTime;
}

DWORD GetMessagePos() {
    // x lies in the low half and y in the high one, both signed 16-bit values, so positions left
    // of or above the main screen survive.
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(g_messagePos.x)),
                    static_cast<WORD>(static_cast<SHORT>(g_messagePos.y)));
}

UINT GetDoubleClickTime() {
    return QCoreApplication::instance()
               ? static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval())
               : 500;
}

UINT GetCaretBlinkTime() {
    return g_caretBlink;
}

BOOL SetCaretBlinkTime(UINT uMSeconds) {
    g_caretBlink = uMSeconds;
    return TRUE;
}

// ---- System metrics -----------------------------------------------------------------------

BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, void* pvParam, UINT) {
    if (uiAction == SPI_GETNONCLIENTMETRICS) {
        auto* metrics = static_cast<NONCLIENTMETRICSW*>(pvParam);
        if (!metrics)
            return FALSE;
        // The stock user-interface font stands for every part: the toolkit draws them all
        // with its one application font.
        LOGFONTW font;
        // A negative height means the size of the characters without the leading: 12 pixels, which
        // is 9 points at 96 dots per inch.
        font.lfHeight = -12;
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = DEFAULT_CHARSET;
        font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        const char16_t face[] = u"MS Shell Dlg";
        // The end of the array includes the terminating zero, so 13 units are copied: 12
        // characters and the zero.
        std::copy(std::begin(face), std::end(face), font.lfFaceName);
        metrics->lfCaptionFont = metrics->lfSmCaptionFont = metrics->lfMenuFont = metrics->lfStatusFont =
            metrics->lfMessageFont = font;
        return TRUE;
    }
    if (uiAction != SPI_SETDRAGWIDTH && uiAction != SPI_SETDRAGHEIGHT)
        return FALSE;
    // The toolkit has a single distance, so setting the width also sets the height, and the later
    // call wins.
    QApplication::setStartDragDistance(static_cast<int>(uiParam));
    return TRUE;
}

int GetSystemMetrics(int nIndex) {
    // Screen and style questions need the application, so a first call from anywhere makes it.
    // Without a screen the sizes are those of a 1024 by 768 one.
    EnsureApplication();
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QRect work = screen ? screen->availableGeometry() : full;
    QStyle* style = QApplication::style();
    const int caption = 23;
    switch (nIndex) {
    case SM_CXSCREEN:
        return full.width();
    case SM_CYSCREEN:
        return full.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return style->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CYCAPTION:
        return caption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 20;
    case SM_CXFULLSCREEN:
        return work.width();
    case SM_CYFULLSCREEN:
        // The client height of a maximised window: a work area 1040 pixels high gives 1040 - 23 =
        // 1017.
        return work.height() - caption;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return caption - 2;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXMAXIMIZED:
        // Two frames of 4 pixels, the width told for SM_CXFRAME, are added to the work area: 1920
        // gives 1928.
        return work.width() + 8;
    case SM_CYMAXIMIZED:
        return work.height() + 8;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_CXDRAG:
    case SM_CYDRAG:
        // The toolkit has one start-drag distance for both directions.
        return QApplication::startDragDistance();
    case SM_CMONITORS:
        return static_cast<int>(QGuiApplication::screens().size());
    default:
        return 0;
    }
}

BOOL MessageBeep(UINT) {
    if (!MayUseWindows())
        return FALSE;
    QApplication::beep();
    return TRUE;
}
