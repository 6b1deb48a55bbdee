/*
 * Puts the report list on Qt tree views. Each CListCtrl call looks up the widget behind its window
 * by dynamic_cast: a ListWidget keeps its rows in a ListModel, an OwnerDataListWidget holds none,
 * and a call that does not suit the kind found returns a failure value or 0. Changes go through
 * the model, whose signals make the view follow. Drawing runs the other way: paintEvent asks the
 * parent first, then the delegate asks for each cell through CellColours, which is answered only
 * during that paint. Clicks and heading notifications also end at the parent window.
 */
#include "platform/classlib/ListCtrl.h"

#include <algorithm>
#include <vector>

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "platform/classlib/ImageList.h"
#include "platform/classlib/qt/CutTextTip.h"
#include "platform/controls/ListViewNotify.h"
#include "platform/classlib/qt/OwnerDataListWidget.h"
#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/qt/WidgetFactory.h"

namespace {

// The rows and columns of a report list.
class ListModel : public ColumnsModel {
public:
    // cells may be shorter than the number of columns; a missing cell reads as empty text.
    // InsertItem fills only cell 0, and SetText lengthens the vector when a later column gets its
    // text.
    struct Row {
        std::vector<QString> cells;
        int image = -1;  // position in the small image list; -1: none
        LPARAM data = 0; // the item data
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        const Row& row = m_rows[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole) {
            const auto column = static_cast<std::size_t>(index.column());
            return column < row.cells.size() ? row.cells[column] : QString();
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Alignment(index.column()) | Qt::AlignVCenter);
        // Only column 0 carries the row's image. Without one the code falls through to the empty
        // QVariant, and Qt then draws the text alone.
        if (role == Qt::DecorationRole && index.column() == 0) {
            if (HICON image = CImageList::ImageOf(m_hImages, row.image))
                return image->picture.Icon();
        }
        return QVariant();
    }

    // Returns the position really used, since one past the end is pulled back: with 3 rows, 9
    // becomes 3. The clamp must come before beginInsertRows, which tells the view where the new
    // row will be.
    int InsertRow(int position, Row row)
    {
        position = std::clamp(position, 0, rowCount());
        beginInsertRows(QModelIndex(), position, position);
        m_rows.insert(m_rows.begin() + position, std::move(row));
        endInsertRows();
        return position;
    }
    bool SetText(int row, int column, const QString& text)
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return false;
        auto& cells = m_rows[static_cast<std::size_t>(row)].cells;
        // A row with one cell that gets text for column 2 grows to three cells, with column 1 left
        // empty.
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
        const auto& cells = m_rows[static_cast<std::size_t>(row)].cells;
        return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : QString();
    }
    // The pointer leads into the m_rows vector, so it holds only until rows are inserted, sorted
    // or cleared. Use it at once and do not store it.
    Row* RowAt(int row) { return row >= 0 && row < rowCount() ? &m_rows[static_cast<std::size_t>(row)] : nullptr; }
    const Row* RowAt(int row) const
    {
        return row >= 0 && row < rowCount() ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
    }
    void Clear()
    {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }

    // Reorders the rows; the view's selection and current row follow them.
    void Sort(PFNLVCOMPARE compare, LPARAM sortData)
    {
        // This signal has to go out before any row moves, so that views can save their state as
        // persistent indexes. compare runs between it and layoutChanged and must not change the
        // list's rows.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<std::size_t> order(m_rows.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Positions are sorted rather than rows, so m_rows stays as it was while compare is
        // called. The comparison sees only item data, never row numbers or texts.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return compare(m_rows[a].data, m_rows[b].data, sortData) < 0;
        });
        // The inverse of order: it takes an old position to the new one. With item data 30, 10, 20
        // and an ascending compare, order is 1, 2, 0 and newPosition is 2, 0, 1, so a selection on
        // old row 0 moves to row 2.
        std::vector<int> newPosition(order.size());
        std::vector<Row> sorted;
        sorted.reserve(m_rows.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            newPosition[order[i]] = static_cast<int>(i);
            sorted.push_back(std::move(m_rows[order[i]]));
        }
        m_rows = std::move(sorted);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before)
            after.push_back(index.isValid()
                                ? this->index(newPosition[static_cast<std::size_t>(index.row())], index.column())
                                : QModelIndex());
        // Selection and current row are held as persistent indexes. Without this mapping they
        // would stay at their old row numbers and so point at other records after the sort.
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void SetImages(HIMAGELIST images)
    {
        m_hImages = images;
        // Skipped for an empty list, where there is no last row to name. Only column 0 is
        // reported, as images appear nowhere else.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
    }
    HIMAGELIST Images() const { return m_hImages; }

