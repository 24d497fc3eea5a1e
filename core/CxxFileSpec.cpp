/*
 * Holds a path as UTF-16 text and turns folder trees into lists of such paths. Editing works on
 * the stored text alone, while calls that touch the disk convert it to native form at the moment
 * of use. Stored relative paths are tied to the program data folder, a process-wide value behind a
 * mutex that is computed at first use unless it was set beforehand. Searches pass one CxxWalkState
 * down the tree: WalkFolder fills it for an entry, the callback records the entry and may call
 * WalkSubfolder, which re-enters WalkFolder with the same state.
 */
#include "core/CxxFileSpec.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxGlobal.h"
#include "platform/system/CFile.h"
#include "platform/system/Paths.h"
#include "platform/system/Utf.h"
#include "resources/resource.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>

namespace {

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

// Case, character width and the kind of separator do not tell two paths apart.
char16_t PathKey(char16_t c) {
    // Width is folded first so that the later steps see plain ASCII: the full-width backslash
    // U+FF3C becomes 0x5C and then '/', and full-width 'A' (U+FF21) becomes 0x41 and then 'a'.
    if (c >= 0xFF01 && c <= 0xFF5E) // full-width ASCII
        c = static_cast<char16_t>(c - 0xFF01 + 0x21);
    if (c == u'\\')
        return u'/';
    return CxxToLower(c);
}

// PathKey maps one unit to one unit, so texts of different length can never be equal and the size
// test settles them at once.
bool SamePathText(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (PathKey(a[i]) != PathKey(b[i]))
            return false;
    return true;
}

// Gives the number of units to keep. With a limit of 1023 and a high surrogate at index 1022, the
// answer is 1022, so the pair is dropped whole instead of leaving half of it at the end.
std::size_t CutLength(std::u16string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text.size();
    std::size_t cut = limit;
    if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
        --cut;
    return cut;
}

struct DataFolder {
    std::mutex lock;
    // Kept apart from the text so that a folder deliberately set to empty still counts as known
    // and is not computed again.
    bool known = false;
    CxxTString folder;
};

DataFolder& Data() {
    static DataFolder data;
    return data;
}

// The folder that holds a path: the text before its last separator ("/" for a top-level
// name, empty for a bare name, which lives in the current folder).
std::u16string ParentOf(std::u16string_view path) {
    std::size_t cut = path.find_last_of(u"/\\");
    if (cut == std::u16string_view::npos)
        return {};
    // The parent of "/" is "/" itself; CreateFolders compares parent and path to notice this and
    // end its recursion.
    if (cut == 0)
        return std::u16string(path.substr(0, 1));
    return std::u16string(path.substr(0, cut));
}

std::u16string WithoutTrailingSeparators(std::u16string_view path) {
    std::size_t end = path.size();
    // Stopping at one character keeps the root: "/a//" becomes "/a", but "///" becomes "/" and not
    // an empty path, which would mean the current folder.
    while (end > 1 && IsSeparator(path[end - 1]))
        --end;
    return std::u16string(path.substr(0, end));
}

CxxTString JoinPath(const CxxTString& folder, const CxxTString& name) {
    // An empty folder means the current one; putting a separator before the name here would move
    // it to the root.
    if (folder.empty())
        return name;
    return IsSeparator(folder.back()) ? folder + name : folder + u"/" + name;
}

bool StatNative(const std::string& native, struct stat& st) {
    return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

// A mismatch after a '*' lets that star swallow one more character and tries again. For "a.so.so"
// against "*.so" the first ".so" uses up the pattern with text left over, so the star grows until
// it covers "a.so" and the second ".so" ends both together. A later star replaces the backtrack
// point, as the earlier one need not grow any more.
bool MatchFrom(std::u16string_view name, std::u16string_view pattern) {
    // Iterative glob with one backtrack point for the last '*'.
    std::size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || CxxToLower(pattern[p]) == CxxToLower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern must be able to match nothing: "ab*"
    // accepts "ab", while "ab?" does not.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// Reaches FindCallback through CxxWalkState::user. It lives on the stack of FindFiles, so the
// pointer is good for the duration of that walk.
struct FindParams {
    CxxFileSpecVector* target;
    bool folders;
    bool files;
    bool recurse;
};

void FindCallback(CxxWalkState& state) {
    auto* params = static_cast<FindParams*>(state.user);
    // "." and ".." are folders but not real subfolders, so they fail both tests. An entry that
    // could not be examined, such as a dangling link, has isFolder false and is listed as a file.
    if ((state.isRealSubfolder && params->folders) || (!state.isFolder && params->files)) {
        try {
            params->target->emplace_back(state.fullPath);
        } catch (const std::bad_alloc&) {
            // The entry is skipped; the walk goes on.
        }
    }
    // Descending does not depend on whether folders are being listed. It has to come last, because
    // the nested walk overwrites the entry fields of the shared state.
    if (state.isRealSubfolder && params->recurse)
        WalkSubfolder(state, FindCallback);
}

} // namespace

CxxDynamic& CxxFileSpec::Creator() {
    return CxxDynamicCreator<CxxFileSpec>::Instance("CxxFileSpec");
}

void CxxFileSpec::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_path);
    // Exchange writes straight into m_path and so bypasses the cut in SetPath; the length limit is
    // applied again here for loaded text.
    if (ar.IsLoading())
        m_path.resize(CutLength(m_path, kMaxPath));
}

