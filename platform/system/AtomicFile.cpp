#include "platform/system/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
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
} // namespace

AtomicFileWriter::~AtomicFileWriter() {
    Abandon();
}

bool AtomicFileWriter::Open(const std::string& nativePath) {
    Abandon();
    m_failed = false;
    m_target = ResolveLinks(nativePath);
    m_temp = m_target + ".new-XXXXXX";
    int fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (fd < 0) {
        m_temp.clear();
        return false;
    }
    m_fd = fd;
    // A replaced file keeps its permissions; a new one gets the usual ones for the umask.
    struct stat st {};
    if (::stat(m_target.c_str(), &st) == 0) {
        ::fchmod(m_fd, st.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, 0666 & ~mask);
    }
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
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (ok)
        ok = ::rename(m_temp.c_str(), m_target.c_str()) == 0;
    if (!ok) {
        int saved = errno;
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
