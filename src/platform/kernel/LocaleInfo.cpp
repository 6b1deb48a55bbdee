#include "platform/kernel/LocaleInfo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include "platform/kernel/WideString.h"

namespace {

// Owns a locale object from newlocale.
class LocaleGuard {
public:
    explicit LocaleGuard(locale_t locale) : m_locale(locale) {}
    ~LocaleGuard()
    {
        if (m_locale != locale_t(0))
            freelocale(m_locale);
    }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;
    locale_t Get() const { return m_locale; }

private:
    locale_t m_locale;
};

// Owns a conversion descriptor from iconv_open.
class IconvGuard {
public:
    explicit IconvGuard(iconv_t cd) : m_cd(cd) {}
    ~IconvGuard()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    IconvGuard(const IconvGuard&) = delete;
    IconvGuard& operator=(const IconvGuard&) = delete;
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsFieldLetter(char16_t c)
{
    return c != 0 && std::u16string_view(u"dMywqghHmst").find(c) != std::u16string_view::npos;
}

// Builds a picture piece by piece, keeping its runs apart: quoted literal letters merge into one
// quoted section, and two fields of the same letter get an empty quote pair between them, which
// ends a run without writing anything.
class PictureWriter {
public:
    void Field(std::u16string_view text)
    {
        if (!text.empty() && text.front() == m_lastField)
            m_picture += u"''";
        m_picture += text;
        m_lastField = IsFieldLetter(text.back()) ? text.back() : 0;
        m_quoteOpen = false;
    }

    void Literal(char16_t c)
    {
        if (c == u'\'')
            return;
        if (IsAsciiLetter(c)) {
            if (m_quoteOpen)
                m_picture.pop_back(); // reopen the section that just closed
            else
                m_picture += u'\'';
            m_picture += c;
            m_picture += u'\'';
            m_quoteOpen = true;
        } else {
            m_picture += c;
            m_quoteOpen = false;
        }
        m_lastField = 0;
    }

    std::u16string Take() { return std::move(m_picture); }

private:
    std::u16string m_picture;
    char16_t m_lastField = 0; // letter of the field that ends the picture so far, 0 after a literal
    bool m_quoteOpen = false; // the picture ends with a quoted literal section that may grow
};

// Steps over the flags, width and E or O modifier of a conversion that starts at i (just after its
// "%"), as glibc's strftime reads them, and returns the position of the conversion letter.
std::size_t SkipModifiers(std::u16string_view format, std::size_t i, bool& noPad, bool& zeroPad)
{
    while (i < format.size() && std::u16string_view(u"-_0^#").find(format[i]) != std::u16string_view::npos) {
        noPad = noPad || format[i] == u'-' || format[i] == u'_';
        zeroPad = zeroPad || format[i] == u'0';
        ++i;
    }
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9')
        ++i;
    if (i < format.size() && (format[i] == u'E' || format[i] == u'O'))
        ++i;
    return i;
}

std::u16string NameFrom(locale_t locale, nl_item item, const char* codeset)
{
    const char* text = nl_langinfo_l(item, locale);
    return text ? DecodeLocaleText(text, codeset) : std::u16string();
}

} // namespace

std::u16string DecodeLocaleText(std::string_view text, const char* codeset)
{
    if (codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0))
        return Utf8ToUtf16(text);

    IconvGuard cd(codeset ? iconv_open("UTF-8", codeset) : iconv_t(-1));
    if (cd.Get() == iconv_t(-1)) {
        std::u16string out;
        for (unsigned char c : text)
            out.push_back(c < 0x80 ? char16_t(c) : char16_t(0xFFFD));
        return out;
    }

