// The framework's buffered file archive: raw bytes in one direction over a CFile. The
// program's object format lives above it (core/CxxArchiveMFC); this class only moves bytes.
#pragma once

#include "platform/base/WinDef.h"

#include <cstring>
#include <string>
#include <memory>
#include <vector>

class CFile;

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

    // `bufferSize` is the write buffer; a loading archive reads ahead at least 64 KiB.
    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // Flushes a storing archive unless told not to; errors there are swallowed, as a
    // destructor cannot report them (call Close to see them).
    ~CArchive();

    bool IsLoading() const { return (m_mode & load) != 0; }
    bool IsStoring() const { return (m_mode & load) == 0; }
    CFile* GetFile() const { return m_file; }

    // Returns the bytes delivered; fewer than asked only at the end of the file. Small reads
    // the buffer can serve stay inline: documents are read a few bytes at a time.
    static constexpr UINT kInlineRead = 512;
    UINT Read(void* buffer, UINT count) {
        if (count <= kInlineRead && count <= m_limit - m_pos) {
            // A read of nothing may come with no buffer at all, which memcpy may not be given.
            if (count != 0)
                std::memcpy(buffer, m_buffer.data() + m_pos, count);
            m_pos += count;
            return count;
        }
        return ReadMore(buffer, count);
    }
    // Copies the next bytes without moving on (a loading archive): the count copied, fewer
    // than asked only near the end of the file or beyond the buffer's size.
    UINT Peek(void* buffer, UINT count);
    // Writes all bytes (buffered; as large as the buffer or larger, straight to the file)
    // or throws the file's exception.
    void Write(const void* buffer, UINT count) {
        if (IsStoring() && count < m_buffer.size() - m_limit) {
            if (count != 0)
                std::memcpy(m_buffer.data() + m_limit, buffer, count);
            m_limit += count;
            return;
        }
        WriteMore(buffer, count);
    }
    // For a loading archive: its buffer, the read position in it and the end of the bytes
    // read ahead. A reader above may take bytes from the buffer directly, moving the same
    // position; the buffer stays where it is for the archive's life.
    struct ReadCursor {
        const BYTE* buffer;
        std::size_t* position;
        const std::size_t* limit;
    };
    ReadCursor GetReadCursor() { return {m_buffer.data(), &m_pos, &m_limit}; }

    void Flush();
    void Close();
    void Abort();

    // Bytes left between the read position and the end of the file; the object
    // format uses it to refuse counts that cannot be backed by data, so it is asked for
    // every string: the file's length and position are asked once, and what this archive
    // reads from the file is counted from there (the archive owns the file's position
    // while it is open, as it always has through its buffer).
    ULONGLONG BytesLeft() const;

    std::u16string m_strFileName;

private:
    void FillBuffer();
    UINT ReadMore(void* buffer, UINT count);
    void WriteMore(const void* buffer, UINT count);
    UINT ReadFile(void* buffer, UINT count);

    // Bytes left as they are when made: a loading archive's read-ahead is a mebibyte, and
    // setting it to zero would touch every page of it where a short file, or a check of a
    // document's head, reads a few.
    class Buffer {
    public:
        explicit Buffer(std::size_t size) : m_bytes(new BYTE[size]), m_size(size) {}
        BYTE* data() { return m_bytes.get(); }
        const BYTE* data() const { return m_bytes.get(); }
        std::size_t size() const { return m_size; }

    private:
        std::unique_ptr<BYTE[]> m_bytes;
        std::size_t m_size;
    };

    CFile* m_file;
    UINT m_mode;
    Buffer m_buffer;
    std::size_t m_pos = 0;   // next byte in the buffer
    std::size_t m_limit = 0; // loading: bytes valid in the buffer; storing: bytes pending
    bool m_closed = false;
    // Loading: the next read-ahead is short, since nothing was read yet (a check of a
    // document's head reads no more) or the last read went past the buffer.
    bool m_shortReadAhead = true;
    mutable bool m_fileLeftKnown = false;
    mutable ULONGLONG m_fileLeft = 0; // loading: bytes of the file not read yet, once known
};
