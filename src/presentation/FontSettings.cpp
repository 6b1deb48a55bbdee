/*
 * Loads and stores a font description through the application's profile, one entry per field.
 * Without an application object, reading falls back to the defaults and writing does nothing. Six
 * fields make the round trip; reading sets the others to constants.
 */
#include "presentation/FontSettings.h"

#include <algorithm>
#include <string>

#include "platform/classlib/WinApp.h"

void ReadFontSettings(const WCHAR* section, LOGFONTW& logFont)
{
    CWinApp* app = AfxGetApp();
    auto readInt = [&](const WCHAR* entry, int defaultValue) {
        return app ? app->GetProfileInt(section, entry, defaultValue) : defaultValue;
    };
    logFont.lfHeight = readInt(u"Height", -11);
    logFont.lfWidth = 0;
    logFont.lfEscapement = 0;
    logFont.lfOrientation = 0;
    logFont.lfWeight = readInt(u"Weight", FW_NORMAL);
    logFont.lfItalic = static_cast<BYTE>(readInt(u"Italic", 0));
    logFont.lfUnderline = static_cast<BYTE>(readInt(u"Underline", 0));
    logFont.lfStrikeOut = 0;
    logFont.lfCharSet = ANSI_CHARSET;
    logFont.lfOutPrecision = 0;
    logFont.lfClipPrecision = 0;
    logFont.lfQuality = static_cast<BYTE>(readInt(u"Quality", DEFAULT_QUALITY));
    logFont.lfPitchAndFamily = FF_SWISS;
    const std::u16string name = app ? app->GetProfileString(section, u"Name", u"Tahoma") : std::u16string(u"Tahoma");
    const std::size_t length = std::min<std::size_t>(name.size(), LF_FACESIZE - 1);
    // Clearing the whole array terminates the name, since copy_n adds no null, and removes the
    // tail of a longer earlier name.
    std::fill(std::begin(logFont.lfFaceName), std::end(logFont.lfFaceName), u'\0');
    std::copy_n(name.data(), length, logFont.lfFaceName);
}

void WriteFontSettings(const WCHAR* section, const LOGFONTW& logFont)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    app->WriteProfileInt(section, u"Height", logFont.lfHeight);
    app->WriteProfileInt(section, u"Weight", logFont.lfWeight);
    app->WriteProfileInt(section, u"Italic", logFont.lfItalic);
    app->WriteProfileInt(section, u"Underline", logFont.lfUnderline);
    app->WriteProfileInt(section, u"Quality", logFont.lfQuality);
    std::size_t length = 0;
    // The bound stops the scan at the array's end when the name fills it without a null; the
    // string built below then supplies the terminator that c_str gives.
    while (length < LF_FACESIZE && logFont.lfFaceName[length])
        ++length;
    const std::u16string name(logFont.lfFaceName, length);
    app->WriteProfileString(section, u"Name", name.c_str());
}
