/*
 * Checks how a LOGFONTW is read from and written to a section of the application's profile. The
 * fixture's m_app writes raw values under a section's keys, and ReadFontSettings turns them into a
 * font, with defaults when the section is empty. The tests cover an empty profile, values put
 * there by hand and a round trip through WriteFontSettings.
 */
#include <cstring>
#include <string>
#include <vector>

#include "ProfileFixture.h"
#include "platform/kernel/WideString.h"
#include "presentation/FontSettings.h"

#include <gtest/gtest.h>

namespace {

// Stops at LF_FACESIZE as well as at a zero, so a name that fills the array without a terminator
// is not read past its end.
std::u16string FaceOf(const LOGFONTW& logFont)
{
    std::size_t length = 0;
    while (length < LF_FACESIZE && logFont.lfFaceName[length])
        ++length;
    return std::u16string(logFont.lfFaceName, length);
}

using FontSettingsTest = ProfileFixture;

TEST_F(FontSettingsTest, EmptyProfileGivesTahomaOfElevenPixels)
{
    for (const WCHAR* section : {kMainFontSection, kTableFontSection}) {
        LOGFONTW logFont;
        // Fills the structure with a non-zero pattern, so a field that ReadFontSettings left alone
        // would fail its check below instead of passing by chance as 0.
        std::memset(&logFont, 0x5A, sizeof logFont);
        ReadFontSettings(section, logFont);
        EXPECT_EQ(logFont.lfHeight, -11);
        EXPECT_EQ(logFont.lfWidth, 0);
        EXPECT_EQ(logFont.lfEscapement, 0);
        EXPECT_EQ(logFont.lfOrientation, 0);
        EXPECT_EQ(logFont.lfWeight, 400);
        EXPECT_EQ(logFont.lfItalic, 0);
        EXPECT_EQ(logFont.lfUnderline, 0);
        EXPECT_EQ(logFont.lfStrikeOut, 0);
        EXPECT_EQ(logFont.lfCharSet, 0);
        EXPECT_EQ(logFont.lfOutPrecision, 0);
        EXPECT_EQ(logFont.lfClipPrecision, 0);
        EXPECT_EQ(logFont.lfQuality, 0);
        EXPECT_EQ(logFont.lfPitchAndFamily, 0x20);
        EXPECT_EQ(FaceOf(logFont), u"Tahoma");
    }
}

TEST_F(FontSettingsTest, StoredValuesAreReadAsTheyStand)
{
    struct Case {
        const char* name;
        int height;
        int weight;
        int italic;
        int quality;
        std::u16string face;
        std::u16string expectedFace;
    };
    const std::vector<Case> cases = {
        {"bold and large", -16, 700, 0, 0, u"Tahoma", u"Tahoma"},
        {"a cell height stays positive", 14, 400, 1, 5, u"Courier New", u"Courier New"},
        {"a face the machine lacks is kept", -11, 400, 0, 0, u"No Such Face", u"No Such Face"},
        {"a long name is cut to 31", -11, 400, 0, 0, std::u16string(40, u'x'), std::u16string(31, u'x')},
    };
    for (const Case& c : cases) {
        // The five keys are written anew for each case, so their values do not carry over from the
        // case before.
        m_app.WriteProfileInt(kTableFontSection, u"Height", c.height);
        m_app.WriteProfileInt(kTableFontSection, u"Weight", c.weight);
        m_app.WriteProfileInt(kTableFontSection, u"Italic", c.italic);
        m_app.WriteProfileInt(kTableFontSection, u"Quality", c.quality);
        m_app.WriteProfileString(kTableFontSection, u"Name", c.face.c_str());
        LOGFONTW logFont{};
        ReadFontSettings(kTableFontSection, logFont);
        EXPECT_EQ(logFont.lfHeight, c.height) << c.name;
        EXPECT_EQ(logFont.lfWeight, c.weight) << c.name;
        EXPECT_EQ(logFont.lfItalic, c.italic) << c.name;
        EXPECT_EQ(logFont.lfQuality, c.quality) << c.name;
        EXPECT_EQ(FaceOf(logFont), c.expectedFace) << c.name;

        // The other section is untouched.
        LOGFONTW main{};
        // Values are kept per section, so the main font still has its default. The cases with -16
        // and 14 are the telling ones here, as the others write -11 themselves.
        ReadFontSettings(kMainFontSection, main);
        EXPECT_EQ(main.lfHeight, -11) << c.name;
    }
}

TEST_F(FontSettingsTest, WrittenValuesComeBack)
{
    LOGFONTW logFont{};
    ReadFontSettings(kMainFontSection, logFont);
    logFont.lfHeight = -13;
    logFont.lfWeight = 700;
    logFont.lfUnderline = 1;
    WriteFontSettings(kMainFontSection, logFont);
    LOGFONTW back{};
    ReadFontSettings(kMainFontSection, back);
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfUnderline, 1);
    EXPECT_EQ(FaceOf(back), u"Tahoma");
    // Reads the stored number directly, so the key's name and the value's sign are checked without
    // ReadFontSettings; the fallback 0 would show a missing key.
    EXPECT_EQ(m_app.GetProfileInt(kMainFontSection, u"Height", 0), -13);
}

} // namespace
