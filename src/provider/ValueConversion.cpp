#include "provider/ValueConversion.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/kernel/Utf8Codec.h"
#include "provider/HexDigit.h"
#include "provider/DateTimeValue.h"
#include "provider/DecimalValue.h"

namespace {

constexpr BYTE kMaxPrecision = 38;

Conversion Converted(DBLENGTH length)
{
    return {DBSTATUS_S_OK, length};
}

Conversion Failed(DBSTATUS status)
{
    return {status, 0};
}

template <typename T>
void Store(void* dest, const T& value)
{
    if (dest)
        std::memcpy(dest, &value, sizeof value);
}

// ---- Integers, reals and money ----

// An integer target's test of a stored integer.
template <typename T>
bool InRange(std::int64_t x)
{
    if constexpr (std::is_unsigned_v<T>)
        return x >= 0 && static_cast<std::uint64_t>(x) <= std::numeric_limits<T>::max();
    else
        return x >= std::numeric_limits<T>::min() && x <= std::numeric_limits<T>::max();
}

// The value of an integer or an integral real as T; the status says why it is not one.
template <typename T>
DBSTATUS IntegerValue(const SqlValue& value, T* out)
{
    if (value.kind == SqlValue::Kind::Integer) {
        if (!InRange<T>(value.integer))
            return DBSTATUS_E_DATAOVERFLOW;
        *out = static_cast<T>(value.integer);
        return DBSTATUS_S_OK;
    }
    if (value.kind != SqlValue::Kind::Real)
        return DBSTATUS_E_CANTCONVERTVALUE;
    const double r = value.real;
    if (std::isnan(r))
        return DBSTATUS_E_CANTCONVERTVALUE;
    if (std::isinf(r))
        return DBSTATUS_E_DATAOVERFLOW;
    if (r != std::trunc(r))
        return DBSTATUS_E_CANTCONVERTVALUE;
    // Both bounds are powers of two (or zero), so the comparisons are exact.
    const double low = static_cast<double>(std::numeric_limits<T>::min());
    const double end = std::ldexp(1.0, std::numeric_limits<T>::digits);
    if (r < low || r >= end)
        return DBSTATUS_E_DATAOVERFLOW;
    *out = static_cast<T>(r);
    return DBSTATUS_S_OK;
}

template <typename T>
Conversion ToInteger(const SqlValue& value, void* dest)
{
    T out{};
    const DBSTATUS status = IntegerValue(value, &out);
    if (status != DBSTATUS_S_OK)
        return Failed(status);
    Store(dest, out);
    return Converted(sizeof(T));
}

Conversion ToBool(const SqlValue& value, void* dest)
{
    // Any integral value is in range: non-zero is true.
    std::int64_t truth = 0;
    if (value.kind == SqlValue::Kind::Integer) {
        truth = value.integer != 0;
    } else {
        if (value.kind != SqlValue::Kind::Real || std::isnan(value.real))
            return Failed(DBSTATUS_E_CANTCONVERTVALUE);
        if (std::isinf(value.real))
            return Failed(DBSTATUS_E_DATAOVERFLOW);
        if (value.real != std::trunc(value.real))
            return Failed(DBSTATUS_E_CANTCONVERTVALUE);
        truth = value.real != 0;
    }
    const VARIANT_BOOL out = truth ? VARIANT_TRUE : VARIANT_FALSE;
    Store(dest, out);
    return Converted(sizeof out);
}

Conversion ToFloat(const SqlValue& value, void* dest)
{
    float out;
    if (value.kind == SqlValue::Kind::Integer) {
        out = static_cast<float>(value.integer);
    } else if (value.kind == SqlValue::Kind::Real) {
        if (std::isfinite(value.real) && std::fabs(value.real) > FLT_MAX)
            return Failed(DBSTATUS_E_DATAOVERFLOW);
        out = static_cast<float>(value.real);
    } else {
        return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    }
    Store(dest, out);
    return Converted(sizeof out);
}

Conversion ToDouble(const SqlValue& value, void* dest)
{
    double out;
    if (value.kind == SqlValue::Kind::Integer)
        out = static_cast<double>(value.integer);
    else if (value.kind == SqlValue::Kind::Real)
        out = value.real;
    else
        return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    Store(dest, out);
    return Converted(sizeof out);
}

DBSTATUS StatusOf(DecimalOutcome outcome)
{
    switch (outcome) {
    case DecimalOutcome::Ok: return DBSTATUS_S_OK;
    // The value arrived, cut to the scale, as a string arrives cut to its slot.
    case DecimalOutcome::Rounded: return DBSTATUS_S_TRUNCATED;
    case DecimalOutcome::Overflow: return DBSTATUS_E_DATAOVERFLOW;
    case DecimalOutcome::NotANumber: break;
    }
    return DBSTATUS_E_CANTCONVERTVALUE;
}

Conversion ToCurrency(const SqlValue& value, void* dest)
{
    ScaledDecimal scaled;
    DecimalOutcome outcome;
    if (value.kind == SqlValue::Kind::Integer)
        outcome = ScaleInteger(value.integer, kMaxPrecision, 4, &scaled);
    else if (value.kind == SqlValue::Kind::Real)
        outcome = ScaleReal(value.real, kMaxPrecision, 4, &scaled);
    else
        return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    // Money is kept to four decimals: rounding to them is its format, not a loss.
    if (outcome != DecimalOutcome::Ok && outcome != DecimalOutcome::Rounded)
        return Failed(StatusOf(outcome));
    const UInt128 limit = static_cast<UInt128>(std::numeric_limits<std::int64_t>::max()) + (scaled.negative ? 1 : 0);
    if (scaled.magnitude > limit)
        return Failed(DBSTATUS_E_DATAOVERFLOW);
    CY out;
    const auto magnitude = static_cast<std::uint64_t>(scaled.magnitude);
    out.int64 = scaled.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    Store(dest, out);
    return Converted(sizeof out);
}

Conversion ToNumeric(const SqlValue& value, BYTE precision, BYTE scale, void* dest)
{
    if (precision < 1 || precision > kMaxPrecision)
        precision = kMaxPrecision;
    if (scale > precision)
        scale = precision;
    ScaledDecimal scaled;
    DecimalOutcome outcome;
    switch (value.kind) {
    case SqlValue::Kind::Integer: outcome = ScaleInteger(value.integer, precision, scale, &scaled); break;
    case SqlValue::Kind::Real: outcome = ScaleReal(value.real, precision, scale, &scaled); break;
    case SqlValue::Kind::Text: outcome = ScaleText(value.bytes, precision, scale, &scaled); break;
    default: return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    }
    const DBSTATUS status = StatusOf(outcome);
    if (status != DBSTATUS_S_OK && status != DBSTATUS_S_TRUNCATED)
        return Failed(status);
    DB_NUMERIC out{};
    out.precision = precision;
    out.scale = scale;
    out.sign = scaled.negative ? 0 : 1;
    UInt128 magnitude = scaled.magnitude;
    for (BYTE& b : out.val) {
        b = static_cast<BYTE>(magnitude & 0xFF);
        magnitude >>= 8;
    }
    Store(dest, out);
    return {status, sizeof out};
}

// ---- Dates and times ----

enum class DatePart { Timestamp, Date, Time };

// "YYYY-MM-DD HH:MM:SS", the form the engine's own date functions write and the commonest stored
// one, read at its fixed places. False for any other text and for an impossible date or time; the
// general parser then decides, so this never accepts what the parser would refuse.
bool ReadPlainTimestamp(std::string_view text, CivilTime* t)
{
    if (text.size() != 19)
        return false;
    const auto* c = reinterpret_cast<const unsigned char*>(text.data());
    if (c[4] != '-' || c[7] != '-' || c[10] != ' ' || c[13] != ':' || c[16] != ':')
        return false;
    // Each digit as its value; any other character gives a value above 9.
    const auto digit = [c](int i) { return static_cast<unsigned>(c[i]) - 48u; };
    const unsigned d0 = digit(0), d1 = digit(1), d2 = digit(2), d3 = digit(3), d5 = digit(5), d6 = digit(6),
                   d8 = digit(8), d9 = digit(9), d11 = digit(11), d12 = digit(12), d14 = digit(14), d15 = digit(15),
                   d17 = digit(17), d18 = digit(18);
    if ((d0 > 9) | (d1 > 9) | (d2 > 9) | (d3 > 9) | (d5 > 9) | (d6 > 9) | (d8 > 9) | (d9 > 9) | (d11 > 9) | (d12 > 9) |
        (d14 > 9) | (d15 > 9) | (d17 > 9) | (d18 > 9))
        return false;
    const int year = static_cast<int>(d0 * 1000 + d1 * 100 + d2 * 10 + d3);
    const unsigned month = d5 * 10 + d6;
    const unsigned day = d8 * 10 + d9;
    const unsigned hour = d11 * 10 + d12;
    const unsigned minute = d14 * 10 + d15;
    const unsigned second = d17 * 10 + d18;
    static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return false;
    if (day > kDays[month - 1] && !(month == 2 && day == 29 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)))
        return false;
    t->year = year;
    t->month = month;
    t->day = day;
    t->hour = hour;
    t->minute = minute;
    t->second = second;
    t->fraction = 0;
    return true;
}

