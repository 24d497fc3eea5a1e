// The object behind a pair of byte callbacks: routes raw reads and writes to one target,
// an input stream, an output stream, an object archive or a memory file, so the code of an
// embedded format (BMP, wave) serves documents, memory buffers and files alike. The link
// never owns or closes its target. With several targets set, the first of stream,
// archive, memory file is used.
#pragma once

#include "core/CxxStreamCallbacks.h"

#include <iosfwd>

class CxxArchive;
class CxxMemFile;

class CxxFileLink {
public:
    CxxFileLink() = default;
    virtual ~CxxFileLink() = default;

    // Bytes written: n, or 0 when the target failed (an exception of the target counts
    // as a failure). Without a target the bytes are dropped and n is returned.
    UINT Write(const void* bytes, UINT n);
    // Bytes read (archives and memory files give what is left); 0 when the target failed.
    // Without a target, n is returned and the buffer is left as it was.
    UINT Read(void* buffer, UINT n);

    // Fills the callbacks with this link as their user data.
    void GetCallbacks(StreamCallbacks& callbacks);

    std::istream* m_input = nullptr;
    std::ostream* m_output = nullptr;
    CxxArchive* m_archive = nullptr;
    CxxMemFile* m_memFile = nullptr;
};

// The byte callbacks over a CxxFileLink (the user data).
UINT LinkWriteCallback(void* link, const void* bytes, UINT n);
UINT LinkReadCallback(void* link, void* buffer, UINT n);
