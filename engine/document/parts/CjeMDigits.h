// A skin for the large digits of the Digits bar: a background picture and the part of it,
// as fractions of its width and height, in which the digits are drawn. CjrDigits is the
// skin (a .jrd file holds exactly one, as a memory archive's bytes); CjeMDigits carries one
// skin as an item of a document's media list, so that channels can refer to it.
//
// The picture has exactly one owner. A picture listed in a media list belongs to that
// list, and the skin only lets go of it; any other picture the skin holds (read with it, or
// handed to SetPicture unlisted) belongs to the skin and is deleted with it.
#pragma once

#include "media/CaaMedia.h"

class CaaPic;
class CxxArchive;
class CxxDynamic;
class CxxFileSpec;

class CjrDigits {
public:
    CjrDigits() = default;
    CjrDigits(const CjrDigits&) = delete;
    CjrDigits& operator=(const CjrDigits&) = delete;
    virtual ~CjrDigits();

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Holds a new picture and lets go of the old one; holding adds no lasting count.
    void SetPicture(CaaPic* picture);
    CaaPic* GetPicture() const { return m_picture; }
    // Reads a whole .jrd file; false, with the skin as it was, when the file cannot be read
    // or holds no skin.
    bool LoadFromFile(const CxxFileSpec& file);
    // Writes the skin as a .jrd file; a failed save leaves no partial file.
    bool SaveToFile(const CxxFileSpec& file) const;
    // Equal fractions (a not-a-number is never equal) and the same picture, or pictures of
    // the same content.
    bool IsSameAs(const CjrDigits& other) const;
    bool UsesObject(const CaaMedia* object) const;
    // Forgets the picture without letting go of it: its owner is deleting it.
    void ForgetObject(const CaaMedia* object);
    // Exchanges the whole content, ownership of the pictures included.
    void Swap(CjrDigits& other);

    float m_left = 0.15f;
    float m_top = 0.33f;
    float m_right = 0.85f;
    float m_bottom = 0.85f;

private:
    void ReleasePicture();

    CaaPic* m_picture = nullptr;
    // False for a picture read as a reference to an object read earlier: whoever read it
    // first owns it.
    bool m_ownsPicture = false;
};

class CjeMDigits : public CaaMedia {
public:
    CjeMDigits();
    ~CjeMDigits() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    CaaPic* GetPicture() override;
    CaaPic* GetDisplayPicture() override;
    // The picture follows the item into its owner's care.
    void SetOwner(CaaMediaManager* owner) override;
    void ForwardToPicture(CaaMediaManager* owner);
    void Clear() override;
    bool IsEqual(const CaaMedia* other) const override { return IsSameAs(other); }
    bool IsSameAs(const CaaMedia* other) const;
    bool UsesMedia(const CaaMedia* other) const override { return m_skin.UsesObject(other); }
    void ForgetMedia(CaaMedia* other) override { m_skin.ForgetObject(other); }
    void GetImportFilter(CxxTString& out) const override { GetOpenFilter(out); }
    void GetExportFilter(CxxTString& out) const override { GetSaveFilter(out); }
    static void GetOpenFilter(CxxTString& out);
    static void GetSaveFilter(CxxTString& out);
    bool SaveToFile(const CxxFileSpec& spec) override;
    // The skin is replaced only by a whole one read from the file.
    bool LoadFromFile(const CxxFileSpec& spec, CxxMemFile* memFile) override;

    CjrDigits& GetSkin() { return m_skin; }
    const CjrDigits& GetSkin() const { return m_skin; }

private:
    CjrDigits m_skin;
};