void CxxFileSpec::ConstructEmpty() {
    m_path.clear();
    m_displayName.clear();
    m_displayValid = false;
}

void CxxFileSpec::SetPath(std::u16string_view path) {
    m_path.assign(path.substr(0, CutLength(path, kMaxPath)));
    m_displayValid = false;
}

std::string CxxFileSpec::GetNativePath() const {
    return ToNativePath(m_path);
}

CxxTString CxxFileSpec::GetProgramDataFolder() {
    DataFolder& d = Data();
    // The lock is held while the folder is computed, so a second thread waits for the result. The
    // folder is returned by value, which leaves the caller's copy untouched by a later
    // SetProgramDataFolder.
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.known) {
        d.folder = ::GetProgramDataFolder();
        d.known = true;
    }
    return d.folder;
}

void CxxFileSpec::SetProgramDataFolder(std::u16string_view folder) {
    DataFolder& d = Data();
    std::lock_guard<std::mutex> guard(d.lock);
    d.folder = CxxTString(folder);
    // Callers append relative paths by plain concatenation and MakeRelative compares whole
    // prefixes, so a folder that is not empty must end in a separator.
    if (!d.folder.empty() && !IsSeparator(d.folder.back()))
        d.folder += u'/';
    d.known = true;
}

void CxxFileSpec::SetFromMessage(UINT id) {
    SetPath(GetProgramDataFolder() + CxxMessages().GetText(id));
}

// Meant to run once on a stored path: with the data folder "/data/", "x" becomes "/data/x", and a
// second call would treat that as relative too and give "/data/data/x".
bool CxxFileSpec::MakeAbsolute() {
    const CxxTString folder = GetProgramDataFolder();
    // Stored paths are relative to the data folder whatever they begin with; they keep
    // the kind of separator they were written with.
    std::u16string_view stored = m_path;
    while (!stored.empty() && IsSeparator(stored.front()))
        stored.remove_prefix(1);
    // One backslash anywhere decides for backslashes in the whole relative part, so a path of
    // mixed separators comes out uniform.
    char16_t separator = stored.find(u'\\') != std::u16string_view::npos ? u'\\' : u'/';
    std::u16string relative = NormalizePathLexically(stored, separator);
    // Only a leading ".." survives normalisation, and it would climb out of the folder.
    bool leaves = relative.rfind(u"..", 0) == 0 && (relative.size() == 2 || IsSeparator(relative[2]));
    // The test on the third character tells "..\x", which is refused, from a name such as "..x",
    // which merely begins with two dots and is kept.
    if (leaves) {
        SetPath(u"");
        return false;
    }
    SetPath(folder + relative);
    return true;
}

