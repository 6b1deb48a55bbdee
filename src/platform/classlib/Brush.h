#pragma once

#include "platform/classlib/GdiObject.h"

// A brush: how areas are filled. Owns its handle.
class CBrush : public CGdiObject<HBRUSH> {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }

    BOOL CreateSolidBrush(COLORREF color);

private:
    friend class CDC; // makes the halftone brush
};
