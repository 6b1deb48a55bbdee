#include "platform/classlib/GdiObject.h"

#include <QApplication>

#include "platform/classlib/QtGdi.h"
#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/QtResources.h"

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    DeleteObject();
    QPen pen(ToQColor(color));
    pen.setWidth(width < 1 ? 1 : width);
    if (style == PS_NULL)
        pen.setStyle(Qt::NoPen);
    m_hPen = new HPEN__{pen};
    return TRUE;
}

BOOL CPen::DeleteObject()
{
    if (!m_hPen)
        return FALSE;
    delete m_hPen;
    m_hPen = nullptr;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    DeleteObject();
    m_hBrush = new HBRUSH__{QBrush(ToQColor(color))};
    m_bStock = false;
    return TRUE;
}

BOOL CBrush::DeleteObject()
{
    if (!m_hBrush)
        return FALSE;
    if (!m_bStock)
        delete m_hBrush;
    m_hBrush = nullptr;
    m_bStock = false;
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    DeleteObject();
    QImage image = LoadResourceBitmap(id);
    if (image.isNull())
        return FALSE;
    m_hBitmap = new HBITMAP__{image};
    return TRUE;
}

BOOL CBitmap::DeleteObject()
{
    if (!m_hBitmap)
        return FALSE;
    delete m_hBitmap;
    m_hBitmap = nullptr;
    return TRUE;
}

SIZE CBitmap::GetBitmapDimension() const
{
    if (!m_hBitmap)
        return SIZE{0, 0};
    return SIZE{m_hBitmap->image.width(), m_hBitmap->image.height()};
}

HFONT SystemFontHandle()
{
    // Kept for the whole run: Qt's fonts must not be destroyed after the application object.
    static HFONT__* systemFont = new HFONT__{QApplication::font()};
    return systemFont;
}

HPEN StockPen(int index)
{
    static HPEN__ black{QPen(Qt::black, 1)};
    static HPEN__ white{QPen(Qt::white, 1)};
    static HPEN__ none{QPen(Qt::NoPen)};
    switch (index) {
    case WHITE_PEN:
        return &white;
    case NULL_PEN:
        return &none;
    default:
        return &black;
    }
}

HBRUSH StockBrush(int index)
{
    static HBRUSH__ white{QBrush(Qt::white)};
    static HBRUSH__ black{QBrush(Qt::black)};
    static HBRUSH__ none{QBrush(Qt::NoBrush)};
    switch (index) {
    case BLACK_BRUSH:
        return &black;
    case NULL_BRUSH:
        return &none;
    default:
        return &white;
    }
}

void* GetStockObject(int index)
{
    switch (index) {
    case WHITE_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
        return StockBrush(index);
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
        return StockPen(index);
    case SYSTEM_FONT:
        return SystemFontHandle();
    default:
        return nullptr;
    }
}
