// The program's file name: a path of at most 1023 UTF-16 units with a cached display name,
// and the folders it is resolved against (the program data folder, the user's documents).
// Paths keep the separators they were given (stored paths keep their backslashes); the
// file system sees them through ToNativePath, which also finds names in any letter case.
//
// CxxFileSpecVector is a list of them, filled by walks of a folder tree.
#pragma once

#include "core/CxxTString.h"

#include <cstdint>
#include <string>
#include <vector>

class CxxArchive;
class CxxDynamic;

class CxxFileSpec {
public:
    static constexpr std::size_t kMaxPath = 1023;

    CxxFileSpec() = default;
    explicit CxxFileSpec(std::u16string_view path) { SetPath(path); }
    CxxFileSpec(const CxxFileSpec&) = default;
    CxxFileSpec& operator=(const CxxFileSpec&) = default;
    CxxFileSpec(CxxFileSpec&&) noexcept = default;
    CxxFileSpec& operator=(CxxFileSpec&&) noexcept = default;
    virtual ~CxxFileSpec() = default;

    // Class header, then the path; the display name is not stored.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void ConstructEmpty();
    void Clear() { SetPath(u""); }
    bool IsEmpty() const { return m_path.empty(); }
    void GetPath(CxxTString& out) const { out = m_path; }
    const CxxTString& GetPath() const { return m_path; }
    // Cut at 1023 units (never between the halves of a surrogate pair).
    void SetPath(std::u16string_view path);
    // The native form the file system uses.
    std::string GetNativePath() const;

    // Path = program data folder + the text of a message (a file the program ships).
    void SetFromMessage(UINT id);
    // Path = program data folder + the stored relative path, normalised. A path that would
    // leave the data folder (a stored "..\..\x") is refused: the path is emptied and the
    // result is false.
    bool MakeAbsolute();
    // Removes a leading program data folder (compared without regard to case, character
    // width or the kind of separator).
    void MakeRelative();
    // Path = the user's documents folder, a separator and the text of a message; false
    // (path empty) when the user has no documents folder.
    bool SetMyDocumentsPath(UINT id);
    // The path after the first occurrence of the base's path, without a leading separator;
    // the whole path when the base does not occur in it.
    void GetRelativePath(const CxxFileSpec& base, CxxTString& out) const;

    bool IsFolder() const;
    // An existing file that is not a folder.
    bool Exists() const;

    // The name as a file manager shows it (the cached one when valid).
    void GetDisplayName(CxxTString& out) const;
    void UpdateDisplayName();

    // Makes the missing folders of the path: with parentsOnly, those that hold it (the
    // path names a file); else the path's own folder chain too. True when they exist.
    bool CreateFolders(bool parentsOnly) const;

    // Error boxes about the file; each returns false so callers can report and fail at once.
    bool ReportReadError() const;
    bool ReportWriteError() const;
    bool ReportReadErrorWithDetail(const CxxTString& detail) const;

    // The program data folder (with a trailing separator), computed at first use from the
    // program's location. The driver library and tests set their own.
    static CxxTString GetProgramDataFolder();
    static void SetProgramDataFolder(std::u16string_view folder);

    bool operator==(const CxxFileSpec& other) const { return m_path == other.m_path; }

private:
    CxxTString m_path;
    CxxTString m_displayName;
    bool m_displayValid = false;
};

class CxxFileSpecVector : public std::vector<CxxFileSpec> {
public:
    using std::vector<CxxFileSpec>::vector;
    CxxFileSpecVector() = default;
    virtual ~CxxFileSpecVector() = default;

    // Checked: an index outside raises std::out_of_range("invalid vector<T> subscript").
    CxxFileSpec& operator[](std::size_t index);
    const CxxFileSpec& operator[](std::size_t index) const;

    // Appends the folders and/or files of a folder ("." and ".." never), descending into
    // every subfolder when `recurse` is set; a folder comes before its contents. Entries
    // of one folder come in name order, so lists are the same on every machine.
    void FindFiles(const CxxFileSpec& folder, bool includeFolders, bool includeFiles, bool recurse);
    // The same with a wildcard pattern ('*' and '?', without regard to case; "*.*" matches
    // every name); subfolders are entered only when their names match it.
    void FindFiles(const CxxFileSpec& folder, std::u16string_view pattern, bool includeFolders,
                   bool includeFiles, bool recurse);
    // Every file below the folder.
    void FindAllFiles(const CxxFileSpec& folder);
    // The shared libraries of the folder ("*.so").
    void FindDllFiles(const CxxFileSpec& folder);
    // The files of one folder that match a pattern such as "*.csv".
    void AddMatchingFiles(const CxxFileSpec& folder, std::u16string_view pattern);

    // Ascending by display name, without regard to case.
    void SortByDisplayName();
    void UpdateDisplayNames();
    // The first entry whose path relative to `base` equals `text` (without regard to case
    // or the kind of separator); -1 when none.
    int FindRelative(const CxxFileSpec& base, std::u16string_view text) const;
};

// Program data folder + name, cut at 1023 units.
void ProgramDataPath(std::u16string_view name, CxxTString& out);

// A text for a buffer of n characters: unchanged when shorter than n - 1; else its last
// n - 1 characters, the first three of them replaced by "..." when n is above 16.
void ShortenPath(CxxTString& out, std::u16string_view text, std::size_t n);

// Wildcard match of a file name ('*', '?'), without regard to case; "*.*" matches all.
bool MatchesFilePattern(std::u16string_view name, std::u16string_view pattern);

// --- folder walks -------------------------------------------------------------------------

struct CxxWalkState {
    CxxTString folder;  // the folder being searched
    CxxTString pattern; // e.g. "*.*"
    // The entry found.
    bool isFolder = false;
    bool isRealSubfolder = false; // a folder other than "." and ".."
    CxxTString name;
    CxxTString fullPath;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // seconds since 1970
    // The caller's parameters.
    void* user = nullptr;
    // Folders on the way down (device and inode), so that a link back up ends the descent.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> trail;
};

using CxxWalkCallback = void (*)(CxxWalkState& state);

// Calls the callback for each entry of state.folder that matches state.pattern.
void WalkFolder(CxxWalkState& state, CxxWalkCallback callback);
// For a real subfolder: walks it with the same pattern and callback, then restores the folder.
void WalkSubfolder(CxxWalkState& state, CxxWalkCallback callback);
