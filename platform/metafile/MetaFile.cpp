/*
 * Turns raw metafile bytes into handles and gives the bytes back out, for both metafile kinds.
 * Creation takes one path: a checker walks the records and returns the length up to where they
 * end, and a nonzero length goes to NewHandle, which copies that many bytes and sets the size in
 * the copy's header. The enhanced header readers then index into the stored bytes without testing
 * the length again, since the checked header size covers their offsets. A handle is an owning
 * pointer, released once by its Delete function, and pointers from the data views end with it.
 */
#include "platform/metafile/MetaFile.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/CFile.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

struct EnhMetaFileObject {
    std::vector<BYTE> bytes;
};

struct MetaFileObject {
    std::vector<BYTE> bytes;
};

namespace {

// The bytes are joined one by one, so p needs no alignment and the host's byte order does not
// matter: 20 45 4D 46 reads as 0x464D4520.
DWORD Load32(const BYTE* p) {
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}
WORD Load16(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// The length of a well-formed enhanced metafile at data (up to its end-of-file record), or 0.
std::size_t CheckEnhMetaFile(const BYTE* data, std::size_t size) {
    // This test comes first because the fixed reads below reach byte 51 of the data.
    if (!data || size < kEnhMetaHeaderMinSize)
        return 0;
    const DWORD headerSize = Load32(data + 4);
    if (Load32(data) != EMR_HEADER || Load32(data + 40) != ENHMETA_SIGNATURE ||
        headerSize < kEnhMetaHeaderMinSize || headerSize % 4 != 0 || headerSize > size)
        return 0;
    const DWORD total = Load32(data + 48);
    // Bytes after `total` are ignored; a header that claims more than was given is refused.
    if (total > size || total < headerSize)
        return 0;
    std::size_t offset = headerSize;
    // The offset stays at or below total, so the subtraction cannot wrap, and the minimum record
    // size of 8 guarantees progress. With a 108-byte header, a total of 128 and one 20-byte
    // record, the walk ends at 128.
    while (offset < total) {
        if (total - offset < 8)
            return 0;
        const DWORD type = Load32(data + offset);
        const DWORD recordSize = Load32(data + offset + 4);
        if (recordSize < 8 || recordSize % 4 != 0 || recordSize > total - offset)
            return 0;
        offset += recordSize;
        // The run ends here even when total counts more bytes. Records that end exactly at total
        // without this one are accepted too.
        if (type == EMR_EOF)
            break;
    }
    return offset;
}

// The same for a Windows metafile without placeable header.
std::size_t CheckMetaFile(const BYTE* data, std::size_t size) {
    if (!data || size < sizeof(METAHEADER))
        return 0;
    const WORD type = Load16(data);
    // The header gives its own size in 16-bit words, so the 18 bytes must read as 9.
    if ((type != 1 && type != 2) || Load16(data + 2) != sizeof(METAHEADER) / 2)
        return 0;
    // Writers often count more words than they write (the placeable header among them):
    // what is there is read, as far as its records are whole.
    const std::uint64_t total =
        std::min<std::uint64_t>(std::uint64_t(Load32(data + 6)) * 2, size & ~std::size_t(1));
    if (total < sizeof(METAHEADER))
        return 0;
    std::size_t offset = sizeof(METAHEADER);
    while (offset < total) {
        if (total - offset < 6)
            return 0;
        // Doubled in 64 bits: a count of 0x80000000 words would wrap to 0 in 32 bits. The smallest
        // record is 6 bytes, a 32-bit size and a 16-bit function.
        const std::uint64_t recordSize = std::uint64_t(Load32(data + offset)) * 2;
        if (recordSize < 6 || recordSize > total - offset)
            return 0;
        const WORD function = Load16(data + offset + 4);
        offset += static_cast<std::size_t>(recordSize);
        if (function == META_EOF)
            break;
    }
    return offset;
}

// The bits of either kind of handle: their size with a null buffer, else the bytes copied
// (none when the buffer is too small).
UINT CopyBits(const std::vector<BYTE>* bytes, UINT size, void* buffer) {
    if (!bytes)
        return 0;
    const UINT n = static_cast<UINT>(bytes->size());
    if (!buffer)
        return n;
    if (size < n)
        return 0;
    std::memcpy(buffer, bytes->data(), n);
    return n;
}

const BYTE* DataOf(const std::vector<BYTE>* bytes, UINT* size) {
    if (size)
        *size = bytes ? static_cast<UINT>(bytes->size()) : 0;
    return bytes ? bytes->data() : nullptr;
}

// A handle over a copy of the `length` checked bytes. A file cut short at its end-of-file
// record, or one whose header counted more than it held, says so in its header: the 32-bit
// size at `sizeOffset` becomes the copy's length in `unit`-byte units.
template <class Object>
Object* NewHandle(const BYTE* data, std::size_t length, std::size_t sizeOffset, std::size_t unit) {
    std::unique_ptr<Object> object(new (std::nothrow) Object);
    if (!object)
        return nullptr;
    // If this allocation throws, the unique_ptr frees the object.
    object->bytes.assign(data, data + length);
    const DWORD size = static_cast<DWORD>(length / unit);
    std::memcpy(object->bytes.data() + sizeOffset, &size, 4);
    return object.release();
}

} // namespace

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
    const std::size_t length = CheckEnhMetaFile(data, size);
    return length ? NewHandle<EnhMetaFileObject>(data, length, 48, 1) : nullptr;
}

