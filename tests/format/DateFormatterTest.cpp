/*
 * Checks a date formatter in both directions of its work: six date and time fields written as text
 * by a picture, and timestamps or OLE dates taken apart into those fields. Most text tests are
 * tables of named cases that go through Formatted, which fills a new formatter, formats and
 * returns UTF-8. The calendar arithmetic is compared with CalendarWalk, which steps through the
 * days one at a time and so shares no formula with the code under test. Other cases cover damaged
 * fields, short buffers and dates out of range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/kernel/WideString.h"
#include "format/DateFormatter.h"

namespace {

// The six values of a formatter in a form that can be listed in a table and compared as a whole.
// They are plain int, so that tables can also hold values no calendar has, such as INT_MIN.
struct Fields {
    int year, month, day, hour, minute, second;
    bool operator==(const Fields&) const = default;
};

// Stores the fields directly and without a check, which is how month 13 or hour -1 gets into a
// formatter.
void Set(CDateFormatter& formatter, const Fields& f)
{
    formatter.m_nYear = f.year;
    formatter.m_nMonth = f.month;
    formatter.m_nDay = f.day;
    formatter.m_nHour = f.hour;
    formatter.m_nMinute = f.minute;
    formatter.m_nSecond = f.second;
}

// Each call uses a new formatter with its own buffer, so no case can see the output of the one
// before.
std::string Formatted(const Fields& fields, const char16_t* picture)
{
    CDateFormatter formatter;
    Set(formatter, fields);
    formatter.Format(picture);
    return Utf16ToUtf8(formatter.GetText());
}

Fields FieldsOf(const CDateFormatter& f)
{
    return {f.m_nYear, f.m_nMonth, f.m_nDay, f.m_nHour, f.m_nMinute, f.m_nSecond};
}

// Gives failure messages a readable date, where GoogleTest would print a Fields as raw bytes. An
// int takes at most 11 characters, so six of them with five separators and the terminator need 72
// of the 96.
std::string Text(const Fields& f)
{
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                  f.second);
    return text;
}

struct FormatCase {
    const char* name;
    Fields fields;
    const char16_t* picture;
    const char* expected;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row by its
// name.
void ExpectFormats(const std::vector<FormatCase>& cases)
{
    for (const FormatCase& c : cases)
        EXPECT_EQ(Formatted(c.fields, c.picture), c.expected) << c.name;
}

// The two differ only in the hour, 9 and 21, which "hh" has to write alike as 09.
const Fields kMorning = {2004, 3, 7, 9, 5, 3};
const Fields kEvening = {2004, 3, 7, 21, 5, 3};

TEST(DateFormatter, WritesEachFieldByItsRunLength)
{
    // The 12-hour clock takes 12 off the hours from 13 on and leaves 0 and 12 alone, so 00:15
    // becomes "0:15 AM" and 13 o'clock "01". The quarter is (month + 2) / 3, which is 3 for
    // September and 4 for December. The era leaves no text, but the blank after "gg" stays, hence
    // " 2004".
    ExpectFormats({
        {"one d", kMorning, u"d", "7"},
        {"two d", kMorning, u"dd", "07"},
        {"five d", kMorning, u"ddddd", "???"},
        {"one M", kMorning, u"M", "3"},
        {"two M", kMorning, u"MM", "03"},
        {"five M", kMorning, u"MMMMM", "???"},
        {"one y is the whole year", {2004, 1, 1, 0, 0, 0}, u"y", "2004"},
        {"two y", {2004, 1, 1, 0, 0, 0}, u"yy", "04"},
        {"three y", {2004, 1, 1, 0, 0, 0}, u"yyy", "???"},
        {"four y pad to four digits", {99, 1, 1, 0, 0, 0}, u"yyyy", "0099"},
        {"five y", {2004, 1, 1, 0, 0, 0}, u"yyyyy", "???"},
        {"quarter", {2004, 9, 1, 0, 0, 0}, u"q", "3"},
        {"quarter of December", {2004, 12, 1, 0, 0, 0}, u"q", "4"},
        {"two q", {2004, 9, 1, 0, 0, 0}, u"qq", "???"},
        {"era writes nothing", kMorning, u"gg yyyy", " 2004"},
        {"long era writes nothing", kMorning, u"ggggggg", ""},
        {"three m are two digits", kMorning, u"mmm", "05"},
        {"one m", kMorning, u"m", "5"},
        {"one s", kMorning, u"s", "3"},
        {"six s are two digits", kMorning, u"ssssss", "03"},
        {"three h", kMorning, u"hhh", "???"},
        {"three H", kMorning, u"HHH", "???"},
        {"three t", kMorning, u"ttt", "???"},
        {"morning, 12-hour", kMorning, u"yyyy-MM-dd hh:mm:ss", "2004-03-07 09:05:03"},
        {"evening, 12-hour", kEvening, u"yyyy-MM-dd hh:mm:ss", "2004-03-07 09:05:03"},
        {"afternoon, 24-hour", {2004, 10, 22, 13, 5, 9}, u"yyyy-MM-dd HH:mm:ss", "2004-10-22 13:05:09"},
        {"midnight, 24-hour", {2004, 10, 22, 0, 30, 0}, u"yyyy-MM-dd HH:mm:ss", "2004-10-22 00:30:00"},
        {"one H", {2004, 10, 22, 7, 0, 0}, u"H", "7"},
        {"after midnight, one h", {2004, 1, 1, 0, 15, 0}, u"h:mm t", "0:15 AM"},
        {"after noon, one h", {2004, 1, 1, 12, 15, 0}, u"h:mm t", "12:15 PM"},
        {"13 o'clock, two h", {2004, 1, 1, 13, 5, 9}, u"hh", "01"},
        {"midnight, two h", {2004, 1, 1, 0, 5, 9}, u"hh", "00"},
        {"23 o'clock, two t", {2004, 1, 1, 23, 0, 0}, u"h tt", "11 PM"},
        {"11 o'clock", {2004, 1, 1, 11, 0, 0}, u"h t", "11 AM"},
    });
}

// Quotes are dropped and the text between them is copied, up to the end of the picture when the
// closing quote is absent. Letters that name no field, such as a and z, are copied as well.
TEST(DateFormatter, KeepsLiteralsAndQuotesInPlace)
{
    // Empty quotes write nothing but still end a run: "dd''dd" gives 0707, while "dddd" would give
    // the name of the day. The last expected text is split in two because a 3 directly after \xB4
    // would be read as part of the hex escape.
    ExpectFormats({
        {"final period", kMorning, u"d.M.yyyy.", "7.3.2004."},
        {"quoted word, space, day", kMorning, u"'Day' d", "Day 7"},
        {"two quotes alone", kMorning, u"''", ""},
        {"plain non-letters", kMorning, u"-/: .,", "-/: .,"},
        {"quoted letters only", kMorning, u"'dMy hms'", "dMy hms"},
        {"other letters are literal", kMorning, u"d a z", "7 a z"},
        {"empty quotes split a run", kMorning, u"dd''dd", "0707"},
        {"a quote ends a run", kMorning, u"d'd'", "7d"},
        {"runs of different letters", kMorning, u"yyyyMMdd", "20040307"},
        {"literal after the last field", kMorning, u"d!", "7!"},
        {"literal before the first field", kMorning, u"!d", "!7"},
        {"unclosed quote keeps its text", kMorning, u"d 'yy", "7 yy"},
        {"empty picture", kMorning, u"", ""},
        {"non-ASCII literals", kMorning, u"yyyy\u5E74M\u6708",
         "2004\xE5\xB9\xB4"
         "3\xE6\x9C\x88"},
    });
}

TEST(DateFormatter, NullPictureGivesEmptyText)
{
    CDateFormatter formatter;
    Set(formatter, kMorning);
    // Fills the text first, so the empty result shows that a null picture clears it and does not
    // leave "2004" standing.
    formatter.Format(u"yyyy");
    formatter.Format(nullptr);
    EXPECT_EQ(Utf16ToUtf8(formatter.GetText()), "");
}

TEST(DateFormatter, EmptiesTheOutputBeforeEachFormat)
{
    CDateFormatter formatter;
    Set(formatter, kMorning);
    formatter.Format(u"yyyy-MM-dd");
    // The second text is shorter than the first: both appended output and a leftover tail would
    // show after the 7.
    formatter.Format(u"d");
    EXPECT_EQ(Utf16ToUtf8(formatter.GetText()), "7");
}

TEST(DateFormatter, WritesTheLocaleNames)
{
    ExpectFormats({
        {"Saturday, 1 January 2000", {2000, 1, 1, 0, 0, 0}, u"dddd", "Saturday"},
        {"Sunday, 1 April 2001", {2001, 4, 1, 0, 0, 0}, u"dddd", "Sunday"},
        {"Sunday, 29 February 2004", {2004, 2, 29, 0, 0, 0}, u"dddd", "Sunday"},
        {"abbreviated day", {2004, 3, 3, 0, 0, 0}, u"ddd", "Wed"},
        {"abbreviated September", {2004, 9, 1, 0, 0, 0}, u"MMM", "Sep"},
        {"full September", {2004, 9, 1, 0, 0, 0}, u"MMMM", "September"},
        {"long date", {2004, 10, 22, 0, 0, 0}, u"dddd, MMMM dd, yyyy", "Friday, October 22, 2004"},
    });
    const char* const months[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
    // A full pass over the months catches a name table that is shifted or has two entries swapped,
    // which single dates could miss.
    for (int month = 1; month <= 12; ++month) {
        const Fields fields = {2004, month, 1, 0, 0, 0};
        EXPECT_EQ(Formatted(fields, u"MMMM"), months[month - 1]);
        // The string constructor with a length takes the first three characters, "Sep" from
        // "September". For May both forms are the same.
        EXPECT_EQ(Formatted(fields, u"MMM"), std::string(months[month - 1], 3));
    }
    // 4 to 10 April 2004 run from Sunday to Saturday.
    const char* const days[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 7; ++i) {
        // The day runs from 4 to 10, so index 0 has to be Sunday.
        const Fields fields = {2004, 4, 4 + i, 0, 0, 0};
        EXPECT_EQ(Formatted(fields, u"dddd"), days[i]);
        EXPECT_EQ(Formatted(fields, u"ddd"), std::string(days[i], 3));
    }
}

// The week is (day of year - 1 + weekday of 1 January) / 7 + 1, with Sunday as 0. In 2004 that
// weekday is 4: 3 January gives 6 / 7 + 1 = 1, 4 January 7 / 7 + 1 = 2, and 31 December 369 / 7 +
// 1 = 53. Week 54 needs a leap year that begins on a Saturday, such as 2000: 371 / 7 + 1 = 54.
TEST(DateFormatter, WeekStartsOnSundayAndWeekOneHoldsTheFirstOfJanuary)
{
    // 1 January 2004 was a Thursday, so Sunday 4 January begins week 2.
    ExpectFormats({
        {"1 January", {2004, 1, 1, 0, 0, 0}, u"w", "1"},
        {"Saturday 3 January", {2004, 1, 3, 0, 0, 0}, u"w", "1"},
        {"Sunday 4 January", {2004, 1, 4, 0, 0, 0}, u"w", "2"},
        {"two w", {2004, 1, 4, 0, 0, 0}, u"ww", "02"},
        {"31 December 2004, a Friday", {2004, 12, 31, 0, 0, 0}, u"ww", "53"},
        {"1 January 2006, a Sunday", {2006, 1, 1, 0, 0, 0}, u"w", "1"},
        {"Saturday 7 January 2006", {2006, 1, 7, 0, 0, 0}, u"w", "1"},
        {"Sunday 8 January 2006", {2006, 1, 8, 0, 0, 0}, u"w", "2"},
        {"31 December 2000, a Sunday of a leap year", {2000, 12, 31, 0, 0, 0}, u"w", "54"},
        {"three w", {2004, 1, 4, 0, 0, 0}, u"www", "???"},
    });
}

TEST(DateFormatter, DamagedFieldsNeverReadOutsideTheNames)
{
    // Day 31 passes for any month, so 31 February counts on as 31 + 31 = 62, which in 2004 is 2
    // March. The calendar repeats after 400 years, because their 146097 days are exactly 20871
    // weeks, so year -5 has the weekdays of 395. A sign is added to the padded digits, as in -05.
    // Hour 25 is not reduced by 12, though it still counts as PM. The lowest values are there to
    // show overflow in steps such as negation or subtraction.
    ExpectFormats({
        {"month 13 number", {2004, 13, 1, 0, 0, 0}, u"M MM", "13 13"},
        {"month 13 name", {2004, 13, 1, 0, 0, 0}, u"MMM MMMM", "??? ???"},
        {"month 0 name", {2004, 0, 1, 0, 0, 0}, u"MMM MMMM", "??? ???"},
        {"huge month name", {2004, 65535, 1, 0, 0, 0}, u"MMMM", "???"},
        {"lowest month name", {2004, INT_MIN, 1, 0, 0, 0}, u"MMMM", "???"},
        {"weekday of month 13", {2004, 13, 1, 0, 0, 0}, u"ddd dddd", "??? ???"},
        {"weekday of day 0", {2004, 3, 0, 0, 0, 0}, u"dddd", "???"},
        {"weekday of day 32", {2004, 3, 32, 0, 0, 0}, u"dddd", "???"},
        {"31 February 2004 is day 62, 2 March", {2004, 2, 31, 0, 0, 0}, u"dddd", "Tuesday"},
        {"weekday of a negative year, as 400 years later", {-5, 3, 1, 0, 0, 0}, u"dddd", "Wednesday"},
        {"week of month 13", {2004, 13, 1, 0, 0, 0}, u"w", "???"},
        {"week of the highest day", {2004, 1, INT_MAX, 0, 0, 0}, u"w", "???"},
        {"quarter of month 13", {2004, 13, 1, 0, 0, 0}, u"q", "5"},
        {"quarter of the lowest month", {2004, INT_MIN, 1, 0, 0, 0}, u"q", "-715827882"},
        {"lowest day", {2004, 1, INT_MIN, 0, 0, 0}, u"d dd", "-2147483648 -2147483648"},
        {"highest day", {2004, 1, INT_MAX, 0, 0, 0}, u"d", "2147483647"},
        {"negative day, two digits", {2004, 1, -5, 0, 0, 0}, u"dd", "-05"},
        {"lowest year", {INT_MIN, 1, 1, 0, 0, 0}, u"y|yy|yyyy", "-2147483648|-48|-2147483648"},
        {"negative year", {-5, 1, 1, 0, 0, 0}, u"yyyy yy", "-0005 -05"},
        {"hour 25", {2004, 1, 1, 25, 0, 0}, u"h H t", "25 25 PM"},
        {"hour -1", {2004, 1, 1, -1, 0, 0}, u"hh t", "-01 AM"},
        {"lowest hour", {2004, 1, 1, INT_MIN, 0, 0}, u"h", "-2147483648"},
        {"huge minute and second", {2004, 1, 1, 0, 65535, INT_MAX}, u"mm:ss", "65535:2147483647"},
    });
}

// The capacity counts the terminator, so 5 leaves room for the four characters of "2004". The
// whole text has 27 characters. A text that does not fit is cut at that point, even inside a name
// or between two fields.
TEST(DateFormatter, NeverWritesBeyondTheCapacity)
{
    struct Case {
        const char* name;
        int capacity;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"capacity 1 holds only the terminator", 1, ""},
        {"capacity 5 cuts in the month", 5, "2004"},
        {"capacity 9 cuts inside a name", 9, "2004 Oct"},
        {"capacity 20 cuts the seconds", 20, "2004 October 22 01:"},
        {"capacity 40 holds all", 40, "2004 October 22 01:05:09 PM"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[64];
        // The buffer is larger than the largest capacity and filled with a mark, so a write past
        // the given capacity can be seen without leaving the array.
        for (WCHAR& ch : buffer)
            ch = u'#';
        CDateFormatter formatter;
        Set(formatter, {2004, 10, 22, 13, 5, 9});
        formatter.SetOutput(buffer, c.capacity);
        formatter.Format(u"yyyy MMMM dd hh:mm:ss t");
        // This compares pointers, not text: GetText has to return the caller's buffer itself.
        EXPECT_EQ(formatter.GetText(), buffer) << c.name;
        EXPECT_EQ(Utf16ToUtf8(buffer), c.expected) << c.name;
        // Starts at the first character outside the capacity. What lies between the terminator and
        // that point is not checked.
        for (int i = c.capacity; i < 64; ++i)
            ASSERT_EQ(buffer[i], u'#') << c.name << ", character " << i;
    }
}

// Capacity 1 still gets a terminator, but 0 and negative values give no room even for that, so the
// first character has to stay as it was.
TEST(DateFormatter, NoRoomMeansNothingIsWritten)
{
    WCHAR buffer[4] = {u'#', u'#', u'#', u'#'};
    CDateFormatter formatter;
    Set(formatter, kMorning);
    formatter.SetOutput(buffer, 0);
    formatter.Format(u"yyyy");
    EXPECT_EQ(buffer[0], u'#');
    formatter.SetOutput(buffer, -3);
    formatter.Format(u"yyyy");
    EXPECT_EQ(buffer[0], u'#');
    // A null buffer counts as no room whatever capacity comes with it, and the text then reads as
    // empty.
    formatter.SetOutput(nullptr, 10);
    formatter.Format(u"yyyy");
    EXPECT_EQ(Utf16ToUtf8(formatter.GetText()), "");
}

TEST(DateFormatter, OwnBufferHoldsAtMost127Characters)
{
    CDateFormatter formatter;
    Set(formatter, kMorning);
    // 300 dashes are copied one for one, so here the picture itself is too long. The buffer keeps
    // 127 of them and the terminator.
    const std::u16string picture(300, u'-');
    formatter.Format(picture.c_str());
    EXPECT_EQ(std::u16string(formatter.GetText()), std::u16string(127, u'-'));
    std::u16string names;
    // This picture has only 100 characters, but 7 March 2004 is a Sunday and 20 times "Sunday "
    // makes 140. The limit therefore has to be applied to the output and not to the picture's
    // length.
    for (int i = 0; i < 20; ++i)
        names += u"dddd ";
    formatter.Format(names.c_str());
    EXPECT_EQ(WideLength(formatter.GetText()), 127u);
}

// The year is signed and the other fields are unsigned 16-bit values, so -32768 has to keep its
// sign and 65535 must not turn into -1. A fraction just short of a second does not round the 9 up
// to 10.
TEST(DateFormatter, TakesTimestampFieldsAndIgnoresTheFraction)
{
    struct Case {
        const char* name;
        DBTIMESTAMP timestamp;
        Fields expected;
    };
    const std::vector<Case> cases = {
        {"plain", {2004, 10, 22, 13, 5, 9, 999999999}, {2004, 10, 22, 13, 5, 9}},
        {"negative year", {-32768, 1, 1, 0, 0, 0, 0}, {-32768, 1, 1, 0, 0, 0}},
        {"highest unsigned fields",
         {32767, 65535, 65535, 65535, 65535, 65535, 0},
         {32767, 65535, 65535, 65535, 65535, 65535}},
    };
    for (const Case& c : cases) {
        CDateFormatter formatter;
        formatter.SetFromTimestamp(c.timestamp);
        EXPECT_EQ(Text(FieldsOf(formatter)), Text(c.expected)) << c.name;
    }
}

// The whole part of an OLE date counts days from 30 December 1899 and the fraction is the time of
// day, which runs forward on negative dates too. So -1.25 is day -1, 29 December, at 06:00, and
// -0.5 is the same noon as 0.5.
TEST(DateFormatter, OleDatesToFields)
{
    struct Case {
        const char* name;
        double date;
        Fields expected;
    };
    // Times go to the nearest second, and a time that rounds to 24:00:00 moves the date on:
    // 36526.99999999 is less than a thousandth of a second short of midnight and becomes 2
    // January. Day 61 is 1 March 1900 because that February had 28 days, which tests the century
    // rule.
    const std::vector<Case> cases = {
        {"day zero", 0.0, {1899, 12, 30, 0, 0, 0}},
        {"noon of 1 January 1900", 2.5, {1900, 1, 1, 12, 0, 0}},
        {"before day zero", -1.25, {1899, 12, 29, 6, 0, 0}},
        {"noon of day zero, written negative", -0.5, {1899, 12, 30, 12, 0, 0}},
        {"first day of a 400-year cycle", 36526.0, {2000, 1, 1, 0, 0, 0}},
        {"29 February 2004", 38046.0, {2004, 2, 29, 0, 0, 0}},
        {"1 March 2004", 38047.0, {2004, 3, 1, 0, 0, 0}},
        {"1 March 1900, not a leap year", 61.0, {1900, 3, 1, 0, 0, 0}},
        {"31 December 2000", 36891.0, {2000, 12, 31, 0, 0, 0}},
        {"31 December 1999", 36525.0, {1999, 12, 31, 0, 0, 0}},
        {"rounds up to the next day", 36526.99999999, {2000, 1, 2, 0, 0, 0}},
        {"rounds to the nearer second", 36526.0 + 10.4 / 86400, {2000, 1, 1, 0, 0, 10}},
        {"rounds half a second up", 36526.0 + 10.6 / 86400, {2000, 1, 1, 0, 0, 11}},
        {"last second of a day", 36526.0 + 86399.0 / 86400, {2000, 1, 1, 23, 59, 59}},
        {"last day", 2958465.0, {9999, 12, 31, 0, 0, 0}},
        {"first day", -657434.0, {100, 1, 1, 0, 0, 0}},
        {"time on the second day", -657433.75, {100, 1, 2, 18, 0, 0}},
    };
    for (const Case& c : cases) {
        CDateFormatter formatter;
        // Stops at the first refused date, since its fields would not come from the conversion.
        ASSERT_TRUE(formatter.SetFromOleDate(c.date)) << c.name;
        EXPECT_EQ(Text(FieldsOf(formatter)), Text(c.expected)) << c.name;
    }
}

// Before 30 December 1899 the day number counts down while its time counts up: the last half second
// of such a day rounds to the midnight that begins the next day, not to one two days earlier.
TEST(DateFormatter, OleDateBefore1900RoundsUpToTheNextMidnight)
{
    struct Case {
        const char* name;
        double date;
        Fields expected;
    };
    // In -1.99999999 the day is -1, 29 December, and the time rounds up to a full day, so the
    // result is day 0. Carrying away from zero instead would give day -2. In the last row 86399.4
    // seconds round down to 86399, so nothing is carried.
    const std::vector<Case> cases = {
        {"end of day zero, written negative", -0.99999999, {1899, 12, 31, 0, 0, 0}},
        {"end of 29 December 1899", -1.99999999, {1899, 12, 30, 0, 0, 0}},
        {"end of 2 January 100", -657433.9999999, {100, 1, 3, 0, 0, 0}},
        {"just before the end of 29 December 1899", -1.0 - 86399.4 / 86400, {1899, 12, 29, 23, 59, 59}},
    };
    for (const Case& c : cases) {
        CDateFormatter formatter;
        ASSERT_TRUE(formatter.SetFromOleDate(c.date)) << c.name;
        EXPECT_EQ(Text(FieldsOf(formatter)), Text(c.expected)) << c.name;
    }
}

TEST(DateFormatter, OleDateOutsideTheRangeChangesNothing)
{
    // The limits apply to the number itself before any rounding: 2958465.000001 is refused
    // although its time would round to midnight. NaN needs its own case because every ordered
    // comparison with it is false, so a test for "too low or too high" alone would let it pass.
    const double cases[] = {2958465.5,
                            2958465.000001,
                            -657434.000001,
                            -1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double date : cases) {
        CDateFormatter formatter;
        // An accepted date first gives the fields known values, noon of 29 February 2004, which a
        // refused date then has to leave as they are.
        ASSERT_TRUE(formatter.SetFromOleDate(38046.5));
        EXPECT_FALSE(formatter.SetFromOleDate(date)) << date;
        EXPECT_EQ(Text(FieldsOf(formatter)), "2004-02-29 12:00:00") << date;
    }
}

// Walks the calendar day by day from 1 January 100 to 31 December 9999, the plain way.
class CalendarWalk {
public:
    int oleDay = -657434; // 1 January 100
    int year = 100, month = 1, day = 1;
    int dayOfYear = 1;
    int weekday = 5; // 1 January 100 was a Friday
    int week = 1;

    // True only after the last day has been passed, so that 31 December 9999 is still visited.
    bool AtEnd() const { return oleDay > 2958465; }

    // The members move together and describe the same day after each call. Weekday 0 is Sunday,
    // and day of year and week both count from 1.
    void Next()
    {
        ++oleDay;
        weekday = (weekday + 1) % 7;
        ++dayOfYear;
        // This has to come before the change of year, which sets the week back to 1. In the other
        // order a year that begins on a Sunday, such as 2006, would start with week 2.
        if (weekday == 0)
            ++week;
        // The length is asked for while year and month still name the month that is ending.
        if (++day > DaysIn(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
                dayOfYear = 1;
                week = 1;
            }
        }
    }

private:
    static int DaysIn(int y, int m)
    {
        static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // Full centuries are leap years only when 400 divides them, so 1900 has 28 days in
        // February and 2000 has 29.
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return m == 2 && leap ? 29 : lengths[m - 1];
    }
};

TEST(DateFormatter, OleDatesMatchTheCalendarOverTheWholeRange)
{
    CDateFormatter formatter;
    int failures = 0;
    // Visits all 3615900 days, but gives up after ten failures so that one wrong rule does not
    // flood the log.
    for (CalendarWalk walk; !walk.AtEnd() && failures < 10; walk.Next()) {
        const Fields midnight = {walk.year, walk.month, walk.day, 0, 0, 0};
        if (!formatter.SetFromOleDate(walk.oleDay) || FieldsOf(formatter) != midnight) {
            ADD_FAILURE() << "day " << walk.oleDay << " gives " << Text(FieldsOf(formatter)) << ", not "
                          << Text(midnight);
            ++failures;
        }
        // A time of day spread over the whole day, a quarter second past its second. The first and the
        // last day of the range take no time: with one they would be outside it.
        if (walk.oleDay == -657434 || walk.oleDay == 2958465)
            continue;
        // The product reaches 23428084335 on the late days, which an int cannot hold. In C++ the
        // remainder of a negative day is negative, so a day's seconds are added and the remainder
        // taken again: day -1 gives -7919, then 78481, which is 21:48:01. As 7919 and 86400 share
        // no factor, 86400 days in a row use every second once.
        const int second = static_cast<int>(((static_cast<long long>(walk.oleDay) * 7919) % 86400 + 86400) % 86400);
        const double time = (second + 0.25) / 86400.0;
        // Before day zero the time is subtracted, since the fraction has to lie farther from zero
        // than the day: six o'clock on day -1 is -1.25.
        const double date = walk.oleDay >= 0 ? walk.oleDay + time : walk.oleDay - time;
        const Fields expected = {walk.year, walk.month, walk.day, second / 3600, second / 60 % 60, second % 60};
        if (!formatter.SetFromOleDate(date) || FieldsOf(formatter) != expected) {
            ADD_FAILURE() << "date " << date << " gives " << Text(FieldsOf(formatter)) << ", not " << Text(expected);
            ++failures;
        }
    }
}

TEST(DateFormatter, DayOfYearWeekdayAndWeekMatchTheCalendar)
{
    int failures = 0;
    for (CalendarWalk walk; !walk.AtEnd() && failures < 10; walk.Next()) {
        // These three are static and take only the date, so no formatter and none of its state is
        // involved.
        const int dayOfYear = CDateFormatter::DayOfYear(walk.year, walk.month, walk.day);
        const int weekday = CDateFormatter::DayOfWeek(walk.year, walk.month, walk.day);
        const int week = CDateFormatter::WeekOfYear(walk.year, walk.month, walk.day);
        if (dayOfYear != walk.dayOfYear || weekday != walk.weekday || week != walk.week) {
            ADD_FAILURE() << walk.year << "-" << walk.month << "-" << walk.day << ": day of year " << dayOfYear
                          << ", weekday " << weekday << ", week " << week << "; expected " << walk.dayOfYear << ", "
                          << walk.weekday << ", " << walk.week;
            ++failures;
        }
    }
}

// Year 0 exists here and is a leap year: it starts on Saturday, 6, and 366 days later 1 January 1
// is a Monday, 1. A month or day out of range gives -1, which is no weekday.
TEST(DateFormatter, WeekdaysContinueBeforeYearOne)
{
    struct Case {
        const char* name;
        int year, month, day;
        int weekday;
    };
    // For the lowest and highest year the expected value comes from the same function 400 years
    // further in, where weekdays repeat. These rows therefore test that the extremes agree with
    // the cycle and do not overflow.
    const std::vector<Case> cases = {
        {"1 January 1", 1, 1, 1, 1},
        {"31 December 0, a leap year", 0, 12, 31, 0},
        {"1 January 0", 0, 1, 1, 6},
        {"1 January -1", -1, 1, 1, 5},
        {"1 January -400, 400 years before 1 January 0", -400, 1, 1, 6},
        {"lowest year", INT_MIN, 1, 1, CDateFormatter::DayOfWeek(INT_MIN + 400, 1, 1)},
        {"highest year", INT_MAX, 12, 31, CDateFormatter::DayOfWeek(INT_MAX - 400, 12, 31)},
        {"month 0", 2004, 0, 1, -1},
        {"month 13", 2004, 13, 1, -1},
        {"day 0", 2004, 1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDateFormatter::DayOfWeek(c.year, c.month, c.day), c.weekday) << c.name;
}

} // namespace