void CxxFileSpec::MakeRelative() {
    const CxxTString folder = GetProgramDataFolder();
    if (folder.empty() || m_path.size() < folder.size())
        return;
    // The folder's own trailing separator takes part in the comparison, so "/data2/a" is not taken
    // to lie in "/data/", whereas "\DATA\a" becomes "a".
    if (SamePathText(std::u16string_view(m_path).substr(0, folder.size()), folder))
        SetPath(std::u16string_view(m_path).substr(folder.size()));
}

bool CxxFileSpec::SetMyDocumentsPath(UINT id) {
    std::u16string documents;
    if (!GetDocumentsFolder(documents) || documents.empty()) {
        SetPath(u"");
        return false;
    }
    if (!IsSeparator(documents.back()))
        documents += u'/';
    SetPath(documents + CxxMessages().GetText(id));
    return true;
}

// Looks for the base at each position, not just at the start, and treats '/' and '\' as equal but
// letter case as significant. With base "lib/a", the path "/opt/lib\a\b.txt" gives "b.txt".
void CxxFileSpec::GetRelativePath(const CxxFileSpec& base, CxxTString& out) const {
    // Set up front as the answer for an empty base, a base longer than the path and a base that is
    // not found.
    out = m_path;
    const CxxTString& b = base.m_path;
    if (b.empty() || b.size() > m_path.size())
        return;
    for (std::size_t at = 0; at + b.size() <= m_path.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; same && i < b.size(); ++i) {
            char16_t x = m_path[at + i], y = b[i];
            same = x == y || (IsSeparator(x) && IsSeparator(y));
        }
        if (same) {
            std::u16string_view rest = std::u16string_view(m_path).substr(at + b.size());
            if (!rest.empty() && IsSeparator(rest.front()))
                rest.remove_prefix(1);
            out = CxxTString(rest);
            return;
        }
    }
}

// stat follows links, so a link to a folder counts as a folder. A missing path and one that cannot
// be examined both answer false, here and in Exists.
bool CxxFileSpec::IsFolder() const {
    struct stat st {};
    return StatNative(GetNativePath(), st) && S_ISDIR(st.st_mode);
}

bool CxxFileSpec::Exists() const {
    struct stat st {};
    return StatNative(GetNativePath(), st) && !S_ISDIR(st.st_mode);
}

void CxxFileSpec::GetDisplayName(CxxTString& out) const {
    if (m_displayValid)
        out = m_displayName;
    else
        out = GetDisplayNameOfPath(m_path);
}

void CxxFileSpec::UpdateDisplayName() {
    // The flag must be cleared first, or GetDisplayName would hand back the old cached name and
    // the refresh would change nothing.
    m_displayValid = false;
    CxxTString name;
    GetDisplayName(name);
    m_displayName = name;
    m_displayValid = true;
}

// Works upwards until it meets an existing folder, then creates the missing ones on the way back.
// For "/data/a/b" with only "/data" present, it makes "/data/a" and then "/data/a/b". Folders
// already made stay in place when a later one fails.
bool CxxFileSpec::CreateFolders(bool parentsOnly) const {
    std::u16string path = WithoutTrailingSeparators(m_path);
    if (parentsOnly) {
        if (path.empty())
            return false;
        std::u16string parent = ParentOf(path);
        if (parent.empty()) // a bare name: it lives in the current folder
            return true;
        if (parent == path)
            return false;
        return CxxFileSpec(parent).CreateFolders(false);
    }
    if (path.empty())
        return false;
    CxxFileSpec self(path);
    if (self.IsFolder())
        return true;
    std::u16string parent = ParentOf(path);
    if (parent == path)
        return false;
    if (!parent.empty() && !CxxFileSpec(parent).CreateFolders(false))
        return false;
    std::string native = self.GetNativePath();
    // Another process may create the folder after the check above, which is still success; EEXIST
    // is also reported when a plain file has the name, hence the second IsFolder. errno is tested
    // before that call, as its stat may change it.
    return ::mkdir(native.c_str(), 0777) == 0 || (errno == EEXIST && self.IsFolder());
}

