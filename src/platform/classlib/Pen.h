#pragma once

#include "platform/classlib/Styles.h"
#include "platform/classlib/WinDef.h"

// A pen: how lines and outlines are drawn. Owns its handle.
class CPen {
public:
    CPen() = default;
    // style PS_SOLID or PS_NULL; width in pixels (0 counts as 1).
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    ~CPen() { DeleteObject(); }
    CPen(const CPen&) = delete;
    CPen& operator=(const CPen&) = delete;

    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL DeleteObject();
    HPEN GetSafeHandle() const { return m_hPen; }
    operator HPEN() const { return m_hPen; }

private:
    HPEN m_hPen = nullptr; // owned
};
