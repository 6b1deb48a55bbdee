#pragma once

#include "platform/classlib/WinDef.h"

// A POINT that can be built in one expression.
class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(LONG px, LONG py) : POINT{px, py} {}
    CPoint(const POINT& point) : POINT(point) {}
    // The point a mouse message packs into its lParam.
    explicit CPoint(LPARAM packed) : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}
};