Conversion ToDateTime(const SqlValue& value, DatePart part, void* dest)
{
    CivilTime t;
    if (value.kind == SqlValue::Kind::Text) {
        if (!ReadPlainTimestamp(value.bytes, &t) && !ParseDateTimeText(value.bytes, &t))
            return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    } else if (value.kind == SqlValue::Kind::Real) {
        if (!FromJulianDay(value.real, &t))
            return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    } else if (value.kind == SqlValue::Kind::Integer) {
        if (!FromUnixSeconds(value.integer, &t))
            return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    } else {
        return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    }
    switch (part) {
    case DatePart::Timestamp: {
        DBTIMESTAMP out{static_cast<SHORT>(t.year),
                        static_cast<USHORT>(t.month),
                        static_cast<USHORT>(t.day),
                        static_cast<USHORT>(t.hour),
                        static_cast<USHORT>(t.minute),
                        static_cast<USHORT>(t.second),
                        t.fraction};
        Store(dest, out);
        return Converted(sizeof out);
    }
    case DatePart::Date: {
        DBDATE out{static_cast<SHORT>(t.year), static_cast<USHORT>(t.month), static_cast<USHORT>(t.day)};
        Store(dest, out);
        return Converted(sizeof out);
    }
    case DatePart::Time: break;
    }
    DBTIME out{static_cast<USHORT>(t.hour), static_cast<USHORT>(t.minute), static_cast<USHORT>(t.second)};
    Store(dest, out);
    return Converted(sizeof out);
}

