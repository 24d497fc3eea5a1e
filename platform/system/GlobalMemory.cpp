/*
 * Each handle is a pointer to a small heap header, and the bytes sit in a separate buffer, so a
 * handle stays valid when a resize moves its bytes. Calls that take a handle first pass it through
 * AsBlock, which answers null for a null handle or a header without the magic value. The lock
 * count ties them together: GlobalReAlloc refuses while it is above zero.
 */
#include "platform/system/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
struct Block {
    static constexpr std::uint32_t kMagic = 0x474C4F42; // "GLOB"
    std::uint32_t magic = kMagic;
    int locks = 0;
    std::size_t size = 0;
    unsigned char* data = nullptr;
};

Block* AsBlock(HGLOBAL h) {
    auto* b = static_cast<Block*>(h);
    return b && b->magic == Block::kMagic ? b : nullptr;
}
} // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
    auto* b = new (std::nothrow) Block;
    if (!b)
        return nullptr;
    // A block of 0 bytes still has an address, so that locking it never gives null.
    b->data = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1)
                                                                  : std::malloc(bytes ? bytes : 1));
    if (!b->data) {
        delete b;
        return nullptr;
    }
    b->size = bytes;
    return b;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, UINT flags) {
    Block* b = AsBlock(block);
    if (!b || b->locks > 0)
        return nullptr;
    auto* data = static_cast<unsigned char*>(std::realloc(b->data, bytes ? bytes : 1));
    // The old buffer survives a failed realloc, so b->data is replaced only after this check.
    if (!data)
        return nullptr;
    // Growing from 10 to 16 bytes clears bytes 10 to 15.
    if ((flags & GMEM_ZEROINIT) && bytes > b->size)
        std::memset(data + b->size, 0, bytes - b->size);
    b->data = data;
    b->size = bytes;
    return b;
}

void* GlobalLock(HGLOBAL block) {
    Block* b = AsBlock(block);
    if (!b)
        return nullptr;
    ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL block) {
    Block* b = AsBlock(block);
    if (!b || b->locks == 0)
        return FALSE;
    --b->locks;
    // After two locks, the first unlock answers TRUE and the second FALSE.
    return b->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL block) {
    Block* b = AsBlock(block);
    return b ? b->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    Block* b = AsBlock(block);
    if (!b)
        return block;
    b->magic = 0;
    std::free(b->data);
    delete b;
    return nullptr;
}
