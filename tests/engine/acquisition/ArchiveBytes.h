// Archive helpers of the acquisition tests: a round trip through memory, and class headers
// of older versions written by hand, since the program writes only its current ones.
#pragma once

#include "core/CxxArchiveMem.h"

#include <cstring>
#include <functional>

inline void RoundTrip(const std::function<void(CxxArchive&)>& write,
                      const std::function<void(CxxArchive&)>& read) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    write(ar);
    ar.m_storing = false;
    ar.Seek(0);
    read(ar);
}

// The class header as the archive writes it: version, name length, name.
inline void WriteClassHeader(CxxArchive& ar, const char* name, std::uint16_t version) {
    ar.WriteUInt16(version);
    ar.WriteUInt16(static_cast<std::uint16_t>(std::strlen(name)));
    ar.RawWrite(name, 1, std::strlen(name));
}
