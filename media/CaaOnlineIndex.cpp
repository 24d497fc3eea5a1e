/*
 * Turns a line-based text index into lists of files and folders, and maps each file to a path in a
 * per-user cache. Text from the web or from the cached copy goes through the same decoding and
 * then into Parse, which resolves addresses and local paths. Each CaaOnlineFile can then download,
 * save or delete its own copy, after checking that the path lies inside the cache. A note beside
 * the index copy records its source address, so that relative addresses resolve alike later. The
 * cache names, root and site prefix are process-wide and guarded by one mutex.
 */
#include "media/CaaOnlineIndex.h"

#include "core/CxxMemFile.h"
#include "core/CxxMemFileLoadOnline.h"
#include "core/CxxTextFile.h"
#include "platform/system/Utf.h"

#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The lock guards all four strings. Code that needs them copies them out or builds its path while
// holding it, then works on the result.
struct CacheNames {
    std::mutex lock;
    CxxTString first = u"Tallowmere";
    CxxTString second = u"uPEXOnline";
    CxxTString root; // empty: the user's cache folder
    CxxTString sitePrefix = u"@https://www.example.com";
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive together.
CacheNames& Names() {
    static CacheNames names;
    return names;
}

// Adds a separator only where one is missing: "a" and "b" give "a/b", "a/" and "b" give the same,
// and an empty folder gives just "b".
CxxTString Join(std::u16string_view folder, std::u16string_view name) {
    CxxTString out(folder);
    if (!out.empty() && out.back() != u'/' && out.back() != u'\\')
        out += u'/';
    out += name;
    return out;
}

// The user's cache folder as the desktop defines it; a relative XDG_CACHE_HOME is to be
// ignored, like an unset one.
CxxTString UserCacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/')
        return CxxTString(Utf8ToUtf16(xdg));
    // With neither variable absolute the result is empty, which OnlineCacheRoot reports as having
    // no cache.
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return CxxTString(Utf8ToUtf16(std::string(home) + "/.cache"));
    return {};
}

// A folder takes files when a scratch file can be made in it and removed again.
bool TakesFiles(const std::string& folder) {
    // The error of create_directories is not looked at, since mkstemp settles the question either
    // way. mkstemp writes the real name over the X's, so the pattern must be a modifiable string,
    // and unlink then uses that name.
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string pattern = folder + "/_XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(pattern.c_str());
    return true;
}

bool CacheBase(CxxTString& out) {
    CxxTString root;
    if (!OnlineCacheRoot(root))
        return false;
    // Taken only after OnlineCacheRoot has returned: that function locks the same mutex, which a
    // thread cannot take twice.
    std::lock_guard<std::mutex> guard(Names().lock);
    out = Join(Join(root, Names().first), Names().second);
    return true;
}

bool HasPrefixNoCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    return CxxTString(text.substr(0, prefix.size())).EqualsNoCase(prefix);
}

// The index's bytes with every line that holds a NUL emptied (its line end stays, so the
// header keeps its place): the text converters end a text at its first NUL, and a NUL
// is to spoil its own line only.
std::string BlankLinesWithNul(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // "\r" and "\n" each end a line, so the pair just adds an empty line between them. For example
    // "a\r\nb\0c\r\nd" becomes "a\r\n\r\nd": the middle line loses its text but keeps both end
    // bytes.
    for (std::size_t start = 0;;) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        if (line.find('\0') == std::string_view::npos)
            out.append(line);
        // The last line has no end byte to copy, so the loop must leave before bytes[end] is read.
        // Empty input also returns here.
        if (end == bytes.size())
            return out;
        out.push_back(bytes[end]);
        start = end + 1;
    }
}

// Shared by the download and the cached copy, so both are read as UTF-8 with the same treatment of
// NULs.
bool IndexBytesToStream(CxxTStringStream& out, std::string_view bytes) {
    const std::string clean = BlankLinesWithNul(bytes);
    CxxStringStream narrow(clean);
    return NarrowStreamToWideStream(out, narrow, CP_UTF8);
}

