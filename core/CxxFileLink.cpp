/*
 * Each transfer chooses its target afresh from the public pointers, so they can be changed between
 * calls, and the free functions lead the C-style callbacks back to the object. Exceptions become a
 * count of 0.
 */
#include "core/CxxFileLink.h"

#include "core/CxxArchive.h"
#include "core/CxxMemFile.h"

#include <istream>
#include <ostream>

UINT CxxFileLink::Write(const void* bytes, UINT n) {
    try {
        if (m_output) {
            m_output->write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
            // A stream's failure state persists, so later writes also report 0 until the stream's
            // owner clears it.
            return m_output->fail() ? 0 : n;
        }
        if (m_archive)
            return static_cast<UINT>(m_archive->RawWrite(bytes, 1, n));
        if (m_memFile)
            return m_memFile->Write(bytes, n);
        return n;
    } catch (...) {
        // Whatever a target throws ends this transfer, not the caller.
        return 0;
    }
}

UINT CxxFileLink::Read(void* buffer, UINT n) {
    try {
        if (m_input) {
            m_input->read(static_cast<char*>(buffer), static_cast<std::streamsize>(n));
            // At the end of the stream gcount gives the shorter number actually read.
            return static_cast<UINT>(m_input->gcount());
        }
        if (m_archive)
            return static_cast<UINT>(m_archive->RawRead(buffer, 1, n));
        if (m_memFile)
            return m_memFile->Read(buffer, n);
        return n;
    } catch (...) {
        return 0;
    }
}

void CxxFileLink::GetCallbacks(StreamCallbacks& callbacks) {
    // The callbacks hold a bare pointer to this link, which must outlive their use.
    callbacks.userData = this;
    callbacks.write = LinkWriteCallback;
    callbacks.read = LinkReadCallback;
}

UINT LinkWriteCallback(void* link, const void* bytes, UINT n) {
    return link ? static_cast<CxxFileLink*>(link)->Write(bytes, n) : 0;
}

UINT LinkReadCallback(void* link, void* buffer, UINT n) {
    return link ? static_cast<CxxFileLink*>(link)->Read(buffer, n) : 0;
}
