/*
 * Stores the referenced column's name before adding the row that points at it.
 */
#include "schema/ForeignKeyColumnNode.h"

#include "schema/StringPropertyItem.h"

CForeignKeyColumnNode::CForeignKeyColumnNode(std::u16string_view name, std::u16string_view matchColumn)
    : CSchemaNode(name), m_strMatchColumn(matchColumn)
{
    AddProperty<CStringPropertyItem>(u"Match column", &m_strMatchColumn);
}
