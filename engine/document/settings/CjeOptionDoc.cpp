/*
 * Exchanges the early options record with an archive, the whole record through Serialize and only
 * the fonts' part through LoadTrailer, which leaves m_value as it was.
 */
#include "engine/document/settings/CjeOptionDoc.h"

#include "core/CxxArchive.h"

CjeOptionDoc::CjeOptionDoc() = default;

CjeOptionDoc::~CjeOptionDoc() = default;

CxxDynamic& CjeOptionDoc::Creator() {
    return CxxDynamicCreator<CjeOptionDoc>::Instance("CjeOptionDoc");
}

void CjeOptionDoc::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_fonts, m_value);
}

void CjeOptionDoc::LoadTrailer(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    m_fonts.LoadTrailer(ar);
}
