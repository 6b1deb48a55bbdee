#include "tableview/CellText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/kernel/Utf8Codec.h"
#include "platform/kernel/WideString.h"
#include "platform/oledb/FixedValueSize.h"
#include "format/DateFormatter.h"

namespace {

using UInt128 = unsigned __int128;

// Writes characters into the caller's buffer, dropping whatever does not fit before the terminating
// zero. The text is terminated when the writer goes.
class TextWriter {
public:
    TextWriter(WCHAR* buffer, int capacity) : m_pBuffer(buffer), m_nCapacity(capacity) {}
    ~TextWriter() { m_pBuffer[m_nLength] = 0; }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    bool HasRoom(int characters = 1) const { return m_nLength + characters <= m_nCapacity - 1; }
    void Put(WCHAR c)
    {
        if (HasRoom())
            m_pBuffer[m_nLength++] = c;
    }
    void PutAscii(const char* text)
    {
        for (; *text; ++text)
            Put(static_cast<WCHAR>(*text));
    }
    void PutHex(std::uint64_t value, int digits)
    {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            Put(static_cast<WCHAR>(kDigits[(value >> shift) & 0xF]));
    }

private:
    WCHAR* m_pBuffer;
    int m_nCapacity;
    int m_nLength = 0;
};

template <class T>
T ReadValue(const BYTE* slot)
{
    T value;
    std::memcpy(&value, slot, sizeof value);
    return value;
}

// A fixed-point number: the magnitude's decimal digits with a point before the last `scale` of them,
// a leading 0 before the point, and a minus when negative (a zero has no sign).
void WriteScaled(UInt128 magnitude, int scale, bool negative, WCHAR* buffer, int capacity)
{
    char digits[40]; // 2^128 has 39 decimal digits; least significant first
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    const bool zero = count == 1 && digits[0] == '0';

    TextWriter out(buffer, capacity);
    if (negative && !zero)
        out.Put(u'-');
    // Digits at positions count - 1 down to 0; positions at or past count are leading zeros.
    const int integerDigits = count > scale ? count - scale : 1;
    for (int position = scale + integerDigits - 1; position >= 0 && out.HasRoom(); --position) {
        if (position == scale - 1)
            out.Put(u'.');
        out.Put(position < count ? static_cast<WCHAR>(digits[position]) : u'0');
    }
}

// The writers of the rarer or longer texts stay out of line (gnu::noinline), so that WriteCellText,
// run for every cell, needs no large frame for them.
[[gnu::noinline]] void WriteNumeric(const BYTE* slot, WCHAR* buffer, int capacity)
{
    DB_NUMERIC value;
    std::memcpy(&value, slot, sizeof value);
    UInt128 magnitude = 0;
    for (int i = 15; i >= 0; --i)
        magnitude = (magnitude << 8) | value.val[i];
    WriteScaled(magnitude, value.scale, value.sign == 0, buffer, capacity);
}

// The automation DECIMAL: a reserved word, the scale, the sign (0x80 when negative), the high 32
// bits and the low 64 bits of a 96-bit magnitude.
[[gnu::noinline]] void WriteDecimal(const BYTE* slot, WCHAR* buffer, int capacity)
{
    const BYTE scale = slot[2];
    const BYTE sign = slot[3];
    const auto high = ReadValue<std::uint32_t>(slot + 4);
    const auto low = ReadValue<std::uint64_t>(slot + 8);
    const UInt128 magnitude = (static_cast<UInt128>(high) << 64) | low;
    WriteScaled(magnitude, scale, (sign & 0x80) != 0, buffer, capacity);
}

[[gnu::noinline]] void WriteUnsigned(std::uint64_t value, WCHAR* buffer, int capacity)
{
    WriteScaled(value, 0, false, buffer, capacity);
}

[[gnu::noinline]] void WriteGuid(const BYTE* slot, WCHAR* buffer, int capacity)
{
    GUID guid;
    std::memcpy(&guid, slot, sizeof guid);
    TextWriter out(buffer, capacity);
    out.Put(u'{');
    out.PutHex(guid.Data1, 8);
    out.Put(u'-');
    out.PutHex(guid.Data2, 4);
    out.Put(u'-');
    out.PutHex(guid.Data3, 4);
    out.Put(u'-');
    out.PutHex(guid.Data4[0], 2);
    out.PutHex(guid.Data4[1], 2);
    out.Put(u'-');
    for (int i = 2; i < 8; ++i)
        out.PutHex(guid.Data4[i], 2);
    out.Put(u'}');
}

// The bytes of a string slot that may hold the value: never more than the slot holds, whatever the
// length word says (a cut value's length counts the whole value).
DBLENGTH ReadableBytes(const CellValue& value)
{
    return value.cbLength < value.cbSlot ? value.cbLength : value.cbSlot;
}

// Characters before the first zero among the first `characters` of text (which may be unaligned),
// four at a time.
DBLENGTH TerminatedLength(const BYTE* text, DBLENGTH characters)
{
    constexpr std::uint64_t kOnes = 0x0001000100010001ull;
    constexpr std::uint64_t kHighs = 0x8000800080008000ull;
    DBLENGTH n = 0;
    for (; n + 4 <= characters; n += 4) {
        std::uint64_t units;
        std::memcpy(&units, text + n * sizeof(WCHAR), sizeof units);
        if (((units - kOnes) & ~units & kHighs) != 0)
            break; // a zero among these four
    }
    for (; n < characters; ++n) {
        WCHAR c;
        std::memcpy(&c, text + n * sizeof(WCHAR), sizeof c);
        if (c == 0)
            break;
    }
    return n;
}

WCHAR UnitAt(const BYTE* text, DBLENGTH at)
{
    WCHAR c;
    std::memcpy(&c, text + at * sizeof(WCHAR), sizeof c);
    return c;
}

// A whole value's length word counts its characters, NUL characters among them, those at its end
// too, and each NUL shows as a space, as other control characters do when the grid draws them. A
// value that did not fit ends at the terminator written within the slot: the slot's last unit is
// that terminator or, when the cut fell inside a surrogate pair, was never written, and the
// terminator stands one before it.
void WriteWideString(const CellValue& value, WCHAR* buffer, int capacity)
{
    DBLENGTH characters = ReadableBytes(value) / sizeof(WCHAR);
    if (value.dwStatus == DBSTATUS_S_TRUNCATED && characters > 0) {
        --characters;
        if (characters > 0 && UnitAt(value.pValue, characters - 1) == 0)
            --characters;
    }
    if (characters > static_cast<DBLENGTH>(capacity - 1))
        characters = static_cast<DBLENGTH>(capacity - 1);
    // Most text holds no NUL: it is copied in one piece.
    DBLENGTH n = TerminatedLength(value.pValue, characters);
    std::memcpy(buffer, value.pValue, n * sizeof(WCHAR));
    for (; n < characters; ++n) {
        const WCHAR c = UnitAt(value.pValue, n);
        buffer[n] = c == 0 ? u' ' : c;
    }
    buffer[n] = 0;
}

// Narrow strings are UTF-8 on this platform; a byte that starts no valid sequence shows as U+FFFD.
[[gnu::noinline]] void WriteNarrowString(const CellValue& value, WCHAR* buffer, int capacity)
{
    DBLENGTH size = ReadableBytes(value);
    const BYTE* p = value.pValue;
    if (const void* nul = std::memchr(p, 0, size))
        size = static_cast<DBLENGTH>(static_cast<const BYTE*>(nul) - p);
    const BYTE* end = p + size;

    TextWriter out(buffer, capacity);
    while (p < end && out.HasRoom()) {
        const TextChar c = ReadUtf8Char(p, end);
        p += c.length;
        if (!c.valid) {
            out.Put(0xFFFD);
            continue;
        }
        WCHAR units[2];
        const unsigned n = WriteUtf16Char(c.code, units);
        // A pair that does not fit whole is left out.
        if (!out.HasRoom(static_cast<int>(n)))
            break;
        for (unsigned i = 0; i < n; ++i)
            out.Put(units[i]);
    }
}

// Dates and times go through the date formatter, which writes straight into the cell's buffer.
void WriteDateTime(CDateFormatter& formatter, const WCHAR* picture, WCHAR* buffer, int capacity)
{
    formatter.SetOutput(buffer, capacity);
    formatter.Format(picture);
}

// Appends value in decimal with at least minimumDigits digits, zeros in front, as the date formatter
// writes its number fields.
WCHAR* PutField(WCHAR* out, int value, int minimumDigits)
{
    if (value >= 0 && value < 100 && minimumDigits == 2) {
        *out++ = static_cast<WCHAR>(u'0' + value / 10);
        *out++ = static_cast<WCHAR>(u'0' + value % 10);
        return out;
    }
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    WCHAR digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<WCHAR>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count < minimumDigits)
        digits[count++] = u'0';
    if (value < 0)
        *out++ = u'-';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// The timestamp picture has number fields only: its text, the formatter's to the character, is
// written here without a formatter, since every timestamp cell of every paint comes this way.
[[gnu::noinline]] void WriteTimestamp(const BYTE* slot, WCHAR* buffer, int capacity)
{
    const auto t = ReadValue<DBTIMESTAMP>(slot);
    WCHAR text[48]; // "yyyy-MM-dd HH:mm:ss" with every field at its widest
    if (t.year >= 0 && t.year <= 9999 && t.month < 100 && t.day < 100 && t.hour < 100 && t.minute < 100 &&
        t.second < 100) {
        // Every field at its least width: 19 characters at fixed places.
        const auto two = [&text](int at, unsigned value) {
            text[at] = static_cast<WCHAR>(u'0' + value / 10);
            text[at + 1] = static_cast<WCHAR>(u'0' + value % 10);
        };
        two(0, static_cast<unsigned>(t.year) / 100);
        two(2, static_cast<unsigned>(t.year) % 100);
        text[4] = u'-';
        two(5, t.month);
        text[7] = u'-';
        two(8, t.day);
        text[10] = u' ';
        two(11, t.hour);
        text[13] = u':';
        two(14, t.minute);
        text[16] = u':';
        two(17, t.second);
        const int n = capacity - 1 < 19 ? capacity - 1 : 19;
        std::memcpy(buffer, text, static_cast<std::size_t>(n) * sizeof(WCHAR));
        buffer[n] = 0;
        return;
    }
    WCHAR* out = PutField(text, t.year, 4);
    *out++ = u'-';
    out = PutField(out, t.month, 2);
    *out++ = u'-';
    out = PutField(out, t.day, 2);
    *out++ = u' ';
    out = PutField(out, t.hour, 2);
    *out++ = u':';
    out = PutField(out, t.minute, 2);
    *out++ = u':';
    out = PutField(out, t.second, 2);
    const int length = static_cast<int>(out - text);
    const int n = length < capacity - 1 ? length : capacity - 1;
    for (int i = 0; i < n; ++i)
        buffer[i] = text[i];
    buffer[n] = 0;
}

[[gnu::noinline]] void WriteDate(const BYTE* slot, WCHAR* buffer, int capacity)
{
    const auto date = ReadValue<DBDATE>(slot);
    CDateFormatter formatter;
    formatter.m_nYear = date.year;
    formatter.m_nMonth = date.month;
    formatter.m_nDay = date.day;
    formatter.m_nHour = formatter.m_nMinute = formatter.m_nSecond = 0;
    WriteDateTime(formatter, u"yyyy-MM-dd", buffer, capacity);
}

[[gnu::noinline]] void WriteTime(const BYTE* slot, WCHAR* buffer, int capacity)
{
    const auto time = ReadValue<DBTIME>(slot);
    CDateFormatter formatter;
    formatter.m_nYear = 0;
    formatter.m_nMonth = formatter.m_nDay = 1;
    formatter.m_nHour = time.hour;
    formatter.m_nMinute = time.minute;
    formatter.m_nSecond = time.second;
    WriteDateTime(formatter, u"HH:mm:ss", buffer, capacity);
}

[[gnu::noinline]] void WriteOleDate(const BYTE* slot, WCHAR* buffer, int capacity)
{
    CDateFormatter formatter;
    if (!formatter.SetFromOleDate(ReadValue<DATE>(slot))) {
        CopyCellText(buffer, capacity, u"(error)");
        return;
    }
    WriteDateTime(formatter, kCellTimestampPicture, buffer, capacity);
}

// Copies a fixed text of at most room characters, without a terminator; returns its characters.
int WriteStoredText(const WCHAR* text, WCHAR* buffer, int room)
{
    int n = 0;
    for (; n < room && text[n] != 0; ++n)
        buffer[n] = text[n];
    return n;
}

// The text of a value whose status is S_OK or S_TRUNCATED and whose slot holds its type.
void WriteValueText(const CellValue& value, WCHAR* buffer, int capacity)
{
    const BYTE* slot = value.pValue;
    switch (value.wType) {
    case DBTYPE_I1: FormatDecimal(ReadValue<std::int8_t>(slot), buffer, capacity); break;
    case DBTYPE_I2: FormatDecimal(ReadValue<std::int16_t>(slot), buffer, capacity); break;
    case DBTYPE_I4: FormatDecimal(ReadValue<std::int32_t>(slot), buffer, capacity); break;
    case DBTYPE_I8: FormatDecimal(ReadValue<std::int64_t>(slot), buffer, capacity); break;
    case DBTYPE_UI1: FormatDecimal(ReadValue<std::uint8_t>(slot), buffer, capacity); break;
    case DBTYPE_UI2: FormatDecimal(ReadValue<std::uint16_t>(slot), buffer, capacity); break;
    case DBTYPE_UI4: FormatDecimal(ReadValue<std::uint32_t>(slot), buffer, capacity); break;
    case DBTYPE_UI8: WriteUnsigned(ReadValue<std::uint64_t>(slot), buffer, capacity); break;
    case DBTYPE_R4: FormatGeneral(static_cast<double>(ReadValue<float>(slot)), buffer, capacity); break;
    case DBTYPE_R8: FormatGeneral(ReadValue<double>(slot), buffer, capacity); break;
    case DBTYPE_CY: FormatGeneral(static_cast<double>(ReadValue<std::int64_t>(slot)) * 0.0001, buffer, capacity); break;
    case DBTYPE_BOOL: CopyCellText(buffer, capacity, ReadValue<std::int16_t>(slot) != 0 ? u"True" : u"False"); break;
    case DBTYPE_IUNKNOWN: CopyCellText(buffer, capacity, u"(blob)"); break;
    case DBTYPE_BYTES: CopyCellText(buffer, capacity, u"(binary)"); break;
    case DBTYPE_WSTR: WriteWideString(value, buffer, capacity); break;
    case DBTYPE_STR: WriteNarrowString(value, buffer, capacity); break;
    case DBTYPE_NUMERIC: WriteNumeric(slot, buffer, capacity); break;
    case DBTYPE_DECIMAL: WriteDecimal(slot, buffer, capacity); break;
    case DBTYPE_GUID: WriteGuid(slot, buffer, capacity); break;
    case DBTYPE_DBTIMESTAMP: WriteTimestamp(slot, buffer, capacity); break;
    case DBTYPE_DBDATE: WriteDate(slot, buffer, capacity); break;
    case DBTYPE_DBTIME: WriteTime(slot, buffer, capacity); break;
    case DBTYPE_DATE: WriteOleDate(slot, buffer, capacity); break;
    default:
        // No text of its own (BSTR, VARIANT, ...): the cell keeps what the list put there.
        break;
    }
}

// The text of a cell that holds no value of its type: a null, a value shown as stored, or one that
// could not be read. Rarer than values, so kept out of the way of WriteCellText.
[[gnu::noinline]] void WriteOtherText(const CellValue& value, WCHAR* buffer, int capacity)
{
    if (value.dwStatus == DBSTATUS_S_ISNULL) {
        CopyCellText(buffer, capacity, u"(null)");
        return;
    }
    // A text column holding a blob whose bytes are no text: the value is there, only not as text.
    if (value.dwStatus == DBSTATUS_E_CANTCONVERTVALUE && value.wType == DBTYPE_WSTR) {
        CopyCellText(buffer, capacity, u"(binary)");
        return;
    }
    if (value.dwStatus == DBSTATUS_E_CANTCONVERTVALUE && value.wType == DBTYPE_IUNKNOWN) {
        CopyCellText(buffer, capacity, u"(blob)");
        return;
    }
    // Any other status is an error, which leaves the slot as it was (it may hold another row's
    // value); or the slot is too small for the value's type.
    CopyCellText(buffer, capacity, u"(error)");
}

} // namespace

