/*
 * Edits a font in a modal one-page sheet; the page is declared first, so it outlives the sheet.
 */
#include "ppc/FontCommand.h"

#include "ppc/ChooseFontPage.h"
#include "ppc/PpcPropertySheet.h"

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
