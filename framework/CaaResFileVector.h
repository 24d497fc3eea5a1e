// Lists of files that ship beside the program (the demonstrations), described by a small
// comma-separated table: each row is a key, a title and the file's name relative to a
// folder of the program data folder. The first letter of a key is its category.
#pragma once

#include "core/CxxFileSpec.h"
#include "core/CxxSID.h"
#include "platform/docview/CDocManager.h"
#include "platform/system/DesktopOpener.h"

#include <string_view>

class CaaResFileVector {
public:
    CaaResFileVector() = default;
    virtual ~CaaResFileVector() = default;

    // Reads the table named by the text of tableId and finds each row's file in the folder
    // named by the text of folderId (without regard to case). True when the table has
    // exactly three columns and at least one row; the rows read stay either way. A row
    // whose file is not in the folder gets an empty path.
    bool Load(UINT tableId, UINT folderId);

    int GetRowCount() const { return m_table.GetRowCount(); }
    // The row must exist.
    const CxxFileSpec& GetFile(int row) const;
    CxxTString GetFirstColumnCell(int row) const;
    CxxTString GetTitle(int row) const;
    // The first row whose key equals the text without regard to case, or -1.
    int FindRow(std::u16string_view key) const;
    // Opens the row's file with the program the desktop associates with it. `done` is told
    // how it ended, once: at once when no row has the key, its file was not found or the
    // opener could not start (then false), else when the opener has ended.
    bool OpenWithShell(std::u16string_view key, DesktopOpenDone done);

    CxxFileSpecVector m_files;
    CxxSID m_table;
};

// The document manager whose file dialogs can be resized.
class CaaDocManager : public CDocManager {
public:
    BOOL DoPromptFileName(std::u16string& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                          CDocTemplate* pTemplate) override;
};
