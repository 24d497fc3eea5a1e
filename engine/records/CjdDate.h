// A calendar date and time in the C library's broken-down local form.
#pragma once

#include <ctime>

class CxxArchive;
class CxxDynamic;

class CjdDate {
public:
    // The local time now.
    CjdDate();
    virtual ~CjdDate();
    // Stored as year, month 1-12, day, hour, minute, second and the daylight flag; a stored
    // date out of range reads as the local time of reading.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    std::tm m_time{};
};
