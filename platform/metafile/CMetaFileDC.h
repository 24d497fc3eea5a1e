// The framework's metafile DC: records what is drawn through it as an enhanced metafile.
// Draw through the ordinary CDC operations between CreateEnhanced and CloseEnhanced; the
// attribute DC (the reference device unless SetAttribDC says otherwise) answers the
// measuring questions.
#pragma once

#include "platform/gdi/CDC.h"
#include "platform/metafile/MetaFileDC.h"

class CMetaFileDC : public CDC {
public:
    CMetaFileDC() = default;
    // A recording never closed is discarded.
    ~CMetaFileDC() override;

    // `frame` in 0.01 mm, or null to take it from what is drawn; see CreateEnhMetaFileW.
    BOOL CreateEnhanced(CDC* referenceDC, LPCWSTR fileName, const RECT* frame, LPCWSTR description);
    // The finished metafile, owned by the caller; null when there was no recording.
    HENHMETAFILE CloseEnhanced();
};
