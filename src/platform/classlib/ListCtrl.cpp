#include "platform/classlib/ListCtrl.h"

#include <algorithm>
#include <vector>

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

#include "platform/classlib/ListViewNotify.h"
#include "platform/classlib/OwnerDataListWidget.h"
#include "platform/classlib/QtHost.h"
#include "platform/classlib/WidgetFactory.h"

namespace {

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
