/*
 * Supplies the behaviour that media kinds share and neutral defaults for what depends on content.
 * Loading from a file, whether by LoadFile or Reload, runs through LoadFromSpec, which resolves
 * the path, and LoadFromFile, which limits what is read, to LoadFromMemory, which a kind overrides
 * to take the bytes. The storage kind and the file or resource number are recorded before loading
 * and tell Reload where to look again. The helpers at the end move raw content bytes to and from
 * archives and memory files.
 */
#include "media/CaaMedia.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxMemFile.h"
#include "framework/CaaApp.h"
#include "media/CaaMediaManager.h"
#include "platform/gdi/CDC.h"
#include "platform/base/Exceptions.h"

#include <filesystem>
#include <new>
#include <system_error>

namespace {

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && CxxTString(text.substr(0, prefix.size())).EqualsNoCase(prefix);
}

// Replaces the path by what follows the first prefix that matches (tried in order).
void StripFirstPrefix(CaaMedia& media, std::u16string_view match1, std::size_t cut1,
                      std::u16string_view match2, std::size_t cut2) {
    // This refers to the string inside m_file, so the remainder is copied out before SetPath
    // changes it.
    const CxxTString& path = media.m_file.GetPath();
    std::size_t cut = 0;
    if (StartsWithNoCase(path, match1))
        cut = cut1;
    else if (StartsWithNoCase(path, match2))
        cut = cut2;
    if (cut == 0)
        return;
    const CxxTString rest = path.substr(cut);
    media.m_file.SetPath(rest);
}

// The cut is shorter than the match: only the first folder goes, and "Saltr\Resources\a.wav"
// becomes "Resources\a.wav".
void TranslateSaltremo(CaaMedia& m) {
    StripFirstPrefix(m, u"Saltr\\Resources", 6, u"SaltrN\\Resources", 7);
}
// Here the whole match is cut, so "Vexlora\a.wav" becomes "a.wav".
void TranslateVexlora(CaaMedia& m) {
    StripFirstPrefix(m, u"Vexlora\\", 8, u"VexloraN\\", 9);
}
void TranslateUpex(CaaMedia& m) {
    StripFirstPrefix(m, u"uPEX\\", 5, u"uPEXn\\", 6);
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// A stored data-folder path must stay inside the folder: no root, no drive, no "..".
bool IsSafeRelativePath(std::u16string_view path) {
    if (path.empty() || IsSeparator(path.front()))
        return false;
    if (path.size() >= 2 && path[1] == u':')
        return false;
    // Compares whole parts between separators, so "a\..\b" is refused while "a..b" passes. The
    // loop also runs with start equal to the size, which handles an empty part after a trailing
    // separator.
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (path.substr(start, end - start) == u"..")
            return false;
        start = end + 1;
    }
    return true;
}

// Reads the whole file into the memory file, but only a regular file of bounded size.
bool LoadBoundedFile(const CxxFileSpec& spec, CxxMemFile& memFile) {
    if (spec.IsEmpty())
        return false;
    // The error_code overloads report a missing or unreadable file as a plain false instead of
    // throwing.
    std::error_code ec;
    const std::filesystem::path native(spec.GetNativePath());
    const auto status = std::filesystem::status(native, ec);
    if (ec || !std::filesystem::is_regular_file(status))
        return false;
    // The size is checked before anything is read; a file of exactly 268435456 bytes is still
    // accepted.
    const auto size = std::filesystem::file_size(native, ec);
    if (ec || size > kMaxMediaFileBytes)
        return false;
    return memFile.LoadFile(spec);
}

} // namespace

// Does not catch exceptions, unlike CaaMedia::LoadFromFile, so whatever the read throws reaches
// the caller.
bool CaaLoadMediaFile(const CxxFileSpec& spec, CxxMemFile& memFile) {
    return LoadBoundedFile(spec, memFile);
}

void CaaMediaTranslateFolders(CaaMedia& media, int version) {
    if (media.m_storage != kStorageDataFolder)
        return;
    if (version == 1)
        TranslateSaltremo(media);
    if (version == 1 || version == 2) {
        TranslateVexlora(media);
        TranslateUpex(media);
    }
}

CaaMedia::~CaaMedia() {
    m_retired = 1;
}

CxxDynamic& CaaMedia::Creator() {
    return CxxDynamicCreator<CaaMedia>::Instance("CaaMedia");
}

