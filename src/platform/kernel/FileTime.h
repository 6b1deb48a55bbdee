#pragma once

#include "platform/com/ComTypes.h"

// A point in time as the file system reports it: 100-nanosecond ticks since 1 January 1601, UTC,
// split into two 32-bit halves.
struct FILETIME {
    DWORD dwLowDateTime;  // low 32 bits of the ticks
    DWORD dwHighDateTime; // high 32 bits of the ticks
};

// The ticks of 1 January 1970 00:00:00 UTC.
constexpr ULONGLONG kFileTimeUnixEpoch = 116444736000000000ull;

// The 64-bit tick count of a time.
constexpr ULONGLONG FileTimeTicks(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The time of seconds and nanoseconds since 1970 (as stat reports them); times before 1601 become
// tick 0.
FILETIME FileTimeFromUnix(long long seconds, long nanoseconds);

// -1 when a is earlier than b, 0 when they are equal, 1 when a is later.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// The time in the user's local time zone as an OLE Automation date (days since 30 December 1899,
// the time of day as the fraction; before that day the fraction counts forward from the day, so
// -1.25 is 29 December 1899, 06:00). Whole seconds: the ticks below a second are dropped. FALSE, and
// *date untouched, when the C library cannot place the time in the local calendar.
BOOL FileTimeToLocalOleDate(const FILETIME& time, double* date);
