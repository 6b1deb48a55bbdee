#pragma once

#include "platform/classlib/Styles.h"
#include "platform/classlib/WinDef.h"

// A brush: how areas are filled. Owns its handle unless it is a stock brush.
class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    ~CBrush() { DeleteObject(); }
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;

    BOOL CreateSolidBrush(COLORREF color);
    BOOL DeleteObject();
    HBRUSH GetSafeHandle() const { return m_hBrush; }
    operator HBRUSH() const { return m_hBrush; }

private:
    friend class CDC;
    HBRUSH m_hBrush = nullptr; // owned, unless m_bStock
    bool m_bStock = false;
};
