#pragma once

#include <functional>

#include "platform/classlib/LogFont.h"
#include "platform/classlib/WinDef.h"

class CFont;

// The Font command of the main view and the table page: runs the font chooser page alone in the
// "Choose Font" sheet, starting from logFont. On OK the page's font is copied into logFont and TRUE
// is returned; on any other end logFont is left as it was and FALSE is returned.
BOOL RunChooseFont(LOGFONTW& logFont);

// The Font command of a window that shows one font: runs the chooser from logFont; on OK makes the
// chosen font into font, lets apply hand it to the window's panes, deletes the old font only then
// (the panes held it until apply), and stores the choice in the profile section. FALSE, and nothing
// changed, when the chooser was cancelled.
BOOL ChangeFont(const WCHAR* section, LOGFONTW& logFont, CFont& font, const std::function<void()>& apply);
