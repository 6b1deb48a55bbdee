/*
 * Paints a list whose cell texts are not stored but asked of the parent window, one notification
 * per cell, and keeps repeated painting cheap. CellText is the one way to a text, for PaintRows as
 * for ShowCellTip. PaintRows collects plain ASCII texts as glyphs with PlaceGlyphs and leaves the
 * rest to DrawText. The glyph tables belong to one font: a font change marks them stale and the
 * next paint measures again. The scroll bar likewise skips repaints that would look the same.
 */
#include "platform/classlib/qt/OwnerDataListWidget.h"

#include <QGlyphRun>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <QToolTip>

#include "platform/classlib/Messages.h"

// What a value change can alter in the picture: the slider's rectangle, and whether the value
// stands at either end. In a long list many values share one look: with 1,000,000 rows over 200
// pixels of travel, about 5,000 rows pass before the slider moves a pixel.
RowScrollBar::Look RowScrollBar::CurrentLook() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return Look{style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
}

void RowScrollBar::sliderChange(SliderChange change)
{
    // Only value changes may be skipped, and only once m_shown holds a painted look. Other
    // changes, such as a new range, and changes while the slider is held go on to Qt.
    if (change == SliderValueChange && m_bShown && !isSliderDown() && CurrentLook() == m_shown)
        return;
    QScrollBar::sliderChange(change);
}

void RowScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    // Recorded after the painting, so that sliderChange compares with what is on the screen and
    // not with a look that was merely requested.
    m_shown = CurrentLook();
    m_bShown = true;
}

// Fills buffer, which must hold kCellTextCapacity characters, and returns the text's length
// without the terminating zero. A row or column out of range gives an empty text without asking
// the parent.
int OwnerDataModel::CellText(int row, int column, WCHAR* buffer) const
{
    // The parent may write nothing; the cell then counts as empty instead of showing what the
    // buffer held before.
    buffer[0] = 0;
    if (row < 0 || row >= m_nItems || column < 0 || column >= columnCount())
        return 0;
    NMLVDISPINFOW info{};
    info.hdr.code = LVN_GETDISPINFOW;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row;
    info.item.iSubItem = column;
    info.item.pszText = buffer;
    info.item.cchTextMax = kCellTextCapacity;
    NotifyParent(m_host, info.hdr);
    // Whatever the owner wrote, the text ends within the buffer.
    buffer[kCellTextCapacity - 1] = 0;
    int length = 0;
    while (buffer[length] != 0)
        ++length;
    return length;
}

namespace {

// The characters of a cell's tip, the terminating zero included.
constexpr int kCellTipCapacity = 1024;
// The room a cell's text leaves on each side, as the rows are painted.
constexpr int kCellTextMargin = 3;

} // namespace

bool OwnerDataListWidget::viewportEvent(QEvent* event)
{
    // Tip requests end here, even when no tip results, so the base class doesn't handle them as
    // well.
    if (event->type() != QEvent::ToolTip)
        return HostWidget<QAbstractItemView>::viewportEvent(event);
    ShowCellTip(*static_cast<QHelpEvent*>(event));
    return true;
}

void OwnerDataListWidget::ShowCellTip(const QHelpEvent& event)
{
    const QModelIndex index = indexAt(event.pos());
    const QRect cell = visualRect(index);
    // Only the visible part of the cell counts. It is also the area given to QToolTip, which hides
    // the tip when the pointer leaves it.
    const QRect shown = cell & viewport()->rect();
    if (!index.isValid() || shown.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    WCHAR tip[kCellTipCapacity] = {};
    WCHAR text[kCellTextCapacity];
    const int length = m_model.CellText(index.row(), index.column(), text);
    // A text the column cuts is the tip unless the owner has a better one.
    const QString cellText = QString::fromUtf16(text, length);
    // The margins are taken off both sides: a cell 100 pixels wide has room for 94, so a text of
    // 95 is cut and becomes the tip. The copy includes the terminating zero.
    if (QFontMetrics(font()).horizontalAdvance(cellText) > cell.width() - 2 * kCellTextMargin)
        std::copy(text, text + length + 1, tip);
    NMLVGETINFOTIPW info{};
    info.hdr.code = LVN_GETINFOTIPW;
    info.pszText = tip;
    info.cchTextMax = kCellTipCapacity;
    info.iItem = index.row();
    info.iSubItem = index.column();
    // The parent finds the proposed tip in the buffer and may keep, replace or empty it; an empty
    // result hides the tip.
    NotifyParent(*this, info.hdr);
    tip[kCellTipCapacity - 1] = 0;
    const QString shownTip = QString::fromUtf16(tip);
    if (shownTip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event.globalPos(), shownTip, viewport(), shown);
}

void OwnerDataListWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    HostWidget<QAbstractItemView>::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    NMITEMACTIVATE tap{};
    tap.hdr.code = NM_DBLCLK;
    // A double tap beside the rows is reported too, with row -1 and column 0, so the parent must
    // check iItem before using it.
    tap.iItem = index.isValid() ? index.row() : -1;
    tap.iSubItem = index.isValid() ? index.column() : 0;
    tap.ptAction = POINT{point.x(), point.y()};
    NotifyParent(*this, tap.hdr);
}

