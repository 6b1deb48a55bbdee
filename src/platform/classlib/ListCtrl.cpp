#include "platform/classlib/ListCtrl.h"

#include <algorithm>
#include <vector>

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

#include "platform/classlib/ListViewNotify.h"
#include "platform/classlib/QtHost.h"
#include "platform/classlib/WidgetFactory.h"

namespace {

// The columns of a report list: headings, formats, and what the view asks of them. The two kinds of
// list below add their rows.
class ColumnsModel : public QAbstractTableModel {
public:
    struct Column {
        QString heading;
        int format;
    };

    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
            return QVariant();
        if (role == Qt::DisplayRole)
            return m_columns[static_cast<std::size_t>(section)].heading;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Alignment(section) | Qt::AlignVCenter);
        return QVariant();
    }

    int InsertColumn(int position, const QString& heading, int format)
    {
        position = std::clamp(position, 0, columnCount());
        beginInsertColumns(QModelIndex(), position, position);
        m_columns.insert(m_columns.begin() + position, Column{heading, format});
        OnColumnInserted(position);
        endInsertColumns();
        return position;
    }

protected:
    // Rows that hold cells make room for the new column here.
    virtual void OnColumnInserted(int) {}

    Qt::Alignment Alignment(int column) const
    {
        const int format = m_columns[static_cast<std::size_t>(column)].format & 3;
        if (format == LVCFMT_RIGHT)
            return Qt::AlignRight;
        if (format == LVCFMT_CENTER)
            return Qt::AlignHCenter;
        return Qt::AlignLeft;
    }

private:
    std::vector<Column> m_columns;
};

// The rows and columns of a report list.
class ListModel : public ColumnsModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        if (role == Qt::DisplayRole) {
            const auto& row = m_rows[static_cast<std::size_t>(index.row())];
            const auto column = static_cast<std::size_t>(index.column());
            return column < row.size() ? row[column] : QString();
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Alignment(index.column()) | Qt::AlignVCenter);
        return QVariant();
    }

    int InsertRow(int position, const QString& text)
    {
        position = std::clamp(position, 0, rowCount());
        beginInsertRows(QModelIndex(), position, position);
        m_rows.insert(m_rows.begin() + position, std::vector<QString>{text});
        endInsertRows();
        return position;
    }
    bool SetText(int row, int column, const QString& text)
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return false;
        auto& cells = m_rows[static_cast<std::size_t>(row)];
        if (static_cast<int>(cells.size()) <= column)
            cells.resize(static_cast<std::size_t>(column) + 1);
        cells[static_cast<std::size_t>(column)] = text;
        emit dataChanged(index(row, column), index(row, column));
        return true;
    }
    QString Text(int row, int column) const
    {
        if (row < 0 || row >= rowCount() || column < 0)
            return QString();
        const auto& cells = m_rows[static_cast<std::size_t>(row)];
        return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : QString();
    }
    void Clear()
    {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }

private:
    void OnColumnInserted(int position) override
    {
        for (auto& row : m_rows)
            if (static_cast<int>(row.size()) > position)
                row.insert(row.begin() + position, QString());
    }

    std::vector<std::vector<QString>> m_rows;
};

class HeaderWidget : public HostWidget<QHeaderView> {
public:
    explicit HeaderWidget(QWidget* parent) : HostWidget<QHeaderView>(Qt::Horizontal, parent) {}
};

