/*
 * Builds a pen from style, width and colour, freeing the earlier one first; any style other than
 * PS_NULL gives a solid line.
 */
#include "platform/classlib/Pen.h"

#include "platform/classlib/qt/QtGdi.h"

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
