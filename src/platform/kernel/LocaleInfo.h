#pragma once

#include <string>
#include <string_view>

// The date and time names of one locale, read through the C library's LC_TIME category and held as
// UTF-16. A name the locale does not supply is an empty text.
struct LocaleInfo {
    std::u16string am;                   // AM designator; many locales have none (empty)
    std::u16string pm;                   // PM designator; may be empty as well
    std::u16string dayNames[7];          // full day names, Sunday first
    std::u16string abbrevDayNames[7];    // abbreviated day names, Sunday first
    std::u16string monthNames[13];       // full month names, January first; the 13th is always empty
    std::u16string abbrevMonthNames[13]; // abbreviated month names; the 13th is always empty
    std::u16string shortDate;            // the short-date picture, in the date formatter's letters
};

// Fills info with the names of the locale called localeName, as newlocale() takes names ("C",
// "de_DE.UTF-8"). Returns false and leaves info as it was when the C library does not know the locale.
bool ReadLocaleInfo(const char* localeName, LocaleInfo& info);

// The name of the user's LC_TIME locale: the first of LC_ALL, LC_TIME and LANG that is set and not
// empty, else "C". Library code never calls setlocale, so the environment is read directly.
std::string UserTimeLocaleName();

// The names of the user's LC_TIME locale; the "C" locale's names when that locale is not installed.
LocaleInfo ReadUserLocaleInfo();

// Turns a strftime date format (the locale's D_FMT) into a picture of the date formatter: %d -> dd,
// %e -> d, %m -> MM, %y -> yy, %Y and %C%y -> yyyy, %b/%h -> MMM, %B -> MMMM, %a -> ddd, %A -> dddd,
// %D -> MM/dd/yy, %F -> yyyy-MM-dd, the time conversions to h/H/m/s/t runs, %n, %t and %% to their
// characters. The flags "-" and "_" drop the leading zero, "0" adds one; widths, "^", "#" and the E
// and O modifiers are ignored. Conversions without a picture equivalent (%j, %U, %C alone, ...)
// write nothing. ASCII letters of the literal text are quoted so they stay literal; a literal
// apostrophe is left out, since the picture language cannot write one.
std::u16string DatePictureFromFormat(std::u16string_view format);

// Converts text in the given codeset (as nl_langinfo(CODESET) names it) to UTF-16. Bytes that are
// not valid in the codeset, or all non-ASCII bytes of a codeset iconv does not know, become U+FFFD.
std::u16string DecodeLocaleText(std::string_view text, const char* codeset);
