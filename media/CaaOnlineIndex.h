// The online sample index: a plain-text list of sample files on a web server, grouped in
// folders, with the per-user cache that keeps the index and the downloaded samples.
//
// Index text (UTF-8, any line ends):
//     uPEXIndex            signature (or VexloraIndex), without regard to case
//     1.01                 version, "1.00" or "1.01"
//     Autumn edition       title; a new title means new samples, so the cache is emptied
//     @https://host/dir/   base for relative addresses
//     ;FOLDER;Motion       a folder: the files after it belong to it
//     ramp,@ramp-data      a file: name, address ('@' = relative to the base)
//
// The index comes from the web, so nothing in it is trusted to name a path: a file or
// folder name becomes part of a local path only when it is one plain path component, and
// nothing is written or deleted outside the cache folder whatever the names resolve to.
#pragma once

#include "core/CxxFileSpec.h"
#include "core/CxxTString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Largest index text and sample file we accept from the server.
constexpr std::uint64_t kOnlineIndexMaxBytes = 1u << 20;
constexpr std::uint64_t kOnlineFileMaxBytes = 64u << 20;

class CaaOnlineFile {
public:
    CaaOnlineFile() = default;
    // The flags are shared with the download worker, hence atomics; copies take a snapshot.
    CaaOnlineFile(const CaaOnlineFile& other);
    CaaOnlineFile& operator=(const CaaOnlineFile& other);
    virtual ~CaaOnlineFile() = default;

    // Local path := folder + separator + name; the address is kept when none is given.
    // False when the path does not fit (it is then cut at the path limit, so callers that
    // take names from outside drop such an entry).
    bool Set(std::u16string_view folder, const char16_t* address, std::u16string_view name);
    // As Set, in the cache folder of the index's sub-folder; false without a cache.
    bool SetInCache(std::u16string_view address, std::u16string_view subFolder, std::u16string_view name);

    // The local copy exists (a file, not a folder).
    bool IsLocal() const;
    // Fetches the address and writes it to the local path; a partial download never
    // reaches the local path. Only web addresses are fetched and only into the cache.
    bool DownloadNow(const std::atomic<bool>* cancel);
    bool EnsureLocal(const std::atomic<bool>* cancel) { return IsLocal() || DownloadNow(cancel); }
    // The address as UTF-8 text (the index itself), at most kOnlineIndexMaxBytes.
    bool DownloadText(CxxTStringStream& out, const std::atomic<bool>* cancel) const;
    // Writes the stream as UTF-8 to the local path (inside the cache only).
    bool SaveText(CxxTStringStream& in) const;
    // Deletes the local copy when it lies inside the cache; a missing file is no error.
    void RemoveLocal() const;

    CxxTString m_name;
    CxxTString m_address;
    CxxFileSpec m_localPath;
    std::atomic<bool> m_downloading{false};
    std::atomic<bool> m_present{false};
};

class CaaOnlineFileV : public std::vector<CaaOnlineFile> {
public:
    using std::vector<CaaOnlineFile>::vector;
    void DeleteLocalFiles() const;
};

struct CaaOnlineFolder {
    CxxTString m_name;
    std::int32_t m_firstFile = 0;
};

using CaaOnlineFolderV = std::vector<CaaOnlineFolder>;

class CaaOnlineIndex {
public:
    // Parses the whole stream (rewound first). `address` is where the text came from (none
    // for no relative base); `subFolder` chooses the cache folder. False for a foreign or
    // unknown-version text, or without a cache; entries read so far stay.
    bool Parse(CxxTStringStream& text, const char16_t* address, std::u16string_view subFolder);
    void Clear();

    // [first, end) of the files before the first folder line; (0, 0) without folders.
    std::pair<int, int> GetRootRange() const;
    // [first, end) of a folder's files; every file for -1 or a folder that does not exist.
    std::pair<int, int> GetFolderRange(int folder) const;

    // When the titles differ, the samples of both editions are deleted from the cache.
    static void ClearFilesIfRetitled(const CaaOnlineIndex& fresh, const CaaOnlineIndex& old);

    CxxTString m_signature;
    CxxTString m_version;
    CxxTString m_title;
    CaaOnlineFileV m_files;
    CaaOnlineFolderV m_folders;
    int m_currentFolder = -1;
};

// --- the cache -----------------------------------------------------------------------------

// The two folder levels below the cache root ("Tallowmere", "uPEXOnline" unless set). Names
// that are not plain path components are refused (false, nothing changes).
bool SetOnlineCacheNames(std::u16string_view first, std::u16string_view second);
// Overrides the cache root (the per-user cache folder, $XDG_CACHE_HOME or ~/.cache);
// empty goes back to it.
void SetOnlineCacheRoot(std::u16string_view root);
// The root, when one exists and takes files.
bool OnlineCacheRoot(CxxTString& out);
// root/first/second/subFolder; false without a root or for an unusable sub-folder name.
bool OnlineCacheFolder(CxxTString& out, std::u16string_view subFolder);
bool EnsureOnlineCacheFolders(std::u16string_view subFolder);
// True when the path, with every link and "..", resolves to a place inside root/first/second.
bool IsInsideOnlineCache(const CxxFileSpec& path);
// The longest file name the file systems take, in bytes of its UTF-8 form.
constexpr std::size_t kMaxOnlineNameBytes = 255;
// One plain path component: not empty, not "." or "..", no '/', '\\', ':' or control
// characters, at most kMaxOnlineNameBytes in UTF-8.
bool IsSafeOnlineName(std::u16string_view name);
// http:// or https:// (without regard to case).
bool IsWebAddress(std::u16string_view address);

// The part of a base line ("@...") that marks the maker's own site; such a line is no base.
void SetOnlineSitePrefix(std::u16string_view prefix);

// Reads an index text from a file (the cached copy) as the web's is read: UTF-8, and a
// line that holds a NUL is read as an empty line.
bool ReadOnlineIndexText(CxxTStringStream& out, const CxxFileSpec& file);
bool LocalOnlineIndexPath(CxxFileSpec& out, std::u16string_view address, std::u16string_view subFolder,
                          std::u16string_view indexName);
bool DownloadOnlineIndex(CxxTStringStream& out, CxxFileSpec& localCopy, std::u16string_view address,
                         std::u16string_view subFolder, std::u16string_view indexName,
                         const std::atomic<bool>* cancel);
// Keeps the copy, and beside it the address it came from: relative entries of an index
// fetched from the second address must resolve against that one when the copy is read back.
bool SaveOnlineIndexCopy(CxxTStringStream& in, CxxFileSpec& localCopy, std::u16string_view address,
                         std::u16string_view subFolder, std::u16string_view indexName);
// The web address the cached copy came from; false when none is kept (a copy of an older
// version, or a note that names no web address).
bool ReadOnlineIndexSource(CxxTString& out, std::u16string_view subFolder, std::u16string_view indexName);
// Deletes the note of ReadOnlineIndexSource.
void RemoveOnlineIndexSource(std::u16string_view subFolder, std::u16string_view indexName);