// Refuses anything but http and https before the loader sees it. The cap is passed on per kind of
// content, as index and samples have different limits.
bool DownloadToMemFile(CxxMemFile& mem, std::u16string_view address, const std::atomic<bool>* cancel,
                       std::uint64_t cap) {
    if (!IsWebAddress(address))
        return false;
    return LoadUrlToMemFile(mem, address, cancel, kDownloadTimeoutMs, cap);
}

} // namespace

// --- names and the cache -------------------------------------------------------------------

bool IsSafeOnlineName(std::u16string_view name) {
    // The name must stay a single path component, hence no dot names here and no separators below.
    // The unit count is a cheap first test: UTF-8 never needs fewer bytes than UTF-16 has units,
    // so such a name would fail the byte test as well.
    if (name.empty() || name.size() > kMaxOnlineNameBytes || name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':')
            return false;
    // The file system counts the bytes of the stored form: a longer name could be listed
    // but never stored.
    return Utf16ToUtf8(name).size() <= kMaxOnlineNameBytes;
}

bool IsWebAddress(std::u16string_view address) {
    return HasPrefixNoCase(address, u"http://") || HasPrefixNoCase(address, u"https://");
}

bool SetOnlineCacheNames(std::u16string_view first, std::u16string_view second) {
    // Both names are checked before either is stored, so a refusal leaves the old pair in place.
    // Files whose paths were set under the old names keep them, and IsLocal then answers false for
    // them.
    if (!IsSafeOnlineName(first) || !IsSafeOnlineName(second))
        return false;
    std::lock_guard<std::mutex> guard(Names().lock);
    Names().first = CxxTString(first);
    Names().second = CxxTString(second);
    return true;
}

void SetOnlineCacheRoot(std::u16string_view root) {
    // The root is stored unchecked; OnlineCacheRoot tests it at each use. An empty one brings back
    // the user's cache folder.
    std::lock_guard<std::mutex> guard(Names().lock);
    Names().root = CxxTString(root);
}

void SetOnlineSitePrefix(std::u16string_view prefix) {
    // Parse copies the prefix once at its start, so a change takes effect with the next index
    // parsed.
    std::lock_guard<std::mutex> guard(Names().lock);
    Names().sitePrefix = CxxTString(prefix);
}

// Each call probes the disk, creating the root folder if need be and making and removing a scratch
// file. The lock is released before that, so slow storage does not hold up other threads. On
// failure the output is empty.
bool OnlineCacheRoot(CxxTString& out) {
    CxxTString root;
    {
        std::lock_guard<std::mutex> guard(Names().lock);
        root = Names().root;
    }
    if (root.empty())
        root = UserCacheFolder();
    out.clear();
    if (root.empty() || root.size() > 1024 || !TakesFiles(CxxFileSpec(root).GetNativePath()))
        return false;
    out = root;
    return true;
}

// Only composes the path; the subfolder itself is not created here. EnsureOnlineCacheFolders does
// that.
bool OnlineCacheFolder(CxxTString& out, std::u16string_view subFolder) {
    out.clear();
    CxxTString base;
    if (!IsSafeOnlineName(subFolder) || !CacheBase(base))
        return false;
    out = Join(base, subFolder);
    return true;
}

bool EnsureOnlineCacheFolders(std::u16string_view subFolder) {
    CxxTString folder;
    if (!OnlineCacheFolder(folder, subFolder))
        return false;
    return CxxFileSpec(folder).CreateFolders(false);
}

