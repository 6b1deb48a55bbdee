/*
 * Builds a Qt pen from style, width and colour and attaches it as the handle.
 */
#include "platform/classlib/Pen.h"

#include "platform/classlib/qt/QtGdi.h"

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    QPen pen(ToQColor(color));
    pen.setWidth(width < 1 ? 1 : width);
    if (style == PS_NULL)
        pen.setStyle(Qt::NoPen);
    Attach(new HPEN__{pen});
    return TRUE;
}
