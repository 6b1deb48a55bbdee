#pragma once

#include <string>

#include "platform/oledb/OleDb.h"
#include "provider/Database.h"

// Opens the rows of a table or view for IOpenRowset::OpenRowset: column 0 is the bookmark (DBTYPE_UI4,
// the row's position from 1), then the table's columns typed by MapDeclaredType, rows in the table's
// natural order. The property sets are checked and each property's dwStatus written; a required
// property the rowset cannot honour fails with DB_E_ERRORSOCCURRED. DB_E_NOTABLE when there is no
// such table. *ppRowset receives an owned reference to interface riid.
HRESULT OpenTableRowset(const DatabasePtr& db, const std::u16string& tableName, ULONG cPropertySets,
                        DBPROPSET rgPropertySets[], REFIID riid, IUnknown** ppRowset);
