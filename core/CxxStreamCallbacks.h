// The pair of byte callbacks through which file formats embedded in other containers (BMP
// files in documents, wave files, raw blocks) are read and written, so that one reader or
// writer serves files, archives and memory files alike.
#pragma once

#include "platform/base/WinDef.h"

struct StreamCallbacks {
    // Passed back to both functions (a file, a CxxFileLink, ...).
    void* userData = nullptr;
    // Each returns the number of bytes moved; 0 on failure.
    UINT (*write)(void* userData, const void* bytes, UINT count) = nullptr;
    UINT (*read)(void* userData, void* buffer, UINT count) = nullptr;
};