    std::string utf8;
    char chunk[256];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* out = chunk;
        std::size_t outLeft = sizeof chunk;
        const std::size_t result = iconv(cd.Get(), &in, &inLeft, &out, &outLeft);
        utf8.append(chunk, out);
        if (result == std::size_t(-1) && errno != E2BIG) {
            // An invalid or incomplete sequence: one replacement character, then go on after it.
            utf8 += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
            iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    // A stateful codeset may owe its return to the initial shift state.
    char* out = chunk;
    std::size_t outLeft = sizeof chunk;
    iconv(cd.Get(), nullptr, nullptr, &out, &outLeft);
    utf8.append(chunk, out);
    return Utf8ToUtf16(utf8);
}

namespace {

// The conversions that stand for a run of others, as the C library defines them.
std::u16string_view CompositeConversion(char16_t conversion)
{
    switch (conversion) {
    case u'D': return u"%m/%d/%y";
    case u'F': return u"%Y-%m-%d";
    case u'R': return u"%H:%M";
    case u'T': return u"%H:%M:%S";
    case u'r': return u"%I:%M:%S %p";
    default: return {};
    }
}

void WritePicture(PictureWriter& writer, std::u16string_view format)
{
    std::size_t i = 0;
    while (i < format.size()) {
        const char16_t c = format[i++];
        if (c != u'%') {
            writer.Literal(c);
            continue;
        }
        bool noPad = false, zeroPad = false;
        i = SkipModifiers(format, i, noPad, zeroPad);
        if (i >= format.size()) {
            writer.Literal(u'%');
            break;
        }
        const char16_t conversion = format[i++];
        const auto padded = [&](std::u16string_view two, std::u16string_view one) { writer.Field(noPad ? one : two); };
        switch (conversion) {
        case u'd': padded(u"dd", u"d"); break;
        case u'e': writer.Field(zeroPad ? u"dd" : u"d"); break;
        case u'm': padded(u"MM", u"M"); break;
        case u'y': writer.Field(u"yy"); break;
        case u'Y': writer.Field(u"yyyy"); break;
        case u'C': {
            // The century followed by the year of the century is the whole year; alone it has no field.
            if (i < format.size() && format[i] == u'%') {
                bool unusedNoPad = false, unusedZeroPad = false;
                const std::size_t j = SkipModifiers(format, i + 1, unusedNoPad, unusedZeroPad);
                if (j < format.size() && format[j] == u'y') {
                    writer.Field(u"yyyy");
                    i = j + 1;
                }
            }
            break;
        }
        case u'b':
        case u'h': writer.Field(u"MMM"); break;
        case u'B': writer.Field(u"MMMM"); break;
        case u'a': writer.Field(u"ddd"); break;
        case u'A': writer.Field(u"dddd"); break;
        case u'H': padded(u"HH", u"H"); break;
        case u'k': writer.Field(zeroPad ? u"HH" : u"H"); break;
        case u'I': padded(u"hh", u"h"); break;
        case u'l': writer.Field(zeroPad ? u"hh" : u"h"); break;
        case u'M': padded(u"mm", u"m"); break;
        case u'S': padded(u"ss", u"s"); break;
        case u'p':
        case u'P': writer.Field(u"t"); break;
        case u'n': writer.Literal(u'\n'); break;
        case u't': writer.Literal(u'\t'); break;
        case u'%': writer.Literal(u'%'); break;
        default:
            // A composite is written as the conversions it stands for; anything else has no field.
            WritePicture(writer, CompositeConversion(conversion));
            break;
        }
    }
}

} // namespace

std::u16string DatePictureFromFormat(std::u16string_view format)
{
    PictureWriter writer;
    WritePicture(writer, format);
    return writer.Take();
}

bool ReadLocaleInfo(const char* localeName, LocaleInfo& info)
{
    if (!localeName)
        return false;
    // The codeset belongs to LC_CTYPE; taking it from the same name gives the codeset of the names.
    LocaleGuard locale(newlocale(LC_TIME_MASK | LC_CTYPE_MASK, localeName, locale_t(0)));
    if (locale.Get() == locale_t(0))
        return false;
    const char* codeset = nl_langinfo_l(CODESET, locale.Get());

    static const nl_item kDays[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    static const nl_item kAbbrevDays[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
    static const nl_item kMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                        MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static const nl_item kAbbrevMonths[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                              ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};

    LocaleInfo read;
    for (int i = 0; i < 7; ++i) {
        read.abbrevDayNames[i] = NameFrom(locale.Get(), kAbbrevDays[i], codeset);
        read.dayNames[i] = NameFrom(locale.Get(), kDays[i], codeset);
    }
    for (int i = 0; i < 12; ++i) {
        read.abbrevMonthNames[i] = NameFrom(locale.Get(), kAbbrevMonths[i], codeset);
        read.monthNames[i] = NameFrom(locale.Get(), kMonths[i], codeset);
    }
    read.am = NameFrom(locale.Get(), AM_STR, codeset);
    read.pm = NameFrom(locale.Get(), PM_STR, codeset);
    read.shortDate = DatePictureFromFormat(NameFrom(locale.Get(), D_FMT, codeset));
    info = std::move(read);
    return true;
}

std::string UserTimeLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

LocaleInfo ReadUserLocaleInfo()
{
    LocaleInfo info;
    if (!ReadLocaleInfo(UserTimeLocaleName().c_str(), info))
        ReadLocaleInfo("C", info);
    return info;
}