private:
    void OnColumnInserted(int position) override
    {
        // Moves the texts from position onwards one column to the right, so they stay under their
        // headings: cells A, B with a column inserted at 1 become A, empty, B. Shorter rows need
        // no change, because their missing cells already read as empty.
        for (auto& row : m_rows)
            if (static_cast<int>(row.cells.size()) > position)
                row.cells.insert(row.cells.begin() + position, QString());
    }

    std::vector<Row> m_rows;
    HIMAGELIST m_hImages = nullptr; // not owned
};

class ListWidget;

// Draws each cell in the colours the parent chose while custom drawing.
class CustomDrawDelegate : public QStyledItemDelegate {
public:
    // ListWidget is only declared at this point, so the compiler cannot convert it to QObject by
    // itself. The cast relies on the QObject base lying at the very start of ListWidget; keep that
    // in mind when changing its base classes.
    explicit CustomDrawDelegate(ListWidget* list) : QStyledItemDelegate(reinterpret_cast<QObject*>(list)), m_pList(list)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ListWidget* m_pList;
};

// A list that holds its own rows. The model is a member and so lives exactly as long as the
// widget; the m_nPaintAnswer and m_nItemRow group of fields carries the parent's custom draw
// answers from one cell to the next within a single paint.
class ListWidget : public HostWidget<QTreeView> {
public:
    ListWidget(DWORD style, QWidget* parent) : HostWidget<QTreeView>(parent)
    {
        m_pHeader = new HeaderWidget(this);
        setHeader(m_pHeader);
        setModel(&m_model);
        setItemDelegate(new CustomDrawDelegate(this));
        SetUpReportList(this, m_pHeader, style);
        setRootIsDecorated(false);
        setItemsExpandable(false);
        // Lets the view take one row's height for all rows instead of measuring each, so rows of
        // differing height are not possible here.
        setUniformRowHeights(true);
        setAllColumnsShowFocus(true);
        setIconSize(QSize(16, 16));
    }

    QWidget* ClientWidget() override { return viewport(); }

    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SETREDRAW:
            setUpdatesEnabled(wParam != 0);
            if (wParam)
                viewport()->update();
            return 0;
        case LVM_SETIMAGELIST: {
            HIMAGELIST previous = m_model.Images();
            // Other image list types change nothing, yet the caller still gets the current small
            // list's handle back.
            if (wParam == static_cast<WPARAM>(LVSIL_SMALL))
                m_model.SetImages(reinterpret_cast<HIMAGELIST>(lParam));
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_NOTIFY: {
            // The heading row's notifications go on to the list's parent, as the device's list
            // passes them on.
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            CWnd* parent = m_pWnd ? m_pWnd->GetParent() : nullptr;
            // The HDN_* codes count downwards, so HDN_LAST is the smaller number and forms the
            // lower bound of the range.
            if (header && parent && header->code >= HDN_LAST && header->code <= HDN_FIRST)
                return parent->SendMessage(WM_NOTIFY, wParam, lParam);
            return 0;
        }
        default: return HostWidget<QTreeView>::DefaultProc(message, wParam, lParam);
        }
    }

    // The colours of one cell as the parent chose them during this paint; false: the defaults.
    bool CellColours(int row, int column, const QRect& rect, COLORREF& text, COLORREF& background)
    {
        // Outside a paint m_nPaintAnswer is 0, so style options built for measuring or tips send
        // nothing to the parent. m_bInCustomDraw stops a second round when the parent's own
        // handler makes the list build a style option.
        if (!(m_nPaintAnswer & CDRF_NOTIFYITEMDRAW) || m_bInCustomDraw)
            return false;
        const ListModel::Row* record = m_model.RowAt(row);
        if (!record)
            return false;
        // The row stage is sent once per row and its answer kept for the row's other cells. This
        // counts on the view drawing the cells of a row one after another.
        if (row != m_nItemRow) {
            m_nItemRow = row;
            m_nItemAnswer = SendCustomDraw(CDDS_ITEMPREPAINT, row, 0, visualRect(m_model.index(row, 0)), record->data,
                                           text, background);
        }
        if (!(m_nItemAnswer & CDRF_NOTIFYSUBITEMDRAW))
            return false;
        // Both colours start again from the palette for each cell, so what the parent set at the
        // row stage is not carried over; it has to choose them at this stage.
        SendCustomDraw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, row, column, rect, record->data, text, background);
        return true;
    }

    ListModel m_model;
    HeaderWidget* m_pHeader;