// ---- GUIDs ----

// The 16 bytes of "8-4-4-4-12" hex text, with both braces or none, in the order written.
bool ParseGuidText(std::string_view text, BYTE bytes[16])
{
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            return false;
        text = text.substr(1, 36);
    }
    if (text.size() != 36)
        return false;
    int n = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return false;
            ++i;
            continue;
        }
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[n++] = static_cast<BYTE>(high * 16 + low);
        i += 2;
    }
    return true;
}

Conversion ToGuid(const SqlValue& value, void* dest)
{
    BYTE bytes[16];
    if (value.kind == SqlValue::Kind::Blob && value.bytes.size() == 16)
        std::memcpy(bytes, value.bytes.data(), 16);
    else if (value.kind != SqlValue::Kind::Text || !ParseGuidText(value.bytes, bytes))
        return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    // Byte 0 is the most significant byte of the first group, as the text writes it.
    GUID out;
    out.Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    out.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    out.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    std::memcpy(out.Data4, bytes + 8, 8);
    Store(dest, out);
    return Converted(sizeof out);
}

// ---- Strings and bytes ----

// Writes UTF-16 code units into a string slot of cbMaxLen bytes, counting all of them.
class WideSlot {
public:
    WideSlot(void* dest, DBLENGTH cbMaxLen) : m_dest(static_cast<BYTE*>(dest)), m_room(cbMaxLen / 2) {}

    void Put(char16_t unit)
    {
        if (m_dest && m_count + 1 < m_room)
            std::memcpy(m_dest + 2 * m_count, &unit, 2);
        ++m_count;
    }

    // Four bytes (the low 32 bits) as four little-endian 16-bit code units.
    static std::uint64_t Spread(std::uint64_t four)
    {
        four = (four | (four << 16)) & 0x0000FFFF0000FFFFull;
        return (four | (four << 8)) & 0x00FF00FF00FF00FFull;
    }

