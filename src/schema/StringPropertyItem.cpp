/*
 * Shows a string held by a node, read through the pointer at each call, so the text follows later
 * changes.
 */
#include "schema/StringPropertyItem.h"

CStringPropertyItem::CStringPropertyItem(std::u16string_view name, const std::u16string* value)
    : CPropertyItem(name), m_pstrValue(value)
{
}

std::u16string CStringPropertyItem::GetValueText() const
{
    return *m_pstrValue;
}
