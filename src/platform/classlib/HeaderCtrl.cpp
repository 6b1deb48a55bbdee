#include "platform/classlib/HeaderCtrl.h"

#include <QAbstractItemModel>
#include <QHeaderView>

#include "platform/classlib/QtHost.h"

CHeaderCtrl::CHeaderCtrl() = default;

CHeaderCtrl::~CHeaderCtrl()
{
    // The header belongs to its list; only the object goes.
    if (QWidget* widget = WndAccess::Widget(this))
        if (HostBase* host = HostBase::FromWidget(widget))
            host->m_pWnd = nullptr;
    WndAccess::WidgetGone(this);
}

int CHeaderCtrl::GetItemCount() const
{
    auto* header = dynamic_cast<QHeaderView*>(WndAccess::Widget(this));
    return header ? header->count() : 0;
}

std::u16string CHeaderCtrl::GetItemText(int index) const
{
    auto* header = dynamic_cast<QHeaderView*>(WndAccess::Widget(this));
    if (!header || !header->model() || index < 0 || index >= header->count())
        return {};
    return FromQString(header->model()->headerData(index, Qt::Horizontal, Qt::DisplayRole).toString());
}
