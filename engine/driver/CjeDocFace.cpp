/*
 * Stores and loads a document's interface choice and inputs, refreshing both from the live face
 * first. The part looks that face up through its document.
 */
#include "engine/driver/CjeDocFace.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "engine/driver/CjeFace.h"

CxxDynamic& CjeDocFace::Creator() {
    return CxxDynamicCreator<CjeDocFace>::Instance("CjeDocFace");
}

CjeDocFace::~CjeDocFace() {
    m_inputs.clear();
}

void CjeDocFace::CopyFromFace() {
    if (const CjeFace* face = m_live) {
        m_spec = face->m_spec;
        m_inputs = face->m_inputs;
    }
}

void CjeDocFace::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CopyFromFace();
    m_spec.Serialize(ar);
    m_inputs.Serialize(ar);
}

void CjeDocFacePart::Serialize(CxxArchive& ar) {
    if (m_doc)
        m_face.m_live = CjeFaceOf(m_doc);
    if (ar.IsLoading() && !ar.NextIsClass(CjeDocFace::Creator())) {
        CjeDocRoot::Serialize(ar);
        m_face.CopyFromFace();
        return;
    }
    m_face.Serialize(ar);
}
