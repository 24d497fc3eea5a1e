/*
 * Hands a target to the hook, whose answer is then final, or sorts it into address or local path
 * for the desktop's opener.
 */
#include "platform/ShellOpen.h"

#include "platform/Utf.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <mutex>

namespace {

std::mutex g_lock;
DesktopOpenerHook g_hook;

} // namespace

void SetDesktopOpenerHook(DesktopOpenerHook hook) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_hook = std::move(hook);
}

bool OpenWithDesktop(std::u16string_view target) {
    if (target.empty())
        return false;
    DesktopOpenerHook hook;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Copied so the hook runs without the lock and may replace itself.
        hook = g_hook;
    }
    std::u16string text(target);
    if (hook)
        return hook(text);
    QString value = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().size() < 2) // no scheme, or a drive letter: a path
        url = QUrl::fromLocalFile(QFileInfo(value).absoluteFilePath());
    // Only local files are checked beforehand; other addresses go straight to the opener.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}
