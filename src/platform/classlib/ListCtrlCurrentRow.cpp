// The current row of a list in owner-data mode: read, set and scrolled to.

#include "platform/classlib/ListCtrl.h"

#include <QItemSelectionModel>

#include "platform/classlib/qt/OwnerDataListWidget.h"
#include "platform/classlib/qt/QtHost.h"

namespace {

OwnerDataListWidget* OwnerListOf(const CWnd* wnd)
{
    return dynamic_cast<OwnerDataListWidget*>(WndAccess::Widget(wnd));
}

// Also asks for a column, since a row without cells has no valid model index to make current or
// scroll to.
bool HasRow(const OwnerDataListWidget& list, int item)
{
    return item >= 0 && item < list.m_model.rowCount() && list.m_model.columnCount() > 0;
}

} // namespace

int OwnerDataFocusedItem(const OwnerDataListWidget& list, int item, UINT flags)
{
    if (!(flags & LVNI_FOCUSED))
        return -1;
    const QModelIndex current = list.currentIndex();
    // With row 5 current, item -1 gives 5 and item 5 gives -1, so a loop that passes in the last
    // result ends.
    return current.isValid() && current.row() > item ? current.row() : -1;
}

int CListCtrl::GetCurrentColumn() const
{
    const OwnerDataListWidget* list = OwnerListOf(this);
    if (!list)
        return -1;
    const QModelIndex current = list->currentIndex();
    return current.isValid() ? current.column() : -1;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    OwnerDataListWidget* list = OwnerListOf(this);
    if (!list || !HasRow(*list, item) || !list->selectionModel())
        return FALSE;
    // The flag must be in both state and mask. Any other request, such as taking the focus away,
    // changes nothing and still returns TRUE.
    if (!(mask & state & LVIS_FOCUSED))
        return TRUE;
    // Making a row current scrolls nothing by itself: EnsureVisible decides where the rows go.
    const bool autoScrolling = list->hasAutoScroll();
    list->setAutoScroll(false);
    // Column 0 becomes the current column, whatever it was before, and a former selection is
    // replaced by the whole row.
    list->selectionModel()->setCurrentIndex(list->m_model.index(item, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->setAutoScroll(autoScrolling);
    return TRUE;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL)
{
    OwnerDataListWidget* list = OwnerListOf(this);
    if (!list || !HasRow(*list, item))
        return FALSE;
    // The partialOK argument is ignored, so a row that shows only in part is scrolled as well.
    list->scrollTo(list->m_model.index(item, 0), QAbstractItemView::EnsureVisible);
    return TRUE;
}
