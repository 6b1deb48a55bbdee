#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/oledb/OleDb.h"
#include "provider/ColumnTypes.h"
#include "provider/Database.h"

// A table's columns and its primary and foreign keys, as ITableCreation::GetTableDefinition reports
// them. Names are UTF-8 as the engine stores them.
struct TableDefinition {
    struct Column {
        std::string name;
        std::string declaredType; // as written in CREATE TABLE; empty when none
        ColumnType type;          // from MapDeclaredType
        bool nullable = true;     // the engine's own NOT NULL flag, and false for the rowid alias
        bool identity = false;    // the rowid alias: seed 1, increment 1
    };
    struct Constraint {
        DBCONSTRAINTTYPE type = DBCONSTRAINTTYPE_PRIMARYKEY; // PRIMARYKEY or FOREIGNKEY
        std::string name;                                    // the CONSTRAINT name, or "PK_<table>" / "FK_<table>_<n>"
        std::vector<std::string> columns;           // the key's columns in key order; a foreign key's own columns
        std::string referencedTable;                // foreign key: the target table as REFERENCES writes it
        std::vector<std::string> referencedColumns; // foreign key: paired with columns; "" when unknown
        DBUPDELRULE updateRule = DBUPDELRULE_NOACTION;
        DBUPDELRULE deleteRule = DBUPDELRULE_NOACTION;
    };
    std::vector<Column> columns;         // in declaration order
    std::vector<Constraint> constraints; // the primary key first, then the foreign keys in declaration order
};

// Reads the definition of the table or view named table (found as the engine finds names, A-Z folded,
// an exact match first). DB_E_NOTABLE when there is none; another negative result when the engine
// fails (a damaged file, a virtual table whose module is missing).
HRESULT LoadTableDefinition(const Database& db, std::u16string_view table, TableDefinition* definition);

// Hands the definition out in the caller-owned form of ITableCreation::GetTableDefinition: one
// DBPROPSET_COLUMN set per column (nullable, fixed length, long, autoincrement, seed, increment), no
// table property sets, the constraints, and every name in one string buffer. Each output pair may be
// null when not wanted, but not half of it. On failure every output is empty and nothing is left
// allocated.
HRESULT PackTableDefinition(const TableDefinition& definition, DBORDINAL* pcColumnDescs, DBCOLUMNDESC* prgColumnDescs[],
                            ULONG* pcPropertySets, DBPROPSET* prgPropertySets[], ULONG* pcConstraintDescs,
                            DBCONSTRAINTDESC* prgConstraintDescs[], OLECHAR** ppwszStringBuffer);
