#include "platform/system/DesktopOpener.h"

#include "platform/system/CFile.h"
#include "platform/system/Utf.h"
#include "platform/qt/QtApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::mutex g_lock;

DesktopOpenHook& Hook() {
    static DesktopOpenHook hook;
    return hook;
}

// An address has a scheme of two letters or more ("C:\x" is a drive, not a scheme).
bool IsAddress(const QString& text) {
    const int colon = text.indexOf(':');
    if (colon < 2)
        return false;
    for (int i = 0; i < colon; ++i) {
        const QChar c = text[i];
        if (!(c.isLetterOrNumber() || c == '+' || c == '-' || c == '.') || (i == 0 && !c.isLetter()))
            return false;
    }
    return true;
}

std::u16string Words(const QString& text) {
    return text.toStdU16String();
}

// The opener's exit status in words: xdg-open documents four failures.
std::u16string StatusReason(int status) {
    if (WIFSIGNALED(status))
        return Words(QStringLiteral("xdg-open was stopped by signal %1.").arg(WTERMSIG(status)));
    switch (const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1) {
    case 1:
        return u"xdg-open did not understand what it was given (status 1).";
    case 2:
        return u"xdg-open found no such file (status 2).";
    case 3:
        return u"The desktop has no program to open it: xdg-open found no browser or other "
               u"program for it (status 3).";
    case 4:
        return u"The program that should open it failed (xdg-open status 4).";
    default:
        return Words(QStringLiteral("xdg-open ended with status %1.").arg(code));
    }
}

// Tells `done` on the user-interface thread, through the application made before the opener
// started (gone only when the program ends).
void TellOnInterfaceThread(DesktopOpenDone done, DesktopOpenOutcome outcome) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app, [done = std::move(done), outcome = std::move(outcome)] { done(outcome); }, Qt::QueuedConnection);
}

// Starts the opener with the one argument and waits for its end: it may stay as long as the
// program it started (a browser run in the foreground), so this runs on a thread of its own.
DesktopOpenOutcome RunOpener(const std::string& opener, const std::string& argument) {
    std::vector<char*> args{const_cast<char*>(opener.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, opener.c_str(), nullptr, nullptr, args.data(), environ);
    if (spawned != 0)
        return {false, Words(QStringLiteral("xdg-open could not be started: %1.")
                                 .arg(QString::fromLocal8Bit(std::strerror(spawned))))};
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return {true, {}}; // someone else collected it: its end is not ours to know
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {true, {}};
    return {false, StatusReason(status)};
}

} // namespace

std::string DesktopOpenArgument(const std::u16string& pathOrAddress) {
    const QString text = QString::fromStdU16String(pathOrAddress).trimmed();
    if (text.isEmpty())
        return {};
    if (IsAddress(text)) {
        const QUrl url(text, QUrl::TolerantMode);
        if (!url.isValid())
            return {};
        return url.toString(QUrl::FullyEncoded).toStdString();
    }
    const QString native = QString::fromStdString(ToNativePath(pathOrAddress));
    return QFileInfo(native).absoluteFilePath().toStdString();
}

DesktopOpenHook SetDesktopOpenHook(DesktopOpenHook hook) {
    std::lock_guard<std::mutex> guard(g_lock);
    DesktopOpenHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

bool OpenWithDesktop(const std::u16string& pathOrAddress, DesktopOpenDone done) {
    auto failNow = [&done](std::u16string reason) {
        if (done)
            done(DesktopOpenOutcome{false, std::move(reason)});
        return false;
    };
    const std::string argument = DesktopOpenArgument(pathOrAddress);
    if (argument.empty())
        return failNow(u"There is nothing to open.");
    DesktopOpenHook hook;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        hook = Hook();
    }
    if (hook) {
        if (!hook(argument))
            return failNow(u"The desktop could not open it.");
        if (done)
            done(DesktopOpenOutcome{true, {}});
        return true;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return failNow(u"The desktop's opener, xdg-open, is not installed.");
    // The end is told through the application's event loop.
    EnsureQtApplication();
    try {
        std::thread([opener = opener.toStdString(), argument, done]() mutable {
            DesktopOpenOutcome outcome = RunOpener(opener, argument);
            if (done)
                TellOnInterfaceThread(std::move(done), std::move(outcome));
        }).detach();
    } catch (const std::system_error&) {
        return failNow(u"No thread could be started to run the desktop's opener.");
    }
    return true;
}
