#include "platform/classlib/qt/CutTextTip.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QToolTip>

void ShowCutTextTip(const QAbstractItemView& view, QStyleOptionViewItem option, const QHelpEvent& event)
{
    const QModelIndex index = view.indexAt(event.pos());
    const QRect item = view.visualRect(index);
    const QRect shown = item & view.viewport()->rect();
    QString text;
    if (index.isValid() && !shown.isEmpty()) {
        // The delegate's size hint is the width the item needs to draw its icon and text uncut.
        option.rect = item;
        if (view.itemDelegateForIndex(index)->sizeHint(option, index).width() > shown.width())
            text = index.data(Qt::DisplayRole).toString();
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event.globalPos(), text, view.viewport(), shown);
}
