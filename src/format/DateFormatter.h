#pragma once

#include <cstddef>

#include "platform/com/ComTypes.h"
#include "platform/oledb/OleDbTypes.h"

// Turns one date and time into text by a picture of field letters ("yyyy-MM-dd HH:mm:ss", or the
// user's short-date picture), with the day and month names and AM/PM designators of the user's
// locale. The names are read once per process, by the first formatter, and shared.
class CDateFormatter {
public:
    // Zeroes the fields and run counters, points the output at the own buffer and empties it.
    CDateFormatter();
    // Nothing to release; the shared names stay.
    virtual ~CDateFormatter();

    // The output may point into the object itself, so a copy would write into its source.
    CDateFormatter(const CDateFormatter&) = delete;
    CDateFormatter& operator=(const CDateFormatter&) = delete;

    // Takes year, month, day, hour, minute and second; the fraction is ignored.
    void SetFromTimestamp(const DBTIMESTAMP& timestamp);
    // Takes an OLE Automation date (days since 30 December 1899, the fraction the time of day),
    // rounded to the nearest second. Returns FALSE and changes nothing outside -657434.0 to
    // 2958465.0 (1 January 100 to 31 December 9999), both ends valid, and for a NaN.
    BOOL SetFromOleDate(DATE date);
    // The next Format writes into buffer, at most capacity - 1 characters and a terminating zero.
    // The caller owns the buffer and keeps it alive while it formats; a null buffer or a capacity
    // below 1 makes Format write nothing at all.
    void SetOutput(WCHAR* buffer, int capacity);
    // Empties the output, then writes the picture's text into it, cut to the output's capacity.
    // A null picture is empty. Allocates nothing.
    void Format(const WCHAR* picture);
    // The output text, owned by the formatter (its own buffer) or by whoever called SetOutput.
    const WCHAR* GetText() const;

    // A damaged date, one whose month is outside 1 to 12 or whose day is outside 1 to 31, has no
    // place in its year: these give 0 (-1 for the weekday) and its name and week fields "???".

    // 1-based day of the year.
    static int DayOfYear(int year, int month, int day);
    // 0 = Sunday to 6 = Saturday, on the Gregorian calendar, also before year 1.
    static int DayOfWeek(int year, int month, int day);
    // The 1-based week of the date's year: week 1 holds 1 January and a new week begins each Sunday.
    static int WeekOfYear(int year, int month, int day);

    int m_nYear;   // the full year, for example 2004
    int m_nMonth;  // 1 to 12
    int m_nDay;    // day of the month, 1 to 31
    int m_nHour;   // 0 to 23
    int m_nMinute; // 0 to 59
    int m_nSecond; // 0 to 59

private:
    static constexpr int kLetterCount = 11;
    static constexpr int kOwnCapacity = 128;

    // Appends within the capacity; Format writes the terminating zero when it ends.
    void Put(char16_t c)
    {
        if (m_nLength < m_nCapacity - 1)
            m_pszOutput[m_nLength++] = c;
    }
    void Append(const char16_t* text, int length);
    void AppendName(const char16_t* text, std::size_t length);
    void FormatDecimal(long long value, int minimumDigits);
    void AppendUnknown();
    void AppendRun(int letter, int count);

    int m_nRunCount[kLetterCount];  // letters of the current run, by letter: d M y w q g h H m s t
    WCHAR m_szBuffer[kOwnCapacity]; // default output place
    WCHAR* m_pszOutput;             // where Format writes; the own buffer unless SetOutput named another
    int m_nCapacity;                // characters at m_pszOutput, terminating zero included
    int m_nLength;                  // characters written so far by the current Format
};
