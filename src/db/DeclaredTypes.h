#pragma once

#include <string>
#include <vector>

#include "platform/oledb/OleDb.h"

// The declared type of each column of table tableName, as its CREATE TABLE text writes it (empty
// for a column declared without one), in the definition's order, paired with the column's name.
// session: the address of the connection's session member, read now. S_OK, or why the definition
// could not be read (columns is then empty).
struct CDeclaredColumn {
    std::u16string name;
    std::u16string type;
};
HRESULT ReadDeclaredTypes(IOpenRowset** session, const std::u16string& tableName, std::vector<CDeclaredColumn>& columns);
