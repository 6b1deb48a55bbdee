/*
 * Checks that numbers and strings survive a round trip through the application's profile, that
 * defaults stand in for values that cannot be read, and where the profile file lies. The fixture
 * empties the profile around each test, so no test sees another's values.
 */
#include <string>

#include "TempDir.h"
#include "ProfileFixture.h"

#include <gtest/gtest.h>

namespace {

using ProfileTest = ProfileFixture;

TEST_F(ProfileTest, IntegersAreThirtyTwoBitSigned)
{
    EXPECT_TRUE(m_app.WriteProfileInt(u"S", u"Negative", -11));
    EXPECT_EQ(m_app.GetProfileInt(u"S", u"Negative", 0), -11);
    // A value kept the registry's way, as an unsigned 32-bit number, reads back signed.
    m_app.WriteProfileString(u"S", u"Unsigned", u"4294967285");
    // 4294967285 is 2^32 - 11, so its 32 bits read as a signed number are -11.
    EXPECT_EQ(m_app.GetProfileInt(u"S", u"Unsigned", 0), -11);
}

TEST_F(ProfileTest, MissingOrUnreadableValuesGiveTheDefault)
{
    EXPECT_EQ(m_app.GetProfileInt(u"S", u"Missing", 400), 400);
    m_app.WriteProfileString(u"S", u"Text", u"bold");
    // "bold" is present but is no number, so the caller's default of 7 comes back.
    EXPECT_EQ(m_app.GetProfileInt(u"S", u"Text", 7), 7);
    EXPECT_EQ(m_app.GetProfileString(u"S", u"Missing", u"Tahoma"), u"Tahoma");
}

TEST_F(ProfileTest, StringsComeBackAsWritten)
{
    // Quotes, comma, equals sign, semicolon and brackets can all have a meaning in an ini file,
    // and the Polish letters are outside ASCII.
    const std::u16string face = u"Łódź Sans, \"bold\" = 1; [x]";
    m_app.WriteProfileString(u"MainFont", u"Name", face.c_str());
    EXPECT_EQ(m_app.GetProfileString(u"MainFont", u"Name"), face);
    // Sections are apart.
    EXPECT_EQ(m_app.GetProfileString(u"TableFont", u"Name", u"none"), u"none");
}

TEST_F(ProfileTest, ProfileLivesUnderTheKeyAndTheApplicationName)
{
    m_app.WriteProfileInt(u"MainFont", u"Height", -11);
    const std::string expected = ProfileFolder() + "/Varnhold/quillory.ini";
    // The file is read directly, so the value must have reached the disk by the time the write
    // call returns.
    EXPECT_FALSE(ReadFileBytes(expected).empty());
}

} // namespace
