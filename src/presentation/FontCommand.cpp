/*
 * Runs the font chooser on a copy of the font and, on OK, carries the choice to the caller's
 * LOGFONTW, the font object, its panes and the profile.
 */
#include "presentation/FontCommand.h"

#include "platform/classlib/Font.h"
#include "presentation/ChooseFontPage.h"
#include "presentation/FontSettings.h"
#include "presentation/PpcPropertySheet.h"

BOOL RunChooseFont(LOGFONTW& logFont)
{
    CChooseFontPage page;
    CPpcPropertySheet sheet(u"Choose Font", nullptr, 0);
    page.m_logFont = logFont;
    sheet.AddPage(&page);
    if (sheet.DoModal() != IDOK)
        return FALSE;
    logFont = page.m_logFont;
    return TRUE;
}

BOOL ChangeFont(const WCHAR* section, LOGFONTW& logFont, CFont& font, const std::function<void()>& apply)
{
    LOGFONTW chosen = logFont;
    if (!RunChooseFont(chosen))
        return FALSE;
    logFont = chosen;
    CFont previous;
    previous.CreateFontIndirect(&logFont);
    // The swap leaves the old handle in previous, so apply already finds the new one in font.
    font.Swap(previous);
    apply();
    previous.DeleteObject();
    WriteFontSettings(section, logFont);
    return TRUE;
}
