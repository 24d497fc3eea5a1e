/*
 * Keeps the document templates, runs the file prompt and implements the CWinApp calls that rest on
 * them. Adding the first template creates a manager if there is none, and opening a document goes
 * to the template at the front of the list. The prompt takes its filter and start folder from
 * virtual functions, so a derived manager can replace either alone.
 */
#include "platform/docview/CDocManager.h"

#include "platform/docview/CDocTemplate.h"

#include "platform/windows/CWinApp.h"
#include "platform/controls/FileDialog.h"
#include "platform/system/Resources.h"

#include <algorithm>

BOOL CDocManager::DoPromptFileName(std::u16string& fileName, UINT nIDSTitle, DWORD lFlags,
                                   BOOL bOpenFileDialog, CDocTemplate* pTemplate) {
    const std::u16string filter = GetPromptFilter(pTemplate);
    // The template's first extension, without its dot, for a name typed without one.
    std::u16string extension;
    if (pTemplate && pTemplate->GetDocString(extension, CDocTemplate::filterExt)) {
        // For example ".txt;.log" is cut to ".txt" and then to "txt"; without a semicolon the
        // whole string is kept.
        extension = extension.substr(0, extension.find(u';'));
        if (!extension.empty() && extension.front() == u'.')
            extension.erase(0, 1);
    }
    CFileDialog dialog(bOpenFileDialog, extension.empty() ? nullptr : extension.c_str(), fileName.c_str(),
                       OFN_HIDEREADONLY | (bOpenFileDialog ? 0 : OFN_OVERWRITEPROMPT) | lFlags,
                       filter.c_str(), AfxGetMainWnd());
    if (fileName.find_first_of(u"/\\") == std::u16string::npos)
        dialog.m_request.initialDir = GetPromptFolder(pTemplate);
    char16_t title[256];
    // If the string is not found, the dialog keeps its own title.
    if (LoadStringW(nullptr, nIDSTitle, title, 256) > 0)
        dialog.m_request.title = title;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

std::u16string CDocManager::GetPromptFilter(CDocTemplate*) {
    // Each description is followed by its pattern, separated by bars, and a double bar ends the
    // list.
    return u"All Files (*.*)|*.*||";
}

std::u16string CDocManager::GetPromptFolder(CDocTemplate*) {
    return {};
}

CDocManager::~CDocManager() {
    for (auto it = m_templates.rbegin(); it != m_templates.rend(); ++it)
        delete *it;
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate) {
    // The destructor deletes each entry, so a template listed twice would be deleted twice.
    if (pTemplate && std::find(m_templates.begin(), m_templates.end(), pTemplate) == m_templates.end())
        m_templates.push_back(pTemplate);
}

void CDocManager::OnIdle() {
    // The loop runs over a copy because idle work may add a template, which could invalidate
    // iterators into m_templates.
    for (CDocTemplate* t : std::vector<CDocTemplate*>(m_templates))
        t->OnIdle();
}

// --- the application's side ----------------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    // A manager already set is used as it is; m_ownedDocManager owns just the one made here.
    if (!m_pDocManager) {
        m_ownedDocManager = std::make_unique<CDocManager>();
        m_pDocManager = m_ownedDocManager.get();
    }
    m_pDocManager->AddDocTemplate(pTemplate);
}

CDocument* CWinApp::OpenDocumentFile(const char16_t* lpszFileName) {
    if (!m_pDocManager || m_pDocManager->GetTemplates().empty())
        return nullptr;
    // The file's extension plays no part in the choice, so the order of adding matters.
    return m_pDocManager->GetTemplates().front()->OpenDocumentFile(lpszFileName);
}