bool IsInsideOnlineCache(const CxxFileSpec& path) {
    CxxTString base;
    if (path.IsEmpty() || !CacheBase(base))
        return false;
    std::error_code ec;
    // weakly_canonical resolves links and dots in the part that exists and tidies the rest, so a
    // file that is yet to be downloaded can be tested too.
    fs::path canonicalBase = fs::weakly_canonical(fs::path(CxxFileSpec(base).GetNativePath()), ec);
    if (ec)
        return false;
    fs::path canonicalPath = fs::weakly_canonical(fs::path(path.GetNativePath()), ec);
    if (ec)
        return false;
    // Strictly below the base: the base itself is no file of ours.
    auto b = canonicalBase.begin(), p = canonicalPath.begin();
    // Comparing whole components keeps a sibling with a longer name out: for the base /c/a/b the
    // path /c/a/b/s/x passes, while /c/a/bc/x fails at "bc". A path that runs out first fails as
    // well.
    for (; b != canonicalBase.end(); ++b, ++p) {
        if (p == canonicalPath.end() || *p != *b)
            return false;
        if (b->empty()) // a trailing separator of the base
            break;
    }
    return p != canonicalPath.end() && !p->empty();
}

// --- one file ------------------------------------------------------------------------------

CaaOnlineFile::CaaOnlineFile(const CaaOnlineFile& other)
    : m_name(other.m_name), m_address(other.m_address), m_localPath(other.m_localPath),
      m_downloading(other.m_downloading.load()), m_present(other.m_present.load()) {}

// Atomics have no copy of their own, so each flag is loaded and stored, here and in the copy
// constructor. A new member must be added in both. The fields are copied one after another, not as
// one atomic step.
CaaOnlineFile& CaaOnlineFile::operator=(const CaaOnlineFile& other) {
    if (this != &other) {
        m_name = other.m_name;
        m_address = other.m_address;
        m_localPath = other.m_localPath;
        m_downloading.store(other.m_downloading.load());
        m_present.store(other.m_present.load());
    }
    return *this;
}

// The members are set even when the answer is false for too long a path, so the caller must drop
// the object then. A null address keeps the earlier one.
bool CaaOnlineFile::Set(std::u16string_view folder, const char16_t* address, std::u16string_view name) {
    CxxTString path = Join(folder, name);
    m_localPath.SetPath(path);
    m_name = CxxTString(name);
    if (address)
        m_address = CxxTString(address);
    return path.size() <= CxxFileSpec::kMaxPath;
}

// Does not check the name itself: callers pass it through IsSafeOnlineName first, as a name with
// separators would lead out of the subfolder.
bool CaaOnlineFile::SetInCache(std::u16string_view address, std::u16string_view subFolder,
                               std::u16string_view name) {
    CxxTString folder;
    if (!OnlineCacheFolder(folder, subFolder))
        return false;
    CxxTString a(address);
    return Set(folder, a.c_str(), name);
}

bool CaaOnlineFile::IsLocal() const {
    // Only a regular file that the cache's own folders hold counts: a link planted in the
    // cache, or a folder of it that is one, could stand for anything.
    CxxTString base;
    {
        // Builds the base directly, not through CacheBase, so that merely asking about a file
        // writes no scratch file. UserCacheFolder takes no lock and may be called while this one
        // is held.
        std::lock_guard<std::mutex> guard(Names().lock);
        base = Names().root.empty() ? UserCacheFolder() : Names().root;
        if (!base.empty())
            base = Join(Join(base, Names().first), Names().second);
    }
    if (base.empty() || m_localPath.IsEmpty())
        return false;
    const fs::path root(CxxFileSpec(base).GetNativePath());
    // A purely textual step that touches no disk. A path outside the base gives a result with
    // "..", and the base itself gives "."; the loop refuses both.
    const fs::path relative = fs::path(m_localPath.GetNativePath()).lexically_relative(root);
    const std::size_t parts = static_cast<std::size_t>(std::distance(relative.begin(), relative.end()));
    if (parts == 0)
        return false;
    fs::path at = root;
    std::size_t i = 0;
    for (const fs::path& part : relative) {
        if (part == "." || part == ".." || part.empty())
            return false;
        at /= part;
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0)
            return false;
        // With two parts, such as "Set/a.dat", the first must be a folder (1 < 2) and the second a
        // regular file (2 < 2 fails). lstat does not follow a link at the end of the path, so a
        // link is neither.
        if (++i < parts ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
            return false;
    }
    return true;
}

