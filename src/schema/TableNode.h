#pragma once

#include "schema/ColumnNode.h"
#include "schema/ForeignKeyNode.h"
#include "schema/IndexNode.h"
#include "schema/NodeArray.h"
#include "schema/SchemaNode.h"

struct ObjectFacts;

// A table or view of the database. Its columns, indexes and foreign keys stay empty until the
// table's definition is first read, and are filled once. Rows: "Name", then once the provider's
// facts arrive "Kind" (tables), "Module" (virtual tables) and "Definition".
class CTableNode : public CSchemaNode {
public:
    explicit CTableNode(std::u16string_view name, bool view = false);
    ~CTableNode() override;

    // A view: its rows are read as a table's, and it has columns only.
    bool IsView() const { return m_bView; }
    // Appends the rows of the provider's facts; only the first call counts.
    void AddFacts(const ObjectFacts& facts);
    // Whether the facts have arrived.
    bool HasFacts() const { return m_bFacts; }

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
    bool m_bView;
    bool m_bFacts = false;
    std::u16string m_strKind;       // "rowid", "WITHOUT ROWID, STRICT", "virtual"...
    std::u16string m_strModule;     // a virtual table's module, and whether the engine lacks it
    std::u16string m_strDefinition; // the CREATE text
    CNodeArray<CColumnNode> m_columns;
    CNodeArray<CIndexNode> m_indexes;
    CNodeArray<CForeignKeyNode> m_foreignKeys;
};
