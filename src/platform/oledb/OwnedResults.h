#pragma once

#include "platform/oledb/OleDb.h"

// Owners of what OLE DB calls hand to their caller, one per kind of result. Each holds the call's
// out parameters as members, to be passed to the call while the owner is empty (or filled by the
// provider that hands the result out), and frees everything as the call's contract says when it goes.
// The provider, the program and the tests share them, so each free routine is written once.

// Clears every property's value and frees the property array; the set is empty afterwards and keeps
// its GUID.
void ClearPropertySet(DBPROPSET& set);
// Clears each of count sets, then frees the array of sets. Null is nothing to free.
void FreePropertySets(ULONG count, DBPROPSET* sets);

// What IColumnsInfo::GetColumnInfo hands out.
struct OwnedColumnInfo {
    OwnedColumnInfo() = default;
    ~OwnedColumnInfo() { Free(); }
    OwnedColumnInfo(const OwnedColumnInfo&) = delete;
    OwnedColumnInfo& operator=(const OwnedColumnInfo&) = delete;

    // Frees both arrays; the owner is empty afterwards.
    void Free();
    // Hands both arrays to GetColumnInfo's out parameters; the owner is empty afterwards.
    void Detach(DBORDINAL* pcColumns, DBCOLUMNINFO** prgInfo, OLECHAR** ppStringsBuffer);

    DBORDINAL count = 0;             // entries of columns
    DBCOLUMNINFO* columns = nullptr; // the column table (task allocator)
    OLECHAR* names = nullptr;        // every column's name points into it (task allocator)
};

// What ITableCreation::GetTableDefinition hands out.
struct OwnedTableDefinition {
    OwnedTableDefinition() = default;
    ~OwnedTableDefinition() { Free(); }
    OwnedTableDefinition(const OwnedTableDefinition&) = delete;
    OwnedTableDefinition& operator=(const OwnedTableDefinition&) = delete;

    // Asks creation for the definition of the table, every part wanted; the owner must be empty.
    HRESULT Get(ITableCreation* creation, DBID* table);
    // Frees every part; the owner is empty afterwards.
    void Free();
    // Hands every part whose out pair is given to GetTableDefinition's out parameters and frees the
    // rest; the owner is empty afterwards. The string buffer must be wanted whenever the columns or
    // the constraints are, since their names point into it.
    void Detach(DBORDINAL* pcColumnDescs, DBCOLUMNDESC* prgColumnDescs[], ULONG* pcPropertySets,
                DBPROPSET* prgPropertySets[], ULONG* pcConstraintDescs, DBCONSTRAINTDESC* prgConstraintDescs[],
                OLECHAR** ppwszStringBuffer);

    DBORDINAL columnCount = 0;
    DBCOLUMNDESC* columns = nullptr; // each with its own property sets (task allocator)
    ULONG setCount = 0;
    DBPROPSET* sets = nullptr; // the table's property sets (task allocator)
    ULONG constraintCount = 0;
    DBCONSTRAINTDESC* constraints = nullptr; // each with its own id arrays (task allocator)
    OLECHAR* strings = nullptr;              // every name above points into it (task allocator)
};
