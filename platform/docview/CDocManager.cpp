#include "platform/docview/CDocManager.h"

#include "platform/windows/CWinApp.h"
#include "platform/controls/FileDialog.h"
#include "platform/system/Resources.h"

BOOL CDocManager::DoPromptFileName(std::u16string& fileName, UINT nIDSTitle, DWORD lFlags,
                                   BOOL bOpenFileDialog, CDocTemplate* pTemplate) {
    const std::u16string filter = GetPromptFilter(pTemplate);
    CFileDialog dialog(bOpenFileDialog, nullptr, fileName.c_str(),
                       OFN_HIDEREADONLY | (bOpenFileDialog ? 0 : OFN_OVERWRITEPROMPT) | lFlags,
                       filter.c_str(), AfxGetMainWnd());
    char16_t title[256];
    if (LoadStringW(nullptr, nIDSTitle, title, 256) > 0)
        dialog.m_request.title = title;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

std::u16string CDocManager::GetPromptFilter(CDocTemplate*) {
    return u"All Files (*.*)|*.*||";
}