    // Puts a run of ASCII bytes, one code unit each, eight at a time (the slot may be unaligned).
    void PutAscii(const unsigned char* text, std::size_t count)
    {
        if (m_dest && m_count + 1 < m_room) {
            const DBLENGTH room = m_room - 1 - m_count;
            const std::size_t written = count < room ? count : static_cast<std::size_t>(room);
            BYTE* out = m_dest + 2 * m_count;
            std::size_t i = 0;
            // The spread words hold the units in memory order only on a little-endian machine.
            for (; std::endian::native == std::endian::little && i + 8 <= written; i += 8) {
                std::uint64_t bytes;
                std::memcpy(&bytes, text + i, 8);
                const std::uint64_t units[2] = {Spread(bytes & 0xFFFFFFFFu), Spread(bytes >> 32)};
                std::memcpy(out + 2 * i, units, sizeof units);
            }
            for (; i < written; ++i) {
                const char16_t unit = text[i];
                std::memcpy(out + 2 * i, &unit, 2);
            }
        }
        m_count += count;
    }

    // Puts text when all of it is ASCII without a zero byte and fits the slot with its terminator,
    // checking and widening in one pass, and returns true. Otherwise returns false, having written
    // the units of the plain bytes before the first other one (the general way, which also cuts and
    // measures, writes them again).
    bool PutPlainAscii(const unsigned char* text, std::size_t count)
    {
        if (!m_dest || m_count + count >= m_room)
            return false;
        BYTE* out = m_dest + 2 * m_count;
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= count; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            // The high bit of each byte, set also for a zero byte.
            if (_mm_movemask_epi8(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, zero))) != 0)
                return false;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(bytes, zero));
        }
#endif
        for (; std::endian::native == std::endian::little && i + 8 <= count; i += 8) {
            std::uint64_t bytes;
            std::memcpy(&bytes, text + i, 8);
            if (!IsPlainAsciiWord(bytes))
                return false;
            const std::uint64_t units[2] = {Spread(bytes & 0xFFFFFFFFu), Spread(bytes >> 32)};
            std::memcpy(out + 2 * i, units, sizeof units);
        }
        for (; i < count; ++i) {
            if (text[i] == 0 || text[i] >= 0x80)
                return false;
            const char16_t unit = text[i];
            std::memcpy(out + 2 * i, &unit, 2);
        }
        m_count += count;
        return true;
    }

    Conversion Finish()
    {
        const DBLENGTH length = 2 * m_count;
        if (!m_dest)
            return Converted(length);
        if (m_count < m_room) {
            PutTerminator(m_count);
            return Converted(length);
        }
        if (m_room > 0) {
            DBLENGTH kept = m_room - 1;
            // Half a surrogate pair is no character: the high half goes with its partner.
            if (kept > 0) {
                char16_t last;
                std::memcpy(&last, m_dest + 2 * (kept - 1), 2);
                if (last >= 0xD800 && last <= 0xDBFF)
                    --kept;
            }
            PutTerminator(kept);
        }
        return {DBSTATUS_S_TRUNCATED, length};
    }

private:
    void PutTerminator(DBLENGTH at)
    {
        const char16_t zero = 0;
        std::memcpy(m_dest + 2 * at, &zero, 2);
    }

    BYTE* m_dest;
    DBLENGTH m_room; // code units the slot holds, terminator included
    DBLENGTH m_count = 0;
};

// Decodes UTF-8 into slot; an invalid sequence becomes U+FFFD, or with keepBytes each of its bytes
// its own unit (as the platform's Utf8ToUtf16 makes them). Returns false when the bytes were not valid
// UTF-8 or held a NUL byte.
bool DecodeUtf8(std::string_view text, WideSlot& slot, bool keepBytes = false)
{
    bool clean = true;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            // A run of ASCII, NUL bytes included (a NUL makes the text unclean but is a character).
            const unsigned char* run = p;
            for (;;) {
                p += PlainAsciiLength(p, end);
                if (p == end || *p != 0)
                    break;
                clean = false;
                ++p;
            }
            slot.PutAscii(run, static_cast<std::size_t>(p - run));
            continue;
        }
        const TextChar c = ReadUtf8Char(p, end);
        const unsigned char* sequence = p;
        p += c.length;
        if (!c.valid) {
            if (keepBytes) {
                for (; sequence < p; ++sequence)
                    slot.Put(KeptByteUnit(*sequence));
            } else {
                slot.Put(0xFFFD);
            }
            clean = false;
            continue;
        }
        char16_t units[2];
        const unsigned n = WriteUtf16Char(c.code, units);
        for (unsigned i = 0; i < n; ++i)
            slot.Put(units[i]);
    }
    return clean;
}

