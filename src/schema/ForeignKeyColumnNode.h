#pragma once

#include <string>

#include "schema/SchemaNode.h"

// One column pair of a foreign key: the referencing column (the name) and the referenced one.
// Rows: "Name", "Match column".
class CForeignKeyColumnNode : public CSchemaNode {
public:
    CForeignKeyColumnNode(std::u16string_view name, std::u16string_view matchColumn);

    // The referenced table's column; owned by the node.
    const std::u16string& GetMatchColumn() const { return m_strMatchColumn; }

private:
    std::u16string m_strMatchColumn;
};
