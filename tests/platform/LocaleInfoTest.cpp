/*
 * Checks the steps from C library locale data to UTF-16 names and date pictures: strftime-style
 * formats are translated, locale bytes are decoded, and names are read for a given locale or the
 * user's. The conversions are table-driven and mostly compared as UTF-8 through Printable, so that
 * a failure prints readable text. Tests that pick the user's locale change process-wide
 * environment variables, so they create a LocaleEnvironment first and let its destructor restore
 * them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/LocaleInfo.h"
#include "platform/kernel/WideString.h"

namespace {

std::string Printable(const std::u16string& text)
{
    return Utf16ToUtf8(text);
}

TEST(DatePictureFromFormat, TurnsDateFormatsIntoPictures)
{
    struct Case {
        const char* name;
        std::u16string format;
        std::u16string picture;
    };
    // Letters in literal text are quoted because a picture would read them as fields, so "de"
    // becomes 'de'. Neighbouring fields with the same letter need empty quotes between them: %d%e
    // gives dd''d, since ddd would be a day name. %d pads and gives dd, %e and %-d give d, and %0e
    // pads again. Conversions with no picture equivalent, such as %j or %C, write nothing while
    // the text around them stays.
    const std::vector<Case> cases = {
        {"C locale", u"%m/%d/%y", u"MM/dd/yy"},
        {"German", u"%d.%m.%Y", u"dd.MM.yyyy"},
        {"trailing period", u"%d.%m.%Y.", u"dd.MM.yyyy."},
        {"ISO", u"%Y-%m-%d", u"yyyy-MM-dd"},
        {"no padding flag", u"%-d/%-m/%y", u"d/M/yy"},
        {"space padding flag", u"%_d/%_m/%y", u"d/M/yy"},
        {"space-padded day", u"%e.%m.%Y", u"d.MM.yyyy"},
        {"zero-padded day of %e", u"%0e.%m.%Y", u"dd.MM.yyyy"},
        {"month names", u"%d %b, %Y / %B %h", u"dd MMM, yyyy / MMMM MMM"},
        {"day names", u"%A %d %b %Y, %a", u"dddd dd MMM yyyy, ddd"},
        {"non-ASCII literals stay bare", u"%Y\u5E74%m\u6708%d\u65E5", u"yyyy\u5E74MM\u6708dd\u65E5"},
        {"%D", u"%D", u"MM/dd/yy"},
        {"%F", u"%F", u"yyyy-MM-dd"},
        {"alternative digits and century", u"%OC%Oy %b %Od %A", u"yyyy MMM dd dddd"},
        {"era year", u"%d/%m/%Ey", u"dd/MM/yy"},
        {"century alone has no field", u"%C.%m", u".MM"},
        {"width and case flags are ignored", u"%10Y %^a %#b", u"yyyy ddd MMM"},
        {"letters are quoted", u"%d de %B de %Y", u"dd 'de' MMMM 'de' yyyy"},
        {"field letters in text are quoted", u"day %d", u"'day' dd"},
        {"letters across spaces get their own quotes", u"%d a b", u"dd 'a' 'b'"},
        {"same letter twice is kept apart", u"%d%e", u"dd''d"},
        {"different letters need no separator", u"%d%m%y", u"ddMMyy"},
        {"apostrophe is left out", u"%d'%m", u"ddMM"},
        {"apostrophe left out between same letters", u"%d'%e", u"dd''d"},
        {"percent, newline and tab", u"%%%n%t", u"%\n\t"},
        {"lone percent at the end", u"%d%", u"dd%"},
        {"unknown conversions write nothing", u"%j-%U-%d", u"--dd"},
        {"time conversions", u"%H:%M:%S %I %p %k %l", u"HH:mm:ss hh t H h"},
        {"time shorthands", u"%R|%T|%r", u"HH:mm|HH:mm:ss|hh:mm:ss t"},
        {"empty", u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Printable(DatePictureFromFormat(c.format)), Printable(c.picture)) << c.name;
}

TEST(DecodeLocaleText, ConvertsFromTheLocaleCodeset)
{
    struct Case {
        const char* name;
        std::string text;
        const char* codeset;
        std::u16string expected;
    };
    // The codeset name decides how the bytes are read: E4 is a letter in ISO-8859-1 but invalid in
    // ASCII. A sequence cut short, such as the lone SHIFT_JIS lead byte 93, gives one U+FFFD. With
    // an unknown codeset ASCII passes through and other bytes are replaced; a null codeset is
    // accepted.
    const std::vector<Case> cases = {
        {"UTF-8", "M\xC3\xA4rz", "UTF-8", u"M\u00E4rz"},
        {"UTF-8 in other spelling", "M\xC3\xA4rz", "utf8", u"M\u00E4rz"},
        {"broken UTF-8", "a\xC3", "UTF-8", u"a\uFFFD"},
        {"Latin-1", "M\xE4rz", "ISO-8859-1", u"M\u00E4rz"},
        {"Latin-2", "\xB1", "ISO-8859-2", u"\u0105"},
        {"multibyte", "\x93\xFA", "SHIFT_JIS", u"\u65E5"},
        {"multibyte cut short", "a\x93", "SHIFT_JIS", u"a\uFFFD"},
        {"byte outside ASCII", "a\xE4z", "ANSI_X3.4-1968", u"a\uFFFDz"},
        {"unknown codeset keeps ASCII", "a\xE4z", "NO-SUCH-CODESET", u"a\uFFFDz"},
        {"no codeset", "ab", nullptr, u"ab"},
        {"empty", "", "ISO-8859-1", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Printable(DecodeLocaleText(c.text, c.codeset)), Printable(c.expected)) << c.name;
}

TEST(DecodeLocaleText, LongTextConvertsWhole)
{
    const std::string latin1(1000, '\xE9');
    EXPECT_EQ(DecodeLocaleText(latin1, "ISO-8859-1"), std::u16string(1000, u'\u00E9'));
}

TEST(ReadLocaleInfo, CLocaleHasEnglishNames)
{
    for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
        // A fresh object per name keeps one locale's results from hiding a failure in the next.
        LocaleInfo info;
        ASSERT_TRUE(ReadLocaleInfo(name, info)) << name;
        EXPECT_EQ(info.dayNames[0], u"Sunday") << name;
        EXPECT_EQ(info.dayNames[6], u"Saturday") << name;
        EXPECT_EQ(info.abbrevDayNames[0], u"Sun") << name;
        EXPECT_EQ(info.abbrevDayNames[3], u"Wed") << name;
        EXPECT_EQ(info.monthNames[0], u"January") << name;
        EXPECT_EQ(info.monthNames[8], u"September") << name;
        EXPECT_EQ(info.monthNames[11], u"December") << name;
        EXPECT_EQ(info.abbrevMonthNames[8], u"Sep") << name;
        // The arrays have a slot beyond December, which stays empty for a twelve-month calendar.
        EXPECT_TRUE(info.monthNames[12].empty()) << name;
        EXPECT_TRUE(info.abbrevMonthNames[12].empty()) << name;
        EXPECT_EQ(info.am, u"AM") << name;
        EXPECT_EQ(info.pm, u"PM") << name;
        EXPECT_EQ(Printable(info.shortDate), "MM/dd/yy") << name;
    }
}

TEST(ReadLocaleInfo, UnknownLocaleLeavesTheNamesAlone)
{
    LocaleInfo info;
    // A marker value shows that a failed read leaves earlier content untouched.
    info.am = u"kept";
    EXPECT_FALSE(ReadLocaleInfo("xx_NOWHERE.UTF-8", info));
    EXPECT_FALSE(ReadLocaleInfo(nullptr, info));
    EXPECT_EQ(info.am, u"kept");
    EXPECT_TRUE(info.dayNames[0].empty());
}

// Sets or removes the locale variables for one test and puts them back afterwards.
class LocaleEnvironment {
public:
    LocaleEnvironment()
    {
        // Values are copied in the order of kNames, so index i matches in the destructor, and
        // nullopt keeps unset apart from empty.
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            m_saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Runs at scope exit even when a test fails early, so later tests see the environment as it
    // was.
    ~LocaleEnvironment()
    {
        for (std::size_t i = 0; i < m_saved.size(); ++i)
            Set(kNames[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
    }
    static void Set(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_TIME", "LANG"};

private:
    std::vector<std::optional<std::string>> m_saved;
};

TEST(UserTimeLocaleName, TakesTheFirstSetVariable)
{
    struct Case {
        const char* name;
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        const char* expected;
    };
    // Columns run in priority order: LC_ALL, LC_TIME, LANG. An empty string counts as unset, so
    // two empty values before de_DE.UTF-8 yield de_DE.UTF-8, and with nothing usable the name is
    // C.
    const std::vector<Case> cases = {
        {"nothing set", nullptr, nullptr, nullptr, "C"},
        {"LANG only", nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
        {"LC_TIME before LANG", nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"},
        {"LC_ALL before all", "C.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "C.UTF-8"},
        {"empty values are skipped", "", "", "de_DE.UTF-8", "de_DE.UTF-8"},
        {"all empty", "", "", "", "C"},
    };
    LocaleEnvironment restore;
    for (const Case& c : cases) {
        // All three are written for each case, so no value carries over from the one before.
        LocaleEnvironment::Set("LC_ALL", c.lcAll);
        LocaleEnvironment::Set("LC_TIME", c.lcTime);
        LocaleEnvironment::Set("LANG", c.lang);
        EXPECT_EQ(UserTimeLocaleName(), c.expected) << c.name;
    }
}

TEST(ReadUserLocaleInfo, UninstalledLocaleGivesTheCNames)
{
    LocaleEnvironment restore;
    // LC_ALL would win over LC_TIME, so it is removed to make the uninstalled name the one chosen.
    LocaleEnvironment::Set("LC_ALL", nullptr);
    LocaleEnvironment::Set("LC_TIME", "xx_NOWHERE.UTF-8");
    const LocaleInfo info = ReadUserLocaleInfo();
    EXPECT_EQ(info.dayNames[1], u"Monday");
    EXPECT_EQ(Printable(info.shortDate), "MM/dd/yy");
}

} // namespace
