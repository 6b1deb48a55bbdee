#pragma once

#include "platform/classlib/GdiObject.h"

// A bitmap loaded from the program's resources. Owns its handle.
class CBitmap : public CGdiObject<HBITMAP> {
public:
    // Loads bitmap resource id; FALSE when there is none.
    BOOL LoadBitmap(UINT id);
};
