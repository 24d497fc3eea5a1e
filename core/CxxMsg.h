// The message-text table: every text the user sees is a string-table text chosen by
// number, loaded on first use and kept until the global object shuts down.
#pragma once

#include "core/CxxTString.h"

#include <cstdint>
#include <map>

class CxxMapUnsText : public std::map<std::uint32_t, CxxTString> {
public:
    virtual ~CxxMapUnsText() = default;
};

class CxxMsg : public CxxMapUnsText {
public:
    // The text of a message number, valid while the table holds it. A number without a
    // text gives "!<number>!" in the shared fallback, valid until the next miss; such a
    // number is looked up again at every call.
    const CxxTString& GetText(UINT id);
    // Copies the text; false (the out text then holds the fallback) when there is none.
    bool LoadText(UINT id, CxxTString& out);
    // Adds a text; an existing entry is kept. False only when memory runs out.
    bool Insert(UINT id, const CxxTString& text);
    // The cached text or null; 0xFFFFFFFF never has one.
    const CxxTString* Find(UINT id) const;

    CxxTString m_fallback;
};
