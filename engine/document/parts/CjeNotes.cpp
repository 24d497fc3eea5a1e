#include "engine/document/parts/CjeNotes.h"

#include "core/CxxArchive.h"
#include "engine/document/parts/CjeDoc.h"

CjeNotes::CjeNotes() = default;

CjeNotes::~CjeNotes() = default;

CxxDynamic& CjeNotes::Creator() {
    return CxxDynamicCreator<CjeNotes>::Instance("CjeNotes");
}

void CjeNotes::Serialize(CxxArchive& ar) {
    // An open Notes window still holds the text the user typed last.
    if (ar.IsStoring() && m_doc)
        m_doc->UpdateAllViews(nullptr, CjeHint::NotesStoring, nullptr);
    const int version = ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    if (ar.IsStoring() || version >= 2) {
        m_pages.Serialize(ar);
        ar.Exchange(m_locked);
        return;
    }
    ar.Exchange(m_locked);
    m_legacyText.Read(ar);
    if (m_legacyText.IsEmpty())
        return;
    // Escaped on the way, so that braces or backslashes in an old note cannot cut it short.
    if (!m_pages.SetPageFromPlainText(0, std::u16string_view(m_legacyText)))
        ar.Fail(CxxArchive::kErrorMemory);
    m_pages.m_hasText = true;
}
