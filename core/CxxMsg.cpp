/*
 * Serves message texts from a map that fills itself: a miss loads the resource text and stores it,
 * so later calls find it there.
 */
#include "core/CxxMsg.h"

#include <new>

const CxxTString& CxxMsg::GetText(UINT id) {
    if (const CxxTString* text = Find(id))
        return *text;
    CxxTString loaded;
    if (loaded.LoadResourceText(id))
        Insert(id, loaded);
    if (const CxxTString* text = Find(id))
        return *text;
    m_fallback.Format(u"!%u!", id);
    return m_fallback;
}

bool CxxMsg::LoadText(UINT id, CxxTString& out) {
    const CxxTString& text = GetText(id);
    out = text;
    // GetText returns m_fallback itself only when no text was found, so comparing addresses, not
    // contents, tells the two cases apart.
    return &text != &m_fallback;
}

bool CxxMsg::Insert(UINT id, const CxxTString& text) {
    try {
        emplace(id, text);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

const CxxTString* CxxMsg::Find(UINT id) const {
    if (id == 0xFFFFFFFFu)
        return nullptr;
    auto it = find(id);
    return it == end() ? nullptr : &it->second;
}
