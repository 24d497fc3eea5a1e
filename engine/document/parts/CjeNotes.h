// The document's notes: the rich-text pages behind the Notes window, stored with the
// document. Documents of the first layout held one plain text, which becomes the first page.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/parts/CjeDocRoot.h"
#include "media/CaaNotes.h"

class CjeNotes : public CjeDocRoot {
public:
    CjeNotes();
    ~CjeNotes() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    // The notes are locked against editing (the Notes window then only shows them).
    bool m_locked = false;
    CxxTString m_legacyText;
    CaaNotes m_pages;
};
