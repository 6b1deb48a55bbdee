/*
 * Converts between Unix times, 64-bit file time ticks and local OLE dates. Unix seconds are
 * shifted to the 1601 epoch and scaled to ticks; the way to an OLE date undoes that shift, lets
 * the C library apply the time zone, then counts calendar days.
 */
#include "platform/kernel/FileTime.h"

#include <ctime>

namespace {

constexpr long long kTicksPerSecond = 10000000;

// Days from 1 January 1970 to the civil date (proleptic Gregorian calendar).
long long DaysFromCivil(long long year, unsigned month, unsigned day)
{
    // Years start in March here, which puts the leap day last. 1 January 1970 counts as year 1969,
    // day 306, and the sum comes to 719468 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero; subtracting 399 makes negative years round down to their
    // 400-year era.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// 30 December 1899, day 0 of an OLE date, counted from 1970.
const long long kOleEpochDays = DaysFromCivil(1899, 12, 30);

constexpr FILETIME FileTimeFromTicks(ULONGLONG ticks)
{
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

} // namespace

FILETIME FileTimeFromUnix(long long seconds, long nanoseconds)
{
    constexpr long long kEpochSeconds = static_cast<long long>(kFileTimeUnixEpoch / kTicksPerSecond);
    if (seconds < -kEpochSeconds)
        return FILETIME{0, 0};
    // Far beyond any file's time the tick count would overflow; keep the largest one.
    if (seconds > static_cast<long long>(0x7FFFFFFFFFFFFFFFll / kTicksPerSecond) - kEpochSeconds)
        return FileTimeFromTicks(0x7FFFFFFFFFFFFFFFull);
    // One second and 250 nanoseconds after 1970 gives kFileTimeUnixEpoch + 10000002; the remainder
    // below 100 nanoseconds is dropped.
    const auto ticks = static_cast<ULONGLONG>((seconds + kEpochSeconds) * kTicksPerSecond + nanoseconds / 100);
    return FileTimeFromTicks(ticks);
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    // Joining the halves first lets the high one decide. Both pointers must be valid.
    const ULONGLONG left = FileTimeTicks(*a);
    const ULONGLONG right = FileTimeTicks(*b);
    return left < right ? -1 : (left > right ? 1 : 0);
}

BOOL FileTimeToLocalOleDate(const FILETIME& time, double* date)
{
    // Clearing the top bit keeps the signed tick count from being negative.
    const auto ticks = static_cast<long long>(FileTimeTicks(time) & 0x7FFFFFFFFFFFFFFFull);
    const long long unixSeconds =
        ticks / kTicksPerSecond - static_cast<long long>(kFileTimeUnixEpoch / kTicksPerSecond);
    const auto seconds = static_cast<std::time_t>(unixSeconds);
    // Catches a time_t too narrow for the value.
    if (static_cast<long long>(seconds) != unixSeconds)
        return FALSE;
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return FALSE;
    const long long days =
        DaysFromCivil(static_cast<long long>(local.tm_year) + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) -
        kOleEpochDays;
    // Before day 0 the fraction is subtracted: 28 December 1899, 18:00 is day -2 and becomes
    // -2.75, while 31 December 1899, 18:00 becomes 1.75.
    const double fraction = (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec) / 86400.0;
    *date = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    return TRUE;
}
