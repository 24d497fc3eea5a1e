// The open and save file dialogs. A dialog is described by a request (title, filter, default
// extension, flags, the first name); it runs on screen as the toolkit's file dialog, or, when
// a hook is installed (tests, scripted runs), the hook answers it. The filter text has the
// framework's form: pairs of a description and a pattern, each followed by '|', the list
// ended by a further '|' ("Audio (*.wav)|*.wav|All Files (*.*)|*.*||"); a pattern may hold
// several patterns separated by ';'.
#pragma once

#include "platform/base/AfxTypes.h"
#include "platform/windows/MessageBox.h"
#include "platform/base/WinUser.h"

#include <functional>
#include <string>
#include <vector>

class CWnd;

// Flags of the file dialogs (the ones the program sets; others are kept and ignored).
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

struct FileDialogRequest {
    bool open = true;
    CWnd* owner = nullptr;
    std::u16string title;    // empty: the toolkit's own title
    std::u16string filter;   // the framework's form, may be empty
    std::u16string defExt;   // without the dot; added to a typed name that has no extension
    std::u16string fileName; // the name first shown (a path or a bare name)
    std::u16string initialDir;
    DWORD flags = 0;
    int filterIndex = 1; // 1-based, as the framework counts
    // Out: the chosen path, and the filter index chosen.
    std::u16string result;
    // Set while the dialog runs when the program is asked to close from outside: the dialog
    // is to end at once, and its answer counts as Cancel (a scripted dialog watches it).
    bool cancelled = false;
};

// Answers IDOK (with request.result set) or IDCANCEL.
using FileDialogHook = std::function<INT_PTR(FileDialogRequest&)>;
// Installs the hook and returns the previous one; null shows dialogs on screen again.
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// Runs the request through the hook or on screen. A close of the program asked for from
// outside while it runs cancels it and waits until it has returned (see CToolkitDialogRun).
INT_PTR RunFileDialog(FileDialogRequest& request);

// The (description, patterns) pairs of a filter text; patterns stay as written.
std::vector<std::pair<std::u16string, std::u16string>> ParseFileFilter(const std::u16string& filter);

// The framework's file dialog object, as the document code and the framework use it.
class CFileDialog {
public:
    CFileDialog(BOOL bOpenFileDialog, const char16_t* lpszDefExt = nullptr,
                const char16_t* lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char16_t* lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;

    virtual INT_PTR DoModal();

    // The chosen path, its name, its extension (without the dot) and its name without the
    // extension.
    std::u16string GetPathName() const { return m_request.result; }
    std::u16string GetFileName() const;
    std::u16string GetFileExt() const;
    std::u16string GetFileTitle() const;

    // What DoModal will run: callers set the title, flags and first folder here.
    FileDialogRequest m_request;
};
