#pragma once

#include "schema/IndexColumnNode.h"
#include "schema/NodeArray.h"
#include "schema/SchemaNode.h"

// An index of a table, the primary key among them, with its key columns in key order. Rows: "Name",
// "Primary key", "Unique".
class CIndexNode : public CSchemaNode {
public:
    CIndexNode(std::u16string_view name, bool primaryKey, bool unique);
    ~CIndexNode() override;

    // The index's columns, owned by the node.
    CNodeArray<CIndexColumnNode>& GetColumns() { return m_columns; }
    const CNodeArray<CIndexColumnNode>& GetColumns() const { return m_columns; }
    bool IsPrimaryKey() const { return m_bPrimaryKey; }
    bool IsUnique() const { return m_bUnique; }

private:
    CNodeArray<CIndexColumnNode> m_columns;
    bool m_bPrimaryKey;
    bool m_bUnique;
};
