#include "platform/system/CArchive.h"

#include "platform/system/CFile.h"

#include <algorithm>
#include <cstring>

namespace {
// A loading archive reads ahead at least 64 KiB: a document is read a few bytes at a time,
// and a system call per 4 KiB costs more than the reading itself. A large file is read
// ahead a mebibyte at a time, since on a virtual machine even a call per 64 KiB costs as
// much as moving the bytes.
constexpr ULONGLONG kLoadBuffer = 64 * 1024;
constexpr ULONGLONG kLargeLoadBuffer = 1024 * 1024;

std::size_t BufferSize(CFile* file, UINT mode, int bufferSize) {
    std::size_t size = static_cast<std::size_t>(std::max(bufferSize, 128));
    if (!(mode & CArchive::load))
        return size;
    ULONGLONG wanted = kLoadBuffer;
    if (file) {
        try {
            wanted = std::clamp(file->GetLength(), kLoadBuffer, kLargeLoadBuffer);
        } catch (...) {
        }
    }
    return std::max(size, static_cast<std::size_t>(wanted));
}
} // namespace

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_mode(mode), m_buffer(BufferSize(file, mode, bufferSize)) {
    if (file)
        m_strFileName = file->GetFilePath();
}

CArchive::~CArchive() {
    if (!m_closed && IsStoring() && !(m_mode & bNoFlushOnDelete)) {
        try {
            Flush();
        } catch (...) {
        }
    }
}

UINT CArchive::ReadFile(void* buffer, UINT count) {
    const UINT n = m_file->Read(buffer, count);
    if (m_fileLeftKnown)
        m_fileLeft -= std::min<ULONGLONG>(n, m_fileLeft);
    return n;
}

void CArchive::FillBuffer() {
    m_pos = 0;
    // What follows a large block read straight to its place is most often the few heads of
    // the next one: a short read-ahead then, so that little of that block's data comes
    // through the buffer with a copy more. The first read-ahead is short too: a look at a
    // file's head reads no more than that.
    const std::size_t want =
        m_shortReadAhead ? std::min<std::size_t>(m_buffer.size(), kLoadBuffer) : m_buffer.size();
    m_shortReadAhead = false;
    m_limit = m_file ? ReadFile(m_buffer.data(), static_cast<UINT>(want)) : 0;
}

UINT CArchive::ReadMore(void* buffer, UINT count) {
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_pos >= m_limit) {
            // Large reads bypass the buffer, and so does the large rest of a read that emptied
            // it: through the buffer it would cost a copy more and save no call. A store read
            // in pieces that each end in the buffer would otherwise be copied twice.
            if (count - done >= std::min<std::size_t>(m_buffer.size(), kLoadBuffer) && m_file) {
                UINT n = ReadFile(out + done, count - done);
                done += n;
                m_shortReadAhead = true;
                break;
            }
            FillBuffer();
            if (m_limit == 0)
                break;
        }
        std::size_t n = std::min<std::size_t>(count - done, m_limit - m_pos);
        std::memcpy(out + done, m_buffer.data() + m_pos, n);
        m_pos += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

UINT CArchive::Peek(void* buffer, UINT count) {
    if (!IsLoading() || !buffer)
        return 0;
    if (m_limit - m_pos < count && m_file) {
        // What is left moves to the front and the file fills the rest behind it.
        const std::size_t left = m_limit - m_pos;
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, left);
        m_pos = 0;
        m_limit = left + ReadFile(m_buffer.data() + left, static_cast<UINT>(m_buffer.size() - left));
    }
    const UINT n = static_cast<UINT>(std::min<std::size_t>(count, m_limit - m_pos));
    std::memcpy(buffer, m_buffer.data() + m_pos, n);
    return n;
}

void CArchive::WriteMore(const void* buffer, UINT count) {
    const BYTE* in = static_cast<const BYTE*>(buffer);
    // Whatever does not fit in the buffer goes out now; a block at least as large as the
    // buffer goes to the file directly instead of through it in pieces.
    if (count >= m_buffer.size() && m_file) {
        Flush();
        m_file->Write(in, count);
        return;
    }
    while (count > 0) {
        if (m_limit == m_buffer.size())
            Flush();
        std::size_t n = std::min<std::size_t>(count, m_buffer.size() - m_limit);
        std::memcpy(m_buffer.data() + m_limit, in, n);
        m_limit += n;
        in += n;
        count -= static_cast<UINT>(n);
    }
}

void CArchive::Flush() {
    if (IsStoring() && m_limit > 0 && m_file) {
        std::size_t pending = m_limit;
        m_limit = 0;
        m_file->Write(m_buffer.data(), static_cast<UINT>(pending));
    }
}

void CArchive::Close() {
    if (!m_closed) {
        m_closed = true;
        if (IsStoring()) {
            std::size_t pending = m_limit;
            m_limit = 0;
            if (pending && m_file)
                m_file->Write(m_buffer.data(), static_cast<UINT>(pending));
        }
    }
}

void CArchive::Abort() {
    m_closed = true;
    m_limit = 0;
}

ULONGLONG CArchive::BytesLeft() const {
    if (!m_file || !IsLoading())
        return ~0ull;
    if (!m_fileLeftKnown) {
        const ULONGLONG length = m_file->GetLength();
        const ULONGLONG pos = m_file->GetPosition();
        m_fileLeft = length > pos ? length - pos : 0;
        m_fileLeftKnown = true;
    }
    return m_fileLeft + (m_limit - m_pos);
}