UINT GetEnhMetaFileBits(HENHMETAFILE emf, UINT size, BYTE* buffer) {
    return CopyBits(emf ? &emf->bytes : nullptr, size, buffer);
}

UINT GetEnhMetaFileHeader(HENHMETAFILE emf, UINT size, ENHMETAHEADER* header) {
    if (!emf)
        return 0;
    const UINT n = Load32(emf->bytes.data() + 4);
    if (!header)
        return n;
    // An 88-byte header leaves the tail of a larger caller's struct untouched, so a caller that
    // reads the later fields has to clear them first.
    const UINT copied = size < n ? size : n;
    std::memcpy(static_cast<void*>(header), emf->bytes.data(), copied);
    return copied;
}

std::u16string GetEnhMetaFileDescription(HENHMETAFILE emf) {
    if (!emf)
        return {};
    const BYTE* d = emf->bytes.data();
    const std::uint64_t headerSize = Load32(d + 4);
    const std::uint64_t count = Load32(d + 60), offset = Load32(d + 64);
    // The text must lie after the 88 fixed bytes and inside the header record. The sums are in 64
    // bits, so a huge count cannot wrap past the test.
    if (count == 0 || offset < 88 || offset + count * 2 > headerSize)
        return {};
    std::u16string text(static_cast<std::size_t>(count), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(Load16(d + offset + 2 * i));
    return text;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE emf) {
    if (!emf)
        return FALSE;
    delete emf;
    return TRUE;
}

HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE emf, LPCWSTR fileName) {
    if (!emf)
        return nullptr;
    // The file is written first, so a failed write returns before a copy is made.
    if (fileName && !WriteFileAtomically(ToNativePath(fileName), emf->bytes.data(), emf->bytes.size()))
        return nullptr;
    return new (std::nothrow) EnhMetaFileObject{emf->bytes};
}

HENHMETAFILE GetEnhMetaFileW(LPCWSTR fileName) {
    if (!fileName)
        return nullptr;
    std::vector<BYTE> bytes;
    try {
        CFile file(fileName, CFile::modeRead);
        const ULONGLONG length = file.GetLength();
        // The upper limit keeps the length within the UINT that Read and SetEnhMetaFileBits take.
        if (length < kEnhMetaHeaderMinSize || length > 0xFFFFFFFFu)
            return nullptr;
        bytes.resize(static_cast<std::size_t>(length));
        if (file.Read(bytes.data(), static_cast<UINT>(length)) != length)
            return nullptr;
    } catch (const CException&) {
        return nullptr;
    }
    return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
}

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
    const std::size_t length = CheckMetaFile(data, size);
    // The size field sits at byte 6 and counts words, so a run of 200 bytes is stored as 100.
    return length ? NewHandle<MetaFileObject>(data, length, 6, 2) : nullptr;
}

UINT GetMetaFileBitsEx(HMETAFILE mf, UINT size, void* buffer) {
    return CopyBits(mf ? &mf->bytes : nullptr, size, buffer);
}

BOOL DeleteMetaFile(HMETAFILE mf) {
    if (!mf)
        return FALSE;
    delete mf;
    return TRUE;
}

const BYTE* EnhMetaFileData(HENHMETAFILE emf, UINT* size) {
    return DataOf(emf ? &emf->bytes : nullptr, size);
}

const BYTE* MetaFileData(HMETAFILE mf, UINT* size) {
    return DataOf(mf ? &mf->bytes : nullptr, size);
}