bool CaaOnlineFile::DownloadNow(const std::atomic<bool>* cancel) {
    if (!IsInsideOnlineCache(m_localPath))
        return false;
    // The download is gathered in memory first, so a failed or cancelled one leaves an existing
    // file untouched.
    CxxMemFile mem;
    if (!DownloadToMemFile(mem, m_address, cancel, kOnlineFileMaxBytes))
        return false;
    // Catches a request that came after the last byte arrived but before anything is written.
    if (cancel && cancel->load())
        return false;
    return m_localPath.CreateFolders(true) && mem.SaveToFile(m_localPath);
}

// Writes nothing to disk; the caller decides through SaveText whether the text is kept.
bool CaaOnlineFile::DownloadText(CxxTStringStream& out, const std::atomic<bool>* cancel) const {
    CxxMemFile mem;
    if (!DownloadToMemFile(mem, m_address, cancel, kOnlineIndexMaxBytes))
        return false;
    return IndexBytesToStream(out,
                              std::string_view(reinterpret_cast<const char*>(mem.GetData()), mem.GetSize()));
}

bool CaaOnlineFile::SaveText(CxxTStringStream& in) const {
    if (!IsInsideOnlineCache(m_localPath))
        return false;
    return m_localPath.CreateFolders(true) && WriteTextFileUtf8(in, m_localPath);
}

void CaaOnlineFile::RemoveLocal() const {
    // This test follows links, so one that leads out of the cache is left alone. For one that
    // passes, fs::remove takes the link and not its target.
    if (!IsInsideOnlineCache(m_localPath))
        return;
    std::error_code ec;
    fs::path native(m_localPath.GetNativePath());
    // A folder that happens to carry a file's name is not ours to delete.
    if (fs::is_directory(fs::symlink_status(native, ec)))
        return;
    fs::remove(native, ec);
}

// Each file is tried on its own, and failures are not reported. The list keeps its entries; only
// the copies on disk go.
void CaaOnlineFileV::DeleteLocalFiles() const {
    for (const CaaOnlineFile& file : *this)
        file.RemoveLocal();
}

// --- the index -----------------------------------------------------------------------------

void CaaOnlineIndex::Clear() {
    // With -1, GetFolderRange covers all files. The signature, version and title are not cleared
    // here, so the title counts only after a successful Parse.
    m_currentFolder = -1;
    m_files.clear();
    m_folders.clear();
}

// Ranges are half-open. Files listed before the first folder line belong to the root; without
// folders this range is empty and GetFolderRange supplies all files instead.
std::pair<int, int> CaaOnlineIndex::GetRootRange() const {
    if (m_folders.empty())
        return {0, 0};
    return {0, m_folders.front().m_firstFile};
}

std::pair<int, int> CaaOnlineIndex::GetFolderRange(int folder) const {
    const int fileCount = static_cast<int>(m_files.size());
    if (folder < 0 || folder >= static_cast<int>(m_folders.size()))
        return {0, fileCount};
    // A folder ends where the next begins, and the last one at the end of the list. With 10 files
    // and folders starting at 3 and 7, the root is {0, 3}, folder 0 is {3, 7} and folder 1 is {7,
    // 10}.
    int end = folder + 1 < static_cast<int>(m_folders.size()) ? m_folders[folder + 1].m_firstFile : fileCount;
    return {m_folders[folder].m_firstFile, end};
}

// The same title means the same edition, whose samples stay valid and need not be fetched again.
void CaaOnlineIndex::ClearFilesIfRetitled(const CaaOnlineIndex& fresh, const CaaOnlineIndex& old) {
    if (fresh.m_title == old.m_title)
        return;
    fresh.m_files.DeleteLocalFiles();
    old.m_files.DeleteLocalFiles();
}

