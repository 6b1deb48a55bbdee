/*
 * Fills a tree with a database's tables and views and reads their details only on demand. Fill
 * inserts one item per name with a placeholder child; expanding a table replaces the placeholder
 * with the groups built from its definition, and selecting an item reads its facts and passes its
 * rows to the property list. Item data and m_pCurrentNode are plain pointers to nodes, so they are
 * valid only as long as the nodes that the tree owns.
 */
#include "schema/windows/SchemaTree.h"

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/WaitCursor.h"
#include "db/DatabaseFactsReader.h"
#include "db/ObjectFactsReader.h"
#include "db/TableDefinitionReader.h"
#include "db/TableListReader.h"
#include "res/Resource.h"
#include "schema/windows/PropertyList.h"
#include "schema/DatabaseNode.h"
#include "schema/SchemaTreeItems.h"
#include "schema/TableNode.h"

namespace {

constexpr int kImageSize = 16;
constexpr int kImageCapacity = 32;
constexpr int kImageGrowth = 16;

// An item's data is the address of its node; zero data comes back as null, which the callers test
// for.
CSchemaNode* NodeOf(LPARAM data)
{
    return reinterpret_cast<CSchemaNode*>(data);
}

} // namespace

CSchemaTree::CSchemaTree() = default;

CSchemaTree::~CSchemaTree()
{
    DeleteNodes();
}

BOOL CSchemaTree::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_CREATE: *result = OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam)); return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return TRUE;
    default: return CTreeCtrl::OnWndMsg(message, wParam, lParam, result);
    }
}

void CSchemaTree::OnReturn(NMHDR*, LRESULT* result)
{
    // Enter on a table shows its rows, as View, Data does; once the key is done, so the table
    // page does not run inside it.
    *result = 0;
    // The result stays 0 when no table is selected, which leaves the key to the control. The 1 set
    // below tells the control that the key has been handled.
    if (!IsTableSelected())
        return;
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_DATA, 0), 0);
    *result = 1;
}

BOOL CSchemaTree::OnReflectedNotify(NMHDR* header, LRESULT* result)
{
    switch (header->code) {
    case TVN_SELCHANGEDW: OnSelChanged(header, result); return TRUE;
    case TVN_ITEMEXPANDINGW: OnItemExpanding(header, result); return TRUE;
    case NM_RETURN: OnReturn(header, result); return TRUE;
    default: return CTreeCtrl::OnReflectedNotify(header, result);
    }
}

int CSchemaTree::OnCreate(CREATESTRUCT*)
{
    if (Default() == -1)
        return -1;
    if (!m_imageList.Create(kImageSize, kImageSize, ILC_COLOR | ILC_MASK, kImageCapacity, kImageGrowth))
        return -1;
    // Images are numbered in the order they are added, so the order of kSchemaImageIcons has to
    // agree with the image numbers the items use.
    for (int icon : kSchemaImageIcons)
        m_imageList.Add(LoadIcon(static_cast<UINT>(icon)));
    SetImageList(&m_imageList, TVSIL_NORMAL);
    return 0;
}

void CSchemaTree::OnLButtonDown(UINT flags, POINT point)
{
    DefWindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(static_cast<unsigned>(point.x), static_cast<unsigned>(point.y)));
}

void CSchemaTree::Fill(const std::u16string& fileName, IOpenRowset** session)
{
    m_ppSession = session;
    // The current node and the rows on show come from nodes that are destroyed below, so both are
    // dropped first.
    m_pCurrentNode = nullptr;
    if (m_pPropertyList)
        m_pPropertyList->ShowProperties(nullptr);
    // Items go before nodes, because their item data points at the nodes.
    DeleteAllItems();
    DeleteNodes();

    // Without memory for the node the pointer stays null, and the root is still inserted, only
    // without a node behind it.
    try {
        m_pDatabaseNode = std::make_unique<CDatabaseNode>(fileName);
    } catch (const std::bad_alloc&) {
    }
    const TreeItem rootItem = RootItem(fileName, m_pDatabaseNode.get());
    HTREEITEM root = InsertTreeItem(rootItem, TVI_ROOT);
    if (!root)
        return;

    // The tables, then the views after them. The names are taken from each list before its items are
    // made, so that the provider's rows of a list of thousands are gone before the items take memory.
    for (const OLECHAR* type : {u"TABLE", u"VIEW"}) {
        const bool view = std::u16string_view(type) == u"VIEW";
        std::vector<std::u16string> names;
        ReadTableNames(session, type, [&](std::u16string_view name) {
            // A name without memory is left out, as an item without one would be.
            try {
                names.emplace_back(name);
            } catch (const std::bad_alloc&) {
            }
        });
        for (const std::u16string& name : names)
            InsertTable(name, view, root);
    }
    // A table's facts are read when it is first selected, its definition when it is expanded: until
    // then the tree keeps only its name. So are the database's, when the root is.
    Expand(root, TVE_EXPAND);
}

