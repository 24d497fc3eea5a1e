/*
 * Locates the program's folders and the user's documents folder, and tidies or repairs path
 * strings. The program paths start from the /proc link of the running process and go through
 * UTF-16 to the lexical normaliser. The documents folder is worked out from the environment, the
 * password database and the desktop's settings file. Nothing is cached, so each call reflects the
 * environment and the disk at that moment.
 */
#include "platform/system/Paths.h"

#include "platform/system/CaseFold.h"
#include "platform/system/Utf.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
bool Exists(const std::string& native) {
    struct stat st {};
    // lstat does not follow a final symbolic link, so a link whose target is gone still counts as
    // existing.
    return ::lstat(native.c_str(), &st) == 0;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return {};
}

std::string ProgramFileNative() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the count it returns marks the end of the string.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}
} // namespace

std::u16string GetProgramFilePath() {
    return Utf8ToUtf16(ProgramFileNative());
}

std::u16string GetProgramFolder() {
    std::u16string file = GetProgramFilePath();
    std::size_t slash = file.rfind(u'/');
    // With no slash, as when the link could not be read, the current folder stands in.
    return slash == std::u16string::npos ? u"./" : file.substr(0, slash + 1);
}

std::u16string GetProgramDataFolder() {
    // "/opt/x/bin/" leads to "/opt/x/share/uPEXa". The normaliser drops trailing separators, so
    // the final '/' has to be added afterwards.
    std::u16string folder = NormalizePathLexically(GetProgramFolder() + u"../share/uPEXa", u'/');
    return folder + u'/';
}

bool GetDocumentsFolder(std::u16string& folder) {
    folder.clear();
    std::string home = HomeFolder();
    if (home.empty())
        return false;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else
        config = home + "/.config";
    // If the file cannot be opened, the first getline fails and the "/Documents" fallback below
    // applies.
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/home/u", "$HOME/Docs" becomes "/home/u/Docs"; 5 is the length of "$HOME".
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // The desktop's rule: a documents folder equal to the home folder means "none set".
        if (!value.empty() && value[0] == '/' && value != home && value != home + "/") {
            // The size check keeps a bare "/" from being emptied.
            while (value.size() > 1 && value.back() == '/')
                value.pop_back();
            folder = Utf8ToUtf16(value);
            return true;
        }
    }
    folder = Utf8ToUtf16(home + "/Documents");
    return true;
}

std::u16string GetDisplayNameOfPath(std::u16string_view path) {
    // The colon cuts off a drive prefix: "C:a.txt" gives "a.txt". A path that ends in a separator
    // gives an empty name.
    std::size_t cut = path.find_last_of(u"/\\:");
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

std::u16string NormalizePathLexically(std::u16string_view path, char16_t separator) {
    bool absolute = !path.empty() && (path[0] == u'/' || path[0] == u'\\');
    std::vector<std::u16string_view> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t next = path.find_first_of(u"/\\", pos);
        if (next == std::u16string_view::npos)
            next = path.size();
        std::u16string_view part = path.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == u".")
            continue;
        if (part == u"..") {
            // A ".." cancels the component before it, but not another "..", so "../../x" stays as
            // it is. In an absolute path a ".." at the root is dropped: "/a/../../b" gives "/b".
            if (!parts.empty() && parts.back() != u"..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    std::u16string out = absolute ? std::u16string(1, separator) : std::u16string();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

std::string ResolveNativePathCase(const std::string& nativePath) {
    if (nativePath.empty() || Exists(nativePath))
        return nativePath;
    // Holds the part settled so far, with its trailing '/', so the next component can simply be
    // appended.
    std::string resolved = nativePath[0] == '/' ? "/" : "";
    std::size_t pos = nativePath[0] == '/' ? 1 : 0;
    bool searching = true;
    while (pos <= nativePath.size()) {
        std::size_t next = nativePath.find('/', pos);
        if (next == std::string::npos)
            next = nativePath.size();
        std::string part = nativePath.substr(pos, next - pos);
        bool last = next == nativePath.size();
        pos = next + 1;
        std::string candidate = resolved + part;
        // The given spelling is tried before the folder is read, so an exact name wins over one
        // that differs in case. Empty, "." and ".." components are copied unchanged.
        if (searching && !part.empty() && part != "." && part != ".." && !Exists(candidate)) {
            std::string match;
            std::string folder = resolved.empty() ? "." : resolved;
            if (DIR* d = ::opendir(folder.c_str())) {
                std::u16string wanted = Utf8ToUtf16(part);
                std::string best;
                while (dirent* e = ::readdir(d)) {
                    std::string name = e->d_name;
                    // Several names may differ only in case; take the first in byte order,
                    // so the choice does not depend on the order of the folder.
                    if (EqualsNoCaseSimple(Utf8ToUtf16(name), wanted) && (best.empty() || name < best))
                        best = name;
                }
                ::closedir(d);
                match = best;
            }
            if (match.empty())
                searching = false; // the rest does not exist in any case
            else
                candidate = resolved + match;
        }
        resolved = candidate;
        if (!last)
            resolved += '/';
    }
    return resolved;
}