class ListWidget : public HostWidget<QTreeView> {
public:
    ListWidget(DWORD style, QWidget* parent) : HostWidget<QTreeView>(parent)
    {
        m_pHeader = new HeaderWidget(this);
        setHeader(m_pHeader);
        setModel(&m_model);
        setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setUniformRowHeights(true);
        setAllColumnsShowFocus(true);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_pHeader->setStretchLastSection(false);
        m_pHeader->setSectionsMovable(false);
        m_pHeader->setSectionResizeMode(QHeaderView::Interactive);
        m_pHeader->setSectionsClickable((style & LVS_NOSORTHEADER) == 0);
        m_pHeader->setHighlightSections(false);
        m_pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    QWidget* ClientWidget() override { return viewport(); }

    ListModel m_model;
    HeaderWidget* m_pHeader;
};

ListWidget* List(const CWnd* wnd)
{
    return dynamic_cast<ListWidget*>(WndAccess::Widget(wnd));
}

// The characters a cell's text may have, the terminating zero included, as the device's list asks.
constexpr int kCellTextCapacity = 260;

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
    // The owner's text of a cell, asked for now.
    QString CellText(int row, int column) const
    {
        if (row < 0 || row >= m_nItems || column < 0 || column >= columnCount())
            return QString();
        WCHAR buffer[kCellTextCapacity] = {};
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
        return QString::fromUtf16(buffer);
    }

private:
    HostBase& m_host;
    int m_nItems = 0;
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
        m_pHeader = new HeaderWidget(this);
        m_pHeader->setModel(&m_model);
        setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        m_pHeader->setStretchLastSection(false);
        m_pHeader->setSectionsMovable(false);
        m_pHeader->setSectionResizeMode(QHeaderView::Interactive);
        m_pHeader->setSectionsClickable((style & LVS_NOSORTHEADER) == 0);
        m_pHeader->setHighlightSections(false);
        m_pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QObject::connect(m_pHeader, &QHeaderView::sectionResized, this, [this] { Relayout(); });
        QObject::connect(m_pHeader, &QHeaderView::sectionCountChanged, this, [this] { Relayout(); });
        QObject::connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { Relayout(); });
        FitRowHeight();
    }

    QWidget* ClientWidget() override { return viewport(); }

    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = HostWidget<QAbstractItemView>::DefaultProc(message, wParam, lParam);
        if (message == WM_SETFONT)
            FitRowHeight();
        return result;
    }

    // The first row shown at the top, and how many rows fit wholly.
    int TopIndex() const { return verticalScrollBar()->value(); }
    int CountPerPage() const { return m_nRowHeight > 0 ? viewport()->height() / m_nRowHeight : 0; }
    int RowHeight() const { return m_nRowHeight; }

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
        case MovePrevious:
            row = current - 1;
            break;
        case MoveDown:
        case MoveNext:
            row = current + 1;
            break;
        case MovePageUp:
            row = current - page;
            break;
        case MovePageDown:
            row = current + page;
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = rows - 1;
            break;
        default:
            break;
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
    void scrollContentsBy(int, int) override
    {
        m_pHeader->setOffset(horizontalScrollBar()->value());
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

private:
    void PaintRows(const QRect& area, int first, int last)
    {
        QPainter painter(viewport());
        painter.setClipRect(area);
        painter.fillRect(area, palette().base());
        const int columns = m_model.columnCount();
        for (int row = first; row <= last; ++row) {
            const int top = (row - first) * m_nRowHeight;
            const QRect line(0, top, viewport()->width(), m_nRowHeight);
            if (!line.intersects(area))
                continue;
            const bool selected = selectionModel() && selectionModel()->isRowSelected(row, QModelIndex());
            if (selected)
                painter.fillRect(line, palette().highlight());
            painter.setPen(selected ? palette().highlightedText().color() : palette().text().color());
            for (int column = 0; column < columns; ++column) {
                const QRect cell(m_pHeader->sectionViewportPosition(column), top, m_pHeader->sectionSize(column),
                                 m_nRowHeight);
                if (!cell.intersects(area) || cell.width() <= 6)
                    continue;
                const QRect text = cell.adjusted(3, 0, -3, 0);
                DrawCell(painter, text, column, m_model.CellText(row, column));
            }
        }
    }

    // One cell's text. A text whose characters' advances fit is drawn as it is (shaped once, on
    // Qt's short path); a longer one is cut with an ellipsis, as the device's list cuts it.
    void DrawCell(QPainter& painter, const QRect& area, int column, const QString& value)
    {
        if (value.isEmpty())
            return;
        const auto alignment = m_model.data(m_model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>();
        const QFontMetrics metrics(font());
        const int width = TextWidthBound(metrics, value);
        if (width >= 0 && width <= area.width()) {
            int x = area.left();
            if (alignment & Qt::AlignRight)
                x = area.right() + 1 - width;
            else if (alignment & Qt::AlignHCenter)
                x = area.left() + (area.width() - width) / 2;
            const int baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
            painter.drawText(QPoint(x, baseline), value);
            return;
        }
        painter.drawText(area, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine),
                         metrics.elidedText(value, Qt::ElideRight, area.width()));
    }

    // The text's width from its characters' own advances, for texts of printable ASCII only (whose
    // glyphs do not combine); -1 for any other text, which is then measured by shaping it.
    int TextWidthBound(const QFontMetrics& metrics, const QString& value)
    {
        if (m_strAdvancesFont != font().key()) {
            m_strAdvancesFont = font().key();
            for (int c = 0; c < 128; ++c)
                m_advances[c] = c >= 32 && c < 127 ? metrics.horizontalAdvance(QChar(c)) : -1;
        }
        int width = 0;
        for (QChar c : value) {
            const char16_t code = c.unicode();
            if (code >= 128 || m_advances[code] < 0)
                return -1;
            width += m_advances[code];
        }
        return width;
    }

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

public:
    OwnerDataModel m_model;
    HeaderWidget* m_pHeader = nullptr;

private:
    int m_nRowHeight = 1; // pixels
    QString m_strAdvancesFont; // the key of the font m_advances were measured in; empty: none yet
    int m_advances[128] = {}; // pixels per printable ASCII character; -1 for the others
};

OwnerDataListWidget* OwnerList(const CWnd* wnd)
{
    return dynamic_cast<OwnerDataListWidget*>(WndAccess::Widget(wnd));
}

} // namespace

