/*
 * Implements the tree control on a Qt tree widget: item handles are the widget items' own
 * addresses, and image numbers, item data and the callback mark live in data roles of each item.
 * CTreeCtrl's methods find the widget through Tree and work on it directly, while TreeWidget turns
 * Qt's signals, keys and drawing into notifications to the parent window. The counter m_nQuiet
 * links the two sides: while it is above 0, expansions go unreported. A handle is valid only until
 * its item is deleted.
 */
#include "platform/classlib/TreeCtrl.h"

#include <map>
#include <utility>

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include "platform/classlib/ImageList.h"
#include "platform/classlib/qt/CutTextTip.h"
#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/qt/WidgetFactory.h"

// These three are markers and not addresses of items: they must be compared before ItemOf, never
// passed on to be dereferenced.
const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));

namespace {

constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
constexpr int kCallbackRole = Qt::UserRole + 3; // true: the parent says whether there are children

QTreeWidgetItem* ItemOf(HTREEITEM item)
{
    return reinterpret_cast<QTreeWidgetItem*>(item);
}

HTREEITEM HandleOf(QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

// The widget behind the control. It keeps the icons and reports to the parent window; the items
// belong to the Qt tree.
class TreeWidget : public HostWidget<QTreeWidget> {
public:
    TreeWidget(DWORD style, QWidget* parent) : HostWidget<QTreeWidget>(parent)
    {
        setColumnCount(1);
        setHeaderHidden(true);
        // A control has a frame only when its style asks for one.
        setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        setIconSize(QSize(16, 16));
        setRootIsDecorated((style & TVS_LINESATROOT) != 0);
        setItemsExpandable(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        // Qt then takes one row's height for all rows and need not measure each item, which
        // matters in long trees.
        setUniformRowHeights(true);
        setIndentation(16);
        header()->setStretchLastSection(true);
        // Qt emits both signals after the item has changed and the lambdas drop the parent's
        // answer, so a refusal counts only on the way through ExpandNotifying.
        QObject::connect(this, &QTreeWidget::itemExpanded, this,
                         [this](QTreeWidgetItem* item) { NotifyExpanding(item, TVE_EXPAND); });
        QObject::connect(this, &QTreeWidget::itemCollapsed, this,
                         [this](QTreeWidgetItem* item) { NotifyExpanding(item, TVE_COLLAPSE); });
        QObject::connect(
            this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { NotifySelChanged(current, previous); });
    }

    // The viewport is the client area, so the rectangles Qt gives for items are already in client
    // coordinates.
    QWidget* ClientWidget() override { return viewport(); }

    void SetImages(HIMAGELIST images)
    {
        m_hImages = images;
        // The cache is keyed by picture numbers, which mean something else in another list, so it
        // must be emptied before the items get their icons again.
        m_icons.clear();
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            ApplyIcon(*it);
    }
    HIMAGELIST Images() const { return m_hImages; }

    // Reads the image numbers back from the item's roles, so these must be set first.
    void ApplyIcon(QTreeWidgetItem* item)
    {
        const int normal = item->data(0, kImageRole).toInt();
        const int selected = item->data(0, kSelectedImageRole).toInt();
        item->setIcon(0, IconOf(normal, selected));
    }

    // One icon per pair of pictures, shared by every item that shows it: an icon made per item
    // holds pixmaps of its own, which for a tree of thousands of tables is most of its memory.
    QIcon IconOf(int normal, int selected)
    {
        // Both numbers count: pairs (2, 2) and (2, 3) look alike until selected, yet need separate
        // icons.
        const std::pair key{normal, selected};
        if (auto known = m_icons.find(key); known != m_icons.end())
            return known->second;
        QIcon icon;
        bool whole = true;
        // The normal picture goes in for the normal state and the other for the selected state.
        // Each may add a second, double-size pixmap, from which Qt picks by screen density.
        for (const auto& [index, mode] : {std::pair{normal, QIcon::Normal}, std::pair{selected, QIcon::Selected}}) {
            HICON image = CImageList::ImageOf(m_hImages, index);
            whole = whole && image;
            if (image)
                for (const QImage* form : {&image->picture.image, &image->picture.image2x})
                    if (!form->isNull())
                        icon.addPixmap(QPixmap::fromImage(*form), mode);
        }
        // A picture the list does not hold yet may be added later: only whole icons are kept.
        if (whole)
            m_icons.emplace(key, icon);
        return icon;
    }

    // Asks the parent whether a callback item has children and shows or hides its button.
    void RefreshChildren(QTreeWidgetItem* item)
    {
        if (!item || !item->data(0, kCallbackRole).toBool())
            return;
        NMTVDISPINFOW info{};
        info.hdr.code = TVN_GETDISPINFOW;
        // The record carries the item's handle and data so that the parent can tell which item is
        // meant; the mask then narrows the question to the children.
        info.item = ItemRecord(item);
        info.item.mask = TVIF_CHILDREN;
        // A parent that leaves the record alone thereby answers "no children".
        info.item.cChildren = 0;
        NotifyParent(*this, info.hdr);
        const auto policy =
            info.item.cChildren != 0 ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless;
        // This also runs during drawing, so an unchanged answer must not touch the item.
        if (item->childIndicatorPolicy() != policy)
            item->setChildIndicatorPolicy(policy);
    }

    // Expands or collapses as TVM_EXPAND does: the parent hears of it first and may refuse.
    LRESULT ExpandNotifying(QTreeWidgetItem* item, UINT action)
    {
        if (!item || (action != TVE_EXPAND && action != TVE_COLLAPSE))
            return FALSE;
        // Nothing to change counts as success, and the parent is not asked.
        if (item->isExpanded() == (action == TVE_EXPAND))
            return TRUE;
        // The item is used again after this call, so the parent must not delete it while
        // answering.
        if (NotifyExpanding(item, action) != 0)
            return FALSE;
        // setExpanded makes Qt emit the signal connected in the constructor; without the counter
        // the parent would hear of the same change twice.
        ++m_nQuiet;
        item->setExpanded(action == TVE_EXPAND);
        --m_nQuiet;
        return TRUE;
    }

    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // For this message wParam holds the action and lParam the item handle.
        if (message == TVM_EXPAND)
            return ExpandNotifying(reinterpret_cast<QTreeWidgetItem*>(lParam), static_cast<UINT>(wParam));
        return HostWidget<QTreeWidget>::DefaultProc(message, wParam, lParam);
    }

    int m_nQuiet = 0; // above 0 while the program itself expands, collapses or deletes

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter tells the parent, as a double tap does on the item.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            NMHDR header{};
            header.code = NM_RETURN;
            // A nonzero answer means the parent has dealt with the key; otherwise Qt handles it as
            // usual.
            if (NotifyParent(*this, header) != 0)
                return;
        }
        HostWidget<QTreeWidget>::keyPressEvent(event);
    }
    bool viewportEvent(QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return HostWidget<QTreeWidget>::viewportEvent(event);
        QStyleOptionViewItem option;
        // Fills in the view's font, icon size and the like, so that the tip measures the text as
        // it is drawn.
        initViewItemOption(&option);
        ShowCutTextTip(*this, option, *static_cast<QHelpEvent*>(event));
        return true;
    }
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override
    {
        // The answer may have changed since the item was last drawn; the device's control asks here.
        const_cast<TreeWidget*>(this)->RefreshChildren(itemFromIndex(index));
        HostWidget<QTreeWidget>::drawBranches(painter, rect, index);
    }

private:
    // Describes an item for a notification. For no item the handle and all values stay 0, as for
    // the old item of a first selection.
    static TVITEMW ItemRecord(QTreeWidgetItem* item)
    {
        TVITEMW record{};
        record.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        record.hItem = HandleOf(item);
        if (item) {
            record.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
            record.iImage = item->data(0, kImageRole).toInt();
            record.iSelectedImage = item->data(0, kSelectedImageRole).toInt();
        }
        return record;
    }

