#pragma once

// Inside the class library only: the report list in owner-data mode.

#include <algorithm>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QScrollBar>

#include "platform/controls/ListViewNotify.h"
#include "platform/classlib/qt/ColumnsModel.h"

class OwnerDataListWidget;
// Tells assistive technology that the keyboard is on row's cells now (when it listens).
void NotifyAccessibleCurrentCell(OwnerDataListWidget* grid, int row);
// GetNextItem of an owner-data list: its current row when flags ask for LVNI_FOCUSED and it lies
// after item; otherwise -1.
int OwnerDataFocusedItem(const OwnerDataListWidget& list, int item, UINT flags);

// The columns of a list in owner-data mode; it holds no rows. Every cell's text is asked of the
// list's owner with LVN_GETDISPINFOW when it is drawn.
class OwnerDataModel : public ColumnsModel {
public:
    explicit OwnerDataModel(HostBase& host) : m_host(host) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_nItems; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        if (role == Qt::DisplayRole)
            return CellText(index.row(), index.column());
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Alignment(index.column()) | Qt::AlignVCenter);
        return QVariant();
    }

    void SetItemCount(int count)
    {
        beginResetModel();
        m_nItems = count < 0 ? 0 : count;
        endResetModel();
    }
    // A new count as rows added or taken away at the end, so that the current cell, the selection
    // and where the rows are scrolled to stay.
    void ChangeItemCount(int count)
    {
        count = count < 0 ? 0 : count;
        if (count > m_nItems) {
            beginInsertRows(QModelIndex(), m_nItems, count - 1);
            m_nItems = count;
            endInsertRows();
        } else if (count < m_nItems) {
            beginRemoveRows(QModelIndex(), count, m_nItems - 1);
            m_nItems = count;
            endRemoveRows();
        }
    }
    // The owner's text of a cell, asked for now.
    QString CellText(int row, int column) const
    {
        WCHAR buffer[kCellTextCapacity];
        const int length = CellText(row, column, buffer);
        return QString::fromUtf16(buffer, length);
    }
    // The same into buffer (kCellTextCapacity characters); returns the characters before the zero.
    int CellText(int row, int column, WCHAR* buffer) const;

private:
    HostBase& m_host;
    int m_nItems = 0;
};

// The grid's vertical scroll bar. Over a million rows its thumb moves a pixel only every few hundred
// rows, so a new value repaints the bar only when the thumb or an arrow's state would look different.
class RowScrollBar : public QScrollBar {
public:
    explicit RowScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QRect thumb;
        bool atMinimum;
        bool atMaximum;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;

    Look m_shown{}; // as last painted
    bool m_bShown = false;
};

// A report list in owner-data mode. It keeps nothing per row (Qt's table and tree views keep a
// record per row, megabytes for a million rows): rows are all of one height, the vertical scroll
// bar counts rows, and the view paints the rows on the screen itself. Before it paints, it tells its
// owner which rows it is about to draw (LVN_ODCACHEHINT).
class OwnerDataListWidget : public HostWidget<QAbstractItemView> {
public:
    OwnerDataListWidget(DWORD style, QWidget* parent) : HostWidget<QAbstractItemView>(parent), m_model(*this)
    {
        setModel(&m_model);
        setVerticalScrollBar(new RowScrollBar(this));
        m_pHeader = new HeaderWidget(this);
        m_pHeader->setModel(&m_model);
        SetUpReportList(this, m_pHeader, style);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        QObject::connect(m_pHeader, &QHeaderView::sectionResized, this, [this] { Relayout(); });
        QObject::connect(m_pHeader, &QHeaderView::sectionCountChanged, this, [this] { Relayout(); });
        // A new count (the rows counted at last) keeps the current row; the first count makes the
        // top row current, so the keyboard starts there and the row shows where it is.
        QObject::connect(&m_model, &QAbstractItemModel::modelAboutToBeReset, this,
                         [this] { m_nCurrentRow = currentIndex().isValid() ? currentIndex().row() : 0; });
        QObject::connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
            Relayout();
            KeepCurrentRow();
        });
        QObject::connect(&m_model, &QAbstractItemModel::rowsInserted, this, [this] { Relayout(); });
        QObject::connect(&m_model, &QAbstractItemModel::rowsRemoved, this, [this] { Relayout(); });
        // The rows' paint covers every pixel, so Qt need not clear the viewport first.
        viewport()->setAutoFillBackground(false);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        FitRowHeight();
    }

    QWidget* ClientWidget() override { return viewport(); }

    // The first row shown at the top, and how many rows fit wholly.
    int TopIndex() const { return verticalScrollBar()->value(); }
    int CountPerPage() const { return m_nRowHeight > 0 ? viewport()->height() / m_nRowHeight : 0; }

    QModelIndex indexAt(const QPoint& point) const override
    {
        if (point.y() < 0 || m_nRowHeight <= 0)
            return QModelIndex();
        const long long row = TopIndex() + point.y() / m_nRowHeight;
        const int column = m_pHeader->logicalIndexAt(point.x());
        if (row >= m_model.rowCount() || column < 0)
            return QModelIndex();
        return m_model.index(static_cast<int>(row), column);
    }
    QRect visualRect(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return QRect();
        const long long top = (static_cast<long long>(index.row()) - TopIndex()) * m_nRowHeight;
        if (top < -m_nRowHeight || top > viewport()->height())
            return QRect();
        return QRect(m_pHeader->sectionViewportPosition(index.column()), static_cast<int>(top),
                     m_pHeader->sectionSize(index.column()), m_nRowHeight);
    }
    void scrollTo(const QModelIndex& index, ScrollHint) override
    {
        if (!index.isValid())
            return;
        const int page = std::max(1, CountPerPage());
        if (index.row() < TopIndex())
            verticalScrollBar()->setValue(index.row());
        else if (index.row() >= TopIndex() + page)
            verticalScrollBar()->setValue(index.row() - page + 1);
    }

