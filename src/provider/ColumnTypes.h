#pragma once

#include <string_view>

#include "platform/oledb/OleDbTypes.h"

// The OLE DB type of a column, worked out from its declared type (its first word, with "(n)" or
// "(p,s)" after it; SQLite's affinity rules for a word not in the type table).
struct ColumnType {
    DBTYPE type = DBTYPE_WSTR;
    DBLENGTH size = 1024; // characters for DBTYPE_WSTR, bytes for the others
    BYTE precision = 0;
    BYTE scale = 0;
    bool fixedLength = false;
    bool isLong = false;
};

// declared: the column's declared type as UTF-8, possibly empty.
ColumnType MapDeclaredType(std::string_view declared);
