/*
 * Stores the options part with a document. For documents of version 1 or lower a temporary
 * CjeOptionDoc takes in the old record, and only its value moves into this part.
 */
#include "engine/document/settings/CjeOption.h"

#include "core/CxxArchive.h"

CjeOption::CjeOption() = default;

CjeOption::~CjeOption() = default;

CxxDynamic& CjeOption::Creator() {
    return CxxDynamicCreator<CjeOption>::Instance("CjeOption");
}

void CjeOption::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    if (version <= 1 && ar.IsLoading()) {
        CjeOptionDoc stored;
        stored.Serialize(ar);
        m_optionDoc.m_value = stored.m_value;
    }
}

void CjeOption::LoadTrailer(CxxArchive& ar, int /*kind*/) {
    if (ar.SerializeClass(Creator()) <= 1) {
        // The record is read although nothing is kept, because the archive would otherwise stop in
        // front of it.
        CjeOptionDoc stored;
        stored.LoadTrailer(ar);
    }
}

void RegisterEngineOptionClasses() {
    CjeOption::Creator();
    CjeOptionDoc::Creator();
    CjeOptionFonts::Creator();
}
