/*
 * Checks the text a grid cell gets for a database value. Most tests are tables of cases that give
 * a value slot as raw bytes with its type, length word and status; RunCases hands each to Written,
 * which calls WriteCellText on exactly sized allocations and returns the text to compare. Others
 * hold numbers against snprintf and timestamps against CDateFormatter over seeded random values,
 * or check which statuses ask for the stored value. Where heap use matters, an AllocationCounter
 * surrounds the bare call and nothing else.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/ListViewNotify.h"
#include "platform/kernel/WideString.h"
#include "tableview/CellText.h"
#include "format/DateFormatter.h"
#include "AllocationCounter.h"

namespace {

using UInt128 = unsigned __int128;

// The value's bytes as they lie in memory, so the slot is exactly as large as its type:
// Bytes<std::int16_t>(7) makes two bytes, which a case uses as a slot too small for I4. The type
// must be one that can be copied bytewise.
template <class T>
std::vector<BYTE> Bytes(const T& value)
{
    std::vector<BYTE> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A WSTR slot for strings of up to `characters` characters: (characters + 1) x 2 bytes, the text cut
// to fit and terminated.
std::vector<BYTE> WideSlot(std::u16string text, std::size_t characters)
{
    // The zeros serve as the terminator, since at most `characters` units are copied over them.
    // With 10 characters the slot has 22 bytes, and a text of 16 keeps its first 10.
    std::vector<BYTE> slot((characters + 1) * 2, 0);
    text.resize(std::min(text.size(), characters));
    std::memcpy(slot.data(), text.data(), text.size() * 2);
    return slot;
}

// A slot holding exactly these UTF-16 units, without a terminator.
std::vector<BYTE> UnterminatedWide(const std::u16string& text)
{
    std::vector<BYTE> slot(text.size() * 2);
    std::memcpy(slot.data(), text.data(), slot.size());
    return slot;
}

// A terminator is in the slot only if the caller's string holds it. Narrow("abcd") has none,
// because the conversion from a literal stops at its zero; std::string("abc\0", 4) gives its
// length and so keeps it.
std::vector<BYTE> Narrow(const std::string& bytes)
{
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// A slot whose value is the magnitude divided by 10 to the scale: Numeric(2, true, 5) stands for
// -0.05. The sign byte is 1 for positive and 0 for negative, the reverse of what Decimal's sign
// byte suggests.
std::vector<BYTE> Numeric(BYTE scale, bool negative, UInt128 magnitude)
{
    DB_NUMERIC value = {};
    value.precision = 38;
    value.scale = scale;
    value.sign = negative ? 0 : 1;
    // The lowest byte goes first. 12345 is 0x3039, so val starts with 0x39, 0x30 and the other
    // fourteen bytes are zero.
    for (int i = 0; i < 16; ++i, magnitude >>= 8)
        value.val[i] = static_cast<BYTE>(magnitude);
    return Bytes(value);
}

// The automation DECIMAL: reserved word, scale, sign (0x80 negative), high 32 bits, low 64 bits.
std::vector<BYTE> Decimal(BYTE scale, bool negative, std::uint32_t high, std::uint64_t low)
{
    std::vector<BYTE> slot(16, 0);
    slot[2] = scale;
    slot[3] = negative ? 0x80 : 0;
    // The magnitude is high x 2^64 + low, each part in the machine's byte order. With all 96 bits
    // set it is 79228162514264337593543950335, the largest the type holds.
    std::memcpy(&slot[4], &high, 4);
    std::memcpy(&slot[8], &low, 8);
    return slot;
}

// The fields are narrowed without a check, so a test can pass values that are no date, such as
// month 65535 or year -32768, and have them arrive unchanged.
DBTIMESTAMP Timestamp(int year, int month, int day, int hour, int minute, int second, ULONG fraction = 0)
{
    return {static_cast<SHORT>(year),
            static_cast<USHORT>(month),
            static_cast<USHORT>(day),
            static_cast<USHORT>(hour),
            static_cast<USHORT>(minute),
            static_cast<USHORT>(second),
            fraction};
}

// Holds up to n = 38, as 10^38 is below 2^128 and 10^39 is above it and would wrap. Pow10(38) - 1
// is the largest number of 38 digits.
constexpr UInt128 Pow10(int n)
{
    UInt128 value = 1;
    while (n-- > 0)
        value *= 10;
    return value;
}

// What the list puts into a cell's buffer before asking; a cell left alone keeps it.
constexpr char16_t kUntouched[] = u"keep";

// One call of WriteCellText and the text it must leave. The length word is kept apart from the
// slot's size because the two may disagree: for a cut value it counts the whole value, as 600
// bytes for a slot of 22.
struct CellCase {
    const char* name;
    DBTYPE type;
    std::vector<BYTE> slot; // exactly the value slot: a read past it is a read past the allocation
    ULONG length;           // the length word
    DBSTATUS status;
    int capacity; // characters of the list's buffer
    std::u16string expected;
};

// Runs the case with the slot and the buffer each in an allocation of exactly their size, so that
// AddressSanitizer sees any byte read or written past either.
std::u16string Written(const CellCase& c)
{
    auto slot = std::make_unique<BYTE[]>(c.slot.size() ? c.slot.size() : 1);
    std::memcpy(slot.get(), c.slot.data(), c.slot.size());
    auto buffer = std::make_unique<WCHAR[]>(static_cast<std::size_t>(c.capacity));
    // Filling the buffer first separates a cell left alone from one written as empty: BSTR and
    // VARIANT values must leave "keep" there, an empty WSTR must not.
    CopyCellText(buffer.get(), c.capacity, kUntouched);
    WriteCellText({c.type, slot.get(), c.slot.size(), c.length, c.status}, buffer.get(), c.capacity);
    const WCHAR* end = buffer.get();
    // The scan stops at the capacity, so a missing terminator becomes a failed expectation instead
    // of a read past the buffer.
    while (end - buffer.get() < c.capacity && *end)
        ++end;
    // EXPECT and not ASSERT, because gtest's ASSERT returns without a value and so works only in
    // functions returning void.
    EXPECT_LT(end - buffer.get(), c.capacity) << "no terminating zero within the capacity";
    return std::u16string(buffer.get(), static_cast<std::size_t>(end - buffer.get()));
}

void RunCases(const std::vector<CellCase>& cases)
{
    for (const CellCase& c : cases) {
        // Adds the case's name to any failure inside the loop, including the one Written reports
        // about the terminator.
        SCOPED_TRACE(c.name);
        // Both sides are turned into UTF-8 so that a failure prints them as ordinary text.
        EXPECT_EQ(Utf16ToUtf8(Written(c)), Utf16ToUtf8(c.expected));
    }
}

constexpr DBSTATUS OK = DBSTATUS_S_OK;
constexpr DBSTATUS CUT = DBSTATUS_S_TRUNCATED;

// One or more values per type with a status that allows a text, mostly at the ends of the type's
// range or where the form of the text changes. A BOOL is true for any value but 0, a timestamp's
// fraction is dropped, NUMERIC keeps the zeros its scale asks for but no sign on zero, and bytes
// and streams get a fixed text whatever they hold.
TEST(CellTextTest, EachTypeWritesItsText)
{
    // The first three fields are integers and print as written here; the last eight bytes print in
    // order, the first two of them as a group of their own: B42D, then 00C04FC964FF.
    const GUID guid = {0x6F9619FF, 0x8B86, 0xD011, {0xB4, 0x2D, 0x00, 0xC0, 0x4F, 0xC9, 0x64, 0xFF}};
    // A CY counts ten-thousandths, so 12345678 is 1234.5678, which six significant digits make
    // 1234.57. A DATE counts days from 1899-12-30 with the time as the fraction: 38046.5 is noon
    // on 2004-02-29, and 3000000 lies past the year 9999 and gives "(error)". A NUMERIC takes 19
    // bytes: precision, scale, sign and sixteen of magnitude. The STR literal with the invalid
    // byte is written in two parts because b is a hex digit and would otherwise join the \xff.
    RunCases({
        {"I2 negative", DBTYPE_I2, Bytes<std::int16_t>(-5), 2, OK, kCellTextCapacity, u"-5"},
        {"I2 largest", DBTYPE_I2, Bytes<std::int16_t>(32767), 2, OK, kCellTextCapacity, u"32767"},
        {"I4 smallest", DBTYPE_I4, Bytes<std::int32_t>(-2147483647 - 1), 4, OK, kCellTextCapacity, u"-2147483648"},
        {"I4 zero", DBTYPE_I4, Bytes<std::int32_t>(0), 4, OK, kCellTextCapacity, u"0"},
        {"R4 0.1", DBTYPE_R4, Bytes(0.1f), 4, OK, kCellTextCapacity, u"0.1"},
        {"R8 1e8 in exponent form", DBTYPE_R8, Bytes(100000000.0), 8, OK, kCellTextCapacity, u"1e+08"},
        {"R8 six digits", DBTYPE_R8, Bytes(123456.0), 8, OK, kCellTextCapacity, u"123456"},
        {"R8 rounded to six digits", DBTYPE_R8, Bytes(3.14159265), 8, OK, kCellTextCapacity, u"3.14159"},
        {"R8 1e-4 in plain form", DBTYPE_R8, Bytes(0.0001), 8, OK, kCellTextCapacity, u"0.0001"},
        {"R8 1e-5 in exponent form", DBTYPE_R8, Bytes(0.00001), 8, OK, kCellTextCapacity, u"1e-05"},
        {"R8 negative", DBTYPE_R8, Bytes(-2.5), 8, OK, kCellTextCapacity, u"-2.5"},
        {"R8 largest", DBTYPE_R8, Bytes(1.7976931348623157e308), 8, OK, kCellTextCapacity, u"1.79769e+308"},
        {"CY 1234.5678", DBTYPE_CY, Bytes<std::int64_t>(12345678), 8, OK, kCellTextCapacity, u"1234.57"},
        {"CY 12345678.9", DBTYPE_CY, Bytes<std::int64_t>(123456789000), 8, OK, kCellTextCapacity, u"1.23457e+07"},
        {"CY -0.5", DBTYPE_CY, Bytes<std::int64_t>(-5000), 8, OK, kCellTextCapacity, u"-0.5"},
        {"BOOL -1", DBTYPE_BOOL, Bytes<std::int16_t>(-1), 2, OK, kCellTextCapacity, u"True"},
        {"BOOL 1", DBTYPE_BOOL, Bytes<std::int16_t>(1), 2, OK, kCellTextCapacity, u"True"},
        {"BOOL 0", DBTYPE_BOOL, Bytes<std::int16_t>(0), 2, OK, kCellTextCapacity, u"False"},
        {"stream column", DBTYPE_IUNKNOWN, std::vector<BYTE>(8, 0), 0, OK, kCellTextCapacity, u"(blob)"},
        {"bytes", DBTYPE_BYTES, Narrow("\x01\x02\x03"), 3, OK, kCellTextCapacity, u"(binary)"},
        {"bytes cut", DBTYPE_BYTES, Narrow("\x01\x02\x03"), 3000, CUT, kCellTextCapacity, u"(binary)"},
        {"WSTR", DBTYPE_WSTR, WideSlot(u"h\u00e9llo \u4e16\u754c", 40), 16, OK, kCellTextCapacity,
         u"h\u00e9llo \u4e16\u754c"},
        {"WSTR empty", DBTYPE_WSTR, WideSlot(u"", 40), 0, OK, kCellTextCapacity, u""},
        {"WSTR surrogate pair", DBTYPE_WSTR, WideSlot(u"\U0001F600", 4), 4, OK, kCellTextCapacity, u"\U0001F600"},
        {"timestamp on the 24-hour clock", DBTYPE_DBTIMESTAMP, Bytes(Timestamp(2004, 10, 22, 13, 5, 9)), 16, OK,
         kCellTextCapacity, u"2004-10-22 13:05:09"},
        {"timestamp after midnight", DBTYPE_DBTIMESTAMP, Bytes(Timestamp(2004, 10, 22, 0, 30, 0)), 16, OK,
         kCellTextCapacity, u"2004-10-22 00:30:00"},
        {"timestamp fraction ignored", DBTYPE_DBTIMESTAMP, Bytes(Timestamp(1999, 12, 31, 23, 59, 59, 999999999)), 16,
         OK, kCellTextCapacity, u"1999-12-31 23:59:59"},
        {"I1 smallest", DBTYPE_I1, Bytes<std::int8_t>(-128), 1, OK, kCellTextCapacity, u"-128"},
        {"UI1 largest", DBTYPE_UI1, Bytes<std::uint8_t>(255), 1, OK, kCellTextCapacity, u"255"},
        {"UI2 largest", DBTYPE_UI2, Bytes<std::uint16_t>(65535), 2, OK, kCellTextCapacity, u"65535"},
        {"UI4 largest", DBTYPE_UI4, Bytes<std::uint32_t>(4294967295u), 4, OK, kCellTextCapacity, u"4294967295"},
        {"I8 smallest", DBTYPE_I8, Bytes<std::int64_t>(-9223372036854775807LL - 1), 8, OK, kCellTextCapacity,
         u"-9223372036854775808"},
        {"I8 large", DBTYPE_I8, Bytes<std::int64_t>(1234567890123LL), 8, OK, kCellTextCapacity, u"1234567890123"},
        {"UI8 largest", DBTYPE_UI8, Bytes<std::uint64_t>(18446744073709551615ULL), 8, OK, kCellTextCapacity,
         u"18446744073709551615"},
        {"NUMERIC scale 2", DBTYPE_NUMERIC, Numeric(2, false, 12345), 19, OK, kCellTextCapacity, u"123.45"},
        {"NUMERIC negative below one", DBTYPE_NUMERIC, Numeric(2, true, 5), 19, OK, kCellTextCapacity, u"-0.05"},
        {"NUMERIC scale 0", DBTYPE_NUMERIC, Numeric(0, false, 42), 19, OK, kCellTextCapacity, u"42"},
        {"NUMERIC zero keeps its decimals", DBTYPE_NUMERIC, Numeric(3, false, 0), 19, OK, kCellTextCapacity, u"0.000"},
        {"NUMERIC zero has no sign", DBTYPE_NUMERIC, Numeric(1, true, 0), 19, OK, kCellTextCapacity, u"0.0"},
        {"NUMERIC trailing zeros kept", DBTYPE_NUMERIC, Numeric(4, false, 15000), 19, OK, kCellTextCapacity, u"1.5000"},
        {"NUMERIC 38 digits", DBTYPE_NUMERIC, Numeric(0, false, Pow10(38) - 1), 19, OK, kCellTextCapacity,
         u"99999999999999999999999999999999999999"},
        {"NUMERIC 38 digits scale 38", DBTYPE_NUMERIC, Numeric(38, true, Pow10(38) - 1), 19, OK, kCellTextCapacity,
         u"-0.99999999999999999999999999999999999999"},
        {"DECIMAL negative", DBTYPE_DECIMAL, Decimal(2, true, 0, 150), 16, OK, kCellTextCapacity, u"-1.50"},
        {"DECIMAL 96 bits", DBTYPE_DECIMAL, Decimal(0, false, 0xFFFFFFFFu, 0xFFFFFFFFFFFFFFFFull), 16, OK,
         kCellTextCapacity, u"79228162514264337593543950335"},
        {"GUID upper case", DBTYPE_GUID, Bytes(guid), 16, OK, kCellTextCapacity,
         u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
        {"DBDATE", DBTYPE_DBDATE, Bytes(DBDATE{2004, 3, 7}), 6, OK, kCellTextCapacity, u"2004-03-07"},
        {"DBDATE early year", DBTYPE_DBDATE, Bytes(DBDATE{99, 1, 2}), 6, OK, kCellTextCapacity, u"0099-01-02"},
        {"DBTIME", DBTYPE_DBTIME, Bytes(DBTIME{21, 5, 3}), 6, OK, kCellTextCapacity, u"21:05:03"},
        {"DATE leap day at noon", DBTYPE_DATE, Bytes(38046.5), 8, OK, kCellTextCapacity, u"2004-02-29 12:00:00"},
        {"DATE out of range", DBTYPE_DATE, Bytes(3000000.0), 8, OK, kCellTextCapacity, u"(error)"},
        {"STR", DBTYPE_STR, Narrow(std::string("abc\0", 4)), 3, OK, kCellTextCapacity, u"abc"},
        {"STR UTF-8", DBTYPE_STR, Narrow(std::string("caf\xc3\xa9\0", 6)), 5, OK, kCellTextCapacity, u"caf\u00e9"},
        {"STR invalid byte", DBTYPE_STR,
         Narrow(std::string("a\xff"
                            "b\0",
                            4)),
         3, OK, kCellTextCapacity, u"a\ufffdb"},
        {"BSTR has no text", DBTYPE_BSTR, std::vector<BYTE>(8, 1), 8, OK, kCellTextCapacity, kUntouched},
        {"VARIANT has no text", DBTYPE_VARIANT, std::vector<BYTE>(16, 1), 16, OK, kCellTextCapacity, kUntouched},
    });
}

// Numbers of every size, with ties and values next to a change of form, against printf itself.
TEST(CellTextTest, NumbersAreWrittenAsPrintfWritesThem)
{
    // Several of these are exact ties at the sixth digit, which printf settles towards the even
    // digit: 1234565 gives 1.23456e+06 and 123456.5 gives 123456. Others change form by rounding:
    // 999999.5 goes up to a million and is written 1e+06. Negative zero, the infinities and NaN
    // have texts of their own in printf.
    std::vector<double> reals = {0.0,
                                 -0.0,
                                 1.0,
                                 0.5,
                                 0.25,
                                 2.5,
                                 1234565.0,
                                 999999.5,
                                 9999995.0,
                                 0.00009999995,
                                 0.0001,
                                 0.000099999,
                                 123456.5,
                                 1e15,
                                 1e16,
                                 1e-300,
                                 4.9e-324,
                                 1e308,
                                 0.1 + 0.2,
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};
    // A fixed seed gives the same numbers on each run of a build, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    for (int i = 0; i < 20000; ++i)
        reals.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    // Eighths from -125000 to 124999.875, which a double holds exactly, so true ties come up:
    // 1234.125 lies midway between 1234.12 and 1234.13.
    for (int i = 0; i < 2000; ++i)
        reals.push_back(static_cast<double>(static_cast<long long>(random() % 2000000)) / 8 - 125000);
    // Next to a half of the sixth digit and next to a power of ten, at every size, with both neighbours.
    for (int e = -14; e <= 24; ++e) {
        for (double m : {1.234565, 9.999995, 5.000005, 1.0, 9.9999949999}) {
            const double centre = m * std::pow(10.0, e);
            // The centre is positive and below 1e300, so these are the next double below it, the
            // centre and the next above. For 1.234565 x 10^2 they lie around 123.4565, where one
            // step can decide whether the sixth digit is 6 or 7.
            for (double v : {std::nextafter(centre, 0.0), centre, std::nextafter(centre, 1e300)}) {
                reals.push_back(v);
                reals.push_back(-v);
            }
        }
    }

    WCHAR buffer[kCellTextCapacity];
    char expected[64];
    for (double real : reals) {
        WriteCellText({DBTYPE_R8, reinterpret_cast<const BYTE*>(&real), sizeof real, 8, OK}, buffer, kCellTextCapacity);
        std::snprintf(expected, sizeof expected, "%g", real);
        // ASSERT ends the test at the first difference; with tens of thousands of numbers, going
        // on could bury it in output.
        ASSERT_EQ(Utf16ToUtf8(buffer), expected) << "R8 " << expected;

        const float narrow = static_cast<float>(real);
        WriteCellText({DBTYPE_R4, reinterpret_cast<const BYTE*>(&narrow), sizeof narrow, 4, OK}, buffer,
                      kCellTextCapacity);
        // The expected text is made from the float and not from the double it came from, as
        // narrowing has already changed the value; printf takes a float as a double anyway.
        std::snprintf(expected, sizeof expected, "%g", static_cast<double>(narrow));
        ASSERT_EQ(Utf16ToUtf8(buffer), expected) << "R4 " << expected;
    }
    for (int i = 0; i < 20000; ++i) {
        // All 64 random bits are used, so amounts of either sign and of the whole range occur.
        const auto money = static_cast<std::int64_t>(random());
        WriteCellText({DBTYPE_CY, reinterpret_cast<const BYTE*>(&money), sizeof money, 8, OK}, buffer,
                      kCellTextCapacity);
        // Multiplies by 0.0001 and does not divide by 10000: the two can differ in the last bit of
        // the double, which next to a tie would change the sixth digit.
        std::snprintf(expected, sizeof expected, "%g", static_cast<double>(money) * 0.0001);
        ASSERT_EQ(Utf16ToUtf8(buffer), expected) << "CY " << money;

        const auto integer = static_cast<std::int32_t>(random());
        WriteCellText({DBTYPE_I4, reinterpret_cast<const BYTE*>(&integer), sizeof integer, 4, OK}, buffer,
                      kCellTextCapacity);
        std::snprintf(expected, sizeof expected, "%d", integer);
        ASSERT_EQ(Utf16ToUtf8(buffer), expected);
    }
}

// A timestamp cell is the date formatter's text of the cell picture, for any field values, cut to
// any capacity.
TEST(CellTextTest, TimestampsAreTheFormattersTextOfTheCellPicture)
{
    // Fixed stamps at the ends of what the fields can hold, among them zero months and days,
    // negative years and years of five digits, so that the two texts must agree even where there
    // is no such date.
    std::vector<DBTIMESTAMP> stamps = {
        Timestamp(2004, 10, 22, 13, 5, 9),        Timestamp(0, 1, 1, 0, 0, 0),
        Timestamp(99, 12, 31, 23, 59, 59),        Timestamp(-1, 1, 1, 0, 0, 0),
        Timestamp(-32768, 0, 0, 0, 0, 0),         Timestamp(32767, 65535, 65535, 65535, 65535, 65535),
        Timestamp(10000, 100, 100, 100, 100, 100)};
    std::mt19937 random(22);
    for (int i = 0; i < 5000; ++i) {
        // Even rounds take any 16-bit value for each field. Odd rounds stay near real dates, with
        // month 0 to 12, day 0 to 31 and hour 0 to 23, so zero months and days still occur. The
        // year is any SHORT in both.
        const bool wild = i % 2 == 0;
        const auto field = [&](int usual) {
            return wild ? static_cast<int>(random() % 65536) : static_cast<int>(random() % usual);
        };
        stamps.push_back(
            Timestamp(static_cast<SHORT>(random()), field(13), field(32), field(24), field(60), field(60)));
    }
    for (const DBTIMESTAMP& stamp : stamps) {
        // A stamp with a four-digit year takes 19 characters, so 20 holds it with its zero, 19
        // loses the last digit, 11 leaves only the date and 1 only the terminator.
        for (int capacity : {kCellTextCapacity, 20, 19, 11, 5, 2, 1}) {
            std::vector<WCHAR> expected(static_cast<std::size_t>(capacity), u'#');
            CDateFormatter formatter;
            // The formatter gets the stamp and the output buffer before Format, which writes into
            // that buffer. It gets the same capacity as the cell, so the cut must agree as well as
            // the text.
            formatter.SetFromTimestamp(stamp);
            formatter.SetOutput(expected.data(), capacity);
            formatter.Format(kCellTimestampPicture);

            std::vector<WCHAR> buffer(static_cast<std::size_t>(capacity), u'#');
            WriteCellText({DBTYPE_DBTIMESTAMP, reinterpret_cast<const BYTE*>(&stamp), sizeof stamp, sizeof stamp, OK},
                          buffer.data(), capacity);
            ASSERT_EQ(Utf16ToUtf8(buffer.data()), Utf16ToUtf8(expected.data())) << "capacity " << capacity;
        }
    }
}

// The status is looked at before the slot, so bytes left over from another row must not show: the
// slots here hold plausible values that may not appear. Null gives "(null)" even for types without
// a text of their own, and an unknown status such as 77 counts as an error. A value that cannot be
// converted is a blob in text and stream columns, hence "(binary)" and "(blob)" there. With a good
// status, a slot smaller than its type gives "(error)".
TEST(CellTextTest, NullAndErrorStatusesWinOverTheType)
{
    RunCases({
        {"null I4", DBTYPE_I4, Bytes<std::int32_t>(7), 0, DBSTATUS_S_ISNULL, kCellTextCapacity, u"(null)"},
        {"null stream column", DBTYPE_IUNKNOWN, std::vector<BYTE>(8, 0), 0, DBSTATUS_S_ISNULL, kCellTextCapacity,
         u"(null)"},
        {"null WSTR", DBTYPE_WSTR, WideSlot(u"old", 10), 6, DBSTATUS_S_ISNULL, kCellTextCapacity, u"(null)"},
        {"null GUID", DBTYPE_GUID, std::vector<BYTE>(16, 0xAB), 0, DBSTATUS_S_ISNULL, kCellTextCapacity, u"(null)"},
        {"null NUMERIC", DBTYPE_NUMERIC, Numeric(2, false, 1), 0, DBSTATUS_S_ISNULL, kCellTextCapacity, u"(null)"},
        {"null of a type without text", DBTYPE_VARIANT, std::vector<BYTE>(16, 0), 0, DBSTATUS_S_ISNULL,
         kCellTextCapacity, u"(null)"},
        {"cannot convert", DBTYPE_I4, Bytes<std::int32_t>(7), 4, DBSTATUS_E_CANTCONVERTVALUE, kCellTextCapacity,
         u"(error)"},
        {"overflow", DBTYPE_I2, Bytes<std::int16_t>(7), 2, DBSTATUS_E_DATAOVERFLOW, kCellTextCapacity, u"(error)"},
        {"unavailable", DBTYPE_WSTR, WideSlot(u"another row", 20), 22, DBSTATUS_E_UNAVAILABLE, kCellTextCapacity,
         u"(error)"},
        {"bad accessor", DBTYPE_DBTIMESTAMP, Bytes(Timestamp(2004, 1, 1, 0, 0, 0)), 16, DBSTATUS_E_BADACCESSOR,
         kCellTextCapacity, u"(error)"},
        {"unknown status", DBTYPE_BOOL, Bytes<std::int16_t>(1), 2, 77, kCellTextCapacity, u"(error)"},
        {"blob that is no text in a text column", DBTYPE_WSTR, WideSlot(u"another row", 20), 0,
         DBSTATUS_E_CANTCONVERTVALUE, kCellTextCapacity, u"(binary)"},
        {"blob that is no text in a long text column", DBTYPE_IUNKNOWN, std::vector<BYTE>(8, 0), 0,
         DBSTATUS_E_CANTCONVERTVALUE, kCellTextCapacity, u"(blob)"},
        {"error of a type without text", DBTYPE_BSTR, std::vector<BYTE>(8, 0), 0, DBSTATUS_E_CANTCONVERTVALUE,
         kCellTextCapacity, u"(error)"},
        {"slot too small for I4", DBTYPE_I4, Bytes<std::int16_t>(7), 4, OK, kCellTextCapacity, u"(error)"},
        {"slot too small for a timestamp", DBTYPE_DBTIMESTAMP, std::vector<BYTE>(6, 0), 16, OK, kCellTextCapacity,
         u"(error)"},
    });
}

// A value its column's type could not hold reaches the cell text as its stored text, a string, when
// the grid reader could read it; what still arrives with its own type and such a status is one that
// could not be read. A NUMERIC cut to its scale is no value to show, a string cut to its slot is.
TEST(CellTextTest, ValuesTheTypeCannotHoldAreErrorsUnlessTheyComeAsStoredText)
{
    constexpr DBSTATUS CANT = DBSTATUS_E_CANTCONVERTVALUE;
    constexpr DBSTATUS OVER = DBSTATUS_E_DATAOVERFLOW;
    // The slots hold what a failed conversion could leave behind, such as 44, which is 300 in a
    // single byte, and it must not be shown. A NUMERIC with the truncated status is an error too,
    // because a rounded 50 would look like a true value. Stored text comes as a WSTR of exactly
    // its length without a terminator, and its NUL characters show as spaces.
    RunCases({
        {"text in INT", DBTYPE_I4, Bytes<std::int32_t>(7), 0, CANT, kCellTextCapacity, u"(error)"},
        {"text in BOOL", DBTYPE_BOOL, Bytes<std::int16_t>(0), 0, CANT, kCellTextCapacity, u"(error)"},
        {"an integer beyond TINYINT", DBTYPE_UI1, Bytes<std::uint8_t>(44), 0, OVER, kCellTextCapacity, u"(error)"},
        {"an integer in inline bytes", DBTYPE_BYTES, Narrow("\x01"), 0, CANT, kCellTextCapacity, u"(error)"},
        {"a NUMERIC rounded to its scale", DBTYPE_NUMERIC, Numeric(0, false, 50), 19, CUT, kCellTextCapacity,
         u"(error)"},
        {"a NUMERIC that fits", DBTYPE_NUMERIC, Numeric(2, false, 123450), 19, OK, kCellTextCapacity, u"1234.50"},
        {"the stored text of a real, as a string", DBTYPE_WSTR, UnterminatedWide(u"49.9"), 8, OK, kCellTextCapacity,
         u"49.9"},
        {"a stored text holding NUL characters", DBTYPE_WSTR, UnterminatedWide(std::u16string(u"a\0b\0", 4)), 8, OK,
         kCellTextCapacity, u"a b "},
    });
    for (DBTYPE type :
         {DBTYPE_I1,   DBTYPE_I2,          DBTYPE_I4,     DBTYPE_I8,     DBTYPE_UI1,  DBTYPE_UI2,     DBTYPE_UI4,
          DBTYPE_UI8,  DBTYPE_R4,          DBTYPE_R8,     DBTYPE_CY,     DBTYPE_BOOL, DBTYPE_NUMERIC, DBTYPE_DECIMAL,
          DBTYPE_GUID, DBTYPE_DBTIMESTAMP, DBTYPE_DBDATE, DBTYPE_DBTIME, DBTYPE_DATE, DBTYPE_BYTES}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(ShowsStoredValues(type));
        // NeedsStoredValue tells when a cell has to be read again in its stored form. A failed
        // conversion or an overflow asks for it with each type in this list.
        EXPECT_TRUE(NeedsStoredValue(type, CANT));
        EXPECT_TRUE(NeedsStoredValue(type, OVER));
        // Truncation asks for it only with NUMERIC and DECIMAL, where digits were lost; cut bytes
        // still show as "(binary)".
        EXPECT_EQ(NeedsStoredValue(type, CUT), type == DBTYPE_NUMERIC || type == DBTYPE_DECIMAL);
        for (DBSTATUS other :
             std::vector<DBSTATUS>{OK, DBSTATUS_S_ISNULL, DBSTATUS_E_UNAVAILABLE, DBSTATUS_E_BADACCESSOR})
            EXPECT_FALSE(NeedsStoredValue(type, other)) << other;
    }
    // Text and stream columns hold every text; their blobs have texts of their own.
    for (DBTYPE type : {DBTYPE_WSTR, DBTYPE_STR, DBTYPE_IUNKNOWN, DBTYPE_BSTR, DBTYPE_VARIANT}) {
        SCOPED_TRACE(type);
        // Such columns are never read again, even when the status says the value could not be
        // converted.
        EXPECT_FALSE(ShowsStoredValues(type));
        EXPECT_FALSE(NeedsStoredValue(type, CANT));
        EXPECT_FALSE(NeedsStoredValue(type, CUT));
    }
}

// A stored value arrives in its own storage class; its text is the one the cell keeps for it.
TEST(CellTextTest, StoredValuesAreWrittenAsTheyAreStored)
{
    // What WriteStoredValueText gets and must return. Only the field that matches vt is used; the
    // others are left zero or empty.
    struct StoredCase {
        const char* name;
        VARTYPE vt;
        std::int64_t integer;
        double real;
        std::u16string text;
        DBSTATUS status;
        int capacity;
        int written; // -1 for nothing
        std::u16string expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The result is the number of characters without the terminator, or -1 when there is nothing
    // to write: a value not read, a kind other than the handled ones, or no room at all. A real
    // takes the shortest digits that read back as the same double, so 0.1 + 0.2 needs 19
    // characters, of which a capacity of 5 keeps the four of "0.30". A blob is known by its
    // status, with an empty variant.
    const std::vector<StoredCase> cases = {
        {"smallest integer", VT_I8, INT64_MIN, 0, u"", OK, kCellTextCapacity, 20, u"-9223372036854775808"},
        {"a real in its shortest form", VT_R8, 0, 0.1 + 0.2, u"", OK, kCellTextCapacity, 19, u"0.30000000000000004"},
        {"a real with a fraction", VT_R8, 0, 3.5, u"", OK, kCellTextCapacity, 3, u"3.5"},
        {"a large real", VT_R8, 0, 1e300, u"", OK, kCellTextCapacity, 6, u"1e+300"},
        {"a tiny real", VT_R8, 0, 5e-324, u"", OK, kCellTextCapacity, 6, u"5e-324"},
        {"an integral real", VT_R8, 0, 100.0, u"", OK, kCellTextCapacity, 3, u"100"},
        {"infinity as the engine writes it", VT_R8, 0, inf, u"", OK, kCellTextCapacity, 3, u"Inf"},
        {"negative infinity", VT_R8, 0, -inf, u"", OK, kCellTextCapacity, 4, u"-Inf"},
        {"text", VT_BSTR, 0, 0, u"IGNF_NTFG_TO_EPSG_4326", OK, kCellTextCapacity, 22, u"IGNF_NTFG_TO_EPSG_4326"},
        {"text keeps its NUL characters", VT_BSTR, 0, 0, std::u16string(u"a\0b", 3), OK, kCellTextCapacity, 3,
         std::u16string(u"a\0b", 3)},
        {"text cut to the capacity", VT_BSTR, 0, 0, std::u16string(300, u'x'), OK, kCellTextCapacity, 259,
         std::u16string(259, u'x')},
        {"a real cut to the capacity", VT_R8, 0, 0.1 + 0.2, u"", OK, 5, 4, u"0.30"},
        {"an integer cut to the capacity", VT_I8, 123456, 0, u"", OK, 4, 3, u"123"},
        {"a blob", VT_EMPTY, 0, 0, u"", DBSTATUS_E_CANTCONVERTVALUE, kCellTextCapacity, 8, u"(binary)"},
        {"a blob in a small cell", VT_EMPTY, 0, 0, u"", DBSTATUS_E_CANTCONVERTVALUE, 4, 3, u"(bi"},
        {"a value not read", VT_EMPTY, 0, 0, u"", DBSTATUS_E_UNAVAILABLE, kCellTextCapacity, -1, u""},
        {"a kind no provider gives", VT_I4, 0, 0, u"", OK, kCellTextCapacity, -1, u""},
        {"no room", VT_I8, 1, 0, u"", OK, 0, -1, u""},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        VARIANT value;
        VariantInit(&value);
        value.vt = c.vt;
        // Only the member that vt names is set. The empty and VT_I4 variants keep none, as their
        // cases must be decided from the status or the kind alone. SysAllocStringLen takes a
        // length, so a text with NUL characters goes in whole.
        if (c.vt == VT_I8)
            value.llVal = c.integer;
        else if (c.vt == VT_R8)
            value.dblVal = c.real;
        else if (c.vt == VT_BSTR)
            value.bstrVal = SysAllocStringLen(c.text.data(), static_cast<UINT>(c.text.size()));
        // At least one element, so that the case with capacity 0 still passes a real pointer and
        // fails only for want of room.
        std::vector<WCHAR> buffer(static_cast<std::size_t>(std::max(c.capacity, 1)), u'#');
        // -2 is no result that a case expects, so it cannot be taken for an answer of the
        // function.
        int written = -2;
        int allocations = -1;
        {
            // The counter lives for this one call. The vector above and gtest's own strings use
            // the heap and would spoil the count, and the count is copied out before the counter
            // goes.
            AllocationCounter counter;
            written = WriteStoredValueText(value, c.status, buffer.data(), c.capacity);
            allocations = counter.Count();
        }
        // Frees the string of a VT_BSTR case. It comes before the ASSERT below, which leaves the
        // function when it fails and would leak the string.
        VariantClear(&value);
        EXPECT_EQ(allocations, 0);
        // Must hold before the text is read, because the count becomes the length of the string
        // compared next.
        ASSERT_EQ(written, c.written);
        if (written >= 0) {
            // The text is taken by its count and not up to a zero, since stored text keeps its NUL
            // characters: a, NUL, b must come back as three characters.
            EXPECT_EQ(Utf16ToUtf8(std::u16string(buffer.data(), static_cast<std::size_t>(written))),
                      Utf16ToUtf8(c.expected));
        }
    }
}

TEST(CellTextTest, StringsStayInsideTheirSlot)
{
    const std::u16string long300(300, u'x');
    std::u16string first259(259, u'x');
    // The length word alone cannot bound the read: it may exceed the slot, as 100000 does over 8
    // bytes, or count a value that was cut. In a cut value the slot's last unit is not part of the
    // text, and a zero just before it is the terminator: a, b, c, NUL, Z shows "abc", whereas the
    // NUL inside a, NUL, b, c, NUL shows as a space. An odd length of 5 bytes gives two whole
    // units, and a UTF-8 sequence broken off by the slot gives one U+FFFD.
    RunCases({
        {"300 characters in a 260-character cell", DBTYPE_WSTR, WideSlot(long300, 300), 600, OK, kCellTextCapacity,
         first259},
        {"cut value: the length counts the whole value", DBTYPE_WSTR, WideSlot(u"abcdefghijklmnop", 10), 600, CUT,
         kCellTextCapacity, u"abcdefghij"},
        {"length larger than the slot, no terminator", DBTYPE_WSTR, UnterminatedWide(u"abcd"), 100000, OK,
         kCellTextCapacity, u"abcd"},
        {"NUL characters within the length show as spaces", DBTYPE_WSTR,
         UnterminatedWide(std::u16string(u"\0ab\0\0d\0", 7)), 14, OK, kCellTextCapacity, u" ab  d "},
        {"NUL characters at the end show as spaces", DBTYPE_WSTR, WideSlot(std::u16string(u"x\0\0", 3), 10), 6, OK,
         kCellTextCapacity, u"x  "},
        {"cut value holding a NUL", DBTYPE_WSTR, UnterminatedWide(std::u16string(u"a\0bc\0", 5)), 600, CUT,
         kCellTextCapacity, u"a bc"},
        {"cut value whose last pair did not fit: the slot's last unit is not the value's", DBTYPE_WSTR,
         UnterminatedWide(std::u16string(u"abc\0Z", 5)), 600, CUT, kCellTextCapacity, u"abc"},
        {"odd length", DBTYPE_WSTR, WideSlot(u"abc", 4), 5, OK, kCellTextCapacity, u"ab"},
        {"STR cut", DBTYPE_STR, Narrow(std::string("abcd\0", 5)), 100, CUT, kCellTextCapacity, u"abcd"},
        {"STR without terminator", DBTYPE_STR, Narrow("abcd"), 100000, OK, kCellTextCapacity, u"abcd"},
        {"STR sequence cut by the slot", DBTYPE_STR, Narrow("ab\xe4\xb8"), 100, CUT, kCellTextCapacity, u"ab\ufffd"},
    });
}

TEST(CellTextTest, TextsAreCutToTheCapacity)
{
    // The capacity includes the terminating zero, so 5 leaves four characters. A number too long
    // for the cell is cut from the right like any text: -123456 in 4 becomes "-12". A surrogate
    // pair is kept or dropped as a whole: with capacity 3 there is room for a and one more unit,
    // so only a is written.
    RunCases({
        {"capacity 1 leaves room for the zero only", DBTYPE_WSTR, WideSlot(u"hello", 10), 10, OK, 1, u""},
        {"capacity 2", DBTYPE_WSTR, WideSlot(u"hello", 10), 10, OK, 2, u"h"},
        {"capacity 5", DBTYPE_WSTR, WideSlot(u"hello", 10), 10, OK, 5, u"hell"},
        {"capacity 6 fits", DBTYPE_WSTR, WideSlot(u"hello", 10), 10, OK, 6, u"hello"},
        {"fixed text", DBTYPE_IUNKNOWN, std::vector<BYTE>(8, 0), 0, OK, 5, u"(blo"},
        {"null", DBTYPE_I4, Bytes<std::int32_t>(0), 0, DBSTATUS_S_ISNULL, 2, u"("},
        {"number", DBTYPE_I4, Bytes<std::int32_t>(-123456), 4, OK, 4, u"-12"},
        {"general number", DBTYPE_R8, Bytes(1e100), 8, OK, 5, u"1e+1"},
        {"unsigned number", DBTYPE_UI8, Bytes<std::uint64_t>(987654321), 8, OK, 2, u"9"},
        {"numeric", DBTYPE_NUMERIC, Numeric(2, true, 12345), 19, OK, 5, u"-123"},
        {"guid", DBTYPE_GUID, std::vector<BYTE>(16, 0xAB), 16, OK, 5, u"{ABA"},
        {"timestamp", DBTYPE_DBTIMESTAMP, Bytes(Timestamp(2004, 10, 22, 13, 5, 9)), 16, OK, 11, u"2004-10-22"},
        {"surrogate pair that does not fit whole", DBTYPE_STR, Narrow("a\xf0\x9f\x98\x80"), 5, OK, 3, u"a"},
    });
}

TEST(CellTextTest, CopyCellTextStaysWithinTheCapacity)
{
    struct CopyCase {
        const char* name;
        const WCHAR* text;
        int capacity;
        std::u16string expected;
    };
    const std::vector<CopyCase> cases = {
        {"fits", u"(null)", 7, u"(null)"}, {"one short", u"(null)", 6, u"(null"},   {"capacity 1", u"(null)", 1, u""},
        {"empty text", u"", 4, u""},       {"null text is empty", nullptr, 4, u""},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto buffer = std::make_unique<WCHAR[]>(static_cast<std::size_t>(c.capacity));
        // make_unique has zeroed the buffer, so without this fill a missing terminator would go
        // unnoticed.
        std::fill_n(buffer.get(), c.capacity, u'#');
        CopyCellText(buffer.get(), c.capacity, c.text);
        EXPECT_EQ(Utf16ToUtf8(buffer.get()), Utf16ToUtf8(c.expected));
    }

    WCHAR untouched[2] = {u'#', u'#'};
    // With capacity 0 not even the terminating zero may be written, so the first unit must keep
    // its mark.
    CopyCellText(untouched, 0, u"x");
    EXPECT_EQ(untouched[0], u'#');
}

TEST(CellTextTest, WritingACellAllocatesNothing)
{
    // Every type with a text of its own, the fixed texts and the date formatter's path included.
    const std::vector<CellCase> cases = {
        {"I4", DBTYPE_I4, Bytes<std::int32_t>(-5), 4, OK, kCellTextCapacity, u"-5"},
        {"R8", DBTYPE_R8, Bytes(1e8), 8, OK, kCellTextCapacity, u"1e+08"},
        {"CY", DBTYPE_CY, Bytes<std::int64_t>(12345678), 8, OK, kCellTextCapacity, u"1234.57"},
        {"BOOL", DBTYPE_BOOL, Bytes<std::int16_t>(1), 2, OK, kCellTextCapacity, u"True"},
        {"null", DBTYPE_I4, Bytes<std::int32_t>(0), 0, DBSTATUS_S_ISNULL, kCellTextCapacity, u"(null)"},
        {"WSTR", DBTYPE_WSTR, WideSlot(u"hello", 10), 10, OK, kCellTextCapacity, u"hello"},
        {"STR", DBTYPE_STR, Narrow(std::string("caf\xc3\xa9\0", 6)), 5, OK, kCellTextCapacity, u"caf\u00e9"},
        {"UI8", DBTYPE_UI8, Bytes<std::uint64_t>(42), 8, OK, kCellTextCapacity, u"42"},
        {"NUMERIC", DBTYPE_NUMERIC, Numeric(2, false, 12345), 19, OK, kCellTextCapacity, u"123.45"},
        {"GUID", DBTYPE_GUID, std::vector<BYTE>(16, 0), 16, OK, kCellTextCapacity,
         u"{00000000-0000-0000-0000-000000000000}"},
        {"timestamp", DBTYPE_DBTIMESTAMP, Bytes(Timestamp(2004, 10, 22, 13, 5, 9)), 16, OK, kCellTextCapacity,
         u"2004-10-22 13:05:09"},
        {"DATE", DBTYPE_DATE, Bytes(38046.5), 8, OK, kCellTextCapacity, u"2004-02-29 12:00:00"},
        {"a value its type cannot hold", DBTYPE_I4, Bytes<std::int32_t>(0), 0, DBSTATUS_E_CANTCONVERTVALUE,
         kCellTextCapacity, u"(error)"},
    };
    // The locale names are loaded once per process, before the first cell (the grid reader does it
    // when it is made).
    {
        // Made only for what its constructor loads; otherwise the timestamp case could be charged
        // for that one-time work.
        CDateFormatter loadNames;
    }
    WCHAR buffer[kCellTextCapacity];
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        int allocations = -1;
        {
            // WriteCellText is called directly on the case's slot and a buffer on the stack. Going
            // through Written would count the two allocations it makes itself.
            AllocationCounter counter;
            WriteCellText({c.type, c.slot.data(), c.slot.size(), c.length, c.status}, buffer, kCellTextCapacity);
            allocations = counter.Count();
        }
        // Checked after the counter has gone, because the conversions to UTF-8 below build strings
        // of their own. The text is compared as well, so that a call that wrote nothing could not
        // pass for one that needs no heap.
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(Utf16ToUtf8(buffer), Utf16ToUtf8(c.expected));
    }
}

} // namespace