bool NeedsStoredValue(DBTYPE type, DBSTATUS status)
{
    if (status == DBSTATUS_S_TRUNCATED)
        return type == DBTYPE_NUMERIC || type == DBTYPE_DECIMAL;
    return (status == DBSTATUS_E_CANTCONVERTVALUE || status == DBSTATUS_E_DATAOVERFLOW) && ShowsStoredValues(type);
}

bool ShowsStoredValues(DBTYPE type)
{
    switch (type) {
    case DBTYPE_I1:
    case DBTYPE_I2:
    case DBTYPE_I4:
    case DBTYPE_I8:
    case DBTYPE_UI1:
    case DBTYPE_UI2:
    case DBTYPE_UI4:
    case DBTYPE_UI8:
    case DBTYPE_R4:
    case DBTYPE_R8:
    case DBTYPE_CY:
    case DBTYPE_BOOL:
    case DBTYPE_NUMERIC:
    case DBTYPE_DECIMAL:
    case DBTYPE_GUID:
    case DBTYPE_DBTIMESTAMP:
    case DBTYPE_DBDATE:
    case DBTYPE_DBTIME:
    case DBTYPE_DATE:
    case DBTYPE_BYTES: return true;
    default: return false;
    }
}

int WriteStoredValueText(const VARIANT& value, DBSTATUS status, WCHAR* buffer, int capacity)
{
    if (buffer == nullptr || capacity < 1)
        return -1;
    const int room = capacity - 1;
    // A blob is the one stored value that has no VARIANT.
    if (status == DBSTATUS_E_CANTCONVERTVALUE)
        return WriteStoredText(u"(binary)", buffer, room);
    if (status != DBSTATUS_S_OK)
        return -1;
    switch (value.vt) {
    case VT_I8: {
        const int n = FormatDecimal(value.llVal, buffer, capacity);
        return n < 0 ? -1 : n;
    }
    case VT_R8: {
        if (std::isinf(value.dblVal))
            return WriteStoredText(value.dblVal > 0 ? u"Inf" : u"-Inf", buffer, room);
        char digits[32];
        const auto result = std::to_chars(digits, digits + sizeof digits, value.dblVal);
        int n = 0;
        for (const char* c = digits; c != result.ptr && n < room; ++c)
            buffer[n++] = static_cast<WCHAR>(*c);
        return n;
    }
    case VT_BSTR: {
        const UINT length = SysStringLen(value.bstrVal);
        const int n = length < static_cast<UINT>(room) ? static_cast<int>(length) : room;
        if (n > 0)
            std::memcpy(buffer, value.bstrVal, static_cast<std::size_t>(n) * sizeof(WCHAR));
        return n;
    }
    default: return -1;
    }
}

void CopyCellText(WCHAR* buffer, int capacity, const WCHAR* text)
{
    if (buffer == nullptr || capacity < 1)
        return;
    int n = 0;
    if (text != nullptr)
        for (; n < capacity - 1 && text[n] != 0; ++n)
            buffer[n] = text[n];
    buffer[n] = 0;
}

void WriteCellText(const CellValue& value, WCHAR* buffer, int capacity)
{
    if (buffer == nullptr || capacity < 1 || value.pValue == nullptr)
        return;
    // Most cells hold a value that fits: their status is S_OK, tested first. A string cut to its slot
    // is a value too, a NUMERIC cut to its scale is not.
    if ((value.dwStatus == DBSTATUS_S_OK ||
         (value.dwStatus == DBSTATUS_S_TRUNCATED && !NeedsStoredValue(value.wType, value.dwStatus))) &&
        value.cbSlot >= FixedValueSize(value.wType)) {
        WriteValueText(value, buffer, capacity);
        return;
    }
    WriteOtherText(value, buffer, capacity);
}
