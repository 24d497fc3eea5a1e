/*
 * Turns calendar fields into local times, shifts such times by seconds and writes them as short
 * clock texts. Both calculations go through mktime and localtime_r on local copies and hand over a
 * result only when both calls succeed. The words for the texts are read from the string table once
 * and then shared.
 */
#include "core/CxxDateText.h"

#include "core/CxxGlobal.h"
#include "resources/resource.h"

#include <mutex>

namespace {

struct DateWords {
    CxxTString separator;
    CxxTString weekdays[7];
};

const DateWords& Words() {
    static DateWords words;
    static std::once_flag loaded;
    // The first caller loads the words while other threads wait. Later changes to the table are
    // not picked up.
    std::call_once(loaded, [] {
        CxxMsg& table = CxxMessages();
        if (!table.LoadText(IDS_TIME_SEPARATOR, words.separator))
            words.separator.clear();
        // The ids must follow each other from Sunday, because tm_wday, where Sunday is 0, is the
        // index later.
        for (int i = 0; i < 7; ++i) {
            if (!table.LoadText(IDS_WEEKDAY_SUN + static_cast<UINT>(i), words.weekdays[i]))
                words.weekdays[i].clear();
            if (words.weekdays[i].size() > 3)
                words.weekdays[i].resize(3);
        }
    });
    return words;
}

bool InRange(int v, int low, int high) {
    return v >= low && v <= high;
}

} // namespace

void GetLocalTimeNow(std::tm& out) {
    std::time_t now = std::time(nullptr);
    if (!localtime_r(&now, &out))
        out = std::tm{};
}

int MakeTimeValue(std::tm& out, int year, int month, int day, int hour, int minute, int second,
                  int daylight) {
    GetLocalTimeNow(out);
    if (!InRange(daylight, -1, 1) || !InRange(second, 0, 59) || !InRange(minute, 0, 59) ||
        !InRange(hour, 0, 23) || !InRange(day, 1, 31) || !InRange(month, 1, 12) || !InRange(year, 1970, 2036))
        return 0;
    std::tm t{};
    t.tm_sec = second;
    t.tm_min = minute;
    t.tm_hour = hour;
    t.tm_mday = day;
    // struct tm counts months from 0 and years from 1900: March 2024 is 2 and 124.
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_isdst = daylight;
    std::time_t value = std::mktime(&t);
    if (value == static_cast<std::time_t>(-1))
        return 0;
    std::tm result;
    if (!localtime_r(&value, &result))
        return 0;
    out = result;
    return 1;
}

int AddSecondsToTime(std::tm& time, std::int32_t seconds) {
    std::tm copy = time;
    // mktime normalises its argument, so it works on a copy and a failure leaves the caller's time
    // alone.
    std::time_t value = std::mktime(&copy);
    if (value == static_cast<std::time_t>(-1))
        return 0;
    // The seconds may be negative. 23:59:30 plus 45 becomes 00:00:15 on the next day, with the
    // weekday moved too.
    value += seconds;
    std::tm result;
    if (!localtime_r(&value, &result))
        return 0;
    time = result;
    return 1;
}

void FormatWeekdayTime(const std::tm& time, CxxTString& out) {
    const DateWords& words = Words();
    out.clear();
    if (time.tm_wday >= 0 && time.tm_wday <= 6)
        out = words.weekdays[time.tm_wday];
    // Without a weekday text the separator is left out as well, giving 14:05 and not :14:05.
    if (!out.empty())
        out += words.separator;
    out.AppendFormat(u"%2.2d", time.tm_hour);
    out += words.separator;
    out.AppendFormat(u"%2.2d", time.tm_min);
}