void OwnerDataListWidget::changeEvent(QEvent* event)
{
    HostWidget<QAbstractItemView>::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The tables are only marked stale here and measured again by the next PaintRows; the row
        // height is fitted at once.
        m_bGlyphsMeasured = false;
        FitRowHeight();
    }
}

void OwnerDataListWidget::MeasureGlyphs()
{
    // Set before the early returns, so a font that can't be measured isn't tried again at each
    // paint. Its advances stay -1, which makes PlaceGlyphs decline and sends the texts through
    // DrawText.
    m_bGlyphsMeasured = true;
    const QFontMetrics metrics(font());
    m_nAscent = metrics.ascent();
    m_nLineHeight = metrics.height();
    m_rawFont = QRawFont::fromFont(font());
    std::fill(std::begin(m_advances), std::end(m_advances), -1);
    m_nEllipsisAdvance = -1;
    if (!m_rawFont.isValid())
        return;
    QString characters;
    for (char16_t c = 32; c < 127; ++c)
        characters.append(QChar(c));
    const QList<quint32> glyphs = m_rawFont.glyphIndexesForString(characters);
    // The loop below finds a character's glyph by position, 'A' (65) at 33, which holds only with
    // exactly one glyph per character.
    if (glyphs.size() != characters.size())
        return;
    for (char16_t c = 32; c < 127; ++c) {
        const quint32 glyph = glyphs[c - 32];
        // Glyph 0 is the font's "missing" box; such a character goes through font fallback.
        if (glyph == 0 && c != u' ')
            continue;
        m_glyphs[c] = glyph;
        m_advances[c] = metrics.horizontalAdvance(QChar(c));
    }
    const QChar ellipsis(0x2026);
    // Without a usable ellipsis glyph the advance stays -1, and PlaceGlyphs then declines texts
    // that are too wide.
    if (m_rawFont.supportsCharacter(ellipsis)) {
        const QList<quint32> ellipsisGlyph = m_rawFont.glyphIndexesForString(QString(ellipsis));
        if (ellipsisGlyph.size() == 1 && ellipsisGlyph[0] != 0) {
            m_ellipsisGlyph = ellipsisGlyph[0];
            m_nEllipsisAdvance = metrics.horizontalAdvance(ellipsis);
        }
    }
}

