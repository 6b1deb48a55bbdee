#include "provider/DateTimeValue.h"

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// The engine's Julian day range in milliseconds: -4713-11-24 12:00:00.000 to 9999-12-31 23:59:59.999.
constexpr std::int64_t kMaxJulianMs = 464269060799999;
// The Unix epoch as a Julian day, in milliseconds.
constexpr std::int64_t kUnixEpochJulianMs = 210866760000000;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(int year, unsigned month)
{
    static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads exactly `count` digits at pos.
bool Digits(std::string_view text, std::size_t& pos, int count, unsigned* value)
{
    if (pos + static_cast<std::size_t>(count) > text.size())
        return false;
    unsigned v = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    pos += static_cast<std::size_t>(count);
    *value = v;
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

bool ParseDate(std::string_view text, std::size_t& pos, CivilTime* out)
{
    unsigned year, month, day;
    if (!Digits(text, pos, 4, &year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, &month) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, &day))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(static_cast<int>(year), month))
        return false;
    out->year = static_cast<int>(year);
    out->month = month;
    out->day = day;
    return true;
}

bool ParseTime(std::string_view text, std::size_t& pos, CivilTime* out)
{
    unsigned hour, minute, second;
    if (!Digits(text, pos, 2, &hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, &minute) ||
        !Expect(text, pos, ':') || !Digits(text, pos, 2, &second))
        return false;
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    std::uint32_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        int taken = 0;
        std::uint32_t scale = 100000000;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (taken < 9) {
                fraction += static_cast<std::uint32_t>(text[pos] - '0') * scale;
                scale /= 10;
            }
            ++taken;
            ++pos;
        }
        if (taken == 0)
            return false;
    }
    out->hour = hour;
    out->minute = minute;
    out->second = second;
    out->fraction = fraction;
    return true;
}

// The civil date and time of a Julian day given in milliseconds, noon-based as Julian days are.
bool FromJulianMs(std::int64_t julianMs, CivilTime* out)
{
    if (julianMs < 0 || julianMs > kMaxJulianMs)
        return false;
    const std::int64_t shifted = julianMs + kMsPerDay / 2; // days then start at midnight
    const std::int64_t dayNumber = shifted / kMsPerDay;
    const std::int64_t msOfDay = shifted % kMsPerDay;

    // The calendar date of a day number by Meeus's method, in the engine's own arithmetic (truncating
    // casts included), so that dates agree with strftime() even for the years before 0 where that
    // arithmetic strays from the proleptic Gregorian calendar.
    const int z = static_cast<int>(dayNumber);
    int a = static_cast<int>((z - 1867216.25) / 36524.25);
    a = z + 1 + a - (a / 4);
    const int b = a + 1524;
    const int c = static_cast<int>((b - 122.1) / 365.25);
    const int d = (36525 * (c & 32767)) / 100;
    const int e = static_cast<int>((b - d) / 30.6001);
    const int x1 = static_cast<int>(30.6001 * e);
    out->day = static_cast<unsigned>(b - d - x1);
    out->month = static_cast<unsigned>(e < 14 ? e - 1 : e - 13);
    out->year = out->month > 2 ? c - 4716 : c - 4715;

    const std::int64_t seconds = msOfDay / 1000;
    out->hour = static_cast<unsigned>(seconds / 3600);
    out->minute = static_cast<unsigned>(seconds / 60 % 60);
    out->second = static_cast<unsigned>(seconds % 60);
    out->fraction = static_cast<std::uint32_t>(msOfDay % 1000) * 1000000u;
    return true;
}

} // namespace

TextForm ParseIsoDateTime(std::string_view text, CivilTime* out)
{
    CivilTime value;
    std::size_t pos = 0;
    // "HH:MM:SS" has its colon where a date has a digit.
    if (text.size() >= 3 && text[2] == ':') {
        if (!ParseTime(text, pos, &value) || pos != text.size())
            return TextForm::Invalid;
        *out = value;
        return TextForm::Time;
    }
    if (!ParseDate(text, pos, &value))
        return TextForm::Invalid;
    if (pos == text.size()) {
        *out = value;
        return TextForm::Date;
    }
    if (text[pos] != ' ' && text[pos] != 'T')
        return TextForm::Invalid;
    ++pos;
    if (!ParseTime(text, pos, &value) || pos != text.size())
        return TextForm::Invalid;
    *out = value;
    return TextForm::DateTime;
}

bool FromJulianDay(double julianDay, CivilTime* out)
{
    // The engine's own test and rounding: a day number outside [0, 5373484.5) is no date.
    if (!(julianDay >= 0.0 && julianDay < 5373484.5))
        return false;
    return FromJulianMs(static_cast<std::int64_t>(julianDay * 86400000.0 + 0.5), out);
}

bool FromUnixSeconds(std::int64_t seconds, CivilTime* out)
{
    constexpr std::int64_t kFirst = -kUnixEpochJulianMs / 1000;                   // -4713-11-24 12:00:00
    constexpr std::int64_t kEnd = (kMaxJulianMs + 1 - kUnixEpochJulianMs) / 1000; // 10000-01-01
    if (seconds < kFirst || seconds >= kEnd)
        return false;
    return FromJulianMs(seconds * 1000 + kUnixEpochJulianMs, out);
}
