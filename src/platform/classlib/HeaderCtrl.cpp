/*
 * Draws a report list's column headings with optional images and reports taps on them.
 * HeaderWidget is the Qt side: it stores a format and image number for each section that was set,
 * takes the text from the model, and turns a section click into a WM_NOTIFY. CHeaderCtrl is the
 * program's side and reads or changes those items through the widget. The image list handle lives
 * in the widget and is replaced by HDM_SETIMAGELIST.
 */
#include "platform/classlib/HeaderCtrl.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QPainter>
#include <QStyleOptionHeader>

#include "platform/classlib/qt/ColumnsModel.h"
#include "platform/classlib/ImageList.h"
#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtHost.h"

namespace {

constexpr int kImageGap = 3; // pixels between a heading's text and its image

HeaderWidget* Header(const CWnd* wnd)
{
    // Null when there is no widget yet or it is of another class, so callers test the result.
    return dynamic_cast<HeaderWidget*>(WndAccess::Widget(wnd));
}

} // namespace

HeaderWidget::HeaderWidget(QWidget* parent) : HostWidget<QHeaderView>(Qt::Horizontal, parent)
{
    QObject::connect(this, &QHeaderView::sectionClicked, this, [this](int section) { NotifyClick(section); });
}

// An item stored by SetItem wins. Otherwise the format is derived from the model's alignment, so a
// right-aligned column reports HDF_RIGHT before anything was set. Once an item is stored, later
// alignment changes in the model no longer affect its format.
HeaderWidget::Item HeaderWidget::ItemAt(int section) const
{
    auto found = m_items.find(section);
    if (found != m_items.end())
        return found->second;
    Item item;
    // Without a model, or without an alignment in it, the value is 0 and the default format stays.
    const int alignment = model() ? model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt() : 0;
    if (alignment & Qt::AlignRight)
        item.format |= HDF_RIGHT;
    else if (alignment & Qt::AlignHCenter)
        item.format |= HDF_CENTER;
    return item;
}

void HeaderWidget::SetItem(int section, const Item& item)
{
    m_items[section] = item;
    viewport()->update();
}

LRESULT HeaderWidget::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == HDM_SETIMAGELIST) {
        // The previous handle is saved before it is replaced, because it is the message's result.
        HIMAGELIST previous = m_hImages;
        m_hImages = reinterpret_cast<HIMAGELIST>(lParam);
        viewport()->update();
        return reinterpret_cast<LRESULT>(previous);
    }
    return HostWidget<QHeaderView>::DefaultProc(message, wParam, lParam);
}

void HeaderWidget::NotifyClick(int section)
{
    // The notification goes to the window object of the widget that holds the header; without one
    // the click is dropped.
    CWnd* list = HostBase::WndOf(parentWidget());
    if (!list)
        return;
    NMHEADERW click{};
    click.hdr.hwndFrom = m_pWnd;
    click.hdr.idFrom = m_nID;
    click.hdr.code = HDN_ITEMCLICKW;
    click.iItem = section;
    click.iButton = 0;
    // The record is on the stack, so the receiver may use it only while it handles the message.
    list->SendMessage(WM_NOTIFY, m_nID, reinterpret_cast<LPARAM>(&click));
}

bool HeaderWidget::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return HostWidget<QHeaderView>::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // The index is -1 when the pointer is beyond the last section; text then stays empty and an
    // earlier tip is hidden.
    const int section = logicalIndexAt(help->pos());
    QString text;
    // The size from the contents is the room the heading needs uncut, margins and image included.
    if (section >= 0 && model() && sectionSizeFromContents(section).width() > sectionSize(section))
        text = model()->headerData(section, orientation(), Qt::DisplayRole).toString();
    if (text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // Qt hides the tip once the pointer leaves this rectangle, so it does not linger over the
    // neighbouring heading.
    const QRect shown(sectionViewportPosition(section), 0, sectionSize(section), height());
    QToolTip::showText(help->globalPos(), text, viewport(), shown);
    return true;
}

