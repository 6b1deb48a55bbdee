#pragma once

#include "platform/classlib/GdiObject.h"

// A pen: how lines and outlines are drawn. Owns its handle.
class CPen : public CGdiObject<HPEN> {
public:
    CPen() = default;
    // style PS_SOLID or PS_NULL; width in pixels (0 counts as 1).
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

    BOOL CreatePen(int style, int width, COLORREF color);
};
