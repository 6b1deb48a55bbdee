#pragma once

#include "platform/classlib/Wnd.h"

// Gives window the keys of accelerator table resourceId: while the window that holds it is active,
// each key sends its command to window as WM_COMMAND (lParam 0), as a frame's accelerators do. For
// windows that are no frame, such as a modal dialog with a menu bar of its own. FALSE when the
// window has not been created or there is no such table.
BOOL AfxLoadAccelerators(CWnd* window, UINT resourceId);
