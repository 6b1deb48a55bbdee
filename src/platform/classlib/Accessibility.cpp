// What assistive technology sees of the windows that Qt cannot describe by itself: the frame is a
// window (a frame to AT-SPI), and an owner-data list is a table of headings and cells whose texts
// are asked of the list's owner, as the list draws them.

#include <climits>
#include <map>

#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/qt/OwnerDataListWidget.h"
#include "platform/classlib/qt/QtHost.h"

namespace {

class AccessibleGrid;

// A heading (row -1) or a cell of the grid.
class AccessibleCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    AccessibleCell(OwnerDataListWidget* grid, int row, int column) : m_pGrid(grid), m_nRow(row), m_nColumn(column) {}

    bool isValid() const override
    {
        return m_pGrid && m_nColumn < m_pGrid->m_model.columnCount() && m_nRow < m_pGrid->m_model.rowCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_pGrid ? m_pGrid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_pGrid.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return m_nRow < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QString text(QAccessible::Text type) const override
    {
        if (type != QAccessible::Name || !isValid())
            return QString();
        if (m_nRow < 0)
            return m_pGrid->m_model.headerData(m_nColumn, Qt::Horizontal, Qt::DisplayRole).toString();
        return m_pGrid->m_model.CellText(m_nRow, m_nColumn);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        QWidget* area = m_nRow < 0 ? static_cast<QWidget*>(m_pGrid->m_pHeader) : m_pGrid->viewport();
        QRect local;
        if (m_nRow < 0)
            local = QRect(m_pGrid->m_pHeader->sectionViewportPosition(m_nColumn), 0,
                          m_pGrid->m_pHeader->sectionSize(m_nColumn), m_pGrid->m_pHeader->height());
        else
            local = m_pGrid->visualRect(m_pGrid->m_model.index(m_nRow, m_nColumn));
        return local.isValid() ? QRect(area->mapToGlobal(local.topLeft()), local.size()) : QRect();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.readOnly = true;
        if (m_nRow < 0)
            return state;
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        const QModelIndex current = m_pGrid->currentIndex();
        state.focused = m_pGrid->hasFocus() && current.isValid() && current.row() == m_nRow && m_nColumn == 0;
        state.invisible = !rect().isValid();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override
    {
        return m_nRow >= 0 && m_pGrid->selectionModel() && m_pGrid->selectionModel()->isRowSelected(m_nRow, QModelIndex());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_nColumn; }
    int rowIndex() const override { return m_nRow; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<OwnerDataListWidget> m_pGrid;
    int m_nRow;
    int m_nColumn;
};

// The grid: its children are the headings, then the cells row by row. Cells are made when asked
// for and kept until the rows change, so a screen reader sees one object per cell.
class AccessibleGrid : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit AccessibleGrid(OwnerDataListWidget* grid) : QAccessibleWidget(grid, QAccessible::Table), m_pGrid(grid)
    {
        QObject::connect(&grid->m_model, &QAbstractItemModel::modelReset, grid, [this] { Forget(); });
        QObject::connect(&grid->m_model, &QAbstractItemModel::columnsInserted, grid, [this] { Forget(); });
    }
    ~AccessibleGrid() override { Forget(); }

    int Columns() const { return m_pGrid ? m_pGrid->m_model.columnCount() : 0; }
    int Rows() const { return m_pGrid ? m_pGrid->m_model.rowCount() : 0; }

    // The cell (row -1: the heading), made once.
    QAccessibleInterface* Cell(int row, int column) const
    {
        if (!m_pGrid || column < 0 || column >= Columns() || row < -1 || row >= Rows())
            return nullptr;
        const long long key = static_cast<long long>(row + 1) * Columns() + column;
        auto found = m_cells.find(key);
        if (found != m_cells.end())
            return QAccessible::accessibleInterface(found->second);
        auto* cell = new AccessibleCell(m_pGrid, row, column);
        m_cells[key] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }

    int childCount() const override
    {
        const long long count = static_cast<long long>(Rows() + 1) * Columns();
        return count > INT_MAX ? INT_MAX : static_cast<int>(count);
    }
    QAccessibleInterface* child(int index) const override
    {
        const int columns = Columns();
        if (index < 0 || columns == 0)
            return nullptr;
        return Cell(index / columns - 1, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || child->role() == QAccessible::ScrollBar)
            return -1;
        const QAccessibleTableCellInterface* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        if (!cell)
            return -1;
        return (cell->rowIndex() + 1) * Columns() + cell->columnIndex();
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = m_pGrid ? m_pGrid->currentIndex() : QModelIndex();
        return current.isValid() ? Cell(current.row(), 0) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!m_pGrid)
            return nullptr;
        const QPoint inView = m_pGrid->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = m_pGrid->indexAt(inView);
        return index.isValid() ? Cell(index.row(), index.column()) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The table as a whole.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override { return Cell(row, column); }
    QString columnDescription(int column) const override
    {
        return m_pGrid ? m_pGrid->m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    int columnCount() const override { return Columns(); }
    int rowCount() const override { return Rows(); }
    int selectedCellCount() const override { return selectedRowCount() * Columns(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows())
            for (int column = 0; column < Columns(); ++column)
                cells.append(Cell(row, column));
        return cells;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (m_pGrid && m_pGrid->selectionModel())
            for (const QModelIndex& index : m_pGrid->selectionModel()->selectedRows())
                rows.append(index.row());
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        return m_pGrid && m_pGrid->selectionModel() && m_pGrid->selectionModel()->isRowSelected(row, QModelIndex());
    }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { Forget(); }

private:
    void Forget() const
    {
        for (const auto& entry : m_cells)
            QAccessible::deleteAccessibleInterface(entry.second);
        m_cells.clear();
    }

    QPointer<OwnerDataListWidget> m_pGrid;
    mutable std::map<long long, QAccessible::Id> m_cells; // by (row + 1) * columns + column
};

QList<QAccessibleInterface*> AccessibleCell::columnHeaderCells() const
{
    QAccessibleInterface* grid = parent();
    QAccessibleTableInterface* table = grid ? grid->tableInterface() : nullptr;
    if (!table || m_nRow < 0)
        return {};
    return {static_cast<AccessibleGrid*>(table)->Cell(-1, m_nColumn)};
}

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    HostBase* host = HostBase::FromWidget(widget);
    if (!host)
        return nullptr;
    if (auto* grid = dynamic_cast<OwnerDataListWidget*>(widget))
        return new AccessibleGrid(grid);
    if (widget->isWindow() && dynamic_cast<CFrameWnd*>(host->m_pWnd))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void AfxInstallAccessibility()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(&Factory);
    installed = true;
}

void NotifyAccessibleCurrentCell(OwnerDataListWidget* grid, int row)
{
    if (!QAccessible::isActive() || row < 0 || !grid->hasFocus())
        return;
    QAccessibleEvent event(grid, QAccessible::Focus);
    event.setChild((row + 1) * grid->m_model.columnCount());
    QAccessible::updateAccessibility(&event);
}
