// Table files written by a test into a temporary program data folder, and a message-box
// hook that records what the engine shows.
#pragma once

#include "core/CxxFileSpec.h"
#include "engine/document/settings/CjeUnitTables.h"
#include "platform/windows/MessageBox.h"
#include "tests/core/MessageBoxRecorder.h"
#include "tests/common/TestSupport.h"

#include <string>
#include <vector>

// Points the program data folder at a temporary folder for the life of the object and frees
// the process-wide tables afterwards, so no test sees another's tables.
class TableFolder {
public:
    TableFolder() : m_previous(CxxFileSpec::GetProgramDataFolder()) {
        CxxFileSpec::SetProgramDataFolder(CxxTString().AssignNarrow(dir.path()));
    }
    ~TableFolder() {
        FreeSensorClassTable();
        FreeUnitTable();
        CxxFileSpec::SetProgramDataFolder(m_previous);
    }
    void Write(const std::string& name, const std::string& bytes) const {
        WriteBytes(dir.file(name), std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    std::u16string Path(const std::string& name) const { return CxxTString().AssignNarrow(dir.file(name)); }

    TempDir dir;

private:
    CxxTString m_previous;
};

// Records every box and answers with `answer`.
using RecordedBoxes = MessageBoxRecorder;
