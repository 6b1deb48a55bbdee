#pragma once

#include <string>
#include <vector>

#include "platform/oledb/OleDb.h"
#include "provider/SqlValue.h"

// A column of a rowset whose rows the provider has already read (the schema rowsets).
struct MemoryColumn {
    std::u16string name;
    DBTYPE type;
    DBLENGTH size; // characters for DBTYPE_WSTR, bytes for the others
};

// Creates a rowset (IRowset, IAccessor, IColumnsInfo) over rows held in memory, without a bookmark
// column; each row has one value per column, converted to the bound type as table values are.
// *ppRowset receives an owned reference to interface riid.
HRESULT CreateMemoryRowset(std::vector<MemoryColumn> columns, std::vector<std::vector<SqlValue>> rows, REFIID riid,
                           IUnknown** ppRowset);