bool CaaOnlineIndex::Parse(CxxTStringStream& text, const char16_t* address, std::u16string_view subFolder) {
    CxxTString base;
    if (address) {
        base = address;
        // The base keeps everything up to the last slash: "site/dir/index.txt" becomes
        // "site/dir/", ready for a relative name to be appended.
        std::size_t slash = base.rfind(u'/');
        if (slash != CxxTString::npos)
            base.resize(slash + 1);
    }
    Clear();
    // Rewinding lets one stream be parsed more than once, as GetIndex does for its own index and
    // the caller's. The end-of-file state left by the last read must be cleared before seeking.
    text.clear();
    text.seekg(0);

    if (!ReadWideLine(text, m_signature) || !ReadWideLine(text, m_version) || !ReadWideLine(text, m_title))
        return false;
    m_signature.Trim();
    m_version.Trim();
    m_title.Trim();
    // A byte-order mark that survived decoding is no part of the signature.
    if (!m_signature.empty() && m_signature.front() == u'\uFEFF')
        m_signature.erase(0, 1);
    // The signature is compared without regard to case, the version exactly. Failing here leaves
    // the file and folder lists empty.
    if (!m_signature.EqualsNoCase(u"uPEXIndex") && !m_signature.EqualsNoCase(u"VexloraIndex"))
        return false;
    if (m_version != u"1.00" && m_version != u"1.01")
        return false;

    CxxTString cacheFolder;
    if (!OnlineCacheFolder(cacheFolder, subFolder))
        return false;
    CxxTString sitePrefix;
    {
        std::lock_guard<std::mutex> guard(Names().lock);
        sitePrefix = Names().sitePrefix;
    }

    // Files before the first folder line are stored directly in the subfolder's cache folder.
    CxxTString localFolder = cacheFolder;
    try {
        CxxTString line;
        while (ReadWideLine(text, line)) {
            line.Trim();
            // Text after a NUL is nobody's: the line is bad, the next one is read.
            if (line.empty() || line.find(u'\0') != CxxTString::npos)
                continue;
            // An "@" line sets the base for the relative addresses after it, until the next such
            // line. One that contains the site prefix leaves the base alone and goes on to the
            // tests below.
            if (line.front() == u'@' && (sitePrefix.empty() || !line.Contains(sitePrefix))) {
                base = CxxTString(line.substr(1));
                base.Trim();
                continue;
            }
            // Lines starting with ";" never name a file. Field 0 is the empty text before the
            // first semicolon, so ";FOLDER;Set" has its keyword in field 1 and its name in field
            // 2. The current file count marks where the folder begins: after 4 files it starts at
            // 4. With an unsafe name the line is ignored, and the files after it stay in the
            // folder before.
            if (line.front() == u';') {
                CxxTString keyword, name;
                if (line.GetTrimmedField(keyword, u';', 1) && keyword.EqualsNoCase(u"FOLDER") &&
                    line.GetTrimmedField(name, u';', 2) && IsSafeOnlineName(name)) {
                    m_folders.push_back({name, static_cast<std::int32_t>(m_files.size())});
                    localFolder = Join(cacheFolder, name);
                }
                continue;
            }
            CxxTString name, fileAddress;
            if (!line.GetTrimmedField(name, u',', 0) || !line.GetTrimmedField(fileAddress, u',', 1))
                continue;
            if (!IsSafeOnlineName(name))
                continue;
            // An address starting with "@" is relative: with the base "site/dir/", "@x/a.dat"
            // becomes "site/dir/x/a.dat". Others are taken as they stand.
            if (!fileAddress.empty() && fileAddress.front() == u'@') {
                CxxTString rest(fileAddress.substr(1));
                rest.Trim();
                fileAddress = base + rest;
            }
            CaaOnlineFile file;
            // An entry whose local path is too long is skipped and the rest of the index is still
            // read.
            if (!file.Set(localFolder, fileAddress.c_str(), name))
                continue;
            m_files.push_back(file);
        }
    } catch (...) {
        // The lists may already hold some entries at this point, so an index whose Parse answered
        // false is not to be used.
        return false;
    }
    return true;
}