bool CxxFileSpec::ReportReadError() const {
    CxxTString shown;
    // Keeps the end of a long path, where the file name is, within 254 characters.
    ShortenPath(shown, m_path, 255);
    return CxxGlobal::ErrorBoxById(IDS_COULD_NOT_READ_FILE, shown);
}

bool CxxFileSpec::ReportWriteError() const {
    CxxTString shown;
    ShortenPath(shown, m_path, 255);
    return CxxGlobal::ErrorBoxById(IDS_COULD_NOT_WRITE_FILE, shown);
}

bool CxxFileSpec::ReportReadErrorWithDetail(const CxxTString& detail) const {
    if (detail.empty())
        return ReportReadError();
    CxxTString shown;
    ShortenPath(shown, m_path, 255);
    CxxTString message = CxxFormat(CxxMessages().GetText(IDS_COULD_NOT_READ_FILE).c_str(), shown);
    // The path and the detail go in as arguments and not as the format, so percent signs in them
    // are shown literally.
    return CxxGlobal::ErrorBox(u"%s\n%s", detail, message);
}

// --- CxxFileSpecVector ----------------------------------------------------------------------

CxxFileSpec& CxxFileSpecVector::operator[](std::size_t index) {
    if (index >= size())
        throw std::out_of_range("invalid vector<T> subscript");
    // Goes through data(), because subscripting *this would call this operator again without end.
    return data()[index];
}

const CxxFileSpec& CxxFileSpecVector::operator[](std::size_t index) const {
    if (index >= size())
        throw std::out_of_range("invalid vector<T> subscript");
    return data()[index];
}

void CxxFileSpecVector::FindFiles(const CxxFileSpec& folder, bool includeFolders, bool includeFiles,
                                  bool recurse) {
    FindFiles(folder, u"*.*", includeFolders, includeFiles, recurse);
}

void CxxFileSpecVector::FindFiles(const CxxFileSpec& folder, std::u16string_view pattern, bool includeFolders,
                                  bool includeFiles, bool recurse) {
    FindParams params{this, includeFolders, includeFiles, recurse};
    CxxWalkState state;
    // An empty path stays empty: the current folder is walked and the entries found get bare
    // names.
    state.folder = WithoutTrailingSeparators(folder.GetPath());
    state.pattern = CxxTString(pattern);
    state.user = &params;
    WalkFolder(state, FindCallback);
}

void CxxFileSpecVector::FindAllFiles(const CxxFileSpec& folder) {
    FindFiles(folder, false, true, true);
}

void CxxFileSpecVector::FindDllFiles(const CxxFileSpec& folder) {
    FindFiles(folder, u"*.so", false, true, true);
}

void CxxFileSpecVector::AddMatchingFiles(const CxxFileSpec& folder, std::u16string_view pattern) {
    FindFiles(folder, pattern, false, true, false);
}

void CxxFileSpecVector::SortByDisplayName() {
    // Each display name is fetched once, before sorting, rather than in every comparison. The
    // index leads back to the element, and as it occurs once, each element is moved from once. The
    // stable sort keeps entries with equal names in their former order.
    std::vector<std::pair<CxxTString, std::size_t>> keys;
    keys.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) {
        CxxTString name;
        data()[i].GetDisplayName(name);
        keys.emplace_back(std::move(name), i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first) < 0; });
    std::vector<CxxFileSpec> sorted;
    sorted.reserve(size());
    for (const auto& k : keys)
        sorted.push_back(std::move(data()[k.second]));
    std::vector<CxxFileSpec>::operator=(std::move(sorted));
}

void CxxFileSpecVector::UpdateDisplayNames() {
    for (auto& f : *this)
        f.UpdateDisplayName();
}