// The order of the exchanged fields is the stored format, so changing it would make existing
// documents unreadable. The owner is not archived and must be set separately. Translation needs
// both the version and the loaded path, hence its place at the end; the content itself is not
// loaded here.
void CaaMedia::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    ar.Exchange(m_type, m_storage, m_file, m_resourceId, m_refCount, m_retired);
    if (ar.IsLoading())
        CaaMediaTranslateFolders(*this, version);
}

CaaPic* CaaMedia::GetPicture() {
    return nullptr;
}

// Goes through the virtual GetPicture, so a kind that overrides that one supplies both.
CaaPic* CaaMedia::GetDisplayPicture() {
    return GetPicture();
}

void CaaMedia::SetOwner(CaaMediaManager* owner) {
    m_owner = owner;
}

void CaaMedia::AddTo(CaaMediaManager& manager) {
    manager.Adopt(this);
}

void CaaMedia::Clear() {}

// Resource 130 gives "ID130". An item with neither file nor resource gives "ID0", so the name is
// not empty in that case.
void CaaMedia::GetName(CxxTString& out) const {
    out.clear();
    if (m_file.IsEmpty())
        out.Format(u"ID%u", m_resourceId);
    else
        m_file.GetDisplayName(out);
}

void CaaMedia::Play() {}

