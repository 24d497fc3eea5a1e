#include "platform/system/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The file a path finally names: the target of a symbolic link (relative links are
// taken relative to the link's folder), or the path itself.
std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        char buffer[PATH_MAX];
        ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (n < 0)
            return current;
        std::string target(buffer, static_cast<std::size_t>(n));
        if (target.empty())
            return current;
        current = target[0] == '/' ? target : FolderOf(current) + "/" + target;
    }
    return current;
}

std::atomic<bool> g_unnamedTemporaries{true};
constexpr char kTempMark[] = ".new-";
constexpr std::size_t kTempRandom = 6; // the X's of mkostemp

std::string NameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of a new file for the target without its random part. A target's name may be
// as long as the folder takes, so it is cut to leave room for the mark and the random part.
std::string TempPrefix(const std::string& target) {
    constexpr std::size_t kMaxName = NAME_MAX - (sizeof kTempMark - 1) - kTempRandom;
    std::string name = NameOf(target);
    if (name.size() > kMaxName)
        name.resize(kMaxName);
    return name + kTempMark;
}

std::string TempPath(const std::string& target, const std::string& random) {
    const std::size_t slash = target.rfind('/');
    return (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + TempPrefix(target) +
           random;
}

// Whether `path` still names the open file: a cleaner may have taken a new file in the
// moment between its creation and its lock.
bool StillNamed(int fd, const std::string& path) {
    struct stat held = {};
    struct stat named = {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Removes the `<target>.new-XXXXXX` files that a killed save left. A writer holds a lock
// on its file from creation to rename, so a file that can be locked is nobody's.
void RemoveStaleTemporaries(const std::string& target) {
    DIR* dir = ::opendir(FolderOf(target).c_str());
    if (!dir)
        return;
    const int folder = ::dirfd(dir);
    const std::string prefix = TempPrefix(target);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + kTempRandom || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held = {};
        struct stat named = {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            ::unlinkat(folder, name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A replaced file keeps its permissions; a new one gets the usual ones for the umask.
void TakeTargetMode(int fd, const std::string& target) {
    struct stat st = {};
    if (::stat(target.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
}

std::string RandomSuffix() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string suffix(kTempRandom, 'X');
    for (char& c : suffix)
        c = kChars[pick(random)];
    return suffix;
}
} // namespace

AtomicFileWriter::~AtomicFileWriter() {
    Abandon();
}

void AtomicFileWriter::SetUnnamedTemporaries(bool use) {
    g_unnamedTemporaries = use;
}

bool AtomicFileWriter::OpenNamed() {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = TempPath(m_target, std::string(kTempRandom, 'X'));
        int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX) == 0 && StillNamed(fd, temp)) {
            m_fd = fd;
            m_temp = temp;
            return true;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return false;
}

// An unnamed file gets a temporary name beside the target for the rename; where it cannot
// be linked, its bytes move to a named file.
bool AtomicFileWriter::GiveName() {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = TempPath(m_target, RandomSuffix());
        if (::linkat(m_fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0 ||
            ::linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_temp = temp;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    const int unnamed = m_fd;
    m_fd = -1;
    bool ok = OpenNamed();
    if (ok)
        TakeTargetMode(m_fd, m_target);
    char buffer[65536];
    for (off_t at = 0; ok;) {
        ssize_t n = ::pread(unnamed, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = Write(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    ::close(unnamed);
    return ok && ::fsync(m_fd) == 0;
}

bool AtomicFileWriter::Open(const std::string& nativePath) {
    Abandon();
    m_failed = false;
    m_target = ResolveLinks(nativePath);
    RemoveStaleTemporaries(m_target);
    int fd = -1;
    if (g_unnamedTemporaries)
        fd = ::open(FolderOf(m_target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        m_fd = fd;
        ::flock(m_fd, LOCK_EX);
    } else if (!OpenNamed()) {
        m_temp.clear();
        return false;
    }
    TakeTargetMode(m_fd, m_target);
    return true;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size) {
    if (m_fd < 0 || m_failed)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_failed = true;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    if (m_fd < 0)
        return false;
    bool ok = !m_failed && ::fsync(m_fd) == 0;
    if (ok && m_temp.empty())
        ok = GiveName();
    // Renamed while still open and locked, so that no cleaner takes the file before.
    if (ok)
        ok = ::rename(m_temp.c_str(), m_target.c_str()) == 0;
    const int saved = errno;
    if (m_fd >= 0)
        ::close(m_fd); // after fsync, nothing of the content hangs on it
    m_fd = -1;
    if (!ok) {
        if (!m_temp.empty())
            ::unlink(m_temp.c_str());
        errno = saved;
        m_temp.clear();
        return false;
    }
    m_temp.clear();
    // The rename itself reaches the disk with the folder.
    int dir = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFileWriter::Abandon() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

bool WriteFileAtomically(const std::string& nativePath, const void* data, std::size_t size) {
    AtomicFileWriter writer;
    return writer.Open(nativePath) && writer.Write(data, size) && writer.Commit();
}
