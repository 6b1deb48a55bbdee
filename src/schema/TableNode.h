#pragma once

#include "schema/ColumnNode.h"
#include "schema/ForeignKeyNode.h"
#include "schema/IndexNode.h"
#include "schema/NodeArray.h"
#include "schema/SchemaNode.h"

// A table of the database. Its columns, indexes and foreign keys stay empty until the table's
// definition is first read, and are filled once. Rows: "Name".
class CTableNode : public CSchemaNode {
public:
    explicit CTableNode(std::u16string_view name);
    ~CTableNode() override;

    // The table's columns in definition order, owned by the node.
    CNodeArray<CColumnNode>& GetColumns() { return m_columns; }
    const CNodeArray<CColumnNode>& GetColumns() const { return m_columns; }
    // The primary key first, then the other indexes; owned by the node.
    CNodeArray<CIndexNode>& GetIndexes() { return m_indexes; }
    const CNodeArray<CIndexNode>& GetIndexes() const { return m_indexes; }
    // The foreign keys in declaration order, owned by the node.
    CNodeArray<CForeignKeyNode>& GetForeignKeys() { return m_foreignKeys; }
    const CNodeArray<CForeignKeyNode>& GetForeignKeys() const { return m_foreignKeys; }

private:
    CNodeArray<CColumnNode> m_columns;
    CNodeArray<CIndexNode> m_indexes;
    CNodeArray<CForeignKeyNode> m_foreignKeys;
};