// The base must match in letter case, as GetRelativePath demands, but the remainder is compared
// with SamePathText. An entry that does not contain the base is compared by its whole path.
int CxxFileSpecVector::FindRelative(const CxxFileSpec& base, std::u16string_view text) const {
    for (std::size_t i = 0; i < size(); ++i) {
        CxxTString relative;
        data()[i].GetRelativePath(base, relative);
        if (SamePathText(relative, text))
            return static_cast<int>(i);
    }
    return -1;
}

// --- free functions -------------------------------------------------------------------------

void ProgramDataPath(std::u16string_view name, CxxTString& out) {
    CxxTString full = CxxFileSpec::GetProgramDataFolder() + CxxTString(name);
    out.assign(full, 0, CutLength(full, CxxFileSpec::kMaxPath));
}

void ShortenPath(CxxTString& out, std::u16string_view text, std::size_t n) {
    // Besides giving an empty result, this keeps n - 1 below from wrapping round to a huge value.
    if (n == 0) {
        out.clear();
        return;
    }
    if (text.size() < n - 1) {
        out = CxxTString(text);
        return;
    }
    // With n = 255 and a text of 300, the last 254 characters are taken and three of them become
    // dots, leaving 251 of the original. Up to n = 16 the dots would cost too much of the little
    // room.
    out = CxxTString(text.substr(text.size() - (n - 1)));
    if (n > 16)
        out.replace(0, 3, u"...");
}

bool MatchesFilePattern(std::u16string_view name, std::u16string_view pattern) {
    // MatchFrom would insist on a dot for "*.*" and so reject a name like "README".
    if (pattern == u"*.*" || pattern == u"*")
        return true;
    return MatchFrom(name, pattern);
}

void WalkFolder(CxxWalkState& state, CxxWalkCallback callback) {
    std::string native = ToNativePath(state.folder.empty() ? CxxTString(u".") : state.folder);
    struct stat self {};
    if (!StatNative(native, self) || !S_ISDIR(self.st_mode))
        return;
    std::pair<std::uint64_t, std::uint64_t> id{self.st_dev, self.st_ino};
    // Compares device and inode, not text, because a link gives the same folder a new path at each
    // level. Only folders on the current way down count, so a folder reached by two separate
    // routes is walked twice.
    if (std::find(state.trail.begin(), state.trail.end(), id) != state.trail.end())
        return; // a link back to a folder being walked
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return;
    // The names are read completely and the directory closed before any callback runs, so deep
    // descents do not pile up open directories and a callback that alters the folder does not
    // disturb the reading.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir))
        names.emplace_back(e->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    state.trail.push_back(id);
    for (const std::string& entry : names) {
        CxxTString name(Utf8ToUtf16(entry));
        // Filtering precedes the callback, so a subfolder whose name does not match is neither
        // reported nor entered: "*.so" passes over a folder "plugins".
        if (!MatchesFilePattern(name, state.pattern))
            continue;
        struct stat st {};
        // Uses the bytes readdir gave, not the converted name, so the entry is found even if its
        // name does not survive the conversion to UTF-16.
        bool known = StatNative(native + "/" + entry, st);
        // The entry fields are all assigned afresh for each name, since a nested walk in the
        // previous callback may have left its own values in them.
        state.name = name;
        state.isFolder = entry == "." || entry == ".." || (known && S_ISDIR(st.st_mode));
        state.isRealSubfolder = state.isFolder && entry != "." && entry != "..";
        state.size = known ? static_cast<std::uint64_t>(st.st_size) : 0;
        state.modified = known ? static_cast<std::int64_t>(st.st_mtim.tv_sec) : 0;
        state.fullPath = JoinPath(state.folder, name);
        callback(state);
    }
    state.trail.pop_back();
}

void WalkSubfolder(CxxWalkState& state, CxxWalkCallback callback) {
    if (!state.isRealSubfolder)
        return;
    // The joined path begins with the old folder text, so cutting back to the old length restores
    // it: "/a" grows to "/a/b" and returns to 2 characters. The name is joined before the walk,
    // which overwrites it.
    const std::size_t length = state.folder.size();
    state.folder = JoinPath(state.folder, state.name);
    WalkFolder(state, callback);
    state.folder.resize(length);
}
