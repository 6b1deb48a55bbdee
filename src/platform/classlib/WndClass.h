#pragma once

#include "platform/classlib/WinDef.h"

// The window classes of the program. A class decides only how a plain window looks before its
// object paints: with no background brush it never erases its background.

// Registers the class under its name (copied). FALSE when a class of that name exists.
BOOL RegisterClass(const WNDCLASSW* windowClass);
// Fills *windowClass (when not null) with the registered class of that name; FALSE when there is none.
BOOL GetClassInfo(void* instance, const WCHAR* className, WNDCLASSW* windowClass);
// A class with these properties, registered on first use; the name is owned by the class library.
const WCHAR* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                 HICON icon = nullptr);
