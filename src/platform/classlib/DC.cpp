/*
 * Draws text, lines, rectangles, pattern blocks and bitmaps through a QPainter, using the pen,
 * brush, font, text colour and position kept in CDC::State. SetPainter supplies the painter;
 * selections and moves may come before it, because they only change the state. Each drawing method
 * reads the state when called and wraps its painter changes in save and restore, so no clip, pen
 * or composition mode leaks into the next call. Without a painter nothing is drawn, yet text can
 * still be measured.
 */
#include "platform/classlib/DC.h"

#include <algorithm>
#include <cstdlib>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "platform/classlib/Font.h"
#include "platform/classlib/Brush.h"
#include "platform/classlib/Pen.h"
#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtHost.h"

// The handles are borrowed: the context never deletes them, so a selected object has to outlive
// its selection.
struct CDC::State {
    QPainter* painter = nullptr;
    bool owned = false;
    HFONT font = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    QPoint position{0, 0};
};

namespace {

// A negative count reads up to the terminating zero; any other count takes that many 16-bit units,
// so the text then needs no terminator. Null text gives an empty string.
QString TextOf(const WCHAR* text, int count)
{
    if (!text)
        return QString();
    if (count < 0)
        return QString::fromUtf16(text);
    return QString::fromUtf16(text, count);
}

// DT_CENTER wins when DT_RIGHT is set too. Vertical alignment counts only with DT_SINGLELINE;
// other text wraps at the rectangle's width and starts at its top.
int AlignmentOf(UINT format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop | Qt::TextWordWrap;
    }
    return flags;
}

} // namespace

CDC::CDC() : m_pState(std::make_unique<State>())
{
    m_pState->font = SystemFontHandle();
    m_pState->pen = StockPen(BLACK_PEN);
    m_pState->brush = StockBrush(WHITE_BRUSH);
}

CDC::~CDC()
{
    SetPainter(nullptr, false);
}

// An owned painter is ended and deleted before the new one is stored, so the painter passed in
// must not be the owned one already held. The destructor passes null to release the last one.
void CDC::SetPainter(QPainter* painter, bool owned)
{
    if (m_pState->owned && m_pState->painter) {
        m_pState->painter->end();
        delete m_pState->painter;
    }
    m_pState->painter = painter;
    m_pState->owned = owned;
}

QPainter* CDC::Painter() const
{
    return m_pState->painter;
}

// Null selects the default again, as in the pen and brush versions, because the drawing methods
// dereference the selected handles without a check.
HFONT CDC::SelectObject(HFONT font)
{
    HFONT previous = m_pState->font;
    m_pState->font = font ? font : SystemFontHandle();
    return previous;
}

HPEN CDC::SelectObject(HPEN pen)
{
    HPEN previous = m_pState->pen;
    m_pState->pen = pen ? pen : StockPen(BLACK_PEN);
    return previous;
}

HBRUSH CDC::SelectObject(HBRUSH brush)
{
    HBRUSH previous = m_pState->brush;
    m_pState->brush = brush ? brush : StockBrush(WHITE_BRUSH);
    return previous;
}

HFONT CDC::SelectObject(CFont* font)
{
    return SelectObject(font ? font->GetSafeHandle() : HFONT(nullptr));
}

HPEN CDC::SelectObject(CPen* pen)
{
    return SelectObject(pen ? pen->GetSafeHandle() : HPEN(nullptr));
}

HBRUSH CDC::SelectObject(CBrush* brush)
{
    return SelectObject(brush ? brush->GetSafeHandle() : HBRUSH(nullptr));
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF previous = m_pState->textColor;
    m_pState->textColor = color;
    return previous;
}

