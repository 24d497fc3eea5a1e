// Pictures from device-independent bitmaps (".bmp" files), held as one packed bitmap block.
// The frame is the bitmap's size and the resolution comes from its pixels-per-metre fields;
// documents and files get it as a complete BMP file.
#pragma once

#include "media/CaaPic.h"
#include "platform/system/GlobalMemory.h"

class CaaPicDIB : public CaaPic {
public:
    CaaPicDIB();
    ~CaaPicDIB() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    void Clear() override;
    void AddColours(CaaLogicalPalette& palette) override;
    bool IsEqual(const CaaMedia* other) const override;
    void GetImportFilter(CxxTString& out) const override;
    void GetExportFilter(CxxTString& out) const override;
    bool SaveToFile(const CxxFileSpec& spec) override;
    // A bitmap resource of the program ("BM" file bytes).
    bool LoadResourceData(HMODULE module, UINT id) override;
    bool LoadFromMemory(CxxMemFile& memFile, UINT count) override;
    bool SaveToMemFile(CxxMemFile& memFile) override;
    bool DrawInRect(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) override;
    bool GetFrameRect(RECT& out, CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) override;

    // Takes the block (freed on failure); a null block empties the picture.
    bool SetDib(HGLOBAL block);
    HGLOBAL GetDib() const { return m_block; }

    HGLOBAL m_block = nullptr;

private:
    bool TargetRect(CDC* dc, const RECT& device, bool keepProportions, RECT& target) const;
};
