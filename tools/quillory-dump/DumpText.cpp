#include "quillory-dump/DumpText.h"

#include <bit>
#include <ostream>

#include "platform/kernel/Utf8Codec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes one UTF-16 unit can become at most: three for a unit of the basic plane (or U+FFFD for an
// unpaired surrogate); an escape takes two and a surrogate pair four for its two units.
constexpr std::size_t kBytesPerUnit = 3;

#if defined(__SSE2__)
// The units among eight that are not plain (ASCII from the space on, but not the backslash): each
// 16-bit lane all ones for such a unit.
__m128i OtherUnits(__m128i units)
{
    // Compared as signed numbers, units from 0x8000 on are below the space too.
    return _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi16(units, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(units, _mm_set1_epi16(0x7F))),
        _mm_cmpeq_epi16(units, _mm_set1_epi16(u'\\')));
}

// Copies the plain units at the start of sixteen units of text as their bytes, writing sixteen bytes
// at out whatever it copies, and returns how many it copied. Most cells are such text and numbers,
// and most are shorter than sixteen units.
std::size_t CopyPlainUnits(const WCHAR* text, char* out)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(OtherUnits(low), OtherUnits(high))));
    return mask == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(mask));
}
#endif

// Writes units text[0] to text[units - 1] escaped and in UTF-8 at out, which has room for
// kBytesPerUnit bytes a unit, and returns the end of what it wrote. With stopAtZero the text ends at
// its first zero, as a cell buffer's does.
template <bool stopAtZero>
char* WriteEscaped(const WCHAR* text, std::size_t units, char* out)
{
    for (std::size_t i = 0; i < units; ++i) {
#if defined(__SSE2__)
        // Out has room for three bytes a unit, so for the sixteen bytes a copy writes.
        for (std::size_t copied = 16; copied == 16 && i + 16 <= units;) {
            copied = CopyPlainUnits(text + i, out);
            out += copied;
            i += copied;
        }
#endif
        if (i == units)
            break;
        char32_t cp = text[i];
        if (cp < 0x80) {
            if constexpr (stopAtZero) {
                if (cp == 0)
                    break;
            }
            switch (cp) {
            case u'\t': *out++ = '\\', *out++ = 't'; break;
            case u'\n': *out++ = '\\', *out++ = 'n'; break;
            case u'\r': *out++ = '\\', *out++ = 'r'; break;
            case u'\\': *out++ = '\\', *out++ = '\\'; break;
            default: *out++ = static_cast<char>(cp); break;
            }
            continue;
        }
        if (cp < 0x800) {
            *out++ = static_cast<char>(0xC0 | (cp >> 6));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (cp <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
                *out++ = static_cast<char>(0xF0 | (cp >> 18));
                *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (cp & 0x3F));
                continue;
            }
            // A name's byte that is not UTF-8 is written as the file holds it.
            if (IsKeptByteUnit(cp)) {
                *out++ = static_cast<char>(KeptByte(cp));
                continue;
            }
            cp = 0xFFFD;
        }
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

} // namespace

std::string EscapeText(std::u16string_view text)
{
    std::string escaped(text.size() * kBytesPerUnit, '\0');
    char* end = WriteEscaped<false>(text.data(), text.size(), escaped.data());
    escaped.resize(static_cast<std::size_t>(end - escaped.data()));
    return escaped;
}

CDumpOutput::CDumpOutput(std::ostream& out) : m_out(out), m_buffer(new char[kBlockBytes])
{
}

CDumpOutput::~CDumpOutput() = default;

void CDumpOutput::AppendLine(const WCHAR* first, std::size_t count, std::size_t capacity)
{
    for (std::size_t cell = 0; cell < count; ++cell) {
        // Room for the cell and the tab or newline after it.
        if (kBlockBytes - m_used < capacity * kBytesPerUnit + 1)
            WriteBlock();
        char* start = m_buffer.get() + m_used;
        char* end = WriteEscaped<true>(first + cell * capacity, capacity, start);
        *end++ = cell + 1 < count ? '\t' : '\n';
        m_used += static_cast<std::size_t>(end - start);
    }
    if (count == 0)
        Append('\n');
}

void CDumpOutput::Append(std::string_view text)
{
    while (!text.empty()) {
        if (m_used == kBlockBytes)
            WriteBlock();
        const std::size_t part = std::min(text.size(), kBlockBytes - m_used);
        text.copy(m_buffer.get() + m_used, part);
        m_used += part;
        text.remove_prefix(part);
    }
}

bool CDumpOutput::Finish()
{
    WriteBlock();
    m_out.flush();
    return static_cast<bool>(m_out);
}

void CDumpOutput::WriteBlock()
{
    m_out.write(m_buffer.get(), static_cast<std::streamsize>(m_used));
    m_used = 0;
}
