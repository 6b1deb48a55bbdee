#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/ImageList.h"
#include "platform/classlib/TreeCtrl.h"

class CDatabaseNode;
class CPropertyList;
class CSchemaNode;
class CTableNode;
class IOpenRowset;
struct TreeItem;

// The upper pane of the main view: the open database as a root item, its tables below it, and,
// once a table is first expanded, its "Columns", "Indexes" and "Foreign Keys". Table definitions are
// read lazily, on a table's first expansion. Selecting an item shows its node's rows in the
// property list.
class CSchemaTree : public CTreeCtrl {
public:
    CSchemaTree();
    ~CSchemaTree() override;

    // Rebuilds the tree for a newly opened database: fileName is the root's text, session the place
    // that holds the connection's session (read now and at every later expansion; not owned).
    void Fill(const std::u16string& fileName, IOpenRowset** session);
    // True while the item selected last carries a table node.
    bool IsTableSelected() const;
    // The table node of the item selected last, or null when that item is not a table; owned by the
    // tree.
    const CTableNode* GetSelectedTable() const;
    // The list that shows the selected node's rows; not owned.
    void SetPropertyList(CPropertyList* propertyList) { m_pPropertyList = propertyList; }
    // Destroys the database's node and every table node (each destroys its children) and empties the
    // list of them.
    void DeleteNodes();

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Enter on a table runs the Data command of the window the tree is in.
    void OnReturn(NMHDR* header, LRESULT* result);
    BOOL OnReflectedNotify(NMHDR* header, LRESULT* result) override;
    int OnCreate(CREATESTRUCT* create);
    void OnLButtonDown(UINT flags, POINT point);
    void OnSelChanged(NMHDR* header, LRESULT* result);
    void OnItemExpanding(NMHDR* header, LRESULT* result);

private:
    // Inserts the item under parent and, when that worked, every item below it.
    void InsertBranch(const TreeItem& treeItem, HTREEITEM parent);
    // Inserts the item alone under parent; its node becomes the item data. Null when that failed.
    HTREEITEM InsertTreeItem(const TreeItem& treeItem, HTREEITEM parent);
    // Inserts a table's or view's item under root with its placeholder, and keeps its node.
    void InsertTable(std::u16string_view name, bool view, HTREEITEM root);

    CImageList m_imageList;
    IOpenRowset** m_ppSession = nullptr;                   // not owned; null until the first Fill
    std::unique_ptr<CDatabaseNode> m_pDatabaseNode;        // the root's; owned, or null
    std::vector<std::unique_ptr<CTableNode>> m_tableNodes; // owned, in insertion order
    CSchemaNode* m_pCurrentNode = nullptr;                 // not owned
    CPropertyList* m_pPropertyList = nullptr;              // not owned
};
