/*
 * Formats the number behind the pointer anew on each call, so later changes show.
 */
#include "schema/IntPropertyItem.h"

#include "platform/kernel/WideString.h"

CIntPropertyItem::CIntPropertyItem(std::u16string_view name, const LONG* value) : CPropertyItem(name), m_pnValue(value)
{
}

std::u16string CIntPropertyItem::GetValueText() const
{
    return FormatDecimal(*m_pnValue);
}