HostBase* CreateListWidget(DWORD style, QWidget* parent)
{
    if (style & LVS_OWNERDATA)
        return new OwnerDataListWidget(style, parent);
    return new ListWidget(style, parent);
}

CListCtrl::CListCtrl() = default;

CListCtrl::~CListCtrl()
{
    DestroyWindow();
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"SysListView32", nullptr, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, const WCHAR* heading, int format, int width, int)
{
    if (OwnerDataListWidget* owner = OwnerList(this)) {
        const int position = owner->m_model.InsertColumn(column, ToQString(heading), format);
        if (width >= 0)
            owner->m_pHeader->resizeSection(position, width);
        return position;
    }
    ListWidget* list = List(this);
    if (!list)
        return -1;
    const int position = list->m_model.InsertColumn(column, ToQString(heading), format);
    if (width >= 0)
        list->setColumnWidth(position, width);
    return position;
}

int CListCtrl::GetColumnCount() const
{
    if (OwnerDataListWidget* owner = OwnerList(this))
        return owner->m_model.columnCount();
    ListWidget* list = List(this);
    return list ? list->m_model.columnCount() : 0;
}

int CListCtrl::GetColumnWidth(int column) const
{
    if (OwnerDataListWidget* owner = OwnerList(this))
        return owner->m_pHeader->sectionSize(column);
    ListWidget* list = List(this);
    return list ? list->columnWidth(column) : 0;
}

BOOL CListCtrl::SetItemCount(int count, DWORD)
{
    OwnerDataListWidget* owner = OwnerList(this);
    if (!owner)
        return FALSE;
    owner->m_model.SetItemCount(count);
    return TRUE;
}

int CListCtrl::GetTopIndex() const
{
    OwnerDataListWidget* owner = OwnerList(this);
    return owner ? owner->TopIndex() : 0;
}

int CListCtrl::GetCountPerPage() const
{
    OwnerDataListWidget* owner = OwnerList(this);
    return owner ? owner->CountPerPage() : 0;
}

int CListCtrl::InsertItem(int item, const WCHAR* text)
{
    ListWidget* list = List(this);
    if (!list || item < 0)
        return -1;
    return list->m_model.InsertRow(item, ToQString(text));
}

BOOL CListCtrl::SetItemText(int item, int subItem, const WCHAR* text)
{
    ListWidget* list = List(this);
    return list && list->m_model.SetText(item, subItem, ToQString(text));
}

std::u16string CListCtrl::GetItemText(int item, int subItem) const
{
    ListWidget* list = List(this);
    return list ? FromQString(list->m_model.Text(item, subItem)) : std::u16string();
}

BOOL CListCtrl::DeleteAllItems()
{
    ListWidget* list = List(this);
    if (!list)
        return FALSE;
    list->m_model.Clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    if (OwnerDataListWidget* owner = OwnerList(this))
        return owner->m_model.rowCount();
    ListWidget* list = List(this);
    return list ? list->m_model.rowCount() : 0;
}

int CListCtrl::GetNextItem(int item, UINT flags) const
{
    ListWidget* list = List(this);
    if (!list)
        return -1;
    for (int row = item + 1; row < list->m_model.rowCount(); ++row) {
        if (!(flags & LVNI_SELECTED))
            return row;
        if (list->selectionModel()->isRowSelected(row, QModelIndex()))
            return row;
    }
    return -1;
}

BOOL CListCtrl::GetItemRect(int item, RECT* rect, UINT) const
{
    if (OwnerDataListWidget* owner = OwnerList(this)) {
        if (!rect || item < 0 || item >= owner->m_model.rowCount() || owner->m_model.columnCount() == 0)
            return FALSE;
        const QRect area = owner->visualRect(owner->m_model.index(item, 0));
        if (area.isEmpty())
            return FALSE;
        const int left = owner->m_pHeader->sectionViewportPosition(0);
        *rect = RECT{left, area.top(), left + owner->m_pHeader->length(), area.bottom() + 1};
        return TRUE;
    }
    ListWidget* list = List(this);
    if (!list || !rect || item < 0 || item >= list->m_model.rowCount())
        return FALSE;
    QRect area = list->visualRect(list->m_model.index(item, 0));
    if (area.isEmpty())
        return FALSE;
    for (int column = 1; column < list->m_model.columnCount(); ++column)
        area = area.united(list->visualRect(list->m_model.index(item, column)));
    *rect = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    return TRUE;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl()
{
    HeaderWidget* header = nullptr;
    if (OwnerDataListWidget* owner = OwnerList(this))
        header = owner->m_pHeader;
    else if (ListWidget* list = List(this))
        header = list->m_pHeader;
    if (!header)
        return nullptr;
    if (!m_header.GetSafeHwnd() && !HostBase::WndOf(header)) {
        header->m_nID = 0;
        WndAccess::Attach(&m_header, header);
    }
    return m_header.GetSafeHwnd() ? &m_header : nullptr;
}