protected:
    bool viewportEvent(QEvent* event) override
    {
        // Tips are handled here alone and reported as done, so the base class does not show one of
        // its own.
        if (event->type() != QEvent::ToolTip)
            return HostWidget<QTreeView>::viewportEvent(event);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        ShowCutTextTip(*this, option, *static_cast<QHelpEvent*>(event));
        return true;
    }
    void paintEvent(QPaintEvent* event) override
    {
        COLORREF text = 0;
        COLORREF background = 0;
        // Forgets the row of the previous paint. Otherwise a paint starting with that same row
        // would reuse the old answer and the parent would not be asked about it.
        m_nItemRow = -1;
        m_nPaintAnswer = SendCustomDraw(CDDS_PREPAINT, 0, 0, viewport()->rect(), 0, text, background);
        HostWidget<QTreeView>::paintEvent(event);
        m_nPaintAnswer = 0;
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool left = event->button() == Qt::LeftButton;
        // The base class goes first, so that the parent's handler finds selection and current row
        // as the click left them. The button is read beforehand.
        HostWidget<QTreeView>::mouseReleaseEvent(event);
        if (left)
            NotifyActivate(NM_CLICK, event->position().toPoint());
    }
    // Qt delivers press, release, double click, release, so a double tap reaches the parent as
    // NM_CLICK, NM_DBLCLK and a further NM_CLICK.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const bool left = event->button() == Qt::LeftButton;
        HostWidget<QTreeView>::mouseDoubleClickEvent(event);
        if (left)
            NotifyActivate(NM_DBLCLK, event->position().toPoint());
    }

private:
    void NotifyActivate(UINT code, QPoint point)
    {
        if (!m_pWnd)
            return;
        const QModelIndex index = indexAt(point);
        NMITEMACTIVATE click{};
        click.hdr.code = code;
        // A click below the last row is still reported, with iItem -1, so handlers must check it
        // before using it as a row.
        click.iItem = index.isValid() ? index.row() : -1;
        click.iSubItem = index.isValid() ? index.column() : 0;
        click.ptAction = POINT{point.x(), point.y()};
        NotifyParent(*this, click.hdr);
    }
    LRESULT SendCustomDraw(DWORD stage, int row, int column, const QRect& rect, LPARAM data, COLORREF& text,
                           COLORREF& background)
    {
        if (!m_pWnd)
            return CDRF_DODEFAULT;
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.hdr.code = NM_CUSTOMDRAW;
        draw.nmcd.dwDrawStage = stage;
        // QRect's right and bottom are the last pixels inside, while RECT's lie one past them: a
        // cell at left 0, 100 pixels wide, has right() 99 and gives 100 here.
        draw.nmcd.rc = RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
        draw.nmcd.dwItemSpec = static_cast<ULONG_PTR>(row);
        draw.nmcd.lItemlParam = data;
        const QColor foreground = palette().color(QPalette::Text);
        const QColor base = palette().color(QPalette::Base);
        // Filled in beforehand, so a parent that leaves the colours alone gets the palette's own
        // back.
        draw.clrText = RGB(foreground.red(), foreground.green(), foreground.blue());
        draw.clrTextBk = RGB(base.red(), base.green(), base.blue());
        draw.iSubItem = column;
        m_bInCustomDraw = true;
        const LRESULT answer = NotifyParent(*this, draw.nmcd.hdr);
        m_bInCustomDraw = false;
        text = draw.clrText;
        background = draw.clrTextBk;
        return answer;
    }

    LRESULT m_nPaintAnswer = 0; // the parent's answer to this paint's CDDS_PREPAINT
    int m_nItemRow = -1;        // the row whose CDDS_ITEMPREPAINT was sent last in this paint
    LRESULT m_nItemAnswer = 0;  // the answer to it
    bool m_bInCustomDraw = false;
};

void CustomDrawDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // Must run first, as it fills the whole option, background brush included, and would overwrite
    // the colours set below.
    QStyledItemDelegate::initStyleOption(option, index);
    COLORREF text = 0;
    COLORREF background = 0;
    if (!m_pList->CellColours(index.row(), index.column(), option->rect, text, background))
        return;
    option->backgroundBrush = QBrush(ToQColor(background));
    option->palette.setColor(QPalette::Text, ToQColor(text));
}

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
    // The style settles the kind of widget at creation for good; List and OwnerList tell the two
    // apart by this class later.
    if (style & LVS_OWNERDATA)
        return new OwnerDataListWidget(style, parent);
    return new ListWidget(style, parent);
}