void HeaderWidget::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const Item item = ItemAt(logicalIndex);
    // Without an image to show, Qt paints the whole heading. Only the combined case is laid out by
    // hand below.
    HICON image = (item.format & HDF_IMAGE) ? CImageList::ImageOf(m_hImages, item.image) : nullptr;
    if (!image) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    QStyleOptionHeader option;
    // The order matters: the general options come first, then the section's own, such as its text
    // and alignment.
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    // The text gets what the image leaves of the label's room; the image sits beside the text.
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    const int width = image->picture.image.width();
    // For a label 100 wide and an image 16 wide, the text gets 100 - (16 + 3) = 81 pixels,
    // starting 19 further right when the image is on the left.
    const QRect textRoom = label.adjusted((item.format & HDF_BITMAP_ON_RIGHT) ? 0 : width + kImageGap, 0,
                                          (item.format & HDF_BITMAP_ON_RIGHT) ? -(width + kImageGap) : 0, 0);
    // Text too long for its room counts as the room's width, so the image stays inside the label
    // beside the cut text.
    const int textWidth = std::min(option.fontMetrics.horizontalAdvance(option.text), textRoom.width());
    int textLeft = textRoom.left();
    // QRect::right() is left + width - 1, hence the + 1 to reach the true edge.
    if (option.textAlignment & Qt::AlignRight)
        textLeft = textRoom.right() + 1 - textWidth;
    else if (option.textAlignment & Qt::AlignHCenter)
        textLeft = textRoom.left() + (textRoom.width() - textWidth) / 2;
    QStyleOptionHeader text = option;
    text.rect = textRoom;
    // Cleared so that the style draws no icon of its own inside the room reserved for text.
    text.icon = QIcon();
    style()->drawControl(QStyle::CE_HeaderLabel, &text, painter, this);
    // With the image on the right, text at 4 and 40 wide puts it at 4 + 40 + 3 = 47. On the left,
    // left-aligned text at 23 puts a 16-pixel image at 23 - 3 - 16 = 4.
    const int x = (item.format & HDF_BITMAP_ON_RIGHT) ? textLeft + textWidth + kImageGap : textLeft - kImageGap - width;
    // Centred by height: a 16-pixel image in a 20-pixel heading starts 2 pixels below its top.
    const int y = rect.top() + (rect.height() - image->picture.image.height()) / 2;
    // Keeps an image larger than a narrow section from painting over its neighbours; restore
    // removes the clip.
    painter->setClipRect(rect);
    painter->drawImage(x, y, image->picture.ForDevice(painter->device()));
    painter->restore();
}

CHeaderCtrl::CHeaderCtrl() = default;

// The host's pointer back to this object is cleared while the widget can still be looked up, and
// only then is the widget forgotten. A widget that outlives the object would otherwise put a
// dangling pointer into its click notifications.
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
    // The cast is to plain QHeaderView, because the count needs nothing from HeaderWidget.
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

BOOL CHeaderCtrl::GetItem(int index, HDITEMW* item) const
{
    HeaderWidget* header = Header(this);
    if (!header || !item || index < 0 || index >= header->count())
        return FALSE;
    const HeaderWidget::Item found = header->ItemAt(index);
    if (item->mask & HDI_FORMAT)
        item->fmt = found.format;
    if (item->mask & HDI_IMAGE)
        item->iImage = found.image;
    // Text needs a buffer with room for at least the terminator. With cchTextMax 8, a heading of 9
    // characters is cut to 7 and a zero.
    if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::u16string text = GetItemText(index);
        const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
        text.copy(item->pszText, length);
        item->pszText[length] = 0;
    }
    return TRUE;
}

BOOL CHeaderCtrl::SetItem(int index, const HDITEMW* item)
{
    HeaderWidget* header = Header(this);
    if (!header || !item || index < 0 || index >= header->count())
        return FALSE;
    // Starts from the current item so that a field the mask does not name keeps its value. Setting
    // only an image on a right-aligned column therefore stores HDF_RIGHT with it.
    HeaderWidget::Item changed = header->ItemAt(index);
    if (item->mask & HDI_FORMAT)
        changed.format = item->fmt;
    if (item->mask & HDI_IMAGE)
        changed.image = item->iImage;
    header->SetItem(index, changed);
    return TRUE;
}

HIMAGELIST CHeaderCtrl::SetImageList(CImageList* imageList)
{
    // The message reaches HeaderWidget::DefaultProc, which swaps the handles and repaints. A null
    // list removes the images.
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(imageList ? imageList->GetSafeHandle() : nullptr)));
}
