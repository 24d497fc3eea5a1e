#include "platform/windows/MessageBox.h"

#include "platform/qt/QtWindow.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace {
std::mutex g_boxLock;
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}
} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> guard(g_boxLock);
    MessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

int DefaultMessageBoxAnswer(UINT type) {
    static const int first[] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
    static const int second[] = {IDOK, IDCANCEL, IDRETRY, IDNO, IDNO, IDCANCEL};
    static const int third[] = {IDOK, IDCANCEL, IDIGNORE, IDCANCEL, IDNO, IDCANCEL};
    UINT kind = type & MB_TYPEMASK;
    if (kind > 5)
        kind = 0;
    switch (type & MB_DEFMASK) {
    case MB_DEFBUTTON2:
        return second[kind];
    case MB_DEFBUTTON3:
        return third[kind];
    default:
        return first[kind];
    }
}

int MessageBoxW(CWnd* owner, const std::u16string& text, const std::u16string& caption, UINT type) {
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> guard(g_boxLock);
        hook = Hook();
    }
    MessageBoxRequest request{owner, text, caption, type};
    const auto show = [&] { return hook ? hook(request) : ShowScreenMessageBox(request); };
    // A box asked for on another thread (a driver's, in a command on its library's thread)
    // is shown by the user-interface thread while the caller waits, hook or screen alike:
    // the hook stands for the screen. That thread serves it from its message loop, or from
    // its wait for the driver's answer.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return show();
    int answer = 0;
    QMetaObject::invokeMethod(
        app, [&] { answer = show(); }, Qt::BlockingQueuedConnection);
    return answer;
}
