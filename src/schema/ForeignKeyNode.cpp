#include "schema/ForeignKeyNode.h"

#include "schema/RulePropertyItem.h"
#include "schema/StringPropertyItem.h"

namespace {

// Few foreign keys have more column pairs than this.
constexpr std::size_t kReservedColumns = 16;

} // namespace

CForeignKeyNode::CForeignKeyNode(std::u16string_view name, std::u16string_view targetTable, LONG updateRule,
                                 LONG deleteRule)
    : CSchemaNode(name), m_columns(kReservedColumns), m_strTargetTable(targetTable), m_nUpdateRule(updateRule),
      m_nDeleteRule(deleteRule)
{
    AddProperty<CStringPropertyItem>(u"Target table", &m_strTargetTable);
    AddProperty<CRulePropertyItem>(u"On update", &m_nUpdateRule);
    AddProperty<CRulePropertyItem>(u"On delete", &m_nDeleteRule);
}

// The column pairs go before the node's own rows and name.
CForeignKeyNode::~CForeignKeyNode()
{
    m_columns.Clear();
}