    LRESULT NotifyExpanding(QTreeWidgetItem* item, UINT action)
    {
        // A 0 also means "go ahead", so silence never reads as a refusal.
        if (m_nQuiet > 0)
            return 0;
        NMTREEVIEWW notify{};
        notify.hdr.code = TVN_ITEMEXPANDINGW;
        notify.action = action;
        notify.itemNew = ItemRecord(item);
        return NotifyParent(*this, notify.hdr);
    }

    // Takes no notice of m_nQuiet: selection changes made by the program are reported like the
    // user's.
    void NotifySelChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
    {
        NMTREEVIEWW notify{};
        notify.hdr.code = TVN_SELCHANGEDW;
        notify.action = TVC_UNKNOWN;
        notify.itemOld = ItemRecord(previous);
        notify.itemNew = ItemRecord(current);
        NotifyParent(*this, notify.hdr);
    }

    HIMAGELIST m_hImages = nullptr;                  // not owned
    std::map<std::pair<int, int>, QIcon> m_icons; // by normal and selected picture, for m_hImages
};

// Null when the window has no widget or one of another kind; the methods below then return FALSE,
// 0 or null.
TreeWidget* Tree(const CWnd* wnd)
{
    return dynamic_cast<TreeWidget*>(WndAccess::Widget(wnd));
}