void CSchemaTree::InsertTable(std::u16string_view name, bool view, HTREEITEM root)
{
    // Stays null when the allocation fails, which selects the branch below that inserts a bare
    // item, so the name still appears in the tree.
    std::unique_ptr<CTableNode> node;
    try {
        node = std::make_unique<CTableNode>(name, view);
    } catch (const std::bad_alloc&) {
    }
    if (node) {
        const TreeItem tableItem = TableItem(*node);
        HTREEITEM item = InsertTreeItem(tableItem, root);
        if (!item)
            return;
        // Moving the pointer does not move the node, so the address already stored as item data
        // stays valid. When the item could not be inserted, the return above has destroyed the
        // node, and nothing points at it.
        m_tableNodes.push_back(std::move(node));
        for (const TreeItem& child : tableItem.children)
            InsertTreeItem(child, item);
    } else {
        // Without a node the item keeps its placeholder and shows no rows.
        HTREEITEM item = InsertItem(std::u16string(name).c_str(), view ? kImageView : kImageTable,
                                    view ? kImageViewSelected : kImageTableSelected, root);
        if (!item)
            return;
        const TreeItem placeholder = PlaceholderItem();
        InsertTreeItem(placeholder, item);
    }
}

bool CSchemaTree::IsTableSelected() const
{
    return GetSelectedTable() != nullptr;
}

const CTableNode* CSchemaTree::GetSelectedTable() const
{
    // IsTable is tested before the cast because the current node can also be the database or
    // another kind of node. A view passes the test too, since its node is a CTableNode.
    return m_pCurrentNode && m_pCurrentNode->IsTable() ? static_cast<const CTableNode*>(m_pCurrentNode) : nullptr;
}

void CSchemaTree::DeleteNodes()
{
    m_tableNodes.clear();
    m_pDatabaseNode.reset();
}

HTREEITEM CSchemaTree::InsertTreeItem(const TreeItem& treeItem, HTREEITEM parent)
{
    // TVI_LAST keeps the items in the order they are inserted, so the tables stay ahead of the
    // views.
    HTREEITEM item = InsertItem(treeItem.text.c_str(), treeItem.image, treeItem.selectedImage, parent, TVI_LAST);
    if (item && treeItem.node)
        SetItemData(item, reinterpret_cast<LPARAM>(treeItem.node));
    return item;
}

void CSchemaTree::InsertBranch(const TreeItem& treeItem, HTREEITEM parent)
{
    // The children need this item's handle as their parent, so a failed insertion drops the whole
    // branch below it.
    HTREEITEM item = InsertTreeItem(treeItem, parent);
    if (!item)
        return;
    for (const TreeItem& child : treeItem.children)
        InsertBranch(child, item);
}

void CSchemaTree::OnItemExpanding(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* notify = reinterpret_cast<NMTREEVIEWW*>(header);
    HTREEITEM item = notify->itemNew.hItem;
    // Collapsing sends this notification too and needs no work. The zero result lets the control
    // go on with the expansion or collapse in every case.
    if (!item || notify->action != TVE_EXPAND)
        return;
    CSchemaNode* node = NodeOf(GetItemData(item));
    if (!node || !node->IsTable())
        return;
    HTREEITEM first = GetChildItem(item);
    // The placeholder marks a table whose definition has not been asked for yet. Once it is gone,
    // a later expansion stops here and the groups are not inserted a second time.
    if (!first || GetItemText(first) != kPlaceholderText)
        return;
    DeleteItem(first);

    auto* table = static_cast<CTableNode*>(node);
    HRESULT read = E_FAIL;
    {
        // The wait cursor lasts for this block only and is gone before the new items are inserted.
        CWaitCursor wait;
        read = ReadTableDefinition(*table, m_ppSession);
    }
    // After a failed read the item is left without children, and it stays so until Fill rebuilds
    // the tree.
    if (FAILED(read))
        return;
    for (const TreeItem& group : BuildTableItems(*table))
        InsertBranch(group, item);
    // The new children arrive under an item that is already open.
    Expand(item, TVE_EXPAND);
}

void CSchemaTree::OnSelChanged(NMHDR* header, LRESULT* result)
{
    auto* notify = reinterpret_cast<NMTREEVIEWW*>(header);
    // The notification carries the new item's data, so the item need not be asked for it. When
    // nothing is selected any more, the current node becomes null.
    m_pCurrentNode = notify->itemNew.hItem ? NodeOf(notify->itemNew.lParam) : nullptr;
    // AddFacts accepts only the first set of facts, so selecting the same table again does not
    // double its rows.
    if (m_pCurrentNode && m_pCurrentNode->IsTable())
        ReadTableFacts(*static_cast<CTableNode*>(m_pCurrentNode), m_ppSession);
    if (m_pCurrentNode && m_pCurrentNode == m_pDatabaseNode.get() && !m_pDatabaseNode->HasFacts())
        ReadDatabaseFacts(*m_pDatabaseNode, m_ppSession);
    // This comes after the reads above, so that the rows they add are already there when the list
    // is filled.
    if (m_pPropertyList)
        m_pPropertyList->ShowProperties(m_pCurrentNode ? &m_pCurrentNode->GetProperties() : nullptr);
    *result = 0;
}
