#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

// The system clipboard's text, as the program copies and reads it: the text replaces whatever the
// clipboard held. FALSE when there is no clipboard (no application object yet).
BOOL AfxSetClipboardText(std::u16string_view text);
// The clipboard's text now; empty when it holds none.
std::u16string AfxGetClipboardText();
