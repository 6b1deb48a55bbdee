#pragma once

#include "platform/classlib/GdiObject.h"
#include "platform/classlib/LogFont.h"

// A font object: owns the font made from a LOGFONTW until DeleteObject or destruction.
class CFont : public CGdiObject<HFONT> {
public:
    // Makes the font described; a font held before is deleted first. FALSE when logFont is null.
    BOOL CreateFontIndirect(const LOGFONTW* logFont);
    // Exchanges the fonts (and their descriptions) of the two objects, so a window can be given a
    // new font before the old one is deleted.
    void Swap(CFont& other);
    // The description the font was made from; FALSE without a font.
    BOOL GetLogFont(LOGFONTW* logFont) const;

private:
    LOGFONTW m_logFont{}; // what the font was made from
};

class CDC;

// Called once per font family of a device with a description whose lfFaceName is the family's
// name (the other fields as a default font has them); nonzero goes on, zero stops.
using FONTENUMPROCW = int (*)(const LOGFONTW* logFont, LPARAM lParam);
// Enumerates the font families the platform has for dc (family null: every family); the last
// callback's result, or 1 when there were none.
int EnumFontFamiliesW(CDC& dc, const WCHAR* family, FONTENUMPROCW proc, LPARAM lParam);