// Holds off the expansion notifications while the program changes the tree itself.
class Quiet {
public:
    // A count and not a flag, so that nested holds work: the inner one's end does not turn
    // notifications back on early. The widget must outlive this object.
    explicit Quiet(TreeWidget* tree) : m_pTree(tree) { ++m_pTree->m_nQuiet; }
    ~Quiet() { --m_pTree->m_nQuiet; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    TreeWidget* m_pTree;
};

} // namespace

HostBase* CreateTreeWidget(DWORD style, QWidget* parent)
{
    return new TreeWidget(style, parent);
}

CTreeCtrl::CTreeCtrl() = default;

CTreeCtrl::~CTreeCtrl()
{
    // Done here, while the object is still a CTreeCtrl: once this destructor has ended, virtual
    // calls would reach only the base class.
    DestroyWindow();
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"SysTreeView32", nullptr, style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(const WCHAR* text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM insertAfter)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = insertAfter;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<WCHAR*>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    // The mask has no TVIF_PARAM, so the item data starts at 0.
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCTW* insert)
{
    TreeWidget* tree = Tree(this);
    if (!tree || !insert)
        return nullptr;
    const TVITEMW& record = insert->item;
    auto* item = new QTreeWidgetItem;
    if (record.mask & TVIF_TEXT)
        item->setText(0, ToQString(record.pszText));
    // Fields the mask leaves out are stored as 0. Item data is kept as a 64-bit number, wide
    // enough for a pointer.
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>((record.mask & TVIF_PARAM) ? record.lParam : 0));
    item->setData(0, kImageRole, (record.mask & TVIF_IMAGE) ? record.iImage : 0);
    item->setData(0, kSelectedImageRole, (record.mask & TVIF_SELECTEDIMAGE) ? record.iSelectedImage : 0);
    const bool callback = (record.mask & TVIF_CHILDREN) && record.cChildren == I_CHILDRENCALLBACK;
    // A callback item's button is left to RefreshChildren; a positive cChildren shows the button
    // at once, even before there is a child.
    item->setData(0, kCallbackRole, callback);
    if ((record.mask & TVIF_CHILDREN) && record.cChildren > 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    tree->ApplyIcon(item);
    const HTREEITEM parent = insert->hParent;
    // A null parent means the top level too. Any insertion place other than TVI_FIRST appends.
    if (parent == TVI_ROOT || parent == nullptr) {
        if (insert->hInsertAfter == TVI_FIRST)
            tree->insertTopLevelItem(0, item);
        else
            tree->addTopLevelItem(item);
    } else {
        if (insert->hInsertAfter == TVI_FIRST)
            ItemOf(parent)->insertChild(0, item);
        else
            ItemOf(parent)->addChild(item);
    }
    // Asked last, when the item has its data and its place in the tree, since the parent may look
    // at either to answer.
    tree->RefreshChildren(item);
    return HandleOf(item);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    TreeWidget* tree = Tree(this);
    if (!tree || !item || item == TVI_ROOT)
        return item == TVI_ROOT ? DeleteAllItems() : FALSE;
    // Qt's item takes itself out of the tree as it is destroyed and deletes its children, so their
    // handles end here too.
    delete ItemOf(item);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    TreeWidget* tree = Tree(this);
    if (!tree)
        return FALSE;
    Quiet quiet(tree);
    tree->clear();
    // The view keeps its scroll position until it lays out again, and the next items would open
    // there; an emptied tree starts at its top.
    tree->verticalScrollBar()->setValue(0);
    tree->horizontalScrollBar()->setValue(0);
    return TRUE;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, LPARAM data)
{
    if (!Tree(this) || !item)
        return FALSE;
    ItemOf(item)->setData(0, kDataRole, QVariant::fromValue<qlonglong>(data));
    // The parent's answer may depend on the data, so the button is brought up to date at once.
    Tree(this)->RefreshChildren(ItemOf(item));
    return TRUE;
}

LPARAM CTreeCtrl::GetItemData(HTREEITEM item) const
{
    if (!Tree(this) || !item)
        return 0;
    return static_cast<LPARAM>(ItemOf(item)->data(0, kDataRole).toLongLong());
}

