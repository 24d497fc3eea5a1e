/*
 * Converts between model objects and the texts that formulas use for them. The mode flag picks the
 * form: off, the objects' own texts are written and compared; on, master list positions are
 * written and read back. A text must therefore be read in the mode it was written in, and a
 * placeholder keeps its meaning only while the master list keeps its order.
 */
#include "engine/document/objects/CjeSysNamer.h"

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSys.h"

// Text around the marks is accepted: "a_12_b" gives 12, while "__" and "_1x_" give -1.
int CjeReadPlaceholderPosition(const CxxTString& text) {
    const std::size_t first = text.find(u'_');
    if (first == CxxTString::npos)
        return -1;
    const std::size_t second = text.find(u'_', first + 1);
    if (second == CxxTString::npos || second == first + 1)
        return -1;
    long position = 0;
    for (std::size_t i = first + 1; i < second; ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return -1;
        position = position * 10 + (c - u'0');
        // No list holds this many objects; the digits may go on for ever.
        if (position > 100000000)
            return -1;
    }
    return static_cast<int>(position);
}

CxxTString CjeSysNamer::Placeholder(CjeSOB* object) const {
    CxxTString text;
    // Without a system part this writes "_-1_", which both readers reject because '-' is not a
    // digit.
    text.Format(u"_%d_", m_sys ? m_sys->GetAll().IndexOf(object) : -1);
    return text;
}

CjeSOB* CjeSysNamer::FromPlaceholder(const CxxTString& text) const {
    // Unlike CjeReadPlaceholderPosition, the whole text must be the placeholder, with at least one
    // character between the marks.
    if (!m_sys || text.size() < 3 || text.front() != u'_' || text.back() != u'_')
        return nullptr;
    long position = 0;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const char16_t c = text[i];
        // The limit is tested before the next digit is added, so position peaks at 1000000009,
        // which still fits an int.
        if (c < u'0' || c > u'9' || position > 100000000)
            return nullptr;
        position = position * 10 + (c - u'0');
    }
    return m_sys->GetAll().GetAt(static_cast<int>(position));
}

CxxTString CjeSysNamer::GetName(CjeSOB* object) {
    return m_codes ? Placeholder(object) : CxxTString(object->GetName());
}

CxxTString CjeSysNamer::GetUnits(CjeSOB* object) {
    return m_codes ? Placeholder(object) : CxxTString(object->GetUnits());
}

CxxTString CjeSysNamer::GetSymbol(CjeSOB* object) {
    return m_codes ? Placeholder(object) : CxxTString(object->GetSymbol());
}

CxxTString CjeSysNamer::GetLabel(CjeSOB* object) {
    if (m_codes)
        return Placeholder(object);
    // Without a system part the choice falls to false.
    return object->GetNameOrSymbol(m_sys && m_sys->m_useNames);
}

CxxTString CjeSysNamer::TextOf(CjeSOB* object, int sort) {
    switch (sort) {
    case kByName:
        return object->GetName();
    case kByUnits:
        return object->GetUnits();
    case kBySymbol:
        return object->GetSymbol();
    default:
        return GetLabel(object);
    }
}

CjeChannel* CjeSysNamer::FindChannel(const CxxTString& text, int sort) {
    if (!m_sys)
        return nullptr;
    // In placeholder mode sort is ignored.
    if (m_codes) {
        CjeSOB* object = FromPlaceholder(text);
        if (!object || !CjeSys::IsChannelKind(object->GetKind()))
            return nullptr;
        return dynamic_cast<CjeChannel*>(object);
    }
    // When several channels share a text, the first in list order wins.
    for (CjeSOB* object : m_sys->GetChannels())
        if (TextOf(object, sort) == text)
            return static_cast<CjeChannel*>(object);
    return nullptr;
}

CjeSOB* CjeSysNamer::FindConstant(const CxxTString& text, int sort) {
    if (!m_sys)
        return nullptr;
    if (m_codes) {
        CjeSOB* object = FromPlaceholder(text);
        // A position holding another kind of object gives null.
        return object && object->GetKind() == CjeSOBKind::Constant ? object : nullptr;
    }
    for (CjeSOB* object : m_sys->GetConstants())
        if (TextOf(object, sort) == text)
            return object;
    return nullptr;
}
