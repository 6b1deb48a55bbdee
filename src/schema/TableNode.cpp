#include "schema/TableNode.h"

CTableNode::CTableNode(std::u16string_view name) : CSchemaNode(name)
{
    SetTableFlag(1);
}

// Columns, then indexes, then foreign keys, before the node's own rows and name; members alone would
// go in the reverse order.
CTableNode::~CTableNode()
{
    m_columns.Clear();
    m_indexes.Clear();
    m_foreignKeys.Clear();
}