std::u16string CTreeCtrl::GetItemText(HTREEITEM item) const
{
    if (!Tree(this) || !item)
        return {};
    return FromQString(ItemOf(item)->text(0));
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    if (!Tree(this) || !item)
        return FALSE;
    image = ItemOf(item)->data(0, kImageRole).toInt();
    selectedImage = ItemOf(item)->data(0, kSelectedImageRole).toInt();
    return TRUE;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    TreeWidget* tree = Tree(this);
    if (!tree)
        return nullptr;
    // The root marker has no item behind it; its first child is the first top-level item.
    if (!item || item == TVI_ROOT)
        return GetRootItem();
    QTreeWidgetItem* node = ItemOf(item);
    return node->childCount() > 0 ? HandleOf(node->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    TreeWidget* tree = Tree(this);
    if (!tree || !item)
        return nullptr;
    QTreeWidgetItem* node = ItemOf(item);
    QTreeWidgetItem* parent = node->parent();
    // Top-level items have no parent item in Qt, so their siblings are looked up in the tree
    // itself. For the last of three, index + 1 is 3, not below the count, and the result is null.
    if (parent) {
        const int index = parent->indexOfChild(node);
        return index + 1 < parent->childCount() ? HandleOf(parent->child(index + 1)) : nullptr;
    }
    const int index = tree->indexOfTopLevelItem(node);
    return index + 1 < tree->topLevelItemCount() ? HandleOf(tree->topLevelItem(index + 1)) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    if (!Tree(this) || !item)
        return nullptr;
    return HandleOf(ItemOf(item)->parent());
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    TreeWidget* tree = Tree(this);
    return tree && tree->topLevelItemCount() > 0 ? HandleOf(tree->topLevelItem(0)) : nullptr;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    TreeWidget* tree = Tree(this);
    if (!tree || !item)
        return FALSE;
    Quiet quiet(tree);
    // Any code other than TVE_EXPAND collapses.
    ItemOf(item)->setExpanded(code == TVE_EXPAND);
    return TRUE;
}

BOOL CTreeCtrl::IsExpanded(HTREEITEM item) const
{
    return Tree(this) && item && ItemOf(item)->isExpanded();
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    if (!Tree(this) || !item)
        return FALSE;
    QTreeWidgetItem* node = ItemOf(item);
    // Qt draws the button under either condition: the policy covers items whose children are still
    // to be inserted.
    return node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator || node->childCount() > 0;
}

UINT CTreeCtrl::GetCount() const
{
    TreeWidget* tree = Tree(this);
    if (!tree)
        return 0;
    // Visits the whole tree, collapsed branches included, so the cost grows with the number of
    // items.
    UINT count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++count;
    return count;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL) const
{
    TreeWidget* tree = Tree(this);
    if (!tree || !item || !rect)
        return FALSE;
    const QRect area = tree->visualItemRect(ItemOf(item));
    // Empty for an item below a collapsed parent. Qt's right and bottom are the last pixels
    // inside, hence the added 1: left 16 and width 100 give right() 115 and a stored 116. The
    // rectangle is the same whatever the last argument says.
    if (area.isEmpty())
        return FALSE;
    *rect = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    return TRUE;
}

HIMAGELIST CTreeCtrl::SetImageList(CImageList* imageList, int type)
{
    return SetImageList(imageList ? imageList->GetSafeHandle() : nullptr, type);
}

HIMAGELIST CTreeCtrl::SetImageList(HIMAGELIST imageList, int)
{
    TreeWidget* tree = Tree(this);
    if (!tree)
        return nullptr;
    // Fetched first, because SetImages overwrites it.
    HIMAGELIST previous = tree->Images();
    tree->SetImages(imageList);
    return previous;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    TreeWidget* tree = Tree(this);
    if (!tree)
        return FALSE;
    // Selecting the item that is already current changes nothing, and the parent then gets no
    // notification.
    tree->setCurrentItem(ItemOf(item));
    return TRUE;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    TreeWidget* tree = Tree(this);
    return tree ? HandleOf(tree->currentItem()) : nullptr;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    TreeWidget* tree = Tree(this);
    if (!tree || !item)
        return FALSE;
    // Qt expands the collapsed parents on the way. No Quiet is held, so the parent window is told
    // of these expansions.
    tree->scrollToItem(ItemOf(item));
    return TRUE;
}
