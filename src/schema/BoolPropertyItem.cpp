/*
 * Turns the flag behind the pointer into "True" or "False" on each call.
 */
#include "schema/BoolPropertyItem.h"

CBoolPropertyItem::CBoolPropertyItem(std::u16string_view name, const bool* value)
    : CPropertyItem(name), m_pbValue(value)
{
}

std::u16string CBoolPropertyItem::GetValueText() const
{
    return *m_pbValue ? u"True" : u"False";
}
