/*
 * Checks the conversion of SQLite values into OLE DB value slots by running tables of cases and
 * comparing status, length and raw slot bytes. Most tests go through one helper that fills a slot
 * with a marker byte and calls ConvertValue, so bytes that should stay unwritten can be checked as
 * well. Expected results come from three places: literals in the tables, the project's own parser
 * and UTF-8 decoder, and a live in-memory SQLite connection. The fixture that holds this
 * connection binds a value, steps, copies the text and resets, in that order, before the next
 * value. Random inputs use fixed seeds, so a failing run can be repeated.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/WideString.h"
#include "provider/DateTimeValue.h"
#include "provider/Engine.h"
#include "provider/ValueConversion.h"

namespace {

// What one conversion gave: status, length part and the bytes of the value slot.
struct Output {
    DBSTATUS status;
    // Byte count of the whole converted value, without a string's terminator. It can exceed the
    // slot: "abcdef" as UTF-16 reports 12 even when cut to fit 8 bytes.
    DBLENGTH length;
    std::string slot;
};

// Marker a slot is filled with before a conversion. Tests look for it afterwards to prove that a
// refused value wrote nothing and that a string wrote nothing past its terminator.
constexpr char kUntouched = '\x5A';

// Runs ConvertValue on a fresh slot of exactly the size the type may use. For strings and bytes
// that is cbMaxLen; for other types it is the fixed size, and cbMaxLen does not affect the slot.
// Precision and scale matter to the NUMERIC tests and stay 0 elsewhere.
Output Convert(const SqlValue& value, DBTYPE type, DBLENGTH cbMaxLen = 0, BYTE precision = 0, BYTE scale = 0)
{
    const DBLENGTH room = (type == DBTYPE_WSTR || type == DBTYPE_BYTES) ? cbMaxLen : FixedValueSize(type);
    std::string slot(room, kUntouched);
    // With room 0 the string is empty, yet data() still returns a non-null pointer. The converter
    // therefore sees a destination of no size, which is a different case from the null destination
    // that some tests pass directly.
    const Conversion c = ConvertValue(value, type, cbMaxLen, precision, scale, slot.data());
    return {c.status, c.length, slot};
}

// Object representation of a value, for comparing a slot byte for byte. It suits types without
// padding; padding bytes have no fixed value and could make equal objects differ.
template <typename T>
std::string BytesOf(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// UTF-16 code units as bytes in the machine's own order, followed by a two-byte zero terminator
// unless the caller asks for none. Slots end with the terminator, while stream content has none.
std::string Wide(const std::u16string& text, bool terminated = true)
{
    std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    if (terminated)
        bytes.append(2, '\0');
    return bytes;
}

// ---- Integer types ----

struct IntegerCase {
    const char* name;
    SqlValue value;
    DBTYPE type;
    DBSTATUS status;
    std::string bytes; // the slot after a successful conversion
};

// Separates the two ways an integer conversion fails. A whole number outside the target's range is
// an overflow; a fraction, text or a blob cannot be converted at all. So 3e9 to I4 overflows,
// while 2.5 to I4 is not convertible although its magnitude would fit.
TEST(ValueConversion, IntegerTypesCheckTheirRange)
{
    // 2^63 is exact as a double, but INT64_MAX is not and rounds up to it. The upper bound for
    // reals must therefore exclude 2^63, while -2^63 is INT64_MIN itself and must be accepted. UI8
    // takes 2^63 and first overflows at 2^64.
    const double twoTo63 = std::ldexp(1.0, 63);
    // BOOL accepts nonzero integers as true whatever their size. The 2^40 case matters because its
    // low 32 bits are zero, so narrowing the value before testing it would give false. Infinity
    // counts as an overflow here, not as a value of the wrong kind.
    const std::vector<IntegerCase> cases = {
        {"I2 from integer", SqlValue::Int(-1234), DBTYPE_I2, DBSTATUS_S_OK, BytesOf<std::int16_t>(-1234)},
        {"I2 largest", SqlValue::Int(32767), DBTYPE_I2, DBSTATUS_S_OK, BytesOf<std::int16_t>(32767)},
        {"I2 one past", SqlValue::Int(32768), DBTYPE_I2, DBSTATUS_E_DATAOVERFLOW, ""},
        {"I2 smallest", SqlValue::Int(-32768), DBTYPE_I2, DBSTATUS_S_OK, BytesOf<std::int16_t>(-32768)},
        {"I2 one below", SqlValue::Int(-32769), DBTYPE_I2, DBSTATUS_E_DATAOVERFLOW, ""},
        {"I4 from integer", SqlValue::Int(2147483647), DBTYPE_I4, DBSTATUS_S_OK, BytesOf<std::int32_t>(2147483647)},
        {"I4 overflow", SqlValue::Int(2147483648LL), DBTYPE_I4, DBSTATUS_E_DATAOVERFLOW, ""},
        {"I8 smallest", SqlValue::Int(INT64_MIN), DBTYPE_I8, DBSTATUS_S_OK, BytesOf<std::int64_t>(INT64_MIN)},
        {"I1 from integer", SqlValue::Int(-128), DBTYPE_I1, DBSTATUS_S_OK, BytesOf<std::int8_t>(-128)},
        {"I1 overflow", SqlValue::Int(128), DBTYPE_I1, DBSTATUS_E_DATAOVERFLOW, ""},
        {"UI1 largest", SqlValue::Int(255), DBTYPE_UI1, DBSTATUS_S_OK, BytesOf<std::uint8_t>(255)},
        {"UI1 overflow", SqlValue::Int(256), DBTYPE_UI1, DBSTATUS_E_DATAOVERFLOW, ""},
        {"UI1 negative", SqlValue::Int(-1), DBTYPE_UI1, DBSTATUS_E_DATAOVERFLOW, ""},
        {"UI2 largest", SqlValue::Int(65535), DBTYPE_UI2, DBSTATUS_S_OK, BytesOf<std::uint16_t>(65535)},
        {"UI4 largest", SqlValue::Int(4294967295LL), DBTYPE_UI4, DBSTATUS_S_OK, BytesOf<std::uint32_t>(4294967295u)},
        {"UI4 overflow", SqlValue::Int(4294967296LL), DBTYPE_UI4, DBSTATUS_E_DATAOVERFLOW, ""},
        {"UI8 largest stored", SqlValue::Int(INT64_MAX), DBTYPE_UI8, DBSTATUS_S_OK, BytesOf<std::uint64_t>(INT64_MAX)},
        {"UI8 negative", SqlValue::Int(-5), DBTYPE_UI8, DBSTATUS_E_DATAOVERFLOW, ""},
        {"I4 from integral real", SqlValue::Real(-42.0), DBTYPE_I4, DBSTATUS_S_OK, BytesOf<std::int32_t>(-42)},
        {"I4 from fractional real", SqlValue::Real(2.5), DBTYPE_I4, DBSTATUS_E_CANTCONVERTVALUE, ""},
        {"I4 from big integral real", SqlValue::Real(3e9), DBTYPE_I4, DBSTATUS_E_DATAOVERFLOW, ""},
        {"I8 from 2^63 real", SqlValue::Real(twoTo63), DBTYPE_I8, DBSTATUS_E_DATAOVERFLOW, ""},
        {"I8 from -2^63 real", SqlValue::Real(-twoTo63), DBTYPE_I8, DBSTATUS_S_OK, BytesOf<std::int64_t>(INT64_MIN)},
        {"UI8 from 2^63 real", SqlValue::Real(twoTo63), DBTYPE_UI8, DBSTATUS_S_OK, BytesOf<std::uint64_t>(1ULL << 63)},
        {"UI8 from 2^64 real", SqlValue::Real(twoTo63 * 2), DBTYPE_UI8, DBSTATUS_E_DATAOVERFLOW, ""},
        {"I4 from infinity", SqlValue::Real(HUGE_VAL), DBTYPE_I4, DBSTATUS_E_DATAOVERFLOW, ""},
        {"I4 from text", SqlValue::Text("12"), DBTYPE_I4, DBSTATUS_E_CANTCONVERTVALUE, ""},
        {"I4 from blob", SqlValue::Blob("\x01\x02"), DBTYPE_I4, DBSTATUS_E_CANTCONVERTVALUE, ""},
        {"BOOL from 1", SqlValue::Int(1), DBTYPE_BOOL, DBSTATUS_S_OK, BytesOf<VARIANT_BOOL>(VARIANT_TRUE)},
        {"BOOL from -7", SqlValue::Int(-7), DBTYPE_BOOL, DBSTATUS_S_OK, BytesOf<VARIANT_BOOL>(VARIANT_TRUE)},
        {"BOOL from 0", SqlValue::Int(0), DBTYPE_BOOL, DBSTATUS_S_OK, BytesOf<VARIANT_BOOL>(VARIANT_FALSE)},
        {"BOOL from 2^40", SqlValue::Int(1LL << 40), DBTYPE_BOOL, DBSTATUS_S_OK, BytesOf<VARIANT_BOOL>(VARIANT_TRUE)},
        {"BOOL from 1.0", SqlValue::Real(1.0), DBTYPE_BOOL, DBSTATUS_S_OK, BytesOf<VARIANT_BOOL>(VARIANT_TRUE)},
        {"BOOL from 0.0", SqlValue::Real(0.0), DBTYPE_BOOL, DBSTATUS_S_OK, BytesOf<VARIANT_BOOL>(VARIANT_FALSE)},
        {"BOOL from 0.5", SqlValue::Real(0.5), DBTYPE_BOOL, DBSTATUS_E_CANTCONVERTVALUE, ""},
        {"BOOL from text", SqlValue::Text("true"), DBTYPE_BOOL, DBSTATUS_E_CANTCONVERTVALUE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Output out = Convert(c.value, c.type);
        EXPECT_EQ(out.status, c.status);
        // Cases that fail leave the expected bytes empty, because the check for them is that the
        // slot still holds its marker from end to end.
        if (c.status == DBSTATUS_S_OK) {
            EXPECT_EQ(out.length, FixedValueSize(c.type));
            EXPECT_EQ(out.slot, c.bytes);
        } else {
            EXPECT_EQ(out.slot, std::string(FixedValueSize(c.type), kUntouched)) << "a failed value writes nothing";
        }
    }
}

// ---- Reals and money ----

TEST(ValueConversion, RealsAndMoney)
{
    struct Case {
        const char* name;
        SqlValue value;
        DBTYPE type;
        DBSTATUS status;
        std::string bytes;
    };
    // Builds the bytes of a CY, an integer that counts ten-thousandths. The amount 1234 is stored
    // as 12340000, and 1234.5678 as 12345678.
    auto money = [](std::int64_t scaled) {
        CY cy;
        cy.int64 = scaled;
        return BytesOf(cy);
    };
    // The R4 cases show that losing precision is allowed but exceeding the range is not. 16777217
    // is 2^24 + 1, halfway between two floats, and becomes 16777216; 1e-300 becomes zero; 1e39 is
    // refused. For CY, 922337203685477 times 10000 still fits in 64 bits, while the next integer
    // gives 9223372036854780000, above the limit of 9223372036854775807.
    const std::vector<Case> cases = {
        {"R8 from real", SqlValue::Real(0.1), DBTYPE_R8, DBSTATUS_S_OK, BytesOf(0.1)},
        {"R8 from integer", SqlValue::Int(-3), DBTYPE_R8, DBSTATUS_S_OK, BytesOf(-3.0)},
        {"R8 from infinity", SqlValue::Real(-HUGE_VAL), DBTYPE_R8, DBSTATUS_S_OK, BytesOf(-HUGE_VAL)},
        {"R4 from real", SqlValue::Real(0.1), DBTYPE_R4, DBSTATUS_S_OK, BytesOf(0.1f)},
        {"R4 from integer", SqlValue::Int(16777217), DBTYPE_R4, DBSTATUS_S_OK, BytesOf(16777216.0f)},
        {"R4 largest", SqlValue::Real(3.4028234663852886e38), DBTYPE_R4, DBSTATUS_S_OK,
         BytesOf(std::numeric_limits<float>::max())},
        {"R4 beyond its range", SqlValue::Real(1e39), DBTYPE_R4, DBSTATUS_E_DATAOVERFLOW, ""},
        {"R4 beyond its negative range", SqlValue::Real(-1e300), DBTYPE_R4, DBSTATUS_E_DATAOVERFLOW, ""},
        {"R4 tiny underflows to zero", SqlValue::Real(1e-300), DBTYPE_R4, DBSTATUS_S_OK, BytesOf(0.0f)},
        {"R8 from text", SqlValue::Text("1.5"), DBTYPE_R8, DBSTATUS_E_CANTCONVERTVALUE, ""},
        {"CY from integer", SqlValue::Int(1234), DBTYPE_CY, DBSTATUS_S_OK, money(12340000)},
        {"CY from real", SqlValue::Real(1234.5678), DBTYPE_CY, DBSTATUS_S_OK, money(12345678)},
        // 1/32 is exact in binary and 312.5 units of money: a true half.
        {"CY half away from zero", SqlValue::Real(0.03125), DBTYPE_CY, DBSTATUS_S_OK, money(313)},
        {"CY negative half away from zero", SqlValue::Real(-0.03125), DBTYPE_CY, DBSTATUS_S_OK, money(-313)},
        // 0.00015 is 0.000149999999999999986... in binary, below the half.
        {"CY binary value below the half", SqlValue::Real(0.00015), DBTYPE_CY, DBSTATUS_S_OK, money(1)},
        {"CY -0.00001 is zero", SqlValue::Real(-0.00001), DBTYPE_CY, DBSTATUS_S_OK, money(0)},
        {"CY largest integer", SqlValue::Int(922337203685477LL), DBTYPE_CY, DBSTATUS_S_OK,
         money(9223372036854770000LL)},
        {"CY integer overflow", SqlValue::Int(922337203685478LL), DBTYPE_CY, DBSTATUS_E_DATAOVERFLOW, ""},
        {"CY smallest integer", SqlValue::Int(-922337203685477LL), DBTYPE_CY, DBSTATUS_S_OK,
         money(-9223372036854770000LL)},
        {"CY real overflow", SqlValue::Real(1e15), DBTYPE_CY, DBSTATUS_E_DATAOVERFLOW, ""},
        {"CY from text", SqlValue::Text("12.5"), DBTYPE_CY, DBSTATUS_E_CANTCONVERTVALUE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Output out = Convert(c.value, c.type);
        EXPECT_EQ(out.status, c.status);
        if (c.status == DBSTATUS_S_OK) {
            EXPECT_EQ(out.slot, c.bytes);
        }
    }
}

// ---- NUMERIC ----

// The digits of a DB_NUMERIC's magnitude, with its sign and scale: "-12.34" for sign 0, scale 2, 1234.
std::string NumericText(const DB_NUMERIC& n)
{
    // The 16 magnitude bytes are stored least significant first, so the loop starts at the top
    // index and shifts down to 0. With val[0] = 0xD2 and val[1] = 0x04 the result is 4 * 256 + 210
    // = 1234. A 128-bit integer is needed because 38 decimal digits do not fit in 64 bits.
    unsigned __int128 magnitude = 0;
    for (int i = 15; i >= 0; --i)
        magnitude = (magnitude << 8) | n.val[i];
    std::string digits;
    // Takes digits off the low end and puts them in front. The body runs once before the test, so
    // a magnitude of zero still gives "0" and not an empty string.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    // Pads until at least one digit stands before the point. Magnitude 5 at scale 2 grows from "5"
    // to "005", and the next step makes it "0.05".
    while (digits.size() <= n.scale)
        digits.insert(digits.begin(), '0');
    if (n.scale > 0)
        digits.insert(digits.end() - n.scale, '.');
    // DB_NUMERIC marks a negative value with sign 0 and a positive one with 1. A zero stored with
    // sign 0 would show here as "-0.00", which is how the cases catch a sign left on a value that
    // rounded to zero.
    return (n.sign == 0 ? "-" : "") + digits;
}

// A value with more decimals than the scale arrives rounded and says so (S_TRUNCATED); a real's
// decimals are those of the shortest text that reads back as it, so 0.1 loses none at any scale.
TEST(ValueConversion, NumericRoundsHalfAwayFromZeroWithinItsPrecision)
{
    constexpr DBSTATUS OK = DBSTATUS_S_OK;
    constexpr DBSTATUS ROUNDED = DBSTATUS_S_TRUNCATED;
    struct Case {
        const char* name;
        SqlValue value;
        BYTE precision;
        BYTE scale;
        DBSTATUS status;
        const char* text; // the value as NumericText writes it
    };
    // Precision limits the digits after scaling and rounding: 1000 at scale 2 needs six digits and
    // overflows precision 5, and 999.995 becomes 1000.00 and overflows too. Reals round by their
    // binary value, so 2.675 gives 2.67, while text rounds by its decimal digits, so "12.345"
    // gives 12.35. Leading zeros do not count as digits, and a zero stays zero under a huge
    // exponent. Exponents such as 999999999999 exceed 32 bits but must still end as an overflow or
    // as zero.
    const std::vector<Case> cases = {
        {"integer", SqlValue::Int(-1234), 10, 2, OK, "-1234.00"},
        {"integer with no scale", SqlValue::Int(42), 18, 0, OK, "42"},
        {"smallest integer", SqlValue::Int(INT64_MIN), 19, 0, OK, "-9223372036854775808"},
        {"integer with too many digits", SqlValue::Int(123456), 5, 0, DBSTATUS_E_DATAOVERFLOW, ""},
        {"integer filling the precision", SqlValue::Int(99999), 5, 0, OK, "99999"},
        {"integer overflowing through the scale", SqlValue::Int(1000), 5, 2, DBSTATUS_E_DATAOVERFLOW, ""},
        {"real below the half in binary", SqlValue::Real(2.675), 10, 2, ROUNDED, "2.67"}, // 2.67499999...
        {"real exact half", SqlValue::Real(0.125), 10, 2, ROUNDED, "0.13"},
        {"negative real exact half", SqlValue::Real(-0.125), 10, 2, ROUNDED, "-0.13"},
        {"real with fewer decimals than the scale is padded", SqlValue::Real(1234.5), 12, 2, OK, "1234.50"},
        {"real with as many decimals as the scale", SqlValue::Real(-49.99), 10, 2, OK, "-49.99"},
        {"real keeps the digits it was written with", SqlValue::Real(0.1), 38, 30, OK,
         "0.100000000000000000000000000000"},
        {"real with decimals at scale 0", SqlValue::Real(49.9), 18, 0, ROUNDED, "50"},
        {"real rounding to zero has no sign", SqlValue::Real(-0.001), 10, 2, ROUNDED, "0.00"},
        {"negative zero has no sign", SqlValue::Real(-0.0), 10, 2, OK, "0.00"},
        {"large real", SqlValue::Real(1e20), 38, 0, OK, "100000000000000000000"},
        {"real beyond the precision", SqlValue::Real(1e20), 20, 0, DBSTATUS_E_DATAOVERFLOW, ""},
        {"real beyond any precision", SqlValue::Real(1e300), 38, 0, DBSTATUS_E_DATAOVERFLOW, ""},
        {"infinity", SqlValue::Real(HUGE_VAL), 38, 0, DBSTATUS_E_DATAOVERFLOW, ""},
        {"tiny real", SqlValue::Real(5e-324), 38, 10, ROUNDED, "0.0000000000"},
        {"text", SqlValue::Text("12.345"), 10, 2, ROUNDED, "12.35"},
        {"negative text", SqlValue::Text("-12.345"), 10, 2, ROUNDED, "-12.35"},
        {"text with zeros past the scale", SqlValue::Text("12.3400"), 10, 2, OK, "12.34"},
        {"text with plus sign", SqlValue::Text("+7"), 10, 0, OK, "7"},
        {"text with exponent", SqlValue::Text("1.5e3"), 10, 0, OK, "1500"},
        {"text with negative exponent", SqlValue::Text("125E-3"), 10, 2, ROUNDED, "0.13"},
        {"text point first", SqlValue::Text(".5"), 10, 0, ROUNDED, "1"},
        {"text point last", SqlValue::Text("5."), 10, 1, OK, "5.0"},
        {"text leading zeros", SqlValue::Text("000000000000000000000000000000000000000000001.5"), 5, 0, ROUNDED, "2"},
        {"text rounding to zero", SqlValue::Text("-0.004"), 10, 2, ROUNDED, "0.00"},
        {"text half at the rounding digit",
         SqlValue::Text("0.0049999999999999999999999999999999999999999999999"
                        "999999999999999999999999999999995"),
         10, 2, ROUNDED, "0.00"},
        {"text whose only digit past the scale lies beyond the digits kept",
         SqlValue::Text("0." + std::string(100, '0') + "1"), 10, 2, ROUNDED, "0.00"},
        {"text with 38 digits", SqlValue::Text("99999999999999999999999999999999999999"), 38, 0, OK,
         "99999999999999999999999999999999999999"},
        {"text with 39 digits", SqlValue::Text("999999999999999999999999999999999999999"), 38, 0,
         DBSTATUS_E_DATAOVERFLOW, ""},
        {"text rounding up into overflow", SqlValue::Text("999.995"), 5, 2, DBSTATUS_E_DATAOVERFLOW, ""},
        {"text huge exponent", SqlValue::Text("1e999999999999"), 38, 0, DBSTATUS_E_DATAOVERFLOW, ""},
        {"text tiny exponent", SqlValue::Text("1e-999999999999"), 38, 2, ROUNDED, "0.00"},
        {"zero with huge exponent", SqlValue::Text("0e999999999"), 38, 2, OK, "0.00"},
        {"text with spaces", SqlValue::Text(" 12"), 10, 0, DBSTATUS_E_CANTCONVERTVALUE, ""},
        {"text with trailing letters", SqlValue::Text("12abc"), 10, 0, DBSTATUS_E_CANTCONVERTVALUE, ""},
        {"text without digits", SqlValue::Text("-."), 10, 0, DBSTATUS_E_CANTCONVERTVALUE, ""},
        {"text with empty exponent", SqlValue::Text("1e"), 10, 0, DBSTATUS_E_CANTCONVERTVALUE, ""},
        {"empty text", SqlValue::Text(""), 10, 0, DBSTATUS_E_CANTCONVERTVALUE, ""},
        {"blob", SqlValue::Blob("12"), 10, 0, DBSTATUS_E_CANTCONVERTVALUE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Output out = Convert(c.value, DBTYPE_NUMERIC, 0, c.precision, c.scale);
        EXPECT_EQ(out.status, c.status);
        // A rounded value is stored just like an exact one, so both statuses go on to the checks
        // of the slot. Other statuses leave no number to decode.
        if (c.status != OK && c.status != ROUNDED)
            continue;
        DB_NUMERIC n;
        std::memcpy(&n, out.slot.data(), sizeof n);
        // The stored precision and scale are those the caller asked for, not the fewest the value
        // needs. 42 asked for at precision 18 keeps 18.
        EXPECT_EQ(n.precision, c.precision);
        EXPECT_EQ(n.scale, c.scale);
        EXPECT_EQ(NumericText(n), c.text);
        EXPECT_EQ(out.length, sizeof(DB_NUMERIC));
    }
}

// Asked for as a VARIANT, a value comes in its own storage class, text whole, so that a value its
// column's type cannot hold can still be shown as it is stored.
TEST(ValueConversion, VariantsHoldTheStoredValueInItsOwnClass)
{
    // Only the member that matches vt is compared, so the other two expected values are
    // placeholders in that row.
    struct Case {
        const char* name;
        SqlValue value;
        DBSTATUS status;
        VARTYPE vt;
        std::int64_t integer;
        double real;
        std::u16string text;
    };
    // "Text of every width" mixes characters of one, two, three and four UTF-8 bytes. The last one
    // takes two UTF-16 units, so the expected string has six units for five characters. The NUL
    // case passes explicit lengths, since a plain literal would stop at the first NUL.
    const std::vector<Case> cases = {
        {"integer", SqlValue::Int(INT64_MIN), DBSTATUS_S_OK, VT_I8, INT64_MIN, 0, u""},
        {"real", SqlValue::Real(0.1234565), DBSTATUS_S_OK, VT_R8, 0, 0.1234565, u""},
        {"text", SqlValue::Text("IGNF_NTFG_TO_EPSG_4326"), DBSTATUS_S_OK, VT_BSTR, 0, 0, u"IGNF_NTFG_TO_EPSG_4326"},
        {"text of every width", SqlValue::Text("G\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x98\x80"), DBSTATUS_S_OK, VT_BSTR, 0, 0,
         u"Gé 日😀"},
        {"text holding NUL characters", SqlValue::Text(std::string("a\0b\0", 4)), DBSTATUS_S_OK, VT_BSTR, 0, 0,
         std::u16string(u"a\0b\0", 4)},
        {"long text", SqlValue::Text(std::string(5000, 'x')), DBSTATUS_S_OK, VT_BSTR, 0, 0, std::u16string(5000, u'x')},
        {"empty text", SqlValue::Text(""), DBSTATUS_S_OK, VT_BSTR, 0, 0, u""},
        {"blob", SqlValue::Blob("\x01\x02"), DBSTATUS_E_CANTCONVERTVALUE, VT_EMPTY, 0, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VARIANT value;
        // Fills the VARIANT with junk, so a type tag or payload the conversion failed to set does
        // not pass as a zero. It also means the converter may not treat the old contents as
        // something to free.
        std::memset(&value, 0x5A, sizeof value);
        const Conversion out = ConvertValue(c.value, DBTYPE_VARIANT, 0, 0, 0, &value);
        EXPECT_EQ(out.status, c.status);
        // The same conversion without a destination must report the same status, including the
        // refusal of a blob.
        EXPECT_EQ(ConvertValue(c.value, DBTYPE_VARIANT, 0, 0, 0, nullptr).status, c.status);
        // After a refused conversion the VARIANT must not reach VariantClear, which would act on
        // whatever type tag the junk happens to spell.
        if (c.status != DBSTATUS_S_OK)
            continue;
        EXPECT_EQ(out.length, sizeof(VARIANT));
        // Fatal on a mismatch, because the tag decides which union member is read below. Reading
        // bstrVal from a VARIANT that holds a number would follow a wild pointer.
        ASSERT_EQ(value.vt, c.vt);
        if (c.vt == VT_I8) {
            EXPECT_EQ(value.llVal, c.integer);
        } else if (c.vt == VT_R8) {
            EXPECT_EQ(value.dblVal, c.real);
        } else {
            // SysStringLen gives the stored length of the BSTR, so embedded NULs stay in the
            // comparison. Building the string from the pointer alone would stop at the first one.
            EXPECT_EQ(std::u16string(value.bstrVal, SysStringLen(value.bstrVal)), c.text);
        }
        // The caller owns the BSTR that the conversion allocated; clearing the VARIANT frees it.
        // For the integer and real cases there is nothing to free.
        VariantClear(&value);
    }
}

// ---- Dates and times from text ----

// Timestamps of the commonest form are read at their fixed places; any text of that length, with
// fields in and out of range and every character in turn replaced, reads as the parser reads it.
TEST(ValueConversion, TimestampTextReadsAsTheParserReadsIt)
{
    // A fixed seed makes the same texts come up on the next run, so a failure can be reproduced.
    std::mt19937 random(1022);
    // Random number below the given bound, padded with zeros to the width. The bound must not need
    // more digits than the width, since the padding count is unsigned and would wrap around.
    const auto number = [&](unsigned below, int width) {
        std::string digits = std::to_string(random() % below);
        return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
    };
    // Digits and separators yield texts that may still be valid or fail in subtle ways; the
    // remaining characters break the form outright.
    const std::string replacements = "0123456789-: T.x/";
    // Leap-year edges that random drawing would seldom hit. 1900 is no leap year, 2000 and year 0
    // are, and 30 February and 31 April pass a plain check of 1 to 31 but are not real days.
    std::vector<std::string> texts = {"2004-02-29 00:00:00", "1900-02-29 12:00:00", "2000-02-29 23:59:59",
                                      "0000-02-29 00:00:00", "2004-02-30 00:00:00", "2004-04-31 00:00:00"};
    for (int i = 0; i < 20000; ++i) {
        // The bounds go a little past the valid ranges: months 0 to 14, days 0 to 33, hours 0 to
        // 25, minutes and seconds 0 to 61. Most texts are then plausible, and each field is
        // sometimes wrong. The total length is always 19 characters.
        std::string text = number(10000, 4) + "-" + number(15, 2) + "-" + number(34, 2) + " " + number(26, 2) + ":" +
            number(62, 2) + ":" + number(62, 2);
        // Odd rounds overwrite one character in place, which keeps the length at 19. The new
        // character may equal the old one, and then the text is simply unchanged.
        if (i % 2 == 1)
            text[random() % text.size()] = replacements[random() % replacements.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CivilTime parsed;
        // ParseDateTimeText serves as the reference here. The test does not decide for itself
        // whether a text is valid; it demands that the conversion agree with the parser on
        // acceptance and on the fields.
        const bool read = ParseDateTimeText(text, &parsed);
        const Output out = Convert(SqlValue::Text(text), DBTYPE_DBTIMESTAMP);
        if (!read) {
            ASSERT_EQ(out.status, DBSTATUS_E_CANTCONVERTVALUE);
            continue;
        }
        ASSERT_EQ(out.status, DBSTATUS_S_OK);
        // The fields follow the order of DBTIMESTAMP. The year is signed because dates before year
        // 0 are allowed, and the fraction is in nanoseconds.
        DBTIMESTAMP expected{static_cast<SHORT>(parsed.year),
                             static_cast<USHORT>(parsed.month),
                             static_cast<USHORT>(parsed.day),
                             static_cast<USHORT>(parsed.hour),
                             static_cast<USHORT>(parsed.minute),
                             static_cast<USHORT>(parsed.second),
                             parsed.fraction};
        ASSERT_EQ(out.slot, BytesOf(expected));
    }
}

TEST(ValueConversion, DatesAndTimesFromText)
{
    struct Case {
        std::string text;
        DBTYPE type;
        DBSTATUS status;
        DBTIMESTAMP expected; // the fields the type has
    };
    constexpr DBSTATUS OK = DBSTATUS_S_OK;
    constexpr DBSTATUS NO = DBSTATUS_E_CANTCONVERTVALUE;
    // An offset is subtracted to reach UTC and may change the date: 23:30-01:00 on 31 December
    // becomes 00:30 on 1 January. A time alone falls on 2000-01-01, so "00:30+01:00" lands in
    // 1999. Without a zone, fraction digits past nanoseconds are dropped and 59.9996 keeps its
    // fraction, but with +01:00 the time 09.9996 comes out as 10 whole seconds. A result in year
    // 10000, or before noon on -4713-11-24 (Julian day 0), is refused. DBTIME drops the fraction,
    // so 13:05:09.75 gives 13:05:09.
    const std::vector<Case> cases = {
        {"2004-10-22 13:05:09", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 13, 5, 9, 0}},
        {"2004-10-22T13:05:09", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 13, 5, 9, 0}},
        {"2004-10-22 13:05", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 13, 5, 0, 0}},
        {"2004-10-22T 13:05", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 13, 5, 0, 0}},
        {"2004-10-22 13:05:09.5", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 13, 5, 9, 500000000}},
        {"2004-10-22 13:05:09.123456789123", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 13, 5, 9, 123456789}},
        {"2004-10-22 13:05:59.9996", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 13, 5, 59, 999600000}},
        {"2004-10-22", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 0, 0, 0, 0}},
        {"2004-10-22 ", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 0, 0, 0, 0}},
        {"2000-02-29", DBTYPE_DBTIMESTAMP, OK, {2000, 2, 29, 0, 0, 0, 0}},
        {"0000-01-01 00:00:00", DBTYPE_DBTIMESTAMP, OK, {0, 1, 1, 0, 0, 0, 0}},
        {"9999-12-31 23:59:59", DBTYPE_DBTIMESTAMP, OK, {9999, 12, 31, 23, 59, 59, 0}},
        {"-0044-03-15 12:00", DBTYPE_DBTIMESTAMP, OK, {-44, 3, 15, 12, 0, 0, 0}},
        {"2026-12-24T11:36:21.284Z", DBTYPE_DBTIMESTAMP, OK, {2026, 12, 24, 11, 36, 21, 284000000}},
        {"2004-10-22 13:05:09 z ", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 13, 5, 9, 0}},
        {"2004-10-22 13:05:09+02:00", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 11, 5, 9, 0}},
        {"2004-10-22 13:05:09 -01:30", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 14, 35, 9, 0}},
        {"2004-10-22 01:00+02:00", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 21, 23, 0, 0, 0}},
        {"2004-12-31 23:30-01:00", DBTYPE_DBTIMESTAMP, OK, {2005, 1, 1, 0, 30, 0, 0}},
        {"2004-10-22 13:05:09.9996+01:00", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 12, 5, 10, 0}},
        {"2004-10-22 13:05:09.25-00:00", DBTYPE_DBTIMESTAMP, OK, {2004, 10, 22, 13, 5, 9, 250000000}},
        {"13:05:09", DBTYPE_DBTIMESTAMP, OK, {2000, 1, 1, 13, 5, 9, 0}},
        {"13:05", DBTYPE_DBTIMESTAMP, OK, {2000, 1, 1, 13, 5, 0, 0}},
        {"00:30+01:00", DBTYPE_DBTIMESTAMP, OK, {1999, 12, 31, 23, 30, 0, 0}},
        {"1900-02-29", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-02-30", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-02-30 12:00+01:00", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-13-01", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-00-01", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-04-31", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-10-22 24:00:00", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-10-22 23:60:00", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-10-22 23:59:60", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-10-22 13:05:09.", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-10-22 13:05.5", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-10-22 13:05:09+15:00", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-10-22 13:05:09+0200", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-10-22 13:05:09Zx", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-10-22Z", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-10-22t13:05", DBTYPE_DBTIMESTAMP, NO, {}},
        {"9999-12-31 23:30-01:00", DBTYPE_DBTIMESTAMP, NO, {}},
        {"9999-12-31 23:59:59.9999", DBTYPE_DBTIMESTAMP, NO, {}},
        {"-4713-11-24 11:59", DBTYPE_DBTIMESTAMP, NO, {}},
        {" 2004-10-22", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-1-22", DBTYPE_DBTIMESTAMP, NO, {}},
        {"20041022", DBTYPE_DBTIMESTAMP, NO, {}},
        {"2451545.5", DBTYPE_DBTIMESTAMP, NO, {}},
        {"now", DBTYPE_DBTIMESTAMP, NO, {}},
        {"", DBTYPE_DBTIMESTAMP, NO, {}},
        {std::string("2004-10-22\0", 11), DBTYPE_DBTIMESTAMP, NO, {}},
        {"2004-10-22 13:05:09", DBTYPE_DBDATE, OK, {2004, 10, 22, 0, 0, 0, 0}},
        {"2004-10-22 01:00+02:00", DBTYPE_DBDATE, OK, {2004, 10, 21, 0, 0, 0, 0}},
        {"2004-10-22", DBTYPE_DBDATE, OK, {2004, 10, 22, 0, 0, 0, 0}},
        {"13:05:09", DBTYPE_DBDATE, OK, {2000, 1, 1, 0, 0, 0, 0}},
        {"2004-02-30", DBTYPE_DBDATE, NO, {}},
        {"13:05:09", DBTYPE_DBTIME, OK, {0, 0, 0, 13, 5, 9, 0}},
        {"13:05:09.75", DBTYPE_DBTIME, OK, {0, 0, 0, 13, 5, 9, 0}},
        {"13:05Z", DBTYPE_DBTIME, OK, {0, 0, 0, 13, 5, 0, 0}},
        {"2004-10-22 13:05:09", DBTYPE_DBTIME, OK, {0, 0, 0, 13, 5, 9, 0}},
        {"2004-10-22T11:36:21.284+05:30", DBTYPE_DBTIME, OK, {0, 0, 0, 6, 6, 21, 0}},
        {"2004-10-22", DBTYPE_DBTIME, OK, {0, 0, 0, 0, 0, 0, 0}},
        {"24:00", DBTYPE_DBTIME, NO, {}},
        {"25:00:00", DBTYPE_DBTIME, NO, {}},
        {"1:05:09", DBTYPE_DBTIME, NO, {}},
        {" 13:05", DBTYPE_DBTIME, NO, {}},
    };
    for (const auto& c : cases) {
        // PrintToString escapes control characters, so the case with a trailing NUL is readable in
        // a failure message. The type number tells apart cases that share a text.
        SCOPED_TRACE(testing::PrintToString(c.text) + " as type " + std::to_string(c.type));
        const Output out = Convert(SqlValue::Text(c.text), c.type);
        EXPECT_EQ(out.status, c.status);
        if (c.status != DBSTATUS_S_OK)
            continue;
        const DBTIMESTAMP& e = c.expected;
        // A timestamp is compared whole. DBDATE and DBTIME have fewer fields, so their expected
        // bytes are built from the matching part of the same record.
        if (c.type == DBTYPE_DBTIMESTAMP) {
            EXPECT_EQ(out.slot, BytesOf(e));
        } else if (c.type == DBTYPE_DBDATE) {
            EXPECT_EQ(out.slot, BytesOf(DBDATE{e.year, e.month, e.day}));
        } else {
            EXPECT_EQ(out.slot, BytesOf(DBTIME{e.hour, e.minute, e.second}));
        }
    }
}

// The blob holds text that converts as a timestamp when its storage class is text. The class alone
// must cause the refusal, for all three date and time types.
TEST(ValueConversion, DatesFromBlobsDoNotConvert)
{
    for (DBTYPE type : {DBTYPE_DBTIMESTAMP, DBTYPE_DBDATE, DBTYPE_DBTIME})
        EXPECT_EQ(Convert(SqlValue::Blob("2004-10-22"), type).status, DBSTATUS_E_CANTCONVERTVALUE);
}

// ---- Dates from numbers, checked against the engine's own date functions ----

class EngineDates : public ::testing::Test {
protected:
    // Opens an empty in-memory database, which is enough because the statements only call
    // functions. A fatal failure here keeps the test body from running, but TearDown still runs.
    void SetUp() override
    {
        m_engine = PlainEngine();
        ASSERT_NE(m_engine, nullptr);
        ASSERT_EQ(m_engine->open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // Both columns use parameter ?1, so one binding feeds two readings of the same number.
        // Column 0 takes it as a Julian day; column 1, through 'unixepoch', as seconds since 1970.
        const char* sql = "SELECT strftime('%Y-%m-%d %H:%M:%f', ?1), strftime('%Y-%m-%d %H:%M:%f', ?1, 'unixepoch')";
        ASSERT_EQ(m_engine->prepare_v2(m_db, sql, -1, &m_stmt, nullptr), SQLITE_OK);
    }

    // Must cope with a SetUp that stopped halfway, hence the null checks; if the engine itself was
    // missing, both handles are null and it is not touched. The statement goes before the
    // connection it belongs to.
    void TearDown() override
    {
        if (m_stmt)
            m_engine->finalize(m_stmt);
        if (m_db)
            m_engine->close_v2(m_db);
    }

    // The engine's text for a real read as a Julian day (column 0) or an integer as Unix time (column 1);
    // empty when the engine gives NULL.
    std::string EngineText(const SqlValue& value)
    {
        // The kind chosen here must match the column chosen below: a real is read from column 0
        // and an integer from column 1.
        if (value.kind == SqlValue::Kind::Real)
            m_engine->bind_double(m_stmt, 1, value.real);
        else
            m_engine->bind_int64(m_stmt, 1, value.integer);
        std::string text;
        if (m_engine->step(m_stmt) == SQLITE_ROW) {
            const int column = value.kind == SqlValue::Kind::Real ? 0 : 1;
            // column_text returns null for SQL NULL, which leaves the result empty. The pointer
            // belongs to the statement, so the text is copied before the reset.
            if (const unsigned char* t = m_engine->column_text(m_stmt, column))
                text = reinterpret_cast<const char*>(t);
        }
        // A stepped statement must be reset before a parameter can be bound again. Without this,
        // the next call's bind would be refused and the old value would stay in place.
        m_engine->reset(m_stmt);
        return text;
    }

    // Our conversion of the value, written as the engine writes it.
    static std::string OurText(const SqlValue& value)
    {
        const Output out = Convert(value, DBTYPE_DBTIMESTAMP);
        // An empty string stands for a refusal, just as EngineText returns one for NULL, so the
        // two compare equal when both sides reject a value.
        if (out.status != DBSTATUS_S_OK)
            return "";
        DBTIMESTAMP t;
        std::memcpy(&t, out.slot.data(), sizeof t);
        char text[64];
        // Converts nanoseconds to the three digits that %f prints in SQLite: a fraction of
        // 284000000 becomes 284.
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u.%03u", t.year, t.month, t.day, t.hour, t.minute,
                      t.second, t.fraction / 1000000);
        return text;
    }

    // ASSERT macros return from the function they stand in, so a mismatch ends this helper but not
    // the loop that called it. The helper must return void for them to compile.
    void ExpectSameAsEngine(const SqlValue& value)
    {
        const std::string engine = EngineText(value);
        const std::string ours = OurText(value);
        if (value.kind == SqlValue::Kind::Real)
            ASSERT_EQ(ours, engine) << "Julian day " << value.real;
        else
            ASSERT_EQ(ours, engine) << "Unix time " << value.integer;
    }

    // Not released in TearDown, unlike the connection and the statement, which the fixture opens
    // and must close.
    const SqliteEngine* m_engine = nullptr;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

TEST_F(EngineDates, JulianDayNumbersAndUnixTimesMatchTheEngine)
{
    // Values on either side of the accepted range and at rounding points. Julian day 0 and Unix
    // time -210866760000 are the same first instant; 5373484.5 and 253402300800 are both the start
    // of year 10000. 5373484.49999999 lies less than a millisecond before that, so rounding
    // decides the outcome. 951782400 is 2000-02-29, a leap day in a century year.
    const std::vector<SqlValue> edges = {
        SqlValue::Real(0.0),
        SqlValue::Real(-0.0001),
        SqlValue::Real(2451545.0),
        SqlValue::Real(2451544.5),
        SqlValue::Real(2453301.0452),
        SqlValue::Real(2299160.5),
        SqlValue::Real(1721425.5),
        SqlValue::Real(5373484.4999),
        SqlValue::Real(5373484.49999999),
        SqlValue::Real(5373484.5),
        SqlValue::Real(1e300),
        SqlValue::Real(2451545.99999999),
        SqlValue::Int(0),
        SqlValue::Int(1098450309),
        SqlValue::Int(-1),
        SqlValue::Int(951782400),
        SqlValue::Int(253402300799LL),
        SqlValue::Int(253402300800LL),
        SqlValue::Int(-210866760000LL),
        SqlValue::Int(-210866760001LL),
        SqlValue::Int(INT64_MAX),
        SqlValue::Int(INT64_MIN),
    };
    for (const SqlValue& v : edges)
        ExpectSameAsEngine(v);

    // Every month boundary region and random points over the whole range.
    std::mt19937_64 random(20041022);
    // The real distribution excludes its upper bound, so the year 10000 instant is not drawn. The
    // integer distribution below includes both of its ends.
    std::uniform_real_distribution<double> day(0.0, 5373484.5);
    std::uniform_int_distribution<std::int64_t> second(-210866760000LL, 253402300799LL);
    for (int i = 0; i < 20000; ++i) {
        ExpectSameAsEngine(SqlValue::Real(day(random)));
        ExpectSameAsEngine(SqlValue::Int(second(random)));
    }
    // Walks the whole range in steps a little under a typical month. Because Julian days begin at
    // noon, the half-day step alternates between midnight and noon; halves are exact in binary, so
    // the sum does not drift.
    for (double jd = 0.5; jd < 5373484.5; jd += 29.5)
        ExpectSameAsEngine(SqlValue::Real(jd));
}

// Whether the engine reads text as a number (a Julian day) rather than a date.
bool IsNumberText(const std::string& text)
{
    // Matches a plain decimal with optional sign, exponent and surrounding spaces, such as "12345"
    // or " .5e3 ". SQLite takes these as Julian days, but the conversion of text refuses them, so
    // the comparison needs to know which they are. Being static, the pattern is compiled once for
    // the many calls.
    static const std::regex number(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)");
    return std::regex_match(text, number);
}

// Whether a text the engine reads as a time value writes a day its month does not have, or hour 24.
bool IsImpossibleTime(const std::string& text)
{
    // SQLite accepts days up to 31 in any month and carries the excess over, turning 2004-02-30
    // into 1 March. The conversion refuses such a date, so this helper finds the texts where the
    // two are meant to differ.
    static const std::regex date(R"(^(-?)(\d{4})-(\d\d)-(\d\d))");
    static const std::regex time(R"((\d\d):\d\d)");
    std::smatch match;
    // Starts as the whole text, so the hour is still checked when there is no date in front of it.
    std::string rest = text;
    if (std::regex_search(text, match, date)) {
        // The sign is captured apart from the four digits and applied to the year: "-0044" gives
        // -44. Years before 0 have leap days by the same rule, so the sign affects which dates
        // exist.
        const int year = std::stoi(match[2]) * (match[1].length() ? -1 : 1);
        const std::chrono::year_month_day ymd{std::chrono::year(year),
                                              std::chrono::month(static_cast<unsigned>(std::stoi(match[3]))),
                                              std::chrono::day(static_cast<unsigned>(std::stoi(match[4])))};
        // ok() checks the month and the day against the length of that month in that year, so
        // 1900-02-29 is found here as well as month 13.
        if (!ymd.ok())
            return true;
        rest = match.suffix();
    }
    // Takes the first hh:mm after the date, which is the clock time; a zone offset comes later and
    // is not looked at. The search has to succeed before match[1] can be read, so the order of the
    // two conditions matters.
    return std::regex_search(rest, match, time) && std::stoi(match[1]) > 23;
}

// Texts of every form the engine's date functions read, with fields in and out of range, zones,
// fractions and spaces, and as many with one character changed, inserted or dropped; each must
// convert exactly when the engine reads it as a time value (and the date is possible), to the
// engine's own strftime('%Y-%m-%d %H:%M:%S').
TEST_F(EngineDates, TextsReadAsTheEngineReadsThem)
{
    sqlite3_stmt* strftime = nullptr;
    ASSERT_EQ(m_engine->prepare_v2(m_db, "SELECT strftime('%Y-%m-%d %H:%M:%S', ?1)", -1, &strftime, nullptr),
              SQLITE_OK);
    // Returns the engine's reading of a text, or an empty string for NULL. The text is bound with
    // its explicit length, and SQLITE_TRANSIENT makes the engine keep its own copy.
    const auto engineText = [&](const std::string& text) {
        m_engine->bind_text(strftime, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        std::string result;
        if (m_engine->step(strftime) == SQLITE_ROW)
            if (const unsigned char* t = m_engine->column_text(strftime, 0))
                result = reinterpret_cast<const char*>(t);
        m_engine->reset(strftime);
        return result;
    };

    std::mt19937 random(20261224);
    const auto number = [&](unsigned below, int width) {
        std::string digits = std::to_string(random() % below);
        return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
    };
    // Picks one option at random. Listing an option more than once raises its share: with three
    // ":" and one "", a zone lacks its colon about one time in four.
    const auto pick = [&](const std::vector<std::string>& options) { return options[random() % options.size()]; };
    // Fixed texts for cases that random drawing might miss, such as a time whose fraction rounds
    // past midnight, the widest zone offset in the list and a zone that moves a date before year
    // 0.
    std::vector<std::string> texts = {
        "2026-12-24T11:36:21.284Z", "23:59:59.9996",     "00:00+14:00",           "12345", " 2004-10-22",
        "2004-10-22 13:05:09 ",     "-4713-11-24 12:00", "0000-01-01 00:00+01:00"};
    const std::string alphabet = "0123456789-:.TZz +\t";
    for (int i = 0; i < 30000; ++i) {
        std::string text = random() % 25 == 0 ? " " : "";
        const bool date = random() % 4 != 0;
        // A text without a date always gets a time, so no round starts from an empty text. About a
        // fifth of the texts with a date have no time.
        const bool time = !date || random() % 5 != 0;
        if (date)
            text += (random() % 10 == 0 ? "-" : "") + number(10000, 4) + "-" + number(14, 2) + "-" + number(33, 2);
        // Mixes separators that are read with others that are not. The table of fixed cases above
        // accepts "T " and refuses "t", and the engine settles the rest.
        if (date && time)
            text += pick({" ", "T", "  ", "T ", "", "t", "\t", "TT", "_"});
        if (time) {
            text += number(26, 2) + ":" + number(61, 2);
            if (random() % 3 != 0) {
                text += ":" + number(61, 2);
                if (random() % 2 == 0) {
                    text += ".";
                    // Appends 0 to 12 digits. With 0 the text keeps a bare point after the
                    // seconds, and with more than 9 it goes past the nanoseconds a DBTIMESTAMP can
                    // hold.
                    for (unsigned n = random() % 13; n > 0; --n)
                        text += static_cast<char>('0' + random() % 10);
                }
            }
            if (random() % 2 == 0) {
                text += pick({"", " ", "  "});
                text += pick({"Z", "z", "+", "-", "+", "-", "+"});
                // Only a sign is followed by an offset; "Z" and "z" stand alone. Offset hours run
                // to 15 and minutes to 60, a little past what can be valid.
                if (text.back() == '+' || text.back() == '-')
                    text += number(16, 2) + pick({":", ":", ":", ""}) + number(61, 2);
            }
        }
        text += random() % 6 == 0 ? pick({" ", "\t", "x"}) : "";
        texts.push_back(text);
        // The same text with one character changed, inserted or dropped.
        const std::size_t at = random() % (text.size() + 1);
        const char c = alphabet[random() % alphabet.size()];
        // The position may equal the text's length, which lets an insertion append at the end.
        // Changing or dropping a character there does nothing, so the text is then added a second
        // time unchanged.
        switch (random() % 3) {
        case 0:
            if (at < text.size())
                text[at] = c;
            break;
        case 1: text.insert(at, 1, c); break;
        default:
            if (at < text.size())
                text.erase(at, 1);
        }
        texts.push_back(text);
    }

    int converted = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        std::string engine = engineText(text);
        // A time alone whose fraction rounds past midnight: the engine takes the date from the
        // rounded time and the clock from the unrounded one; a time alone falls on 2000-01-01.
        if (text.size() > 2 && text[2] == ':' && engine.rfind("2000-01-02 23:59:59", 0) == 0)
            engine.replace(0, 10, "2000-01-01");
        // The expected outcome is a refusal in three cases: the engine gives NULL, the text is a
        // bare number, or it names an impossible day or hour. Otherwise the conversion must
        // succeed with the engine's own date and time, compared to whole seconds.
        const Output out = Convert(SqlValue::Text(text), DBTYPE_DBTIMESTAMP);
        if (engine.empty() || IsNumberText(text) || IsImpossibleTime(text)) {
            ASSERT_EQ(out.status, DBSTATUS_E_CANTCONVERTVALUE) << "the engine gives " << engine;
            continue;
        }
        ASSERT_EQ(out.status, DBSTATUS_S_OK) << "the engine gives " << engine;
        DBTIMESTAMP t;
        std::memcpy(&t, out.slot.data(), sizeof t);
        char ours[64];
        std::snprintf(ours, sizeof ours, "%04d-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
        ASSERT_EQ(ours, engine);
        ++converted;
    }
    m_engine->finalize(strftime);
    // The corpus is worth its name only if both outcomes are common.
    EXPECT_GT(converted, 10000);
    // The list holds 8 fixed and 60000 generated texts, so this demands more than 10000 refusals,
    // as the line above demands more than 10000 conversions. A change to the generator that made
    // nearly all texts valid, or nearly all invalid, would fail here.
    EXPECT_LT(converted, static_cast<int>(texts.size()) - 10000);
}

TEST(ValueConversion, DatePartsOfNumbers)
{
    // 2004-10-22 13:05:09 UTC as Unix time and as a Julian day.
    const Output date = Convert(SqlValue::Int(1098450309), DBTYPE_DBDATE);
    EXPECT_EQ(date.status, DBSTATUS_S_OK);
    EXPECT_EQ(date.slot, BytesOf(DBDATE{2004, 10, 22}));
    const Output time = Convert(SqlValue::Int(1098450309), DBTYPE_DBTIME);
    EXPECT_EQ(time.slot, BytesOf(DBTIME{13, 5, 9}));
    // A whole Julian day number falls at noon, not midnight, so 2453301.0 must give 12:00:00.
    const Output fromDay = Convert(SqlValue::Real(2453301.0), DBTYPE_DBTIME);
    EXPECT_EQ(fromDay.slot, BytesOf(DBTIME{12, 0, 0}));
    EXPECT_EQ(Convert(SqlValue::Real(-1.0), DBTYPE_DBDATE).status, DBSTATUS_E_CANTCONVERTVALUE);
}

// ---- GUIDs ----

TEST(ValueConversion, GuidsFromSixteenByteBlobsAndText)
{
    // The first three GUID fields are integers, so their bytes in memory follow the machine's
    // order: on a little-endian machine 0x00112233 is stored as 33 22 11 00. The blob lists them
    // most significant byte first, so copying its 16 bytes straight into the slot would not give
    // this value.
    const GUID expected = {0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
    struct Case {
        const char* name;
        SqlValue value;
        DBSTATUS status;
    };
    // The 16-byte blob passes its length because its first byte is NUL. "Sixteen bytes of text"
    // shows that the storage class counts as well as the size: text of that length is parsed as a
    // written GUID and refused, not taken as raw bytes.
    const std::vector<Case> cases = {
        {"blob in RFC 4122 order",
         SqlValue::Blob(std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16)),
         DBSTATUS_S_OK},
        {"text without braces", SqlValue::Text("00112233-4455-6677-8899-aabbccddeeff"), DBSTATUS_S_OK},
        {"text with braces", SqlValue::Text("{00112233-4455-6677-8899-AABBCCDDEEFF}"), DBSTATUS_S_OK},
        {"blob of 15 bytes", SqlValue::Blob(std::string(15, '\x11')), DBSTATUS_E_CANTCONVERTVALUE},
        {"blob of 17 bytes", SqlValue::Blob(std::string(17, '\x11')), DBSTATUS_E_CANTCONVERTVALUE},
        {"one brace", SqlValue::Text("{00112233-4455-6677-8899-aabbccddeeff"), DBSTATUS_E_CANTCONVERTVALUE},
        {"other brackets", SqlValue::Text("(00112233-4455-6677-8899-aabbccddeeff)"), DBSTATUS_E_CANTCONVERTVALUE},
        {"no hyphens", SqlValue::Text("00112233445566778899aabbccddeeff"), DBSTATUS_E_CANTCONVERTVALUE},
        {"hyphens moved", SqlValue::Text("0011223-34455-6677-8899-aabbccddeeff"), DBSTATUS_E_CANTCONVERTVALUE},
        {"not hex", SqlValue::Text("0011223g-4455-6677-8899-aabbccddeeff"), DBSTATUS_E_CANTCONVERTVALUE},
        {"sixteen bytes of text", SqlValue::Text("0123456789abcdef"), DBSTATUS_E_CANTCONVERTVALUE},
        {"integer", SqlValue::Int(1), DBSTATUS_E_CANTCONVERTVALUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Output out = Convert(c.value, DBTYPE_GUID);
        EXPECT_EQ(out.status, c.status);
        if (c.status == DBSTATUS_S_OK) {
            EXPECT_EQ(out.slot, BytesOf(expected));
            EXPECT_EQ(out.length, 16u);
        }
    }
}

// ---- Strings ----

TEST(ValueConversion, StringsFromEveryStorageClass)
{
    struct Case {
        const char* name;
        SqlValue value;
        DBLENGTH cbMaxLen;
        DBSTATUS status;
        DBLENGTH length;
        std::u16string text; // what the slot holds before its terminator
    };
    // A real can carry the engine's own text in bytes next to its number. Here the slot is
    // expected to hold that text: three characters, so 6 bytes.
    SqlValue realWithEngineText = SqlValue::Real(0.1);
    realWithEngineText.bytes = "0.1";
    // A slot of 8 bytes holds three units and the terminator, so "abcdef" is cut to "abc" while
    // the length still reports 12. A surrogate pair is not split: "ab" and an emoji would leave
    // room for half the pair, so the cut falls before it. An odd size of 7 rounds down to three
    // units, terminator included. Some literals are split in two because a following "e" or "b"
    // would otherwise be read as part of the hex escape.
    const std::vector<Case> cases = {
        {"integer", SqlValue::Int(-9223372036854775807LL - 1), 64, DBSTATUS_S_OK, 40, u"-9223372036854775808"},
        {"real as the engine writes it", SqlValue::Real(100.0), 64, DBSTATUS_S_OK, 10, u"100.0"},
        {"real with the engine's own text", realWithEngineText, 64, DBSTATUS_S_OK, 6, u"0.1"},
        {"text",
         SqlValue::Text("Gr\xC3\xBC\xC3\x9F"
                        "e"),
         64, DBSTATUS_S_OK, 10, u"Grüße"},
        {"empty text", SqlValue::Text(""), 2, DBSTATUS_S_OK, 0, u""},
        {"text beyond the basic plane", SqlValue::Text("\xF0\x9F\x98\x80"), 64, DBSTATUS_S_OK, 4, u"\U0001F600"},
        {"invalid UTF-8 text becomes U+FFFD",
         SqlValue::Text("a\xFF"
                        "b"),
         64, DBSTATUS_S_OK, 6, u"a\uFFFDb"},
        {"blob of UTF-8", SqlValue::Blob("caf\xC3\xA9"), 64, DBSTATUS_S_OK, 8, u"café"},
        {"text cut to the slot", SqlValue::Text("abcdef"), 8, DBSTATUS_S_TRUNCATED, 12, u"abc"},
        {"text exactly filling the slot", SqlValue::Text("abc"), 8, DBSTATUS_S_OK, 6, u"abc"},
        {"cut before a surrogate pair", SqlValue::Text("ab\xF0\x9F\x98\x80"), 8, DBSTATUS_S_TRUNCATED, 8, u"ab"},
        {"cut after a surrogate pair",
         SqlValue::Text("a\xF0\x9F\x98\x80"
                        "b"),
         8, DBSTATUS_S_TRUNCATED, 8, u"a\U0001F600"},
        {"odd slot size", SqlValue::Text("abcdef"), 7, DBSTATUS_S_TRUNCATED, 12, u"ab"},
        {"slot for the terminator only", SqlValue::Text("abc"), 2, DBSTATUS_S_TRUNCATED, 6, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Output out = Convert(c.value, DBTYPE_WSTR, c.cbMaxLen);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.length, c.length);
        const std::string written = Wide(c.text);
        // Guards the substr calls below, which throw if their start lies past the end of the
        // string.
        ASSERT_LE(written.size(), out.slot.size());
        EXPECT_EQ(out.slot.substr(0, written.size()), written);
        // Nothing is written past the terminator.
        EXPECT_EQ(out.slot.substr(written.size()), std::string(out.slot.size() - written.size(), kUntouched));
    }
}

// A slot under 2 bytes cannot hold even the terminator, so nothing is written. The status still
// reports a cut, and the length still tells the caller how much room the whole text needs.
TEST(ValueConversion, StringsTooSmallForATerminatorAreLeftAlone)
{
    for (DBLENGTH room : {0u, 1u}) {
        const Output out = Convert(SqlValue::Text("abc"), DBTYPE_WSTR, room);
        EXPECT_EQ(out.status, DBSTATUS_S_TRUNCATED);
        EXPECT_EQ(out.length, 6u);
        EXPECT_EQ(out.slot, std::string(room, kUntouched));
    }
}

// Blobs are held to a stricter rule than text. Invalid bytes in text become U+FFFD with an OK
// status, but in a blob they make the whole value unconvertible, and so does a NUL byte.
TEST(ValueConversion, BlobsBecomeStringsOnlyWhenTheyAreCleanUtf8)
{
    const std::vector<std::string> refused = {
        std::string("a\0b", 3), // a NUL byte
        "\xFF",                 // no UTF-8 lead byte
        "\xC3",                 // cut short
        "\xC0\xAF",             // overlong
        "\xED\xA0\x80",         // a surrogate
        "\xF4\x90\x80\x80",     // beyond U+10FFFF
        "ok\x80",               // a stray continuation byte
    };
    for (const std::string& bytes : refused) {
        const Output out = Convert(SqlValue::Blob(bytes), DBTYPE_WSTR, 64);
        EXPECT_EQ(out.status, DBSTATUS_E_CANTCONVERTVALUE) << testing::PrintToString(bytes);
        // The slot must be intact even for "ok\x80", whose first two characters are valid. The
        // bytes therefore have to be judged before any of them shows up in the slot.
        EXPECT_EQ(out.slot, std::string(64, kUntouched));
    }
    EXPECT_EQ(Convert(SqlValue::Blob(""), DBTYPE_WSTR, 64).status, DBSTATUS_S_OK);
}

TEST(ValueConversion, TextDecodesAsThePlatformDecodesUtf8)
{
    // Well-formed text, several kinds of malformed sequence and an embedded NUL. How many U+FFFD a
    // broken sequence turns into is not written down here; Utf8ToUtf16 decides, and the length
    // check holds the conversion to the same count.
    const std::vector<std::string> inputs = {
        "plain",
        "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
        "\xFF\xFE",
        "\xC3",
        "a\xE2\x82",
        "\xC0\xAF",
        "\xED\xA0\x80z",
        "\xF4\x90\x80\x80",
        "\x80\x80",
        "\xE2\x28\xA1",
        std::string("x\0y", 3),
        // Long plain runs, read sixteen bytes at a time, then something else past the first sixteen.
        std::string(32, 'd'),
        std::string(40, 'a') + "\xC3\xA9",
        std::string(10, 'b') + std::string("\0", 1) + std::string(19, 'c'),
        std::string(17, 'c') + "\xFFtail",
        std::string(31, 'e') + "\x80",
    };
    for (const std::string& bytes : inputs) {
        const std::u16string expected = Utf8ToUtf16(bytes);
        // 256 bytes is more than the longest of these inputs needs, so a cut cannot occur and OK
        // is expected even for malformed text.
        const Output out = Convert(SqlValue::Text(bytes), DBTYPE_WSTR, 256);
        EXPECT_EQ(out.status, DBSTATUS_S_OK);
        EXPECT_EQ(out.length, expected.size() * 2);
        EXPECT_EQ(out.slot.substr(0, expected.size() * 2 + 2), Wide(expected)) << testing::PrintToString(bytes);
    }
}

// Long ASCII runs are decoded eight bytes at a time: every length, cut at every slot size, and with a
// NUL or a non-ASCII character at every place, against the platform's own decoding.
TEST(ValueConversion, LongRunsDecodeAsTheyDoCharacterByCharacter)
{
    // Lengths 0 to 40 cover runs shorter than one eight-byte block, exact multiples of a block and
    // remainders of every size after them.
    for (std::size_t length = 0; length <= 40; ++length) {
        std::string ascii;
        // Gives printable characters from '!' to '~'. Since 7 and 94 share no factor, the
        // characters of one run are all different, so a block that is skipped, repeated or swapped
        // changes the result.
        for (std::size_t i = 0; i < length; ++i)
            ascii.push_back(static_cast<char>('!' + (i * 7) % 94));
        std::vector<std::string> inputs = {ascii};
        for (std::size_t at = 0; at < length; ++at) {
            // The special character replaces the one at this place, so the run keeps its number of
            // UTF-16 units. The NUL keeps the byte count too, while the accented letter below adds
            // one byte.
            inputs.push_back(ascii.substr(0, at) + '\0' + ascii.substr(at + 1));
            inputs.push_back(ascii.substr(0, at) + "\xC3\xA9" + ascii.substr(at + 1));
        }
        for (const std::string& bytes : inputs) {
            const std::u16string units = Utf8ToUtf16(bytes);
            const bool clean = bytes.find('\0') == std::string::npos;
            // Tries odd sizes as well as even ones, and goes two bytes past the 2 * n + 2 that n
            // units and a terminator need.
            for (DBLENGTH room = 0; room <= 2 * units.size() + 4; ++room) {
                SCOPED_TRACE(testing::PrintToString(bytes) + " in " + std::to_string(room) + " bytes");
                const Output text = Convert(SqlValue::Text(bytes), DBTYPE_WSTR, room);
                // Units that fit in front of the terminator: 7 bytes give 7 / 2 - 1 = 2. Below 2
                // bytes the subtraction would wrap around, as the type is unsigned, so that case
                // is set to 0. The formula holds because these inputs contain no surrogate pairs.
                const std::size_t kept = room >= 2 ? std::min<std::size_t>(units.size(), room / 2 - 1) : 0;
                EXPECT_EQ(text.length, 2 * units.size());
                // With 3 units, 8 bytes are enough (3 < 4) and 7 are not (3 < 3 is false). Empty
                // text in a slot of 0 or 1 byte also counts as cut, since its terminator does not
                // fit.
                const bool fits = room >= 2 && units.size() < room / 2; // with its terminator
                EXPECT_EQ(text.status, fits ? DBSTATUS_S_OK : DBSTATUS_S_TRUNCATED);
                if (room >= 2) {
                    EXPECT_EQ(text.slot.substr(0, 2 * kept + 2), Wide(units.substr(0, kept)));
                }
                const Output blob = Convert(SqlValue::Blob(bytes), DBTYPE_WSTR, room);
                // A blob of valid UTF-8 behaves like the same text. With a NUL it is refused at
                // every slot size, including sizes where the text would merely be cut.
                EXPECT_EQ(blob.status, clean ? text.status : DBSTATUS_E_CANTCONVERTVALUE);
            }
        }
    }
}

// ---- Bytes ----

TEST(ValueConversion, BytesFromBlobsAndText)
{
    struct Case {
        const char* name;
        SqlValue value;
        DBLENGTH cbMaxLen;
        DBSTATUS status;
        DBLENGTH length;
        std::string bytes;
    };
    // Bytes have no terminator, so four bytes fill a slot of four with an OK status. Text is given
    // as its stored UTF-8 and is not widened. A cut blob reports its full length of 6, and numbers
    // are refused with length 0.
    const std::vector<Case> cases = {
        {"blob", SqlValue::Blob(std::string("\x00\x01\x02", 3)), 8, DBSTATUS_S_OK, 3, std::string("\x00\x01\x02", 3)},
        {"text as its UTF-8 bytes", SqlValue::Text("\xC3\xA9"), 8, DBSTATUS_S_OK, 2, "\xC3\xA9"},
        {"blob cut to the slot", SqlValue::Blob("abcdef"), 4, DBSTATUS_S_TRUNCATED, 6, "abcd"},
        {"blob exactly filling the slot", SqlValue::Blob("abcd"), 4, DBSTATUS_S_OK, 4, "abcd"},
        {"empty blob", SqlValue::Blob(""), 4, DBSTATUS_S_OK, 0, ""},
        {"integer", SqlValue::Int(5), 8, DBSTATUS_E_CANTCONVERTVALUE, 0, ""},
        {"real", SqlValue::Real(5), 8, DBSTATUS_E_CANTCONVERTVALUE, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Output out = Convert(c.value, DBTYPE_BYTES, c.cbMaxLen);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.length, c.length);
        EXPECT_EQ(out.slot.substr(0, c.bytes.size()), c.bytes);
        // For refused values the expected bytes are empty, so this line then checks that the whole
        // slot is untouched.
        EXPECT_EQ(out.slot.substr(c.bytes.size()), std::string(out.slot.size() - c.bytes.size(), kUntouched));
    }
}

TEST(ValueConversion, OtherPairingsCannotConvert)
{
    // The last entry is a type that converts on its own but carries the DBTYPE_BYREF flag. A check
    // that masked the flag off would wrongly accept it.
    const std::vector<DBTYPE> unsupported = {
        DBTYPE_STR,   DBTYPE_DATE, DBTYPE_BSTR,     DBTYPE_DECIMAL,
        DBTYPE_EMPTY, DBTYPE_NULL, DBTYPE_IUNKNOWN, static_cast<DBTYPE>(DBTYPE_WSTR | DBTYPE_BYREF)};
    for (DBTYPE type : unsupported) {
        EXPECT_FALSE(IsConvertibleType(type)) << type;
        // Calls ConvertValue directly with no destination, since the Convert helper would first
        // have to ask for a fixed size for types that are not supported.
        EXPECT_EQ(ConvertValue(SqlValue::Int(1), type, 64, 0, 0, nullptr).status, DBSTATUS_E_CANTCONVERTVALUE) << type;
    }
}

TEST(ValueConversion, StatusAndLengthWithoutADestination)
{
    // Without a value part nothing counts as cut: the length is the whole value's.
    const Conversion c = ConvertValue(SqlValue::Text("abcdef"), DBTYPE_WSTR, 4, 0, 0, nullptr);
    EXPECT_EQ(c.status, DBSTATUS_S_OK);
    // Six characters of two bytes each. The limit of 4 passed above would leave room for one
    // character, yet it has no effect without a destination.
    EXPECT_EQ(c.length, 12u);
    // Range checks still apply when there is nowhere to write, so a caller can learn the status of
    // a value without supplying a buffer.
    EXPECT_EQ(ConvertValue(SqlValue::Int(70000), DBTYPE_I2, 0, 0, 0, nullptr).status, DBSTATUS_E_DATAOVERFLOW);
}

TEST(ValueConversion, StreamContentIsUtf16TextForStringColumnsAndBytesOtherwise)
{
    // The same string is reused for the calls below, so a successful call must replace its
    // contents and not append to them.
    std::string bytes;
    EXPECT_EQ(StreamContent(SqlValue::Text("h\xC3\xA9"), true, &bytes), DBSTATUS_S_OK);
    // Stream content has no terminator; its end is given by the length alone. That is why Wide is
    // told here to leave the two zero bytes off.
    EXPECT_EQ(bytes, Wide(u"hé", false));
    EXPECT_EQ(StreamContent(SqlValue::Int(12), true, &bytes), DBSTATUS_S_OK);
    EXPECT_EQ(bytes, Wide(u"12", false));
    EXPECT_EQ(StreamContent(SqlValue::Text("h\xC3\xA9"), false, &bytes), DBSTATUS_S_OK);
    EXPECT_EQ(bytes, "h\xC3\xA9");
    EXPECT_EQ(StreamContent(SqlValue::Blob(std::string("\x00\xFF", 2)), false, &bytes), DBSTATUS_S_OK);
    EXPECT_EQ(bytes, std::string("\x00\xFF", 2));
    EXPECT_EQ(StreamContent(SqlValue::Blob(std::string("\x00\xFF", 2)), true, &bytes), DBSTATUS_E_CANTCONVERTVALUE);
    // A number has a text form but no byte form: the same integer that streams as "12" for a
    // string column is refused here.
    EXPECT_EQ(StreamContent(SqlValue::Int(12), false, &bytes), DBSTATUS_E_CANTCONVERTVALUE);
}

TEST_F(EngineDates, RealsOfUpToFifteenDigitsAreWrittenAsTheEngineWritesThem)
{
    // Past 15 digits the engine's own digit generation decides ties its own way; the table rowsets
    // therefore take the engine's text of a real, and this text serves rows held in memory.
    sqlite3_stmt* cast = nullptr;
    ASSERT_EQ(m_engine->prepare_v2(m_db, "SELECT CAST(?1 AS TEXT)", -1, &cast, nullptr), SQLITE_OK);
    // Chosen for points where the written form may change: whole numbers that need ".0", the step
    // from plain digits to an exponent around 1e15 and 0.0001, negative zero and the infinities.
    // Values such as 0.1 + 0.2 and 1.0 / 3 have no short decimal form.
    std::vector<double> values = {0.1,     0.3,  1.0,      -1.0,      100.0,     1e14,    1e15,
                                  1e16,    1e20, 1e-5,     0.0001,    1.5e-300,  2.5e-7,  4.35,
                                  123.456, -0.0, HUGE_VAL, -HUGE_VAL, 0.1 + 0.2, 1.0 / 3, 123456789012345678.0};
    std::mt19937_64 random(7);
    // At most fifteen digits, the limit up to which the two writers are expected to agree. With
    // the exponents below, magnitudes run from about 1e-25 to 1e40.
    std::uniform_int_distribution<std::int64_t> mantissa(1, 999999999999999LL);
    std::uniform_int_distribution<int> exponent(-25, 25);
    for (int i = 0; i < 5000; ++i) {
        const double m = static_cast<double>(mantissa(random)) * (i % 2 ? -1 : 1);
        values.push_back(m * std::pow(10.0, exponent(random)));
    }
    for (double v : values) {
        m_engine->bind_double(cast, 1, v);
        ASSERT_EQ(m_engine->step(cast), SQLITE_ROW);
        // Copied into a string before the reset, because the engine's buffer does not outlive it.
        const std::string engine = reinterpret_cast<const char*>(m_engine->column_text(cast, 0));
        m_engine->reset(cast);
        // Not fatal, so one run reports each value that differs and a pattern among them can be
        // seen.
        EXPECT_EQ(FormatReal(v), engine) << v;
    }
    // This statement belongs to the test, not the fixture, so it has to be finalized here before
    // TearDown closes the connection.
    m_engine->finalize(cast);
}

} // namespace
