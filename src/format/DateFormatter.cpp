#include "format/DateFormatter.h"

#include <climits>
#include <cmath>

#include "platform/kernel/LocaleInfo.h"

namespace {

// The locale's names, read by the first formatter of the process and kept until it ends. Nothing
// reloads them when the locale changes.
const LocaleInfo& SharedNames()
{
    static const LocaleInfo names = ReadUserLocaleInfo();
    return names;
}

// The field letters d M y w q g h H m s t, in the order of the run counters.
enum Letter { kDay, kMonth, kYear, kWeek, kQuarter, kEra, kHour12, kHour24, kMinute, kSecond, kDesignator };

// Every character of a picture is looked up, so the lookup is one switch rather than a search.
int LetterIndex(char16_t c)
{
    switch (c) {
    case u'd': return kDay;
    case u'M': return kMonth;
    case u'y': return kYear;
    case u'w': return kWeek;
    case u'q': return kQuarter;
    case u'g': return kEra;
    case u'h': return kHour12;
    case u'H': return kHour24;
    case u'm': return kMinute;
    case u's': return kSecond;
    case u't': return kDesignator;
    default: return -1;
    }
}

// Days before each month in a common year; the 13th entry is the whole year.
constexpr int kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool IsLeapYear(long long year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

long long FloorDivide(long long a, long long b)
{
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// OLE dates the formatter takes: 1 January 100 and 31 December 9999, both at midnight.
constexpr double kFirstOleDate = -657434.0;
constexpr double kLastOleDate = 2958465.0;
// From 1 January of year 0 to 30 December 1899.
constexpr long long kDaysToOleEpoch = 693959;

} // namespace

CDateFormatter::CDateFormatter()
    : m_nYear(0), m_nMonth(0), m_nDay(0), m_nHour(0), m_nMinute(0), m_nSecond(0), m_nRunCount{},
      m_pszOutput(m_szBuffer), m_nCapacity(kOwnCapacity), m_nLength(0)
{
    // One formatter is made for every timestamp cell drawn: only the first character is emptied.
    m_szBuffer[0] = 0;
    SharedNames();
}

CDateFormatter::~CDateFormatter() = default;

void CDateFormatter::SetFromTimestamp(const DBTIMESTAMP& timestamp)
{
    m_nYear = timestamp.year;
    m_nMonth = timestamp.month;
    m_nDay = timestamp.day;
    m_nHour = timestamp.hour;
    m_nMinute = timestamp.minute;
    m_nSecond = timestamp.second;
}

BOOL CDateFormatter::SetFromOleDate(DATE date)
{
    // Written so that a NaN fails too.
    if (!(date >= kFirstOleDate && date <= kLastOleDate))
        return FALSE;

    // To the nearest second.
    const double halfSecond = 1.0 / 172800.0;
    const double adjusted = date > 0.0 ? date + halfSecond : date - halfSecond;
    long long dayNumber = static_cast<long long>(adjusted);
    const double magnitude = std::fabs(adjusted);
    long long secondsInDay = static_cast<long long>((magnitude - std::floor(magnitude)) * 86400.0);
    // Before 30 December 1899 the day counts down while its time still counts up, so the last half
    // second of a day rounds up to the midnight that begins the next day, not to the day before.
    if (date < 0.0 && dayNumber != static_cast<long long>(date)) {
        dayNumber = static_cast<long long>(date) + 1;
        secondsInDay = 0;
    }

    long long days = dayNumber + kDaysToOleEpoch;
    const long long cycles = days / 146097;
    days %= 146097;

    const long long century = (days - 1) / 36524;
    long long blocks = 0;
    long long day4 = 0;
    bool leapBlock = true;
    if (century != 0) {
        days = (days - 1) % 36524;
        blocks = (days + 1) / 1461;
        if (blocks != 0) {
            day4 = (days + 1) % 1461;
        } else {
            day4 = days;
            leapBlock = false;
        }
    } else {
        blocks = days / 1461;
        day4 = days % 1461;
    }

    long long year4 = 0;
    if (leapBlock) {
        year4 = (day4 - 1) / 365;
        if (year4 != 0)
            day4 = (day4 - 1) % 365;
    } else {
        year4 = day4 / 365;
        day4 %= 365;
    }

    const long long year = cycles * 400 + century * 100 + blocks * 4 + year4;
    long long month = 0;
    long long day = 0;
    if (year4 == 0 && leapBlock && day4 == 59) {
        month = 2;
        day = 29;
    } else {
        if (year4 == 0 && leapBlock && day4 >= 60)
            --day4;
        ++day4;
        month = day4 / 32 + 1;
        while (month < 12 && day4 > kDaysBefore[month])
            ++month;
        day = day4 - kDaysBefore[month - 1];
    }

    m_nYear = static_cast<int>(year);
    m_nMonth = static_cast<int>(month);
    m_nDay = static_cast<int>(day);
    if (secondsInDay == 0) {
        m_nHour = m_nMinute = m_nSecond = 0;
    } else {
        m_nSecond = static_cast<int>(secondsInDay % 60);
        m_nMinute = static_cast<int>(secondsInDay / 60 % 60);
        m_nHour = static_cast<int>(secondsInDay / 3600);
    }
    return TRUE;
}

void CDateFormatter::SetOutput(WCHAR* buffer, int capacity)
{
    m_pszOutput = buffer;
    m_nCapacity = buffer && capacity > 0 ? capacity : 0;
}

const WCHAR* CDateFormatter::GetText() const
{
    return m_pszOutput ? m_pszOutput : u"";
}

void CDateFormatter::Format(const WCHAR* picture)
{
    m_nLength = 0;
    if (m_nCapacity > 0)
        m_pszOutput[0] = 0;
    for (int& count : m_nRunCount)
        count = 0;
    if (!picture)
        return;

    // A run of a field letter ends at the first character that differs from it, so the whole run is
    // counted at once and written in its place; literal text goes straight to the output.
    bool inQuotes = false;
    for (const WCHAR* p = picture; *p;) {
        const WCHAR c = *p;
        if (inQuotes) {
            if (c == u'\'')
                inQuotes = false;
            else
                Put(c);
            ++p;
            continue;
        }
        if (c == u'\'') {
            inQuotes = true;
            ++p;
            continue;
        }
        const int letter = LetterIndex(c);
        if (letter < 0) {
            Put(c);
            ++p;
            continue;
        }
        int& count = m_nRunCount[letter];
        for (; *p == c; ++p) {
            if (count < INT_MAX)
                ++count;
        }
        AppendRun(letter, count);
    }
    if (m_nCapacity > 0)
        m_pszOutput[m_nLength] = 0;
}

void CDateFormatter::AppendRun(int letter, int count)
{
    m_nRunCount[letter] = 0;
    const bool monthValid = m_nMonth >= 1 && m_nMonth <= 12;
    switch (letter) {
    case kDay:
        if (count <= 2) {
            FormatDecimal(m_nDay, count);
        } else if (count <= 4) {
            const int weekday = DayOfWeek(m_nYear, m_nMonth, m_nDay);
            if (weekday < 0) {
                AppendUnknown();
            } else {
                const LocaleInfo& names = SharedNames();
                const std::u16string& name = count == 3 ? names.abbrevDayNames[weekday] : names.dayNames[weekday];
                AppendName(name.data(), name.size());
            }
        } else {
            AppendUnknown();
        }
        break;
    case kMonth:
        if (count <= 2) {
            FormatDecimal(m_nMonth, count);
        } else if (count <= 4 && monthValid) {
            const LocaleInfo& names = SharedNames();
            const std::u16string& name =
                count == 3 ? names.abbrevMonthNames[m_nMonth - 1] : names.monthNames[m_nMonth - 1];
            AppendName(name.data(), name.size());
        } else {
            AppendUnknown();
        }
        break;
    case kYear:
        if (count == 1)
            FormatDecimal(m_nYear, 1);
        else if (count == 2)
            FormatDecimal(m_nYear % 100, 2);
        else if (count == 4)
            FormatDecimal(m_nYear, 4);
        else
            AppendUnknown();
        break;
    case kWeek:
        if (const int week = WeekOfYear(m_nYear, m_nMonth, m_nDay); count <= 2 && week > 0)
            FormatDecimal(week, count);
        else
            AppendUnknown();
        break;
    case kQuarter:
        if (count == 1)
            FormatDecimal((static_cast<long long>(m_nMonth) - 1) / 3 + 1, 1);
        else
            AppendUnknown();
        break;
    case kEra: break; // the era is never written
    case kHour12:
        if (count <= 2)
            FormatDecimal(m_nHour >= 13 && m_nHour <= 23 ? m_nHour - 12 : m_nHour, count);
        else
            AppendUnknown();
        break;
    case kHour24:
        if (count <= 2)
            FormatDecimal(m_nHour, count);
        else
            AppendUnknown();
        break;
    case kMinute: FormatDecimal(m_nMinute, count == 1 ? 1 : 2); break;
    case kSecond: FormatDecimal(m_nSecond, count == 1 ? 1 : 2); break;
    case kDesignator:
        if (count <= 2) {
            const LocaleInfo& names = SharedNames();
            const std::u16string& designator = m_nHour < 12 ? names.am : names.pm;
            AppendName(designator.data(), designator.size());
        } else {
            AppendUnknown();
        }
        break;
    default: break;
    }
}

void CDateFormatter::Append(const char16_t* text, int length)
{
    for (int i = 0; i < length && m_nLength < m_nCapacity - 1; ++i)
        m_pszOutput[m_nLength++] = text[i];
}

void CDateFormatter::AppendName(const char16_t* text, std::size_t length)
{
    Append(text, length < static_cast<std::size_t>(INT_MAX) ? static_cast<int>(length) : INT_MAX);
}

void CDateFormatter::AppendUnknown()
{
    Append(u"???", 3);
}

void CDateFormatter::FormatDecimal(long long value, int minimumDigits)
{
    // Most fields are numbers below 100 of one or two digits.
    if (value >= 0 && value < 100 && minimumDigits <= 2) {
        if (value >= 10 || minimumDigits == 2)
            Put(static_cast<char16_t>(u'0' + value / 10));
        Put(static_cast<char16_t>(u'0' + value % 10));
        return;
    }
    // The magnitude as unsigned, so that the most negative value has one too.
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char16_t digits[24];
    int start = sizeof digits / sizeof digits[0];
    do {
        digits[--start] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const int minimumStart = static_cast<int>(sizeof digits / sizeof digits[0]) - minimumDigits;
    while (start > 1 && start > minimumStart)
        digits[--start] = u'0';
    if (value < 0)
        digits[--start] = u'-';
    Append(digits + start, static_cast<int>(sizeof digits / sizeof digits[0]) - start);
}

int CDateFormatter::DayOfYear(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return 0;
    return day + kDaysBefore[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
}

int CDateFormatter::DayOfWeek(int year, int month, int day)
{
    const int dayOfYear = DayOfYear(year, month, day);
    if (dayOfYear == 0)
        return -1;
    // Floor divisions keep years before 1 on the same calendar; from year 1 on they are the plain ones.
    const long long y = static_cast<long long>(year) - 1;
    const long long days = y + FloorDivide(y, 4) - FloorDivide(y, 100) + FloorDivide(y, 400) + dayOfYear;
    return static_cast<int>(((days % 7) + 7) % 7);
}

int CDateFormatter::WeekOfYear(int year, int month, int day)
{
    const int dayOfYear = DayOfYear(year, month, day);
    if (dayOfYear == 0)
        return 0;
    return (dayOfYear - 1 + DayOfWeek(year, 1, 1)) / 7 + 1;
}
