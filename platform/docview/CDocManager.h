// The document manager: the framework's keeper of the document templates and of the file
// prompt that the Open and Save As commands run.
#pragma once

#include "platform/base/AfxTypes.h"

#include <string>
#include <vector>

class CDocTemplate;

class CDocManager {
public:
    CDocManager() = default;
    // The templates added here go with the manager.
    virtual ~CDocManager();
    CDocManager(const CDocManager&) = delete;
    CDocManager& operator=(const CDocManager&) = delete;

    // Runs the open or save dialog with the title of the string id and the flags given
    // (added to hiding the read-only box and, for saving, asking before overwriting).
    // fileName comes in as the first name and goes out as the chosen path; FALSE after
    // Cancel, with fileName unchanged. A typed name without an extension takes the
    // template's first one.
    virtual BOOL DoPromptFileName(std::u16string& fileName, UINT nIDSTitle, DWORD lFlags,
                                  BOOL bOpenFileDialog, CDocTemplate* pTemplate);

    // The filter the prompt offers; every file here, document kinds add their own.
    virtual std::u16string GetPromptFilter(CDocTemplate* pTemplate);
    // The folder the prompt starts in when the first name names none (empty: the toolkit's
    // choice); a first name with its folder starts there.
    virtual std::u16string GetPromptFolder(CDocTemplate* pTemplate);

    // The application's template list, in the order added; the manager owns them.
    virtual void AddDocTemplate(CDocTemplate* pTemplate);
    const std::vector<CDocTemplate*>& GetTemplates() const { return m_templates; }
    // Idle time for the documents of every template.
    virtual void OnIdle();

private:
    std::vector<CDocTemplate*> m_templates;
};
