#pragma once

#include <string>

#include "platform/classlib/Wnd.h"

class CImageList;

// Insertion places.
extern const HTREEITEM TVI_ROOT;
extern const HTREEITEM TVI_FIRST;
extern const HTREEITEM TVI_LAST;

// A tree control. Items have a text, a normal and a selected image from the image list, and an
// item data value. It notifies its parent with TVN_SELCHANGEDW when the selection changes and with
// TVN_ITEMEXPANDINGW when the user expands or collapses an item, or when the program sends
// TVM_EXPAND (Expand itself notifies nothing). An item inserted with cChildren I_CHILDRENCALLBACK
// shows an expand button exactly while its parent answers TVN_GETDISPINFOW (TVIF_CHILDREN) with a
// nonzero cChildren; the control asks when the item is inserted, when its data changes and whenever
// it draws the item.
class CTreeCtrl : public CWnd {
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    // TVS_HASBUTTONS, TVS_HASLINES, TVS_LINESATROOT with the WS_* bits.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Appends (TVI_LAST) or prepends (TVI_FIRST) an item under parent (TVI_ROOT: the top level);
    // null when parent is not an item.
    HTREEITEM InsertItem(const WCHAR* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM insertAfter = TVI_LAST);
    // Inserts the item the record describes (TVIF_TEXT, TVIF_IMAGE, TVIF_SELECTEDIMAGE, TVIF_PARAM,
    // TVIF_CHILDREN); null when its parent is not an item.
    HTREEITEM InsertItem(const TVINSERTSTRUCTW* insert);
    // Deletes the item with everything below it.
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    BOOL SetItemData(HTREEITEM item, LPARAM data);
    // The item data; 0 for a missing item.
    LPARAM GetItemData(HTREEITEM item) const;
    std::u16string GetItemText(HTREEITEM item) const;
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    // The first child, the next sibling, the parent, the first top-level item; null when none.
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetRootItem() const;
    // TVE_EXPAND or TVE_COLLAPSE; sends no notification.
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL IsExpanded(HTREEITEM item) const;
    // Whether the item shows an expand button: for a callback item what its parent answered last,
    // otherwise whether it has children.
    BOOL ItemHasChildren(HTREEITEM item) const;
    // Number of items.
    UINT GetCount() const;
    // Makes the item the selected one (TVN_SELCHANGEDW follows, as after a tap); null selects none.
    BOOL SelectItem(HTREEITEM item);
    HTREEITEM GetSelectedItem() const;
    // Expands the item's parents and scrolls until the item shows.
    BOOL EnsureVisible(HTREEITEM item);
    // The item's rectangle in client coordinates; FALSE when it is not shown.
    BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
    // Makes the list the source of the items' images (TVSIL_NORMAL); returns the previous list's
    // handle. The control keeps the handle, not the object; the list is not owned.
    HIMAGELIST SetImageList(CImageList* imageList, int type);
    HIMAGELIST SetImageList(HIMAGELIST imageList, int type);
};
