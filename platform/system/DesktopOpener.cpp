#include "platform/system/DesktopOpener.h"

#include "platform/system/CFile.h"
#include "platform/system/Utf.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <mutex>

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

bool OpenWithDesktop(const std::u16string& pathOrAddress) {
    const std::string argument = DesktopOpenArgument(pathOrAddress);
    if (argument.empty())
        return false;
    DesktopOpenHook hook;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        hook = Hook();
    }
    if (hook)
        return hook(argument);
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty())
        return false;
    return QProcess::startDetached(opener, {QString::fromStdString(argument)});
}