// Paints rows first to last, with first at the top of the viewport. When last is first - 1 there
// are no rows and the whole area gets the base colour.
void OwnerDataListWidget::PaintRows(const QRect& area, int first, int last)
{
    QPainter painter(viewport());
    painter.setClipRect(area);
    // Each row fills its own line: a fill as tall as the whole screen would be handed to Qt's
    // thread pool, which costs more than it saves at this size.
    const int rowsBottom = (last - first + 1) * m_nRowHeight;
    // QRect's bottom is inclusive, hence the + 1. Five rows of 20 pixels end at 100; with an area
    // bottom of 149, the 50 pixels from 100 on are filled.
    if (rowsBottom < area.bottom() + 1)
        painter.fillRect(QRect(area.left(), rowsBottom, area.width(), area.bottom() + 1 - rowsBottom),
                         palette().base());
    if (!m_bGlyphsMeasured)
        MeasureGlyphs();
    const int columns = m_model.columnCount();
    std::vector<Qt::Alignment> alignments(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column)
        alignments[static_cast<std::size_t>(column)] =
            m_model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
    // Index 0 collects the glyphs of unselected rows, 1 those of selected ones. Both must start
    // empty, or the texts of the previous paint would be drawn again.
    for (int kind = 0; kind < 2; ++kind) {
        m_runGlyphs[kind].resize(0);
        m_runPositions[kind].resize(0);
    }
    const QColor textColor = palette().text().color();
    const QColor selectedColor = palette().highlightedText().color();
    WCHAR text[kCellTextCapacity];
    for (int row = first; row <= last; ++row) {
        const int top = (row - first) * m_nRowHeight;
        const QRect line(0, top, viewport()->width(), m_nRowHeight);
        if (!line.intersects(area))
            continue;
        const bool selected = selectionModel() && selectionModel()->isRowSelected(row, QModelIndex());
        painter.fillRect(line & area, selected ? palette().highlight() : palette().base());
        const int kind = selected ? 1 : 0;
        for (int column = 0; column < columns; ++column) {
            const QRect cell(m_pHeader->sectionViewportPosition(column), top, m_pHeader->sectionSize(column),
                             m_nRowHeight);
            // The two margins of 3 pixels leave no room for text in a cell of 6 or less, so the
            // parent isn't asked for it.
            if (!cell.intersects(area) || cell.width() <= 6)
                continue;
            const QRect textArea = cell.adjusted(3, 0, -3, 0);
            const int length = m_model.CellText(row, column, text);
            if (length == 0)
                continue;
            // A cell is one line: tabs, line ends and other control characters show as spaces
            // rather than moving the rest of the text out of the cell.
            for (int i = 0; i < length; ++i)
                if (text[i] < u' ')
                    text[i] = u' ';
            const Qt::Alignment alignment = alignments[static_cast<std::size_t>(column)];
            if (!PlaceGlyphs(text, length, textArea, alignment, m_runGlyphs[kind], m_runPositions[kind])) {
                painter.setPen(selected ? selectedColor : textColor);
                DrawText(painter, textArea, alignment, QString::fromUtf16(text, length));
            }
        }
    }
    // The placed texts of all rows go to the paint engine in one run per colour.
    for (int kind = 0; kind < 2; ++kind) {
        if (m_runGlyphs[kind].isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(m_rawFont);
        run.setGlyphIndexes(m_runGlyphs[kind]);
        run.setPositions(m_runPositions[kind]);
        painter.setPen(kind == 1 ? selectedColor : textColor);
        // The origin is (0, 0) because the positions are already viewport coordinates. Drawing
        // after the row loop keeps the row fills from covering the text.
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    // The keyboard's row, while the list has the keyboard.
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    if (hasFocus() && current >= first && current <= last) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = QRect(0, (current - first) * m_nRowHeight, viewport()->width(), m_nRowHeight);
        focus.backgroundColor = palette().highlight().color();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

// Appends the glyphs of one text at their baseline positions. False means that nothing was
// appended and the caller must draw the text itself; true means the text is dealt with, even if
// nothing of it fits.
bool OwnerDataListWidget::PlaceGlyphs(const WCHAR* text, int length, const QRect& area, Qt::Alignment alignment,
                                      QList<quint32>& glyphs, QList<QPointF>& positions)
{
    int width = 0;
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (c >= 128 || m_advances[c] < 0)
            return false;
        width += m_advances[c];
    }
    int shown = length;
    bool cut = false;
    if (width > area.width()) {
        // As much of the text as fits before an ellipsis.
        if (m_nEllipsisAdvance < 0)
            return false;
        cut = true;
        // Drops characters from the end until the ellipsis fits: ten characters of 8 pixels in 60,
        // with an ellipsis of 8, shrink to six, 48 + 8 = 56.
        while (shown > 0 && width + m_nEllipsisAdvance > area.width())
            width -= m_advances[text[--shown]];
        width += m_nEllipsisAdvance;
        if (width > area.width())
            return true; // not even the ellipsis fits: nothing is drawn
    }
    int x = area.left();
    if (alignment & Qt::AlignRight)
        x = area.right() + 1 - width;
    else if (alignment & Qt::AlignHCenter)
        x = area.left() + (area.width() - width) / 2;
    // Centres the line in the row, then goes down to the baseline: top 40, height 20, line height
    // 16 and ascent 12 give 40 + 2 + 12 = 54.
    const qreal baseline = area.top() + (area.height() - m_nLineHeight) / 2 + m_nAscent;
    for (int i = 0; i < shown; ++i) {
        // A space leaves no mark; it only moves on.
        if (text[i] != u' ') {
            glyphs.append(m_glyphs[text[i]]);
            positions.append(QPointF(x, baseline));
        }
        x += m_advances[text[i]];
    }
    if (cut) {
        glyphs.append(m_ellipsisGlyph);
        positions.append(QPointF(x, baseline));
    }
    return true;
}

// The slower path for texts PlaceGlyphs declines, such as non-ASCII ones: Qt lays out each text
// and finds substitute fonts for missing characters.
void OwnerDataListWidget::DrawText(QPainter& painter, const QRect& area, Qt::Alignment alignment, const QString& value)
{
    const QFontMetrics metrics(font());
    painter.drawText(area, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine),
                     metrics.elidedText(value, Qt::ElideRight, area.width()));
}
