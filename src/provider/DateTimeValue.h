#pragma once

#include <cstdint>
#include <string_view>

// Dates and times of stored values, all in UTC. Text must be strict ISO-8601 on the proleptic
// Gregorian calendar; numbers are read exactly as SQLite's date functions read them: a real as a
// Julian day number, an integer as Unix time in seconds (the 'unixepoch' modifier), within the
// engine's range of years -4713 to 9999 and at its millisecond resolution.
struct CivilTime {
    int year = 0;
    unsigned month = 1;         // 1..12
    unsigned day = 1;           // 1..31
    unsigned hour = 0;          // 0..23
    unsigned minute = 0;        // 0..59
    unsigned second = 0;        // 0..59
    std::uint32_t fraction = 0; // billionths of a second
};

// What the text held: a date, a time of day, or both.
enum class TextForm { Invalid, Date, Time, DateTime };

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" (space or "T", an optional fraction of any length, of which
// nine digits are kept) or "HH:MM:SS" with an optional fraction; nothing before or after. An
// impossible date or time (month 13, 30 February, hour 24) is Invalid.
TextForm ParseIsoDateTime(std::string_view text, CivilTime* out);

// A Julian day number, as strftime(..., value) reads it; false outside the engine's range.
bool FromJulianDay(double julianDay, CivilTime* out);

// Seconds since 1970-01-01 00:00:00, as strftime(..., value, 'unixepoch') reads an integer; false outside
// the engine's range.
bool FromUnixSeconds(std::int64_t seconds, CivilTime* out);
