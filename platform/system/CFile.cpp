/*
 * Wraps one POSIX descriptor as a binary file and turns failed system calls into CFileException.
 * Open publishes the descriptor and the path only after its checks have passed, and the other
 * calls work on that descriptor until Close or Abort sets it back to -1. The stored path is kept
 * in its original form, because errors report it and GetFileName cuts it; the native form exists
 * just for the open call.
 */
#include "platform/system/CFile.h"

#include "platform/base/Exceptions.h"
#include "platform/system/Paths.h"
#include "platform/system/Utf.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string ToNativePath(const std::u16string& path) {
    std::u16string p = path;
    for (auto& c : p)
        if (c == u'\\')
            c = u'/';
    // Stored names come from a file system that ignores case; find the file as it is spelt
    // on this one.
    return ResolveNativePathCase(Utf16ToUtf8(p));
}

CFile::CFile(const std::u16string& path, UINT flags) {
    CFileException error;
    if (!Open(path, flags, &error))
        throw error;
}

CFile::~CFile() {
    Abort();
}

bool CFile::Open(const std::u16string& path, UINT flags, CFileException* error) {
    // A file already held is closed first, so a failed Open leaves this object closed, not on its
    // former file.
    Abort();
    int oflags = O_CLOEXEC;
    // Access is a value in the low two bits, not a set of flags: modeRead is 0 and is reached
    // through the default. For example, modeCreate | modeWrite is 0x1001, which masks to 1 and
    // gives O_WRONLY, then O_CREAT and O_TRUNC below.
    switch (flags & 3) {
    case modeWrite:
        oflags |= O_WRONLY;
        break;
    case modeReadWrite:
        oflags |= O_RDWR;
        break;
    default:
        oflags |= O_RDONLY;
        break;
    }
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    std::string native = ToNativePath(path);
    int fd = ::open(native.c_str(), oflags, 0666);
    if (fd < 0) {
        if (error)
            *error = CFileException(CFileException::CauseFromErrno(errno), errno, path);
        return false;
    }
    struct stat st {};
    // POSIX lets a directory be opened for reading, so it is refused here, before m_fd is set.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = CFileException(CFileException::accessDenied, EISDIR, path);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

UINT CFile::Read(void* buffer, UINT count) {
    UINT total = 0;
    char* p = static_cast<char*>(buffer);
    while (total < count) {
        // A read may deliver less than asked, so the loop goes on until the count is met or read
        // returns 0 at the end.
        ssize_t n = ::read(m_fd, p + total, count - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            AfxThrowFileException(CFileException::CauseFromErrno(errno), errno, m_path);
        }
        if (n == 0)
            break;
        total += static_cast<UINT>(n);
    }
    return total;
}

void CFile::Write(const void* buffer, UINT count) {
    const char* p = static_cast<const char*>(buffer);
    UINT total = 0;
    while (total < count) {
        ssize_t n = ::write(m_fd, p + total, count - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            AfxThrowFileException(CFileException::CauseFromErrno(errno), errno, m_path);
        }
        total += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_path);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetLength() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        AfxThrowFileException(CFileException::genericException, errno, m_path);
    return static_cast<ULONGLONG>(st.st_size);
}

ULONGLONG CFile::GetPosition() const {
    off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_path);
    return static_cast<ULONGLONG>(r);
}

void CFile::SetLength(ULONGLONG length) {
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
        AfxThrowFileException(CFileException::CauseFromErrno(errno), errno, m_path);
}

void CFile::Flush() {
    // EINVAL comes from descriptors that cannot be synced, such as a pipe, and is not treated as a
    // failure.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        AfxThrowFileException(CFileException::CauseFromErrno(errno), errno, m_path);
}

void CFile::Close() {
    if (m_fd >= 0) {
        int fd = m_fd;
        // Cleared before the close, so that after a throw the destructor does not close a number
        // that may already belong to another file.
        m_fd = -1;
        if (::close(fd) != 0)
            AfxThrowFileException(CFileException::CauseFromErrno(errno), errno, m_path);
    }
}

void CFile::Abort() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

std::u16string CFile::GetFileName() const {
    // Either separator ends the folder part: "data\a.txt" gives "a.txt", and a path ending in a
    // separator gives an empty name.
    auto pos = m_path.find_last_of(u"\\/");
    return pos == std::u16string::npos ? m_path : m_path.substr(pos + 1);
}
