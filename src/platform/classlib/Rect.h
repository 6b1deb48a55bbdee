#pragma once

#include "platform/classlib/WinDef.h"

// A RECT with the usual measurements; right and bottom stay exclusive.
class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    CRect(const RECT& rect) : RECT(rect) {}

    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    // True when the point lies inside: left and top inclusive, right and bottom exclusive.
    bool PtInRect(POINT point) const
    {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    bool operator==(const CRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};
