#pragma once

#include <cstdint>
#include <string_view>

// Dates and times of stored values, all in UTC, read as SQLite's date functions read them: text in
// the forms those functions take, a real as a Julian day number, an integer as Unix time in seconds
// (the 'unixepoch' modifier), within the engine's range of years -4713 to 9999.
struct CivilTime {
    int year = 0;
    unsigned month = 1;         // 1..12
    unsigned day = 1;           // 1..31
    unsigned hour = 0;          // 0..23
    unsigned minute = 0;        // 0..59
    unsigned second = 0;        // 0..59
    std::uint32_t fraction = 0; // billionths of a second
};

// Text the engine's date and time functions read as a time value: a date "YYYY-MM-DD" (a year
// before 0 with a minus sign), optionally followed (after any spaces or "T"s) by a time "HH:MM",
// "HH:MM:SS" or "HH:MM:SS.F..." (any number of fraction digits), or such a time alone (on
// 2000-01-01); a time optionally followed by a zone "Z" or "+HH:MM"/"-HH:MM"; spaces allowed after
// the date, the time and the zone but not before the text. The result is the one
// strftime('%Y-%m-%d %H:%M:%S', text) gives: a zone other than +00:00 turns the time into UTC at the
// engine's millisecond resolution (the fraction then holds the milliseconds); otherwise the fields
// are as written and the fraction keeps the first nine digits written. False for any other text,
// for one outside the engine's range, and for an impossible date or time (month 13, 30 February,
// hour 24) that the engine would roll into another day.
bool ParseDateTimeText(std::string_view text, CivilTime* out);

// A Julian day number, as strftime(..., value) reads it; false outside the engine's range.
bool FromJulianDay(double julianDay, CivilTime* out);

// Seconds since 1970-01-01 00:00:00, as strftime(..., value, 'unixepoch') reads an integer; false outside
// the engine's range.
bool FromUnixSeconds(std::int64_t seconds, CivilTime* out);
