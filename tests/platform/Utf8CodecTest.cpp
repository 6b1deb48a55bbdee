/*
 * Checks the UTF-8 and UTF-16 codec at its edges, in two error modes: text conversion puts U+FFFD
 * in place of invalid input, while file name conversion keeps each bad byte as a low surrogate so
 * that the name can be turned back exactly. Table tests cover malformed input, one test runs the
 * code points through the character writers and readers, and the last tries the ASCII scan at each
 * stop position.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "platform/kernel/FileName.h"
#include "platform/kernel/Utf8Codec.h"

namespace {

// Code units or bytes as hex digits, so that a failure shows which ones differ.
template <class Text>
std::string Hex(const Text& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (auto unit : text) {
        // The unsigned type of the same size fixes the digit count: a char prints two digits and a
        // char16_t four, so byte E9 gives E9 and U+FFFD gives FFFD.
        const auto u = static_cast<std::make_unsigned_t<decltype(unit)>>(unit);
        for (int shift = static_cast<int>(sizeof u) * 8 - 4; shift >= 0; shift -= 4)
            out.push_back(digits[(u >> shift) & 15]);
        out.push_back(' ');
    }
    return out;
}

TEST(Utf8Codec, InvalidSequencesBecomeOneReplacementOrTheirBytes)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string replaced; // Utf8Errors::Replace
        std::u16string kept;     // Utf8Errors::KeepBytes, the file names' mode
    };
    // A kept byte becomes 0xDC00 plus its value, so E9 is stored as DCE9. When replacing, a lead
    // byte and the continuation bytes that belong to it share one U+FFFD, as for E2 82 or C0 AF,
    // but F8 is not taken as a lead, so its five bytes give five. In E2 28 A1 the sequence ends
    // before 28, which is still read as an ordinary parenthesis.
    const std::vector<Case> cases = {
        {"empty", "", u"", u""},
        {"ASCII longer than a word", "0123456789abcdef!", u"0123456789abcdef!", u"0123456789abcdef!"},
        {"ASCII with quotes and a newline", "my \"shop\"\n'db'.sdf", u"my \"shop\"\n'db'.sdf",
         u"my \"shop\"\n'db'.sdf"},
        {"byte order mark first", "\xEF\xBB\xBFx", u"\uFEFFx", u"\uFEFFx"},
        {"escape look-alike made of valid UTF-8", "\xEE\xB2\x80", u"\uEC80", u"\uEC80"},
        {"Latin-1 byte", "caf\xE9", u"caf\uFFFD", u"caf\xDCE9"},
        {"NUL is a character", std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600",
         u"\u00E9\u20AC\U0001F600"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", u"\U0010FFFF"},
        {"stray continuation bytes", "\x80\x80", u"\uFFFD\uFFFD", u"\xDC80\xDC80"},
        {"byte that starts nothing", "a\xFFz", u"a\uFFFDz", u"a\xDCFFz"},
        {"sequence cut at the end", "a\xE2\x82", u"a\uFFFD", u"a\xDCE2\xDC82"},
        {"sequence cut by ASCII", "\xE2\x28\xA1", u"\uFFFD(\uFFFD", u"\xDCE2(\xDCA1"},
        {"overlong", "\xC0\xAF", u"\uFFFD", u"\xDCC0\xDCAF"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD", u"\xDCE0\xDC80\xDCAF"},
        {"encoded surrogate", "\xED\xA0\x80z", u"\uFFFDz", u"\xDCED\xDCA0\xDC80z"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
         u"\xDCF8\xDC88\xDC80\xDC80\xDC80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(Utf8ToUtf16(c.bytes)), Hex(c.replaced));
        EXPECT_EQ(Hex(FileNameToUtf16(c.bytes)), Hex(c.kept));
        EXPECT_EQ(Hex(FileNameToBytes(FileNameToUtf16(c.bytes))), Hex(c.bytes)) << "every byte string comes back";
    }
}

TEST(Utf8Codec, LoneSurrogatesBecomeTheReplacementUnlessTheyStandForAByte)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::string replaced;
        std::string kept;
    };
    // Units DC80 to DCFF stand for bytes 80 to FF in file names; DC7F lies just below that range
    // and is replaced in both modes. Of two high halves before a low one, the first is alone and
    // is replaced, and the second pairs with DC00 to give U+10000.
    const std::vector<Case> cases = {
        {"pair", u"\U0001F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"high half alone", u"a\xD800z", "a\xEF\xBF\xBDz", "a\xEF\xBF\xBDz"},
        {"high half at the end", u"a\xDBFF", "a\xEF\xBF\xBD", "a\xEF\xBF\xBD"},
        {"low half below the byte escapes", u"a\xDC7Fz", "a\xEF\xBF\xBDz", "a\xEF\xBF\xBDz"},
        {"byte escape", u"a\xDC80\xDCFFz", "a\xEF\xBF\xBD\xEF\xBF\xBDz", "a\x80\xFFz"},
        {"two high halves, then a pair", u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80",
         "\xEF\xBF\xBD\xF0\x90\x80\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToUtf8(c.text), c.replaced);
        EXPECT_EQ(Hex(FileNameToBytes(c.text)), Hex(c.kept));
    }
}

// Every code point goes through both writers and back through both readers.
TEST(Utf8Codec, EveryCodePointRoundTrips)
{
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        // Surrogates are halves of UTF-16 pairs, not characters, and have no valid encoding to
        // round-trip.
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        unsigned char bytes[4];
        const unsigned n = WriteUtf8Char(code, bytes);
        ASSERT_EQ(n, code < 0x80 ? 1u : code < 0x800 ? 2u : code < 0x10000 ? 3u : 4u) << static_cast<unsigned>(code);
        // The end pointer is right behind the written bytes, so the reader must manage with
        // exactly n of them and report that length.
        const TextChar read = ReadUtf8Char(bytes, bytes + n);
        ASSERT_TRUE(read.valid && read.code == code && read.length == n) << static_cast<unsigned>(code);
        char16_t units[2];
        const unsigned m = WriteUtf16Char(code, units);
        const TextChar back = ReadUtf16Char(units, units + m);
        ASSERT_TRUE(back.valid && back.code == code && back.length == m) << static_cast<unsigned>(code);
    }
}

// The ASCII scan reads eight bytes at a time: a stop at every place of runs of every length.
TEST(Utf8Codec, PlainAsciiStopsAtTheFirstNulOrNonAsciiByte)
{
    // Lengths 0 to 24 cover up to three full words and each remainder from 0 to 7.
    for (std::size_t length = 0; length <= 24; ++length) {
        const std::string ascii(length, 'q');
        const auto* begin = reinterpret_cast<const unsigned char*>(ascii.data());
        EXPECT_EQ(PlainAsciiLength(begin, begin + length), length);
        EXPECT_TRUE(IsPlainAscii(ascii));
        for (std::size_t at = 0; at < length; ++at) {
            // NUL has its high bit clear, so a scan that tests that bit alone would run past it;
            // 80 is the lowest non-ASCII byte and FF the highest.
            for (char stop : {'\0', '\x80', '\xC3', '\xFF'}) {
                std::string text = ascii;
                text[at] = stop;
                const auto* p = reinterpret_cast<const unsigned char*>(text.data());
                EXPECT_EQ(PlainAsciiLength(p, p + length), at) << length << " " << at;
                EXPECT_FALSE(IsPlainAscii(text)) << length << " " << at;
            }
        }
    }
}

} // namespace