void PutAscii(std::string_view text, WideSlot& slot)
{
    slot.PutAscii(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

Conversion ToWideString(const SqlValue& value, DBLENGTH cbMaxLen, void* dest)
{
    WideSlot slot(dest, cbMaxLen);
    // Most stored text is plain ASCII: checked and widened in one pass when it fits (text only: what
    // that pass leaves written when it gives up, the general way writes again, whereas a blob that is
    // no text must leave the slot as it was), else one check, then the bytes are widened in a single
    // run.
    if (value.kind == SqlValue::Kind::Text &&
        slot.PutPlainAscii(reinterpret_cast<const unsigned char*>(value.bytes.data()), value.bytes.size()))
        return slot.Finish();
    if ((value.kind == SqlValue::Kind::Text || value.kind == SqlValue::Kind::Blob) && IsPlainAscii(value.bytes)) {
        PutAscii(value.bytes, slot);
        return slot.Finish();
    }
    switch (value.kind) {
    case SqlValue::Kind::Integer: {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value.integer);
        PutAscii(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)), slot);
        break;
    }
    case SqlValue::Kind::Real:
        if (value.bytes.empty())
            PutAscii(FormatReal(value.real), slot);
        else
            PutAscii(value.bytes, slot);
        break;
    case SqlValue::Kind::Text: DecodeUtf8(value.bytes, slot, value.isName); break;
    case SqlValue::Kind::Blob: {
        // Only bytes that are text already can be shown as text; check before writing anything.
        WideSlot probe(nullptr, 0);
        if (!DecodeUtf8(value.bytes, probe))
            return Failed(DBSTATUS_E_CANTCONVERTVALUE);
        DecodeUtf8(value.bytes, slot);
        break;
    }
    case SqlValue::Kind::Null: return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    }
    return slot.Finish();
}

// The value in its own storage class: an integer as VT_I8, a real as VT_R8, text as a VT_BSTR the
// consumer frees. A blob would need a safe array, which this platform does not have. The text goes
// through ConvertValue, so that the string conversion every text cell makes keeps its one caller
// there.
Conversion ToVariant(const SqlValue& value, void* dest)
{
    VARIANT out;
    VariantInit(&out);
    switch (value.kind) {
    case SqlValue::Kind::Integer:
        out.vt = VT_I8;
        out.llVal = value.integer;
        break;
    case SqlValue::Kind::Real:
        out.vt = VT_R8;
        out.dblVal = value.real;
        break;
    case SqlValue::Kind::Text: {
        if (!dest)
            break;
        const DBLENGTH bytes = ConvertValue(value, DBTYPE_WSTR, 0, 0, 0, nullptr).length;
        const DBLENGTH characters = bytes / 2;
        if (characters >= std::numeric_limits<UINT>::max())
            return Failed(DBSTATUS_E_CANTCREATE);
        BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(characters));
        if (!text)
            return Failed(DBSTATUS_E_CANTCREATE);
        ConvertValue(value, DBTYPE_WSTR, bytes + 2, 0, 0, text);
        out.vt = VT_BSTR;
        out.bstrVal = text;
        break;
    }
    default: return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    }
    Store(dest, out);
    return Converted(sizeof out);
}

Conversion ToBytes(const SqlValue& value, DBLENGTH cbMaxLen, void* dest)
{
    if (value.kind != SqlValue::Kind::Blob && value.kind != SqlValue::Kind::Text)
        return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    const DBLENGTH length = value.bytes.size();
    if (!dest)
        return Converted(length);
    const DBLENGTH copied = length < cbMaxLen ? length : cbMaxLen;
    if (copied > 0)
        std::memcpy(dest, value.bytes.data(), copied);
    return {copied < length ? DBSTATUS_S_TRUNCATED : DBSTATUS_S_OK, length};
}

} // namespace

