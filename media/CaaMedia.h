// A piece of media that a document or a movie holds: a picture of some kind, a sound, a
// movie or a digits file. The base keeps the bookkeeping every kind shares: the type tag,
// where the content came from (a program resource, a file in the program data folder, or
// a file elsewhere whose bytes then travel inside the document), the holders' reference
// count and the owning manager. Concrete kinds override the operations that touch content.
//
// Storage kinds: 0 no source, 1 program resource, 2 file in the program data folder
// (relative path), 3 and 4 older absolute references, 5 file elsewhere (content archived
// by the kind), 6 transient (never archived).
#pragma once

#include "core/CxxFileSpec.h"
#include "core/CxxTString.h"
#include "platform/system/Resources.h"
#include "platform/base/WinDef.h"

#include <cstdint>
#include <functional>
#include <vector>

class CaaLogicalPalette;
class CaaMediaManager;
class CaaPic;
class CDC;
class CPalette;
class CWnd;
class CxxArchive;
class CxxDynamic;
class CxxMemFile;

// The four characters of a dot and an extension, the first in the top byte.
constexpr std::uint32_t CaaMediaTag(char a, char b, char c, char d) {
    return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
           (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}
constexpr std::uint32_t kMediaTagAFF = CaaMediaTag('.', 'A', 'F', 'F');
constexpr std::uint32_t kMediaTagDIB = CaaMediaTag('.', 'D', 'I', 'B');
constexpr std::uint32_t kMediaTagWAV = CaaMediaTag('.', 'W', 'A', 'V');
constexpr std::uint32_t kMediaTagJRD = CaaMediaTag('.', 'J', 'R', 'D');
constexpr std::uint32_t kMediaTagJRM = CaaMediaTag('.', 'J', 'R', 'M');
constexpr std::uint32_t kMediaTagJPG = CaaMediaTag('.', 'J', 'P', 'G');
constexpr std::uint32_t kMediaTagWMF = CaaMediaTag('.', 'W', 'M', 'F');
constexpr std::uint32_t kMediaTagICO = CaaMediaTag('.', 'I', 'C', 'O');

enum CaaStorageKind : std::int32_t {
    kStorageNone = 0,
    kStorageResource = 1,
    kStorageDataFolder = 2,
    kStorageOldPath3 = 3,
    kStorageOldPath4 = 4,
    kStorageInDocument = 5,
    kStorageTransient = 6
};

// Files reloaded from a stored path are read only when they are regular files of at most
// this size: a document cannot make the program read a device or an endless stream.
constexpr std::uint64_t kMaxMediaFileBytes = std::uint64_t(256) << 20;

class CaaMedia {
public:
    CaaMedia() = default;
    CaaMedia(const CaaMedia&) = delete;
    CaaMedia& operator=(const CaaMedia&) = delete;
    virtual ~CaaMedia();

    virtual void Serialize(CxxArchive& ar);
    virtual CaaPic* GetPicture();
    virtual CaaPic* GetDisplayPicture();
    virtual void SetOwner(CaaMediaManager* owner);
    virtual void AddTo(CaaMediaManager& manager);
    virtual void Clear();
    // "ID<resource id>" without a file, else the file's display name.
    virtual void GetName(CxxTString& out) const;
    virtual void Play();
    virtual bool Draw(CDC* dc, const RECT& rect, bool useInkFrame);
    virtual bool GetDrawRect(CDC* dc, const RECT& rect, bool useInkFrame, RECT& out);
    virtual bool DrawTransparent(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions,
                                 COLORREF background);
    virtual CPalette* GetPalette();
    virtual CPalette* GetDrawPalette();
    virtual void AddColours(CaaLogicalPalette& palette);
    // Same content: the kinds require the other item's tag (and class) first.
    virtual bool IsEqual(const CaaMedia* other) const;
    // Refers the item to a file (kind 2 inside the program data folder, else 5) and loads it.
    virtual bool LoadFile(const CxxFileSpec& spec, CxxMemFile* memFile);
    virtual bool LoadResource(HMODULE module, UINT id);
    virtual bool UsesMedia(const CaaMedia* other) const;
    virtual void ForgetMedia(CaaMedia* other);
    virtual bool ImportFromFile(CWnd* parent);
    virtual bool ExportToFile(CWnd* parent);
    virtual void GetImportFilter(CxxTString& out) const;
    virtual void GetExportFilter(CxxTString& out) const;
    // Writes the content in the kind's own format; a failed save leaves no file behind.
    virtual bool SaveToFile(const CxxFileSpec& spec);
    // Fetches the content again from its source; kinds 0 and 6 have none and succeed.
    virtual bool Reload();
    virtual bool LoadResourceData(HMODULE module, UINT id);
    virtual bool LoadFromMemFile(CxxMemFile& memFile);
    virtual bool LoadFromMemory(CxxMemFile& memFile, UINT count);
    virtual bool SaveToMemFile(CxxMemFile& memFile);
    // With a memory file: an empty one is filled from the file first, so that several
    // kinds trying one file read it once.
    virtual bool LoadFromFile(const CxxFileSpec& spec, CxxMemFile* memFile);
    virtual bool LoadFromSpec(const CxxFileSpec& spec, int kind, CxxMemFile* memFile);

    int GetSaveKind() const { return m_storage; }
    static CxxDynamic& Creator();

    std::uint32_t m_type = 0;
    std::int32_t m_storage = kStorageNone;
    CxxFileSpec m_file;
    std::uint32_t m_resourceId = 0;
    std::int32_t m_refCount = 0;
    std::int32_t m_retired = 0;
    CaaMediaManager* m_owner = nullptr;
};

// Folder translations of media stored by older versions (storage kind 2 only).
void CaaMediaTranslateFolders(CaaMedia& media, int version);

// Reads the whole file, but only a regular file of at most kMaxMediaFileBytes.
bool CaaLoadMediaFile(const CxxFileSpec& spec, CxxMemFile& memFile);

// The content block of a kind that keeps its bytes in documents: a 32-bit count, then the
// bytes. Reading refuses negative counts and counts beyond the data left (format error)
// before anything is allocated.
void CaaWriteByteBlock(CxxArchive& ar, const void* bytes, UINT count);
void CaaReadByteBlock(CxxArchive& ar, std::vector<BYTE>& out);

// Reads count bytes from the file's position and hands them to take, for the kinds whose
// content is its file's bytes as they stand. A short file, exhausted memory or a throwing
// file or taker make it false rather than escape into the loading caller.
bool CaaLoadContentBytes(CxxMemFile& memFile, UINT count, const std::function<bool(std::vector<BYTE>)>& take);
