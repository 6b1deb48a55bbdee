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

namespace {

CTableNode::DataPageRunner g_dataPageRunner = nullptr;

} // namespace

void CTableNode::SetDataPageRunner(DataPageRunner runner)
{
    g_dataPageRunner = runner;
}

void CTableNode::ShowData(IOpenRowset** session)
{
    if (g_dataPageRunner)
        g_dataPageRunner(session, GetName());
}
