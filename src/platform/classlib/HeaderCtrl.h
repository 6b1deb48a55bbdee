#pragma once

#include <string>

#include "platform/classlib/Wnd.h"

// The heading row of a report list: one item per column.
class CHeaderCtrl : public CWnd {
public:
    CHeaderCtrl();
    ~CHeaderCtrl() override;

    int GetItemCount() const;
    // The heading of column index; empty for a missing column.
    std::u16string GetItemText(int index) const;
};
