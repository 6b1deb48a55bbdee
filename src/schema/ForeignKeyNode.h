#pragma once

#include <string>

#include "platform/com/ComTypes.h"
#include "schema/ForeignKeyColumnNode.h"
#include "schema/NodeArray.h"
#include "schema/SchemaNode.h"

// A foreign-key constraint with its column pairs. Rows: "Name", "Target table", "On update",
// "On delete".
class CForeignKeyNode : public CSchemaNode {
public:
    // updateRule, deleteRule: DBUPDELRULE numbers (0 no action, 1 cascade, 2 set null,
    // 3 set default), kept as they come.
    CForeignKeyNode(std::u16string_view name, std::u16string_view targetTable, LONG updateRule, LONG deleteRule);
    ~CForeignKeyNode() override;

    // The column pairs, owned by the node.
    CNodeArray<CForeignKeyColumnNode>& GetColumns() { return m_columns; }
    const CNodeArray<CForeignKeyColumnNode>& GetColumns() const { return m_columns; }
    // The referenced table; owned by the node.
    const std::u16string& GetTargetTable() const { return m_strTargetTable; }
    LONG GetUpdateRule() const { return m_nUpdateRule; }
    LONG GetDeleteRule() const { return m_nDeleteRule; }

private:
    CNodeArray<CForeignKeyColumnNode> m_columns;
    std::u16string m_strTargetTable;
    LONG m_nUpdateRule;
    LONG m_nDeleteRule;
};
