// Calendar times as the program keeps them (the C library's broken-down local time) and
// the short weekday-and-time texts of the logger's clock, built from string-table words.
#pragma once

#include "core/CxxTString.h"

#include <cstdint>
#include <ctime>

// The local time now.
void GetLocalTimeNow(std::tm& out);
// Sets `out` to the local time now, then, when every field is in range (daylight flag 0, 1
// or -1; year 1970 to 2036; month 1 to 12; day 1 to 31; hour 0 to 23; minute and second
// 0 to 59), to that local time as the calendar normalises it (31 April is 1 May); returns
// 1. Otherwise returns 0 and `out` keeps the time now.
int MakeTimeValue(std::tm& out, int year, int month, int day, int hour, int minute, int second, int daylight);
// Moves the time by a number of seconds; returns 0 and leaves it unchanged when the time
// cannot be converted.
int AddSecondsToTime(std::tm& time, std::int32_t seconds);
// The weekday abbreviation, the time separator, the hour and the minute: MON:14:05. A
// weekday outside 0 to 6 gives only the hour and minute.
void FormatWeekdayTime(const std::tm& time, CxxTString& out);
