/*
 * Keeps, searches and archives the phrases a variable uses for comparing or setting it. Kind and
 * value together identify an entry when it is set, while FindByText goes by the spelling of the
 * number. DescTextsOf leads from an object to its table. The table is stored as a count followed
 * by the entries.
 */
#include "engine/language/CjeDescText.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"

#include <new>

namespace {

// The smallest stored entry after the first: kind, value and two empty texts.
constexpr std::uint64_t kMinEntryBytes = 14;

} // namespace

CxxDynamic& CjeDescText::Creator() {
    return CxxDynamicCreator<CjeDescText>::Instance("CjeDescText");
}

void CjeDescText::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    // The order of the four fields is the file layout, for writing and reading alike.
    ar.Exchange(m_kind, m_value, m_text, m_phrase);
}

CxxDynamic& CjeDescTextV::Creator() {
    return CxxDynamicCreator<CjeDescTextV>::Instance("CjeDescTextV");
}

std::unique_ptr<CjeVariableTexts> CjeDescTextV::Make() {
    return std::make_unique<CjeDescTextV>();
}

void CjeDescTextV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(Count());
        for (CjeDescText& entry : *this)
            entry.Serialize(ar);
        return;
    }
    const std::int32_t count = ar.ReadInt32();
    // A damaged count must not make the program allocate what the file cannot hold.
    if (count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckCount(static_cast<std::uint64_t>(count), kMinEntryBytes);
    assign(static_cast<std::size_t>(count), CjeDescText());
    for (CjeDescText& entry : *this)
        entry.Serialize(ar);
}

// The comparison is exact, so 0.1 + 0.2 does not find an entry stored for 0.3.
int CjeDescTextV::FindByValue(int kind, double value) const {
    for (int i = 0; i < Count(); ++i)
        if ((*this)[static_cast<std::size_t>(i)].m_kind == kind &&
            (*this)[static_cast<std::size_t>(i)].m_value == value)
            return i;
    return -1;
}

int CjeDescTextV::FindByText(int kind, const CxxTString& text) const {
    for (int i = 0; i < Count(); ++i)
        if ((*this)[static_cast<std::size_t>(i)].m_kind == kind &&
            (*this)[static_cast<std::size_t>(i)].m_text == text)
            return i;
    return -1;
}

bool CjeDescTextV::SetEntry(int kind, double value, const CxxTString& text, const CxxTString& phrase) {
    try {
        // The entry is built before the table is searched, so running out of memory here leaves
        // the table as it was.
        CjeDescText entry(kind, value, text, phrase);
        const int found = FindByValue(kind, value);
        if (found >= 0)
            (*this)[static_cast<std::size_t>(found)] = std::move(entry);
        else
            push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CjeDescTextV::EraseAt(int index) {
    if (index < 0 || index >= Count())
        return false;
    erase(begin() + index);
    return true;
}

// Null may be passed: dynamic_cast turns it into null again, and the first test returns.
CjeDescTextV* DescTextsOf(CjeSOB* object) {
    auto* variable = dynamic_cast<CjeChannelVariable*>(object);
    if (!variable)
        return nullptr;
    if (!IsVariableKind(variable->GetKind()))
        return nullptr;
    return dynamic_cast<CjeDescTextV*>(variable->GetTexts());
}