CListCtrl::CListCtrl() = default;

CListCtrl::~CListCtrl()
{
    // Done here rather than left to the base class, because m_header is a member and still exists
    // while the window and its heading row go.
    DestroyWindow();
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"SysListView32", nullptr, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, const WCHAR* heading, int format, int width, int)
{
    if (OwnerDataListWidget* owner = OwnerList(this)) {
        // The model answers with the position the column really got, and the width must go to that
        // one. A negative width leaves the section at its default.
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

BOOL CListCtrl::SetItemCount(int count, DWORD flags)
{
    OwnerDataListWidget* owner = OwnerList(this);
    if (!owner)
        return FALSE;
    // LVSICF_NOSCROLL is the only flag looked at; LVSICF_NOINVALIDATEALL makes no difference here.
    if (flags & LVSICF_NOSCROLL)
        owner->m_model.ChangeItemCount(count);
    else
        owner->m_model.SetItemCount(count);
    return TRUE;
}

int CListCtrl::GetCountPerPage() const
{
    OwnerDataListWidget* owner = OwnerList(this);
    return owner ? owner->CountPerPage() : 0;
}

int CListCtrl::InsertItem(int item, const WCHAR* text)
{
    LVITEMW record{};
    record.mask = LVIF_TEXT;
    record.iItem = item;
    record.pszText = const_cast<WCHAR*>(text);
    return InsertItem(&record);
}

int CListCtrl::InsertItem(const LVITEMW* item)
{
    ListWidget* list = List(this);
    // A negative position is refused, whereas one past the end is accepted and clamped by
    // InsertRow. Whatever the mask leaves out keeps the defaults of Row: empty text, image -1,
    // item data 0.
    if (!list || !item || item->iItem < 0)
        return -1;
    ListModel::Row row;
    row.cells.push_back((item->mask & LVIF_TEXT) ? ToQString(item->pszText) : QString());
    if (item->mask & LVIF_IMAGE)
        row.image = item->iImage;
    if (item->mask & LVIF_PARAM)
        row.data = item->lParam;
    return list->m_model.InsertRow(item->iItem, std::move(row));
}

BOOL CListCtrl::SetItemData(int item, LPARAM data)
{
    ListWidget* list = List(this);
    ListModel::Row* row = list ? list->m_model.RowAt(item) : nullptr;
    if (!row)
        return FALSE;
    // Sends no change signal, so a parent that picks colours by item data sees the new value only
    // at the next paint.
    row->data = data;
    return TRUE;
}

LPARAM CListCtrl::GetItemData(int item) const
{
    ListWidget* list = List(this);
    const ListModel::Row* row = list ? list->m_model.RowAt(item) : nullptr;
    return row ? row->data : 0;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, LPARAM sortData)
{
    ListWidget* list = List(this);
    if (!list || !compare)
        return FALSE;
    list->m_model.Sort(compare, sortData);
    return TRUE;
}

HIMAGELIST CListCtrl::SetImageList(CImageList* imageList, int type)
{
    return SetImageList(imageList ? imageList->GetSafeHandle() : nullptr, type);
}

HIMAGELIST CListCtrl::SetImageList(HIMAGELIST imageList, int type)
{
    // Sent as a message, so that it passes through the window's message handling before
    // ListWidget::DefaultProc stores the handle. A null handle takes the images away.
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(imageList)));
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
    if (OwnerDataListWidget* owner = OwnerList(this))
        return OwnerDataFocusedItem(*owner, item, flags);
    ListWidget* list = List(this);
    if (!list)
        return -1;
    // Starts after item, so feeding each result back in walks the list: with rows 1 and 4
    // selected, -1 gives 1, 1 gives 4 and 4 gives -1.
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
        // The width comes from the heading row, not from the cell. Scrolled 40 pixels to the right
        // with sections 300 long in total, the rectangle runs from -40 to 260.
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
    // visualRect covers one cell, so the cells of the other columns are joined to it to get the
    // whole row.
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
    // The heading row gets its window object on the first call, and later calls return the same
    // one. If another object is already attached to the widget, m_header stays empty and the
    // result is null.
    if (!m_header.GetSafeHwnd() && !HostBase::WndOf(header)) {
        header->m_nID = 0;
        WndAccess::Attach(&m_header, header);
    }
    return m_header.GetSafeHwnd() ? &m_header : nullptr;
}
