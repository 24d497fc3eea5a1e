/*
 * Ties a recording's life to this wrapper: CreateEnhanced attaches a fresh metafile context,
 * CloseEnhanced detaches it before closing it, and the destructor closes and deletes an unfinished
 * recording.
 */
#include "platform/metafile/CMetaFileDC.h"

CMetaFileDC::~CMetaFileDC() {
    if (m_hDC)
        DeleteEnhMetaFile(CloseEnhanced());
}

BOOL CMetaFileDC::CreateEnhanced(CDC* referenceDC, LPCWSTR fileName, const RECT* frame, LPCWSTR description) {
    if (m_hDC)
        return FALSE;
    HDC reference = referenceDC ? referenceDC->m_hAttribDC : nullptr;
    return Attach(CreateEnhMetaFileW(reference, fileName, frame, description));
}

HENHMETAFILE CMetaFileDC::CloseEnhanced() {
    if (!m_hDC)
        return nullptr;
    return CloseEnhMetaFile(Detach());
}
