#include "platform/system/CArchive.h"

#include "platform/system/CFile.h"

#include <algorithm>
#include <cstring>

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_mode(mode), m_buffer(static_cast<std::size_t>(std::max(bufferSize, 128))) {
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

void CArchive::FillBuffer() {
    m_pos = 0;
    m_limit = m_file ? m_file->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size())) : 0;
}

UINT CArchive::Read(void* buffer, UINT count) {
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_pos >= m_limit) {
            // Large reads bypass the buffer.
            if (count - done >= m_buffer.size() && m_file) {
                UINT n = m_file->Read(out + done, count - done);
                done += n;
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

void CArchive::Write(const void* buffer, UINT count) {
    const BYTE* in = static_cast<const BYTE*>(buffer);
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
    ULONGLONG length = m_file->GetLength();
    ULONGLONG pos = m_file->GetPosition();
    ULONGLONG buffered = m_limit - m_pos;
    return (length > pos ? length - pos : 0) + buffered;
}