bool IsConvertibleType(DBTYPE type)
{
    switch (type) {
    case DBTYPE_I1:
    case DBTYPE_UI1:
    case DBTYPE_I2:
    case DBTYPE_UI2:
    case DBTYPE_I4:
    case DBTYPE_UI4:
    case DBTYPE_I8:
    case DBTYPE_UI8:
    case DBTYPE_BOOL:
    case DBTYPE_R4:
    case DBTYPE_R8:
    case DBTYPE_CY:
    case DBTYPE_NUMERIC:
    case DBTYPE_DBTIMESTAMP:
    case DBTYPE_DBDATE:
    case DBTYPE_DBTIME:
    case DBTYPE_GUID:
    case DBTYPE_WSTR:
    case DBTYPE_BYTES:
    case DBTYPE_VARIANT: return true;
    default: return false;
    }
}

Conversion ConvertValue(const SqlValue& value, DBTYPE type, DBLENGTH cbMaxLen, BYTE precision, BYTE scale, void* dest)
{
    if (value.kind == SqlValue::Kind::Null)
        return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    switch (type) {
    case DBTYPE_I1: return ToInteger<std::int8_t>(value, dest);
    case DBTYPE_UI1: return ToInteger<std::uint8_t>(value, dest);
    case DBTYPE_I2: return ToInteger<std::int16_t>(value, dest);
    case DBTYPE_UI2: return ToInteger<std::uint16_t>(value, dest);
    case DBTYPE_I4: return ToInteger<std::int32_t>(value, dest);
    case DBTYPE_UI4: return ToInteger<std::uint32_t>(value, dest);
    case DBTYPE_I8: return ToInteger<std::int64_t>(value, dest);
    case DBTYPE_UI8: return ToInteger<std::uint64_t>(value, dest);
    case DBTYPE_BOOL: return ToBool(value, dest);
    case DBTYPE_R4: return ToFloat(value, dest);
    case DBTYPE_R8: return ToDouble(value, dest);
    case DBTYPE_CY: return ToCurrency(value, dest);
    case DBTYPE_NUMERIC: return ToNumeric(value, precision, scale, dest);
    case DBTYPE_DBTIMESTAMP: return ToDateTime(value, DatePart::Timestamp, dest);
    case DBTYPE_DBDATE: return ToDateTime(value, DatePart::Date, dest);
    case DBTYPE_DBTIME: return ToDateTime(value, DatePart::Time, dest);
    case DBTYPE_GUID: return ToGuid(value, dest);
    case DBTYPE_WSTR: return ToWideString(value, cbMaxLen, dest);
    case DBTYPE_BYTES: return ToBytes(value, cbMaxLen, dest);
    case DBTYPE_VARIANT: return ToVariant(value, dest);
    default: return Failed(DBSTATUS_E_CANTCONVERTVALUE);
    }
}

DBSTATUS StreamContent(const SqlValue& value, bool asText, std::string* bytes)
{
    const DBTYPE type = asText ? DBTYPE_WSTR : DBTYPE_BYTES;
    const Conversion measured = ConvertValue(value, type, 0, 0, 0, nullptr);
    if (measured.status != DBSTATUS_S_OK)
        return measured.status;
    // Room for the terminator the string slot writes; it is dropped again below.
    bytes->assign(measured.length + 2, '\0');
    ConvertValue(value, type, measured.length + 2, 0, 0, bytes->data());
    bytes->resize(measured.length);
    return DBSTATUS_S_OK;
}

bool IsCleanTextStart(std::string_view bytes, std::size_t* complete)
{
    // A character is at most four bytes: a lead byte among the last three may start one that the
    // rest of the value finishes.
    *complete = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (byte < 0x80)
            break;
        if (byte >= 0xC0) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            if (length > back)
                *complete = bytes.size() - back;
            break;
        }
    }
    WideSlot probe(nullptr, 0);
    return DecodeUtf8(bytes.substr(0, *complete), probe);
}

std::string FormatReal(double value)
{
    if (std::isinf(value))
        return value > 0 ? "Inf" : "-Inf";
    if (std::isnan(value))
        return "NaN";
    if (value == 0)
        return "0.0"; // the engine writes no sign for a negative zero
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    std::string s = text;
    const std::size_t e = s.find('e');
    std::string mantissa = s.substr(0, e);
    if (mantissa.find('.') == std::string::npos)
        mantissa += ".0";
    return e == std::string::npos ? mantissa : mantissa + s.substr(e);
}
