#pragma once

#include "platform/oledb/OleDb.h"

class CTableNode;

// Fills an empty table node from the provider's definition of its table: a column node per column
// in definition order, the primary key as the first index node (its columns flagged), a foreign-key
// node per foreign key, then the other indexes. session: the address of the connection's session
// member, read now. Negative when the definition was not delivered; the node is then left empty.
HRESULT ReadTableDefinition(CTableNode& tableNode, IOpenRowset** session);