protected:
    int horizontalOffset() const override { return horizontalScrollBar()->value(); }
    int verticalOffset() const override { return TopIndex() * m_nRowHeight; }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override
    {
        const int rows = m_model.rowCount();
        if (rows == 0 || m_model.columnCount() == 0)
            return QModelIndex();
        const int current = currentIndex().isValid() ? currentIndex().row() : -1;
        const int page = std::max(1, CountPerPage());
        int row = current;
        switch (action) {
        case MoveUp:
        case MovePrevious: row = current - 1; break;
        case MoveDown:
        case MoveNext: row = current + 1; break;
        // A page moves the rows by a whole screen and the current row with them, as far as the
        // ends allow.
        case MovePageUp:
            row = current - page;
            verticalScrollBar()->setValue(TopIndex() - page);
            break;
        case MovePageDown:
            row = current + page;
            verticalScrollBar()->setValue(TopIndex() + page);
            break;
        // Home and End scroll to their end even when the row there is already the current one
        // (the view then moves nothing by itself), for instance after the thumb was dragged away.
        case MoveHome:
            row = 0;
            verticalScrollBar()->setValue(verticalScrollBar()->minimum());
            break;
        case MoveEnd:
            row = rows - 1;
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
            break;
        // Left and Right scroll the columns; the current row stays.
        case MoveLeft:
        case MoveRight:
            horizontalScrollBar()->triggerAction(action == MoveLeft ? QAbstractSlider::SliderSingleStepSub
                                                                    : QAbstractSlider::SliderSingleStepAdd);
            return currentIndex();
        default: break;
        }
        return m_model.index(std::clamp(row, 0, rows - 1), 0);
    }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override
    {
        const int rows = m_model.rowCount();
        if (rows == 0 || m_model.columnCount() == 0 || m_nRowHeight <= 0)
            return;
        const QRect area = rect.normalized();
        const int first = std::clamp(TopIndex() + std::max(0, area.top()) / m_nRowHeight, 0, rows - 1);
        const int last = std::clamp(TopIndex() + std::max(0, area.bottom()) / m_nRowHeight, 0, rows - 1);
        selectionModel()->select(
            QItemSelection(m_model.index(first, 0), m_model.index(last, m_model.columnCount() - 1)),
            flags | QItemSelectionModel::Rows);
    }
    QRegion visualRegionForSelection(const QItemSelection&) const override { return QRegion(viewport()->rect()); }

    void updateGeometries() override
    {
        const int headerHeight = m_pHeader->isHidden() ? 0 : m_pHeader->sizeHint().height();
        setViewportMargins(0, headerHeight, 0, 0);
        const QRect area = viewport()->geometry();
        m_pHeader->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
        const int rows = m_model.rowCount();
        const int page = std::max(1, CountPerPage());
        verticalScrollBar()->setRange(0, std::max(0, rows - page));
        verticalScrollBar()->setPageStep(page);
        verticalScrollBar()->setSingleStep(1);
        horizontalScrollBar()->setRange(0, std::max(0, m_pHeader->length() - area.width()));
        horizontalScrollBar()->setPageStep(std::max(1, area.width()));
        horizontalScrollBar()->setSingleStep(8);
        m_pHeader->setOffset(horizontalScrollBar()->value());
        HostWidget<QAbstractItemView>::updateGeometries();
    }
    // dy counts rows (the vertical bar counts rows), dx pixels.
    void scrollContentsBy(int dx, int dy) override
    {
        m_pHeader->setOffset(horizontalScrollBar()->value());
        // A line or a page moves the rows already drawn and paints only the rows it uncovers, so a
        // maximised grid does not draw its whole screen again at every step; a longer move (the
        // thumb dragged away) or a sideways one paints everything.
        const long long pixels = static_cast<long long>(dy) * m_nRowHeight;
        if (dx == 0 && dy != 0 && (pixels < 0 ? -pixels : pixels) < viewport()->height())
            viewport()->scroll(0, static_cast<int>(pixels));
        else
            viewport()->update();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        HostWidget<QAbstractItemView>::resizeEvent(event);
        updateGeometries();
    }

    void paintEvent(QPaintEvent* event) override
    {
        const int rows = m_model.rowCount();
        const int columns = m_model.columnCount();
        const int first = TopIndex();
        const int last = m_nRowHeight > 0
            ? static_cast<int>(std::min<long long>(
                  rows - 1, static_cast<long long>(first) + (viewport()->height() - 1) / m_nRowHeight))
            : -1;
        // Every row on the screen is announced, not only the ones this paint reaches, so the owner
        // keeps them all at hand; then their texts are asked for.
        if (rows > 0 && columns > 0 && last >= first) {
            NMLVCACHEHINT hint{};
            hint.hdr.code = LVN_ODCACHEHINT;
            hint.iFrom = first;
            hint.iTo = last;
            NotifyParent(*this, hint.hdr);
        }
        Dispatch(WM_PAINT, 0, 0, [&] { PaintRows(event->rect(), first, last); });
    }

    void changeEvent(QEvent* event) override;
    // The pointer resting on a cell asks the owner for its tip (LVN_GETINFOTIPW); nothing else
    // here costs while nothing is hovered.
    bool viewportEvent(QEvent* event) override;
    // A double tap on a cell tells the owner (NM_DBLCLK), after the cell became the current one.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        HostWidget<QAbstractItemView>::currentChanged(current, previous);
        NotifyAccessibleCurrentCell(this, current.row());
        NotifyCurrentRow(current.isValid() ? current.row() : -1, previous.isValid());
    }
    // The current row shows the focus: it is drawn again when the focus comes and goes.
    void focusInEvent(QFocusEvent* event) override
    {
        HostWidget<QAbstractItemView>::focusInEvent(event);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        HostWidget<QAbstractItemView>::focusOutEvent(event);
        viewport()->update();
    }

