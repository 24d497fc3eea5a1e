#include "platform/controls/FileDialog.h"

#include "platform/controls/ToolkitDialogRun.h"
#include "platform/windows/CWnd.h"
#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>

#include <mutex>

namespace {

std::mutex g_lock;

FileDialogHook& Hook() {
    static FileDialogHook hook;
    return hook;
}

// Patterns as the toolkit matches them on this file system: "*.*" (which means every file to
// the framework) would need a dot in the name here.
QString ToolkitPatterns(const std::u16string& patterns) {
    QStringList out;
    for (const QString& p : QString::fromStdU16String(patterns).split(';', Qt::SkipEmptyParts)) {
        QString trimmed = p.trimmed();
        out << (trimmed == "*.*" ? QStringLiteral("*") : trimmed);
    }
    return out.join(' ');
}

// "Audio (*.wav)" with "*.wav" becomes "Audio (*.wav)": the toolkit takes the patterns from
// the last parentheses, so a description that shows other patterns gets its own appended.
QString ToolkitFilter(const std::u16string& description, const std::u16string& patterns) {
    QString text = QString::fromStdU16String(description).trimmed();
    const QString wanted = ToolkitPatterns(patterns);
    const int open = text.lastIndexOf('(');
    if (open >= 0 && text.endsWith(')')) {
        const QString shown = text.mid(open + 1, text.size() - open - 2).replace(';', ' ');
        if (shown.simplified() == wanted)
            return text;
        if (shown.simplified() == "*.*" && wanted == "*")
            return text.left(open).trimmed() + " (*)";
    }
    return text + " (" + wanted + ")";
}

// Draws every entry from its name and kind alone. The toolkit's own provider reads the
// first bytes of a file to find its type and icon, and it does so on the user-interface
// thread for the name being typed: a named pipe, or a file of the system's process folder,
// may never answer that read, and the dialog, with the whole program and its unsaved work,
// would stop for good.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        return icon(File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isRoot())
            return QFileDialog::tr("Drive");
        if (info.isDir())
            return QFileDialog::tr("Folder");
        // The name alone: the lookup by name never opens the file.
        if (info.isFile()) {
            const QList<QMimeType> byName = m_types.mimeTypesForFileName(info.fileName());
            if (!byName.isEmpty())
                return byName.first().comment();
        }
        return QFileDialog::tr("File");
    }

private:
    QMimeDatabase m_types;
};

INT_PTR ShowOnScreen(FileDialogRequest& request) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return IDCANCEL;
    QWidget* parent = nullptr;
    if (request.owner && request.owner->m_hWnd) {
        if (QWidget* w = winqt::WidgetOf(request.owner->m_hWnd))
            parent = w->window();
    }
    // Declared first: the dialog's model asks it until the dialog has gone.
    NameOnlyIconProvider icons;
    QFileDialog dialog(parent, QString::fromStdU16String(request.title));
    dialog.setIconProvider(&icons);
    // The headless platforms have no system dialog to show; the toolkit's own one can also be
    // driven by tests.
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal")
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                           : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
    dialog.setDefaultSuffix(QString::fromStdU16String(request.defExt));
    QStringList filters;
    for (const auto& [description, patterns] : ParseFileFilter(request.filter))
        filters << ToolkitFilter(description, patterns);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const int index =
            request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
        dialog.selectNameFilter(filters[index - 1]);
    }
    QString folder = QString::fromStdU16String(request.initialDir);
    const QString name = QString::fromStdU16String(request.fileName);
    if (!name.isEmpty()) {
        QFileInfo info(name);
        if (folder.isEmpty() && info.isAbsolute())
            folder = info.absolutePath();
    }
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (!name.isEmpty())
        dialog.selectFile(QFileInfo(name).fileName());
    dialog.setWindowModality(Qt::ApplicationModal);
    CToolkitDialogRun run([&dialog, &request] {
        request.cancelled = true;
        dialog.reject();
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() || run.Cancelled())
        return IDCANCEL;
    request.result = dialog.selectedFiles().first().toStdU16String();
    request.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (request.filterIndex < 1)
        request.filterIndex = 1;
    return IDOK;
}

} // namespace

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    std::lock_guard<std::mutex> guard(g_lock);
    FileDialogHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

INT_PTR RunFileDialog(FileDialogRequest& request) {
    FileDialogHook hook;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        hook = Hook();
    }
    request.result.clear();
    request.cancelled = false;
    INT_PTR answer;
    if (hook) {
        CToolkitDialogRun run([&request] { request.cancelled = true; });
        answer = hook(request);
    } else {
        answer = ShowOnScreen(request);
    }
    if (request.cancelled)
        answer = IDCANCEL;
    if (answer != IDOK)
        request.result.clear();
    return answer;
}

std::vector<std::pair<std::u16string, std::u16string>> ParseFileFilter(const std::u16string& filter) {
    std::vector<std::u16string> fields;
    std::size_t start = 0;
    while (start < filter.size()) {
        std::size_t bar = filter.find(u'|', start);
        if (bar == std::u16string::npos) {
            fields.push_back(filter.substr(start));
            break;
        }
        fields.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    // The list ends at the first empty description (the closing "||").
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].empty())
            break;
        pairs.emplace_back(fields[i], fields[i + 1]);
    }
    return pairs;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char16_t* lpszDefExt, const char16_t* lpszFileName,
                         DWORD dwFlags, const char16_t* lpszFilter, CWnd* pParentWnd) {
    m_request.open = bOpenFileDialog != FALSE;
    m_request.defExt = lpszDefExt ? lpszDefExt : u"";
    m_request.fileName = lpszFileName ? lpszFileName : u"";
    m_request.flags = dwFlags | OFN_EXPLORER;
    m_request.filter = lpszFilter ? lpszFilter : u"";
    m_request.owner = pParentWnd;
}

INT_PTR CFileDialog::DoModal() {
    return RunFileDialog(m_request);
}

std::u16string CFileDialog::GetFileName() const {
    const std::u16string& path = m_request.result;
    std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string CFileDialog::GetFileExt() const {
    std::u16string name = GetFileName();
    std::size_t dot = name.find_last_of(u'.');
    return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

std::u16string CFileDialog::GetFileTitle() const {
    std::u16string name = GetFileName();
    std::size_t dot = name.find_last_of(u'.');
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}
