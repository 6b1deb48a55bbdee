#pragma once

#include "platform/classlib/ListCtrl.h"

class CPropertyItemArray;

// The lower pane of the main view: the property rows of the node selected in the tree, the label
// under "Property" and the value text under "Value". It keeps only the texts.
class CPropertyList : public CListCtrl {
public:
    CPropertyList();
    ~CPropertyList() override;

    // Replaces the rows by one per item, in order; none for a null array.
    void ShowProperties(const CPropertyItemArray* items);

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    int OnCreate(CREATESTRUCT* create);
    void OnLButtonDown(UINT flags, POINT point);
    void OnSetFont(HFONT font, BOOL redraw);
};
