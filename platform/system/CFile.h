// A binary file over a POSIX descriptor. Paths are UTF-16 with the program's stored
// form (backslashes allowed); they become native paths here, at the file-system boundary.
#pragma once

#include "platform/base/WinDef.h"

#include <string>

class CFileException;

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens or throws CFileException.
    CFile(const std::u16string& path, UINT flags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // False on failure, with the cause in *error when given.
    virtual bool Open(const std::u16string& path, UINT flags, CFileException* error = nullptr);
    // Returns the bytes read; 0 at the end. Throws CFileException on a read error.
    virtual UINT Read(void* buffer, UINT count);
    // Writes all bytes or throws CFileException.
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();
    bool IsOpen() const { return m_fd >= 0; }
    const std::u16string& GetFilePath() const { return m_path; }
    std::u16string GetFileName() const;

private:
    int m_fd = -1;
    std::u16string m_path;
};

// The native (UTF-8, '/'-separated) form of a stored path. Components that do not exist
// as spelt are looked up without regard to case (ResolveNativePathCase, Paths.h).
std::string ToNativePath(const std::u16string& path);
