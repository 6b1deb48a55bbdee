#include "platform/classlib/Brush.h"

#include "platform/classlib/qt/QtGdi.h"

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    Attach(new HBRUSH__{QBrush(ToQColor(color))});
    return TRUE;
}
