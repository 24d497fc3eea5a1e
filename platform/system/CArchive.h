// The framework's buffered file archive: raw bytes in one direction over a CFile. The
// program's object format lives above it (core/CxxArchiveMFC); this class only moves bytes.
#pragma once

#include "platform/base/WinDef.h"

#include <string>
#include <vector>

class CFile;

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // Flushes a storing archive unless told not to; errors there are swallowed, as a
    // destructor cannot report them (call Close to see them).
    ~CArchive();

    bool IsLoading() const { return (m_mode & load) != 0; }
    bool IsStoring() const { return (m_mode & load) == 0; }
    CFile* GetFile() const { return m_file; }

    // Returns the bytes delivered; fewer than asked only at the end of the file.
    UINT Read(void* buffer, UINT count);
    // Writes all bytes (buffered) or throws the file's exception.
    void Write(const void* buffer, UINT count);
    void Flush();
    void Close();
    void Abort();

    // Bytes left between the read position and the end of the file; the object
    // format uses it to refuse counts that cannot be backed by data.
    ULONGLONG BytesLeft() const;

    std::u16string m_strFileName;

private:
    void FillBuffer();

    CFile* m_file;
    UINT m_mode;
    std::vector<BYTE> m_buffer;
    std::size_t m_pos = 0;   // next byte in the buffer
    std::size_t m_limit = 0; // loading: bytes valid in the buffer; storing: bytes pending
    bool m_closed = false;
};
