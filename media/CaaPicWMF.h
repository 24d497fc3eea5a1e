// Pictures from Windows metafiles: placeable metafiles (".wmf" with the 22-byte placeable
// header) and enhanced metafiles (".emf"). The frame and resolution come from the
// metafile's own header; a picture from outside the program data folder keeps its bytes
// in the document.
#pragma once

#include "core/MetafileRecord.h"
#include "media/CaaPic.h"

class CaaPicWMF : public CaaPic {
public:
    CaaPicWMF();
    ~CaaPicWMF() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    void Clear() override;
    bool IsEqual(const CaaMedia* other) const override;
    void GetImportFilter(CxxTString& out) const override;
    void GetExportFilter(CxxTString& out) const override;
    bool LoadFromMemory(CxxMemFile& memFile, UINT count) override;
    bool SaveToMemFile(CxxMemFile& memFile) override;
    // An empty picture draws a crossed placeholder so that a missing metafile stays visible.
    bool DrawInRect(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) override;
    bool GetFrameRect(RECT& out, CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) override;
    bool IsScalable() const override { return true; }

    // Loads the metafile bytes; false leaves the picture empty with the default frame.
    bool SetBits(UINT count, const void* data);
    bool IsEmpty() const { return MetafileIsEmpty(m_record); }

    MetafileRecord m_record;
};