private:
    // Shows the tip of the cell under the pointer of event, or hides the tip when it has none.
    void ShowCellTip(const QHelpEvent& event);
    // Tells the owner the current row moved (LVN_ITEMCHANGED).
    void NotifyCurrentRow(int row, bool hadRow)
    {
        NMLISTVIEW change{};
        change.hdr.code = LVN_ITEMCHANGED;
        change.iItem = row;
        change.uNewState = row >= 0 ? LVIS_FOCUSED | LVIS_SELECTED : 0;
        change.uOldState = hadRow ? LVIS_FOCUSED | LVIS_SELECTED : 0;
        change.uChanged = LVIF_STATE;
        NotifyParent(*this, change.hdr);
    }
    // Rows first to last of the screen, those that meet area.
    void PaintRows(const QRect& area, int first, int last);
    // Puts the glyphs of a text of printable ASCII characters into run, placed in area as the column's
    // alignment asks, cut with an ellipsis when it is too wide. False for any other text (or a font
    // without those glyphs), which is then drawn through Qt's text layout.
    bool PlaceGlyphs(const WCHAR* text, int length, const QRect& area, Qt::Alignment alignment, QList<quint32>& glyphs,
                     QList<QPointF>& positions);
    // Draws one cell's text through Qt's text layout, cut with an ellipsis when too wide.
    void DrawText(QPainter& painter, const QRect& area, Qt::Alignment alignment, const QString& value);
    // Glyphs and advances of the printable ASCII characters in the list's font.
    void MeasureGlyphs();

    // Rows as tall as a line of the list's font with a pixel of room above and below.
    void FitRowHeight()
    {
        m_nRowHeight = std::max(1, QFontMetrics(font()).height() + 2);
        Relayout();
    }
    void Relayout()
    {
        updateGeometries();
        viewport()->update();
    }
    void KeepCurrentRow()
    {
        const int rows = m_model.rowCount();
        if (rows == 0 || m_model.columnCount() == 0 || !selectionModel())
            return;
        // Where the rows are scrolled to stays: the current row may be off the screen.
        const bool autoScrolling = hasAutoScroll();
        setAutoScroll(false);
        selectionModel()->setCurrentIndex(m_model.index(std::clamp(m_nCurrentRow, 0, rows - 1), 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        setAutoScroll(autoScrolling);
    }

public:
    OwnerDataModel m_model;
    HeaderWidget* m_pHeader = nullptr;

private:
    int m_nRowHeight = 1;  // pixels
    int m_nCurrentRow = 0; // the current row across a new count
    // The font's glyphs for characters 32 to 126, measured when the font changes. A character
    // with no glyph of its own has advance -1, so texts with it take Qt's text layout.
    bool m_bGlyphsMeasured = false;
    QRawFont m_rawFont;
    quint32 m_glyphs[128] = {};
    int m_advances[128] = {}; // pixels; -1 for characters outside 32 to 126 or without a glyph
    quint32 m_ellipsisGlyph = 0;
    int m_nEllipsisAdvance = -1; // pixels; -1 when the font has no ellipsis glyph
    int m_nAscent = 0;           // pixels
    int m_nLineHeight = 0;       // pixels
    // Glyph runs of one paint, kept between paints for their capacity: normal and selected rows.
    QList<quint32> m_runGlyphs[2];
    QList<QPointF> m_runPositions[2];
};
