/*
 * Checks how single facts about a value are worked out for display: the text of a real, the three
 * parts of a hex line, and whether the first bytes are those of a picture.
 */
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/kernel/Utf8Codec.h"
#include "tableview/ValueFacts.h"

#include <gtest/gtest.h>

namespace {

// A real shows in the shortest text that reads back as the same double.
TEST(ValueFactsTest, RealsShowInTheShortestExactForm)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.1, "0.1"},           {6378137.123456789, "6378137.123456789"}, {1e300, "1e+300"},
        {-17, "-17"},           {0.30000000000000004, "0.30000000000000004"}, {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const Case& c : cases) {
        const std::string text = Utf16ToUtf8(ExactRealText(c.value));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
    }
}

TEST(ValueFactsTest, HexLinesShowOffsetsBytesAndCharacters)
{
    EXPECT_EQ(HexOffsetText(0), u"00000000");
    // Offsets take eight digits while they fit in 32 bits and sixteen from there on.
    EXPECT_EQ(HexOffsetText(0xFFFFFFF8), u"FFFFFFF8");
    EXPECT_EQ(HexOffsetText(0x100000000ull), u"0000000100000000");
    // Three bytes on a line of four: the missing one is filled with three spaces, so the text
    // keeps its 4 * 3 - 1 = 11 characters and the column after it stays in line.
    EXPECT_EQ(HexBytesText(std::string("\x00\x7F\xFF", 3), 4), u"00 7F FF   ");
    EXPECT_EQ(HexCharactersText(std::string("A\x00~\x7F\xC3", 5)), u"A.~..");
}

TEST(ValueFactsTest, PictureFilesAreKnownByTheirFirstBytes)
{
    struct Case {
        const char* name;
        std::string start;
        bool picture;
    };
    // Strings with zero bytes inside are given their length, or they would end at the first zero.
    // RIFF alone does not decide: the name at byte 8 does.
    const Case cases[] = {
        {"PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12), true},
        {"JPEG", "\xFF\xD8\xFF\xE0", true},
        {"GIF", "GIF89a", true},
        {"BMP", "BM\x36\x00", true},
        {"WebP", std::string("RIFF\x10\x00\x00\x00WEBP", 12), true},
        {"a RIFF that is no WebP", std::string("RIFF\x10\x00\x00\x00WAVE", 12), false},
        {"text", "hello world", false},
        {"nothing", "", false},
        {"a PNG cut short", "\x89PNG", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartsAsPicture(c.start), c.picture) << c.name;
}

} // namespace
