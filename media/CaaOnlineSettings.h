// The settings of the online samples, read from the per-user profile's "Option" section.
// The defaults are string-table texts; an empty text in the profile keeps the default.
#pragma once

#include "core/CxxTString.h"

class CProfile;

struct CaaOnlineSettings {
    // The defaults of the string table (with the built-in texts when a text is missing).
    CaaOnlineSettings();
    void Load(CProfile& profile);

    CxxTString m_firstAddress;  // "OnlineURL"
    CxxTString m_secondAddress; // no profile key
    CxxTString m_subFolder;     // "OnlineDir"
    CxxTString m_indexName;     // "OnlineIndex"
    bool m_autoDownload = true; // "OnlineAutoDownload"
    bool m_clearOnExit = false; // "OnlineClearOnExit"
};
