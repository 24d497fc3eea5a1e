/*
 * Pairs each table row with a file found on disk and opens a row's file by its key. Load fills
 * m_table and m_files, where the same index means the same row, and has to run before the lookups.
 * An empty path marks a row without a file, which OpenWithShell answers like an unknown key.
 */
#include "framework/CaaResFileVector.h"

#include "platform/system/DesktopOpener.h"
#include "platform/controls/FileDialog.h"
#include "platform/windows/ModalBracket.h"

#include <stdexcept>

namespace {

CxxTString Cell(const CxxSID& table, int column, int row) {
    // Negative rows are caught before the cast below would turn them into huge indexes.
    if (row < 0 || row >= table.GetRowCount() || column >= table.GetColumnCount())
        throw std::out_of_range("invalid vector<T> subscript");
    return table.m_columns[static_cast<std::size_t>(column)].m_values[static_cast<std::size_t>(row)];
}

} // namespace

bool CaaResFileVector::Load(UINT tableId, UINT folderId) {
    // Both lists are emptied first, so a failed load leaves no rows of an earlier one.
    m_files.clear();
    m_table.Clear();

    CxxFileSpec folder;
    folder.SetFromMessage(folderId);
    CxxFileSpecVector found;
    found.FindAllFiles(folder);

    bool ok = m_table.ReadCsvFileByMessage(tableId);
    const int rows = m_table.GetRowCount();
    // A wrong shape only makes the result false: a table of four columns still gets its files
    // matched, while one of two gets an empty path for each row.
    ok = ok && m_table.GetColumnCount() == 3 && rows >= 1;

    m_files.assign(static_cast<std::size_t>(rows), CxxFileSpec());
    // Only files found inside the folder can match, so a row naming "..\x" finds nothing.
    if (m_table.GetColumnCount() >= 3) {
        for (int row = 0; row < rows; ++row) {
            const int index = found.FindRelative(folder, Cell(m_table, 2, row));
            if (index >= 0)
                m_files[static_cast<std::size_t>(row)] = found[static_cast<std::size_t>(index)];
        }
    }
    return ok;
}

const CxxFileSpec& CaaResFileVector::GetFile(int row) const {
    if (row < 0)
        throw std::out_of_range("invalid vector<T> subscript");
    return m_files[static_cast<std::size_t>(row)];
}

CxxTString CaaResFileVector::GetFirstColumnCell(int row) const {
    return Cell(m_table, 0, row);
}

CxxTString CaaResFileVector::GetTitle(int row) const {
    return Cell(m_table, 1, row);
}

int CaaResFileVector::FindRow(std::u16string_view key) const {
    // Without this test a table that has rows but no columns would make Cell throw instead of
    // giving -1.
    if (m_table.GetColumnCount() < 1)
        return -1;
    const int rows = m_table.GetRowCount();
    for (int row = 0; row < rows; ++row) {
        if (Cell(m_table, 0, row).CompareNoCase(key) == 0)
            return row;
    }
    return -1;
}

bool CaaResFileVector::OpenWithShell(std::u16string_view key, DesktopOpenDone done) {
    // An empty key is refused without a search, so it cannot match a row whose first cell is
    // blank.
    const int row = key.empty() ? -1 : FindRow(key);
    if (row < 0 || static_cast<std::size_t>(row) >= m_files.size() ||
        m_files[static_cast<std::size_t>(row)].IsEmpty()) {
        if (done)
            done(DesktopOpenOutcome{false, u"The file is not there."});
        return false;
    }
    CModalBracket bracket;
    return OpenWithDesktop(m_files[static_cast<std::size_t>(row)].GetPath(), std::move(done));
}

BOOL CaaDocManager::DoPromptFileName(std::u16string& fileName, UINT nIDSTitle, DWORD lFlags,
                                     BOOL bOpenFileDialog, CDocTemplate* pTemplate) {
    // The resizing flag is added to the caller's flags, which all stay in force.
    return CDocManager::DoPromptFileName(fileName, nIDSTitle, lFlags | OFN_ENABLESIZING, bOpenFileDialog,
                                         pTemplate);
}
