#pragma once

// Inside the class library only: what both kinds of report list (rows held or owner data) share.

#include <algorithm>
#include <map>
#include <vector>

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QHeaderView>

#include "platform/classlib/Messages.h"
#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/Styles.h"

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

// The heading row of a report list. It tells the list's parent of a tap on a heading
// (HDN_ITEMCLICKW) and draws an image from its image list beside a heading whose format has
// HDF_IMAGE (after the text with HDF_BITMAP_ON_RIGHT, before it otherwise).
class HeaderWidget : public HostWidget<QHeaderView> {
public:
    explicit HeaderWidget(QWidget* parent);

    // A heading's format and image as HDITEMW names them.
    struct Item {
        int format = HDF_STRING; // HDF_* bits beside the alignment, which the column's format gives
        int image = 0;
    };
    Item ItemAt(int section) const;
    void SetItem(int section, const Item& item);

    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    // A heading its column cuts shows whole in a tip under the pointer.
    bool viewportEvent(QEvent* event) override;

private:
    void NotifyClick(int section);

    std::map<int, Item> m_items;    // headings whose format or image was set
    HIMAGELIST m_hImages = nullptr; // not owned
};

// What both kinds of report list set up alike: a frame with WS_BORDER, whole rows selected (one at
// a time with LVS_SINGLESEL), no editing, and headings in a fixed order that the user may widen,
// tappable unless LVS_NOSORTHEADER.
inline void SetUpReportList(QAbstractItemView* view, QHeaderView* header, DWORD style)
{
    view->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable((style & LVS_NOSORTHEADER) == 0);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}
