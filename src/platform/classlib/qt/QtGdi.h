#pragma once

// Inside the class library only: what the drawing handles hold.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QIcon>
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
class QPaintDevice;

// A picture at its own size and, where our sources draw one, at twice that size for screens of twice
// the density (null otherwise). Sizes and places are always given in pixels of the own-size form.
struct Picture {
    QImage image;
    QImage image2x;

    // The part at x, y, cx by cy of both forms.
    Picture Copy(int x, int y, int cx, int cy) const;
    // Both forms with the pixels of the colour made transparent.
    Picture WithoutColour(COLORREF transparent) const;
    // Each form as a pixmap, for Qt to pick the one the screen needs.
    QIcon Icon() const;
    // The form to draw on device, its pixel ratio set: the larger one on a denser device.
    QImage ForDevice(const QPaintDevice* device) const;
};

struct HBITMAP__ {
    Picture picture;
};
struct HICON__ {
    Picture picture;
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
