#pragma once

// Inside the class library only: the whole text of an item that its view cuts, as a tooltip.

class QAbstractItemView;
class QHelpEvent;
class QStyleOptionViewItem;

// Answers a tooltip request over view's viewport. The item under the pointer shows its whole text
// when that text needs more width than the viewport shows of the item (it is cut with an ellipsis
// or runs past the edge); an item that fits, or no item, shows no tip. option: the view's options
// for its items (initViewItemOption).
void ShowCutTextTip(const QAbstractItemView& view, QStyleOptionViewItem option, const QHelpEvent& event);