// --- the index's local copy ----------------------------------------------------------------

bool ReadOnlineIndexText(CxxTStringStream& out, const CxxFileSpec& file) {
    CxxStringStream bytes;
    return ReadFileToNarrowStream(bytes, file) && IndexBytesToStream(out, bytes.str());
}

bool LocalOnlineIndexPath(CxxFileSpec& out, std::u16string_view address, std::u16string_view subFolder,
                          std::u16string_view indexName) {
    // The path is handed out even when the answer is false because no copy exists yet. Only an
    // unsafe name or an unusable cache leaves it empty.
    CaaOnlineFile file;
    out.Clear();
    if (!IsSafeOnlineName(indexName) || !file.SetInCache(address, subFolder, indexName))
        return false;
    out = file.m_localPath;
    return file.IsLocal();
}

bool DownloadOnlineIndex(CxxTStringStream& out, CxxFileSpec& localCopy, std::u16string_view address,
                         std::u16string_view subFolder, std::u16string_view indexName,
                         const std::atomic<bool>* cancel) {
    CaaOnlineFile file;
    localCopy.Clear();
    // The folders are made before the network is used, so an unusable cache fails without a
    // download. localCopy only names the place; SaveOnlineIndexCopy does the writing.
    if (!IsSafeOnlineName(indexName) || !EnsureOnlineCacheFolders(subFolder) ||
        !file.SetInCache(address, subFolder, indexName))
        return false;
    localCopy = file.m_localPath;
    return file.DownloadText(out, cancel);
}

namespace {

// The note beside the index copy that names where the copy came from.
bool SourceNote(CaaOnlineFile& note, std::u16string_view subFolder, std::u16string_view indexName) {
    // An index "a.txt" has the note "a.txt.from". The longer name is checked again because the
    // suffix can take it past the length limit. The address is empty, as a note is never
    // downloaded.
    const CxxTString name = CxxTString(indexName) + u".from";
    return IsSafeOnlineName(indexName) && IsSafeOnlineName(name) && note.SetInCache(u"", subFolder, name);
}

} // namespace

bool SaveOnlineIndexCopy(CxxTStringStream& in, CxxFileSpec& localCopy, std::u16string_view address,
                         std::u16string_view subFolder, std::u16string_view indexName) {
    CaaOnlineFile file;
    localCopy.Clear();
    if (!IsSafeOnlineName(indexName) || !EnsureOnlineCacheFolders(subFolder) ||
        !file.SetInCache(address, subFolder, indexName))
        return false;
    localCopy = file.m_localPath;
    if (!file.SaveText(in))
        return false;
    // Written after the copy, so a copy that could not be saved leaves the earlier note as it was.
    // If the note cannot be written, an older one is removed, as it could name the other address.
    CaaOnlineFile note;
    if (SourceNote(note, subFolder, indexName)) {
        CxxTStringStream text;
        text.str(CxxTString(address) + u"\n");
        // Without the note the copy still reads, against the first address as before.
        if (!note.SaveText(text))
            note.RemoveLocal();
    }
    return true;
}

bool ReadOnlineIndexSource(CxxTString& out, std::u16string_view subFolder, std::u16string_view indexName) {
    out.clear();
    CaaOnlineFile note;
    CxxTStringStream text;
    CxxTString line;
    // The note must be a regular file inside the cache, and its first line an http or https
    // address. Otherwise the output stays empty and callers fall back to the first address.
    if (!SourceNote(note, subFolder, indexName) || !note.IsLocal() ||
        !ReadOnlineIndexText(text, note.m_localPath) || !ReadWideLine(text, line))
        return false;
    line.Trim();
    if (!IsWebAddress(line))
        return false;
    out = line;
    return true;
}

void RemoveOnlineIndexSource(std::u16string_view subFolder, std::u16string_view indexName) {
    // Leaves the index copy in place; CleanOnlineCache removes that separately.
    CaaOnlineFile note;
    if (SourceNote(note, subFolder, indexName))
        note.RemoveLocal();
}
