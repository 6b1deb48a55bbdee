#pragma once

#include "schema/IndexColumnNode.h"
#include "schema/NodeArray.h"
#include "schema/SchemaNode.h"

// An index of a table, the primary key among them, with its key columns in key order. Rows: "Name",
// "Primary key", "Unique", and "Definition" once the provider's facts arrive.
class CIndexNode : public CSchemaNode {
public:
    CIndexNode(std::u16string_view name, bool primaryKey, bool unique);
    ~CIndexNode() override;

    // Appends the "Definition" row: the CREATE INDEX text, empty for an index the engine made for a
    // constraint. Only the first call counts.
    void AddDefinition(std::u16string_view definition);

    // The index's columns, owned by the node.
    CNodeArray<CIndexColumnNode>& GetColumns() { return m_columns; }
    const CNodeArray<CIndexColumnNode>& GetColumns() const { return m_columns; }
    bool IsPrimaryKey() const { return m_bPrimaryKey; }
    bool IsUnique() const { return m_bUnique; }

private:
    CNodeArray<CIndexColumnNode> m_columns;
    bool m_bPrimaryKey;
    bool m_bUnique;
    bool m_bDefinition = false;
    std::u16string m_strDefinition;
};
