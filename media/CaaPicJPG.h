// Pictures that keep an image file's bytes unchanged: CaaPicJPG for JPEG files, CaaPicGDIP
// for any image the image readers decode (PNG, GIF, ...). Both carry the tag .JPG; the
// class name in the archive tells them apart. The bytes are decoded only to measure and
// draw the image; documents and exported files get the bytes as they came.
#pragma once

#include "media/CaaPic.h"

#include <string>
#include <vector>

class CaaPicImageBytes : public CaaPic {
public:
    ~CaaPicImageBytes() override = default;

    void Clear() override;
    bool IsEqual(const CaaMedia* other) const override;
    void GetImportFilter(CxxTString& out) const override;
    void GetExportFilter(CxxTString& out) const override;
    bool LoadFromMemory(CxxMemFile& memFile, UINT count) override;
    bool SaveToMemFile(CxxMemFile& memFile) override;
    bool DrawInRect(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) override;
    bool GetFrameRect(RECT& out, CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) override;

    // Takes the bytes when they decode (and, for JPEG, start with the JPEG marker).
    bool SetBytes(std::vector<BYTE> bytes);
    const std::vector<BYTE>& GetBytes() const { return m_bytes; }

    std::vector<BYTE> m_bytes;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    float m_dpiX = 0;
    float m_dpiY = 0;
    // The reader's name of the format ("jpeg", "png", ...).
    std::string m_format;

protected:
    CaaPicImageBytes() { m_type = kMediaTagJPG; }
    virtual bool AcceptsBytes(const std::vector<BYTE>& bytes) const = 0;
    // The class header step, the picture, then the byte block of kind 5.
    void SerializeBytes(CxxArchive& ar);

private:
    bool Fit(CDC* dc, const RECT& device, bool keepProportions, RECT& out) const;
    // The decoded image as a packed 32-bit bitmap, made on first draw.
    std::vector<BYTE> m_decoded;
};

class CaaPicJPG : public CaaPicImageBytes {
public:
    CaaPicJPG() = default;
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

protected:
    bool AcceptsBytes(const std::vector<BYTE>& bytes) const override;
};

class CaaPicGDIP : public CaaPicImageBytes {
public:
    CaaPicGDIP() = default;
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    // The filter of the format the bytes are in, so an export keeps name and content alike.
    void GetExportFilter(CxxTString& out) const override;

protected:
    bool AcceptsBytes(const std::vector<BYTE>& bytes) const override;
};

// The JPEG start marker: more than two bytes, beginning FF D8 FF.
bool IsJpegBytes(const void* bytes, std::size_t size);
