#pragma once

#include <string>

#include "platform/classlib/Wnd.h"

class CImageList;

// The heading row of a report list: one item per column. A tap on a heading sends HDN_ITEMCLICKW
// (id 0) to the list's parent. A heading whose format has HDF_IMAGE shows that image of the header's
// image list (HDM_SETIMAGELIST) beside its text.
class CHeaderCtrl : public CWnd {
public:
    CHeaderCtrl();
    ~CHeaderCtrl() override;

    int GetItemCount() const;
    // The heading of column index; empty for a missing column.
    std::u16string GetItemText(int index) const;
    // Reads what item->mask names (HDI_FORMAT, HDI_IMAGE, HDI_TEXT into pszText's cchTextMax
    // characters); FALSE for a missing column.
    BOOL GetItem(int index, HDITEMW* item) const;
    // Sets the format and image that item->mask names (HDI_FORMAT, HDI_IMAGE); FALSE for a missing column.
    BOOL SetItem(int index, const HDITEMW* item);
    // The header's images; returns the previous handle. The header keeps the handle; not owned.
    HIMAGELIST SetImageList(CImageList* imageList);
};