// Stands in for kinds without a drawing of their own by showing the name centred on one line,
// shortened in the middle of the path if it is too long.
bool CaaMedia::Draw(CDC* dc, const RECT& rect, bool) {
    CxxTString name;
    GetName(name);
    if (name.empty() || !dc)
        return false;
    RECT r = rect;
    dc->DrawText(name, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    return true;
}

// Must use the same flags as Draw, plus DT_CALCRECT, or the rectangle would not describe the text
// drawn. On failure out keeps the caller's value.
bool CaaMedia::GetDrawRect(CDC* dc, const RECT& rect, bool, RECT& out) {
    CxxTString name;
    GetName(name);
    if (name.empty() || !dc)
        return false;
    RECT r = rect;
    dc->DrawText(name, &r,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_CALCRECT);
    out = r;
    return true;
}

// The base has only text to show, so the background colour and the proportions flag have no
// effect.
bool CaaMedia::DrawTransparent(CDC* dc, const RECT& rect, bool useInkFrame, bool, COLORREF) {
    return Draw(dc, rect, useInkFrame);
}

CPalette* CaaMedia::GetPalette() {
    return m_owner ? m_owner->GetPalette() : nullptr;
}

CPalette* CaaMedia::GetDrawPalette() {
    return m_owner ? m_owner->GetDrawPalette() : nullptr;
}

void CaaMedia::AddColours(CaaLogicalPalette&) {}

bool CaaMedia::IsEqual(const CaaMedia*) const {
    return false;
}

// Records the source first and then loads, so the reference stays changed even when loading fails.
// MakeRelative altering the path is the sign that the file lies in the data folder.
bool CaaMedia::LoadFile(const CxxFileSpec& spec, CxxMemFile* memFile) {
    CxxFileSpec relative = spec;
    relative.MakeRelative();
    m_resourceId = 0;
    if (!relative.GetPath().EqualsNoCase(spec.GetPath())) {
        // Stored relative paths use the separator documents of every platform read.
        CxxTString path = relative.GetPath();
        for (char16_t& c : path)
            if (c == u'/')
                c = u'\\';
        relative.SetPath(path);
        m_storage = kStorageDataFolder;
        m_file = relative;
    } else {
        m_storage = kStorageInDocument;
        m_file = spec;
    }
    // The original path is used for this first load, with a kind that makes LoadFromSpec take it
    // as it stands. The data folder kind would subject it to the relative path check.
    return LoadFromSpec(spec, kStorageOldPath4, memFile);
}

// A number from another module could not be looked up again later, so such an item becomes
// transient and drops the number. A null module counts as the program itself.
bool CaaMedia::LoadResource(HMODULE module, UINT id) {
    if (module && module != AfxGetResourceHandle()) {
        m_resourceId = 0;
        m_storage = kStorageTransient;
    } else {
        m_resourceId = id;
        m_storage = kStorageResource;
    }
    m_file.Clear();
    return LoadResourceData(module, id);
}

bool CaaMedia::UsesMedia(const CaaMedia*) const {
    return false;
}

void CaaMedia::ForgetMedia(CaaMedia*) {}

// Returns false both when the user cancels and when the load fails; callers cannot tell these
// apart.
bool CaaMedia::ImportFromFile(CWnd* parent) {
    CxxTString filter;
    GetImportFilter(filter);
    CxxFileSpec spec;
    if (!PromptOpenFile(spec, filter.c_str(), parent))
        return false;
    return LoadFile(spec, nullptr);
}

bool CaaMedia::ExportToFile(CWnd* parent) {
    CxxTString filter;
    GetExportFilter(filter);
    CxxFileSpec spec;
    if (!PromptSaveFile(spec, filter.c_str(), parent))
        return false;
    return SaveToFile(spec);
}

void CaaMedia::GetImportFilter(CxxTString& out) const {
    out = u"All Files (*.*)|*.*||";
}

void CaaMedia::GetExportFilter(CxxTString& out) const {
    out = u"All Files (*.*)|*.*||";
}

bool CaaMedia::SaveToFile(const CxxFileSpec& spec) {
    // The memory file replaces the target only when it is written whole, so a failure
    // leaves neither a partial file nor a damaged old one.
    try {
        CxxMemFile memFile;
        return SaveToMemFile(memFile) && memFile.SaveToFile(spec);
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CaaMedia::Reload() {
    switch (m_storage) {
    case kStorageResource:
        // The null module matches LoadResource, which records this kind only for the program's own
        // resources.
        return LoadResourceData(nullptr, m_resourceId);
    case kStorageDataFolder:
    case kStorageOldPath3:
    case kStorageOldPath4:
    case kStorageInDocument:
        // Passing the stored kind makes a data folder path go through the check and be resolved
        // again each time.
        return LoadFromSpec(m_file, m_storage, nullptr);
    default:
        return true;
    }
}

bool CaaMedia::LoadResourceData(HMODULE, UINT) {
    return false;
}

// Does not rewind the memory file, so the caller decides where reading starts.
bool CaaMedia::LoadFromMemFile(CxxMemFile& memFile) {
    return LoadFromMemory(memFile, memFile.GetSize());
}

bool CaaMedia::LoadFromMemory(CxxMemFile&, UINT) {
    return false;
}

bool CaaMedia::SaveToMemFile(CxxMemFile&) {
    return false;
}

bool CaaMedia::LoadFromFile(const CxxFileSpec& spec, CxxMemFile* memFile) {
    try {
        if (memFile) {
            // A memory file that already has content is taken to hold this file, and spec is then
            // not read at all.
            if (memFile->GetSize() == 0 && !LoadBoundedFile(spec, *memFile))
                return false;
            // An earlier kind's attempt may have left the position anywhere, so each attempt
            // starts from the beginning.
            memFile->Seek(0);
            return LoadFromMemory(*memFile, memFile->GetSize());
        }
        // The temporary file is gone on return, so an override must copy whatever it wants to
        // keep.
        CxxMemFile temporary;
        if (!LoadBoundedFile(spec, temporary))
            return false;
        return LoadFromMemory(temporary, temporary.GetSize());
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CaaMedia::LoadFromSpec(const CxxFileSpec& spec, int kind, CxxMemFile* memFile) {
    // Works on a copy so that the stored path stays relative. The check comes before MakeAbsolute
    // because afterwards a path leading out of the folder could no longer be told by its form.
    CxxFileSpec copy = spec;
    if (kind == kStorageDataFolder) {
        if (!IsSafeRelativePath(copy.GetPath()) || !copy.MakeAbsolute())
            return false;
    }
    return LoadFromFile(copy, memFile);
}

// Five bytes take nine in the archive, four of them for the count. The count must fit a signed
// 32-bit number, since the reader refuses negative ones.
void CaaWriteByteBlock(CxxArchive& ar, const void* bytes, UINT count) {
    ar.WriteInt32(static_cast<std::int32_t>(count));
    if (count)
        ar.WriteOrFail(bytes, 1, count);
}

bool CaaLoadContentBytes(CxxMemFile& memFile, UINT count,
                         const std::function<bool(std::vector<BYTE>)>& take) {
    try {
        std::vector<BYTE> bytes(count);
        // A count of 0 skips the read and still calls take, with an empty vector.
        if (count && memFile.Read(bytes.data(), count) != count)
            return false;
        return take(std::move(bytes));
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void CaaReadByteBlock(CxxArchive& ar, std::vector<BYTE>& out) {
    // Emptied first, so that a block of count 0 gives an empty vector and not the previous
    // content.
    out.clear();
    const std::int32_t n = ar.ReadInt32();
    if (n < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckBytesLeft(static_cast<std::uint64_t>(n));
    out.resize(static_cast<std::size_t>(n));
    if (n)
        ar.ReadOrFail(out.data(), 1, out.size());
}
