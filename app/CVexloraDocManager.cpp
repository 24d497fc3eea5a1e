/*
 * Works out two strings for a file dialog: its filter list and the folder it starts in. The filter
 * joins a template's name with its extensions, which Patterns turns into wildcards, and closes
 * with the all-files entry. The folder comes from candidates tried in order, where IsFolder passes
 * over paths that are empty or not existing directories. Neither method stores anything in the
 * object.
 */
#include "app/CVexloraDocManager.h"

#include "app/CVexloraApp.h"
#include "core/CxxFileSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "platform/docview/CDocTemplate.h"
#include "platform/system/Paths.h"
#include "platform/system/Utf.h"
#include "resources/resource.h"

#include <cstdlib>
#include <filesystem>

namespace {

// "*.csv" from ".csv", "*.jsm;*.jss" from ".jsm;.jss".
std::u16string Patterns(const std::u16string& extensions) {
    std::u16string out;
    std::size_t start = 0;
    // The bound is inclusive so that the piece after the last semicolon is still read: for
    // ".jsm;.jss", start goes 0, 5, 10 and passes the size of 9.
    while (start <= extensions.size()) {
        std::size_t end = extensions.find(u';', start);
        if (end == std::u16string::npos)
            end = extensions.size();
        std::u16string one = extensions.substr(start, end - start);
        if (!one.empty() && one.front() == u'.')
            one.erase(0, 1);
        if (!one.empty())
            out += (out.empty() ? u"*." : u";*.") + one;
        start = end + 1;
    }
    return out;
}

bool IsFolder(std::u16string_view path) {
    std::error_code error;
    return !path.empty() &&
           std::filesystem::is_directory(std::filesystem::path(Utf16ToUtf8(std::u16string(path))), error);
}

} // namespace

std::u16string CVexloraDocManager::GetPromptFilter(CDocTemplate* pTemplate) {
    CxxMsg& texts = CxxMessages();
    std::u16string filter;
    if (!pTemplate || pTemplate->m_nIDResource == CVexloraApp::kMainTemplate) {
        filter = texts.GetText(IDS_FILTER_DOCUMENTS) + u"|*.jsm|";
    } else {
        std::u16string name;
        std::u16string extensions;
        if (pTemplate->GetDocString(name, CDocTemplate::filterName) &&
            pTemplate->GetDocString(extensions, CDocTemplate::filterExt) && !name.empty() &&
            !Patterns(extensions).empty())
            filter = name + u"|" + Patterns(extensions) + u"|";
    }
    // If the template gives no name or usable extension, filter is still empty and this entry
    // stands alone.
    return filter + texts.GetText(IDS_FILTER_ALL_FILES) + u"|*||";
}

std::u16string CVexloraDocManager::GetPromptFolder(CDocTemplate*) {
    CxxFileSpec mine;
    if (mine.SetMyDocumentsPath(IDS_USER_DOCS_FOLDER) && IsFolder(mine.GetPath()))
        return mine.GetPath();
    std::u16string documents;
    if (GetDocumentsFolder(documents) && IsFolder(documents))
        return documents;
    const char* home = std::getenv("HOME");
    // The last resort isn't checked with IsFolder, and is empty when HOME is unset.
    return home ? Utf8ToUtf16(home) : std::u16string();
}
