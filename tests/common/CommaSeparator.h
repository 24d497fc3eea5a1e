// Makes text 26110, the shown decimal separator, "," for the life of the object, as a
// language library would; the number texts start afresh on both ends.
#pragma once

#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "platform/system/Resources.h"

class CommaSeparator {
public:
    CommaSeparator() {
        m_previous = AfxGetResourceHandle();
        AfxSetResourceHandle(&kModule);
        // The message table keeps the texts it has loaded; a new language starts afresh.
        CxxMessages().clear();
        ResetNumberText();
        InitNumberText();
    }
    ~CommaSeparator() {
        AfxSetResourceHandle(m_previous);
        CxxMessages().clear();
        ResetNumberText();
        InitNumberText();
    }
    CommaSeparator(const CommaSeparator&) = delete;
    CommaSeparator& operator=(const CommaSeparator&) = delete;

private:
    static constexpr ResStringEntry kEntries[] = {{26110, u",", 1}};
    static constexpr ResourceModule kModule{"comma", kEntries, 1};
    HINSTANCE m_previous;
};
