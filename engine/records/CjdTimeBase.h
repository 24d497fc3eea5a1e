// The times of a recording's items: either every item at i * period, or a stored time per
// item, held as integer ticks or as doubles.
#pragma once

#include "engine/records/CjdRealV.h"

#include <cstdint>

class CjdTimeBase {
public:
    virtual ~CjdTimeBase() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    // Empties both vectors.
    void Clear();

    bool m_explicit = false; // every item has its own stored time
    bool m_tickMode = true;  // times are integer ticks, else doubles
    std::int32_t m_unit = 0; // TimeUnit of ticks and times
    std::int32_t m_period = 0;
    CjdTickV m_ticks;
    CjdRealV m_times;
};
