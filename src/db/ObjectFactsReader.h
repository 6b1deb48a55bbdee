#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/oledb/OleDb.h"
#include "db/SchemaReader.h"

class CTableNode;

// One row of the provider's OBJECTS schema rowset: one table, view or index. Each string field holds
// up to 128 UTF-16 characters and the terminating zero; the reader has longer strings whole.
struct ObjectFactsRecord {
    WCHAR OBJECT_TYPE[129];        // "table", "view", "index"
    WCHAR OBJECT_NAME[129];        //
    WCHAR TABLE_NAME[129];         // an index's table; else the object itself
    WCHAR KIND[129];               // "rowid", "WITHOUT ROWID", "virtual", "view", "index"
    VARIANT_BOOL STRICT;           // VARIANT_TRUE for a STRICT table
    WCHAR MODULE_NAME[129];        // a virtual table's module; empty otherwise
    VARIANT_BOOL MODULE_AVAILABLE; // VARIANT_TRUE when the engine has that module
    WCHAR DEFINITION[129];         // the start of the CREATE text; empty when the engine made it
};

inline constexpr SchemaColumn kObjectFactsColumns[] = {
    {1, DBTYPE_WSTR, 258, offsetof(ObjectFactsRecord, OBJECT_TYPE)},
    {2, DBTYPE_WSTR, 258, offsetof(ObjectFactsRecord, OBJECT_NAME)},
    {3, DBTYPE_WSTR, 258, offsetof(ObjectFactsRecord, TABLE_NAME)},
    {4, DBTYPE_WSTR, 258, offsetof(ObjectFactsRecord, KIND)},
    {5, DBTYPE_BOOL, 2, offsetof(ObjectFactsRecord, STRICT)},
    {6, DBTYPE_WSTR, 258, offsetof(ObjectFactsRecord, MODULE_NAME)},
    {7, DBTYPE_BOOL, 2, offsetof(ObjectFactsRecord, MODULE_AVAILABLE)},
    {8, DBTYPE_WSTR, 258, offsetof(ObjectFactsRecord, DEFINITION)},
};

// Reads the OBJECTS schema rowset into an ObjectFactsRecord, row by row.
class CObjectFactsReader : public CSchemaReader<ObjectFactsRecord, kObjectFactsColumns, std::size(kObjectFactsColumns),
                                                3, &DBSCHEMA_PROVIDER_OBJECTS> {
public:
    // session: the address of the connection's session member, read now. Each restriction is null
    // for none.
    HRESULT Open(IOpenRowset** session, const OLECHAR* objectType, const OLECHAR* objectName, const OLECHAR* tableName)
    {
        return OpenRestricted(session, {objectType, objectName, tableName});
    }
};

// Hands the provider's facts of a table or view to its node, once: read when the node is first shown
// (a tree of thousands of tables keeps only their names until then). session: the address of the
// connection's session member, read now. A provider without the facts, or a reading that fails,
// adds no rows, and the next call tries again.
void ReadTableFacts(CTableNode& table, IOpenRowset** session);

// Hands the provider's facts of a table's indexes to its index nodes, found by name; an index node
// the provider does not list (the primary key's, named after its constraint) gets an empty
// definition. Failures add no rows.
void ReadIndexFacts(CTableNode& table, IOpenRowset** session);
