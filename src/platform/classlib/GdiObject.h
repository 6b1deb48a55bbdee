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

// A bitmap loaded from the program's resources. Owns its handle.
class CBitmap {
public:
    CBitmap() = default;
    ~CBitmap() { DeleteObject(); }
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Loads bitmap resource id; FALSE when there is none.
    BOOL LoadBitmap(UINT id);
    BOOL DeleteObject();
    // Width and height in pixels; 0, 0 without a bitmap.
    SIZE GetBitmapDimension() const;
    HBITMAP GetSafeHandle() const { return m_hBitmap; }
    operator HBITMAP() const { return m_hBitmap; }

private:
    HBITMAP m_hBitmap = nullptr; // owned
};

// A stock object: WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, WHITE_PEN, NULL_PEN, SYSTEM_FONT.
// Owned by the class library; never deleted.
void* GetStockObject(int index);
