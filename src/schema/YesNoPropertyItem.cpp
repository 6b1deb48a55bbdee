/*
 * Writes a node's boolean as a word, read through the base's pointer at each call.
 */
#include "schema/YesNoPropertyItem.h"

CYesNoPropertyItem::CYesNoPropertyItem(std::u16string_view name, const bool* value) : CBoolPropertyItem(name, value)
{
}

std::u16string CYesNoPropertyItem::GetValueText() const
{
    return *m_pbValue ? u"Yes" : u"No";
}
