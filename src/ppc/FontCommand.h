#pragma once

#include "platform/classlib/LogFont.h"
#include "platform/classlib/WinDef.h"

// The Font command of the main view and the table page: runs the font chooser page alone in the
// "Choose Font" sheet, starting from logFont. On OK the page's font is copied into logFont and TRUE
// is returned; on any other end logFont is left as it was and FALSE is returned.
BOOL RunChooseFont(LOGFONTW& logFont);
