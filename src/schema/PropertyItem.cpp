/*
 * Holds the label copy shared by the concrete property rows.
 */
#include "schema/PropertyItem.h"

CPropertyItem::CPropertyItem(std::u16string_view name) : m_strName(name)
{
}

CPropertyItem::~CPropertyItem() = default;
