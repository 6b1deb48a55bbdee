#pragma once

#include "platform/com/ComTypes.h"
#include "schema/SchemaNode.h"

// One key column of an index. Rows: "Name", "Collation".
class CIndexColumnNode : public CSchemaNode {
public:
    // collation: 1 ascending, 2 descending, as the provider reports it.
    CIndexColumnNode(std::u16string_view name, SHORT collation);

    SHORT GetCollation() const { return m_nCollation; }
    // The primary key's columns are made ascending from the table's constraints, which carry no
    // order; the index rows then tell the order the key really has.
    void SetCollation(SHORT collation) { m_nCollation = collation; }

private:
    SHORT m_nCollation;
};