int CDC::DrawText(const WCHAR* text, int count, RECT* rect, UINT format)
{
    // The extent is computed before the painter is looked at, so DT_CALCRECT works on a context
    // that has none. It moves only right and bottom; left and top stay as given, even for centred
    // text.
    if (!rect)
        return 0;
    const QString string = TextOf(text, count);
    const QFontMetrics metrics(m_pState->font->font);
    const QRect area(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    const int flags = AlignmentOf(format);
    const QRect extent = metrics.boundingRect(area, flags, string);
    if (format & DT_CALCRECT) {
        rect->right = rect->left + extent.width();
        rect->bottom = rect->top + extent.height();
        return extent.height();
    }
    QPainter* painter = m_pState->painter;
    if (!painter)
        return extent.height();
    painter->save();
    // Intersecting keeps a clip the painter already has; replacing it would let text spill outside
    // that area.
    if (!(format & DT_NOCLIP))
        painter->setClipRect(area, Qt::IntersectClip);
    painter->setFont(m_pState->font->font);
    painter->fillRect(extent, Qt::white); // text draws on an opaque white background
    painter->setPen(ToQColor(m_pState->textColor));
    painter->drawText(area, flags, string);
    painter->restore();
    return extent.height();
}

POINT CDC::MoveTo(int x, int y)
{
    const POINT previous{m_pState->position.x(), m_pState->position.y()};
    m_pState->position = QPoint(x, y);
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    const QPoint from = m_pState->position;
    // The position moves even when there is no painter and FALSE is returned.
    m_pState->position = QPoint(x, y);
    QPainter* painter = m_pState->painter;
    if (!painter)
        return FALSE;
    // An empty line has no pixel to draw, and would make steps zero in the division below.
    if (from == QPoint(x, y))
        return TRUE;
    // The end point is not part of the line: step back one pixel toward the start.
    const int dx = x - from.x();
    // The longer axis gives the number of pixel steps. From 0, 0 to 10, 5 there are 10, so the
    // last pixel is 10 * 9 / 10 = 9 and 5 * 9 / 10 = 4. With a single step, last equals from and
    // one point is drawn.
    const int dy = y - from.y();
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const QPoint last(from.x() + dx * (steps - 1) / steps, from.y() + dy * (steps - 1) / steps);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(m_pState->pen->pen);
    painter->drawLine(from, last);
    painter->restore();
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    QPainter* painter = m_pState->painter;
    if (!painter || right <= left || bottom <= top)
        return FALSE;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (m_pState->brush->brush.style() != Qt::NoBrush)
        painter->fillRect(QRect(left, top, right - left, bottom - top), m_pState->brush->brush);
    if (m_pState->pen->pen.style() != Qt::NoPen) {
        painter->setPen(m_pState->pen->pen);
        painter->setBrush(Qt::NoBrush);
        // A one-pixel outline from drawRect reaches one pixel beyond the given width and height.
        // For left 0 and right 10 the fill covers columns 0 to 9, and a width of 9 puts the right
        // edge on column 9 as well.
        painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    }
    painter->restore();
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    QPainter* painter = m_pState->painter;
    if (!painter)
        return FALSE;
    const QRect block(x, y, width, height);
    painter->save();
    // The pattern is anchored to the painter's origin, not to the block, so overlapping or
    // repeated blocks line up and a second PATINVERT cancels the first.
    painter->setBrushOrigin(0, 0);
    switch (rop) {
    case PATCOPY: painter->fillRect(block, m_pState->brush->brush); break;
    case PATINVERT:
        painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter->fillRect(block, m_pState->brush->brush);
        break;
    case DSTINVERT:
        // This mode inverts the destination whatever the source colour, so black merely marks the
        // area.
        painter->setCompositionMode(QPainter::RasterOp_NotDestination);
        painter->fillRect(block, Qt::black);
        break;
    // An unsupported rop still has to undo the save above.
    default: painter->restore(); return FALSE;
    }
    painter->restore();
    return TRUE;
}

int CDC::GetDeviceCaps(int index) const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the answer is 96 for any index. Otherwise adding 0.5 rounds to the nearest
    // whole number, so 95.6 gives 96.
    if (!screen)
        return 96;
    switch (index) {
    case LOGPIXELSX: return static_cast<int>(screen->logicalDotsPerInchX() + 0.5);
    case LOGPIXELSY: return static_cast<int>(screen->logicalDotsPerInchY() + 0.5);
    default: return 0;
    }
}

CBrush* CDC::GetHalftoneBrush()
{
    // Alternating pixels: exclusive-or with it inverts every other pixel of the picture.
    static CBrush* halftone = [] {
        // Built on the first call and never deleted here; later calls return the same object, so
        // callers must not delete or change it.
        auto* brush = new CBrush;
        brush->Attach(new HBRUSH__{QBrush(Qt::white, Qt::Dense4Pattern)});
        return brush;
    }();
    return halftone;
}

BOOL TransparentImage(CDC& dc, int x, int y, int cx, int cy, HBITMAP source, int xSource, int ySource, int cxSource,
                      int cySource, COLORREF transparent)
{
    QPainter* painter = dc.Painter();
    if (!painter || !source)
        return FALSE;
    // The transparent colour is removed before drawImage fits the part to cx by cy, so it is
    // matched against the bitmap's own pixels, not scaled ones.
    const Picture part = source->picture.Copy(xSource, ySource, cxSource, cySource).WithoutColour(transparent);
    painter->drawImage(QRect(x, y, cx, cy), part.ForDevice(painter->device()));
    return TRUE;
}
