/*
 * Maps the collation number to its keyword on each call; an unknown number gives an empty string.
 */
#include "schema/OrderPropertyItem.h"

COrderPropertyItem::COrderPropertyItem(std::u16string_view name, const SHORT* value)
    : CPropertyItem(name), m_pnValue(value)
{
}

std::u16string COrderPropertyItem::GetValueText() const
{
    switch (*m_pnValue) {
    case 1: return u"ASC";
    case 2: return u"DESC";
    default: return {};
    }
}
