#pragma once

#include "platform/classlib/LogFont.h"

// The two fonts the user chooses are kept in the profile, each in its own section with the values
// "Height", "Weight", "Italic", "Underline", "Quality" and "Name".
inline constexpr WCHAR kMainFontSection[] = u"MainFont";
inline constexpr WCHAR kTableFontSection[] = u"TableFont";

// Fills logFont from the section; a missing value gives Tahoma, height -11, weight 400, not italic,
// not underlined, default quality. The fields the profile does not hold are fixed (ANSI, FF_SWISS,
// default precisions). The name is cut to 31 characters.
void ReadFontSettings(const WCHAR* section, LOGFONTW& logFont);
// Writes the six values of logFont into the section.
void WriteFontSettings(const WCHAR* section, const LOGFONTW& logFont);
