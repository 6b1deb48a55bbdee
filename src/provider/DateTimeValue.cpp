#include "provider/DateTimeValue.h"

#include <string_view>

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

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The engine's white space.
bool IsEngineSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The characters of a text, read in turn.
class TextReader {
public:
    explicit TextReader(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_pos == m_text.size(); }
    // The character `ahead` places on, or a NUL past the end.
    char Peek(std::size_t ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0'; }
    void Skip() { ++m_pos; }
    bool Take(char c)
    {
        if (AtEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }
    // Exactly `count` digits whose value lies in minimum..maximum.
    bool Number(int count, unsigned minimum, unsigned maximum, unsigned* value)
    {
        unsigned v = 0;
        for (int i = 0; i < count; ++i, ++m_pos) {
            if (AtEnd() || !IsDigit(m_text[m_pos]))
                return false;
            v = v * 10 + static_cast<unsigned>(m_text[m_pos] - '0');
        }
        *value = v;
        return v >= minimum && v <= maximum;
    }
    void SkipSpaces()
    {
        while (!AtEnd() && IsEngineSpace(m_text[m_pos]))
            ++m_pos;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// A date and time as the text writes it, before any check of the calendar.
struct WrittenTime {
    int year = 2000; // a time alone falls on 2000-01-01
    unsigned month = 1;
    unsigned day = 1;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    double seconds = 0;         // the second and its fraction, summed as the engine sums them
    std::uint32_t fraction = 0; // the first nine fraction digits, in billionths
    int zone = 0;               // minutes east of UTC
};

// "HH:MM", "HH:MM:SS" or "HH:MM:SS.F...", then an optional zone, then the end of the text, spaces
// allowed before the zone and after everything. The hour may be 24 here, as the engine reads it.
bool ReadTime(TextReader& in, WrittenTime* t)
{
    if (!in.Number(2, 0, 24, &t->hour) || !in.Take(':') || !in.Number(2, 0, 59, &t->minute))
        return false;
    if (in.Take(':')) {
        if (!in.Number(2, 0, 59, &t->second))
            return false;
        double digits = 0, scale = 1;
        if (in.Peek() == '.' && IsDigit(in.Peek(1))) {
            in.Skip();
            std::uint32_t place = 100000000;
            for (; IsDigit(in.Peek()); in.Skip()) {
                const int digit = in.Peek() - '0';
                digits = digits * 10 + digit;
                scale *= 10;
                t->fraction += static_cast<std::uint32_t>(digit) * place;
                place /= 10;
            }
        }
        t->seconds = t->second + digits / scale;
    }
    in.SkipSpaces();
    if (in.Peek() == '+' || in.Peek() == '-') {
        const int sign = in.Peek() == '+' ? 1 : -1;
        in.Skip();
        unsigned hours, minutes;
        if (!in.Number(2, 0, 14, &hours) || !in.Take(':') || !in.Number(2, 0, 59, &minutes))
            return false;
        t->zone = sign * static_cast<int>(hours * 60 + minutes);
    } else if (!in.Take('Z')) {
        in.Take('z');
    }
    in.SkipSpaces();
    return in.AtEnd();
}

// A date, optionally followed by a time, or a time alone.
bool ReadWrittenTime(std::string_view text, WrittenTime* t)
{
    TextReader date(text);
    const bool beforeYearZero = date.Take('-');
    unsigned year;
    if (date.Number(4, 0, 9999, &year) && date.Take('-') && date.Number(2, 1, 12, &t->month) && date.Take('-') &&
        date.Number(2, 1, 31, &t->day)) {
        t->year = beforeYearZero ? -static_cast<int>(year) : static_cast<int>(year);
        while (!date.AtEnd() && (IsEngineSpace(date.Peek()) || date.Peek() == 'T'))
            date.Skip();
        return date.AtEnd() || ReadTime(date, t);
    }
    *t = WrittenTime{};
    TextReader time(text);
    return ReadTime(time, t);
}

// The Julian day of a civil date in milliseconds, noon-based, in the engine's own arithmetic
// (Meeus's method with truncating division), so that dates agree with the engine's before year 0.
std::int64_t JulianMs(int year, unsigned month, unsigned day)
{
    int y = year;
    int m = static_cast<int>(month);
    if (m <= 2) {
        --y;
        m += 12;
    }
    const int a = y / 100;
    const int b = 2 - a + a / 4;
    const int x1 = 36525 * (y + 4716) / 100;
    const int x2 = 306001 * (m + 1) / 10000;
    return static_cast<std::int64_t>((x1 + x2 + static_cast<int>(day) + b - 1524.5) * kMsPerDay);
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

bool ParseDateTimeText(std::string_view text, CivilTime* out)
{
    WrittenTime t;
    if (!ReadWrittenTime(text, &t))
        return false;
    // The engine rolls an impossible date or time into another day; such a text is no time value.
    if (t.day > DaysInMonth(t.year, t.month) || t.hour > 23)
        return false;
    const std::int64_t julianMs = JulianMs(t.year, t.month, t.day) + t.hour * 3600000ll + t.minute * 60000ll +
        static_cast<std::int64_t>(t.seconds * 1000 + 0.5) - t.zone * 60000ll;
    if (julianMs < 0 || julianMs > kMaxJulianMs)
        return false;
    // A zone other than UTC moves the time, which the engine then takes from the day number.
    if (t.zone != 0)
        return FromJulianMs(julianMs, out);
    out->year = t.year;
    out->month = t.month;
    out->day = t.day;
    out->hour = t.hour;
    out->minute = t.minute;
    out->second = t.second;
    out->fraction = t.fraction;
    return true;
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
