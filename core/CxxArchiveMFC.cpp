/*
 * Carries the object archive's raw transfers over to a CArchive. The constructor takes over the
 * direction and, when loading, the read cursor; the archive is held by reference and must outlive
 * this object. Two loops move large blocks in pieces, and the raw calls and the OrFail calls
 * differ in how a framework exception or a short read reaches the caller.
 */
#include "core/CxxArchiveMFC.h"

#include "platform/system/CArchive.h"
#include "platform/base/Exceptions.h"

#include <limits>

namespace {
// CArchive counts in 32 bits; larger requests go through in pieces.
constexpr std::size_t kPiece = 1u << 30;
} // namespace

CxxArchiveMFC::CxxArchiveMFC(CArchive& archive) : m_archive(archive) {
    m_storing = archive.IsStoring();
    if (archive.IsLoading()) {
        const CArchive::ReadCursor cursor = archive.GetReadCursor();
        m_cursor = ReadCursor{cursor.buffer, cursor.position, cursor.limit};
    }
}

CxxArchiveMFC::~CxxArchiveMFC() = default;

// The two transfers in pieces; the framework's exceptions pass through. The Raw calls
// turn them into a short count, the OrFail calls let them end the load or save.
std::size_t CxxArchiveMFC::ReadBytes(void* buffer, std::size_t total) {
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < total) {
        // The minimum is at most 2^30, so the cast loses nothing. A total of 2.5 GiB goes through
        // as 1, 1 and 0.5 GiB.
        UINT want = static_cast<UINT>(std::min(kPiece, total - done));
        UINT got = m_archive.Read(p + done, want);
        done += got;
        // A short read means the data has ended; the caller sees it in the returned count.
        if (got < want)
            break;
    }
    return done;
}

void CxxArchiveMFC::WriteBytes(const void* buffer, std::size_t total) {
    auto* p = static_cast<const char*>(buffer);
    for (std::size_t done = 0; done < total;) {
        UINT n = static_cast<UINT>(std::min(kPiece, total - done));
        m_archive.Write(p + done, n);
        done += n;
    }
}

std::size_t CxxArchiveMFC::RawRead(void* buffer, std::size_t elementSize, std::size_t count) {
    // Also keeps the division below from dividing by zero.
    if (elementSize == 0)
        return count;
    try {
        // Only whole elements count: 10 bytes read as 4-byte elements give 2, although the archive
        // has moved past all 10.
        return ReadBytes(buffer, elementSize * count) / elementSize;
    } catch (const CException&) {
        return 0;
    }
}

std::size_t CxxArchiveMFC::PeekRaw(void* buffer, std::size_t count) {
    // One request only, so a larger count is cut to 1 GiB. Framework exceptions are not caught
    // here.
    return m_archive.Peek(buffer, static_cast<UINT>(std::min<std::size_t>(count, kPiece)));
}

std::size_t CxxArchiveMFC::RawWrite(const void* buffer, std::size_t elementSize, std::size_t count) {
    try {
        WriteBytes(buffer, elementSize * count);
    } catch (const CException&) {
        // Pieces written before the exception may already be in the archive, so 0 does not mean
        // that nothing went out.
        return 0;
    }
    return count;
}

void CxxArchiveMFC::ReadOrFail(void* buffer, std::size_t elementSize, std::size_t count) {
    const std::size_t total = elementSize * count;
    // Values and strings fit one request; only huge blocks need the pieces.
    const std::size_t got =
        total <= kPiece ? m_archive.Read(buffer, static_cast<UINT>(total)) : ReadBytes(buffer, total);
    if (got < total)
        Fail(kErrorFormat);
}

void CxxArchiveMFC::WriteOrFail(const void* buffer, std::size_t elementSize, std::size_t count) {
    const std::size_t total = elementSize * count;
    if (total <= kPiece)
        m_archive.Write(buffer, static_cast<UINT>(total));
    else
        WriteBytes(buffer, total);
}

void CxxArchiveMFC::Raise(int code) {
    CxxThrowArchiveError(code, m_archive.m_strFileName);
}

std::uint64_t CxxArchiveMFC::BytesLeft() const {
    try {
        return m_archive.BytesLeft();
    } catch (const CException&) {
        // With no known length the largest value is given, so that a size checked against it is
        // not refused.
        return std::numeric_limits<std::uint64_t>::max();
    }
}
