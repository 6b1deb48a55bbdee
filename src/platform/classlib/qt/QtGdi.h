#pragma once

// Inside the class library only: what the drawing handles hold.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>

#include "platform/classlib/Styles.h"
#include "platform/classlib/WinDef.h"

struct HFONT__ {
    QFont font;
};
struct HPEN__ {
    QPen pen; // Qt::NoPen for a null pen
};
struct HBRUSH__ {
    QBrush brush; // Qt::NoBrush for a null brush
};
struct HBITMAP__ {
    QImage image;
};
struct HICON__ {
    QImage image;
};

inline QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// The font that windows use before any WM_SETFONT.
HFONT SystemFontHandle();
// The stock pens, brushes and fonts (owned by the class library).
HPEN StockPen(int index);
HBRUSH StockBrush(int index);
