/*
 * Keeps the collation number in the node and adds a row reading it.
 */
#include "schema/IndexColumnNode.h"

#include "schema/OrderPropertyItem.h"

CIndexColumnNode::CIndexColumnNode(std::u16string_view name, SHORT collation)
    : CSchemaNode(name), m_nCollation(collation)
{
    AddProperty<COrderPropertyItem>(u"Collation", &m_nCollation);
}
