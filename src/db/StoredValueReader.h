#pragma once

#include "platform/com/TaskMem.h"
#include "platform/com/Variant.h"
#include "platform/oledb/OleDb.h"

// Reads the value a column stores, in its own storage class, for a row whose value that column's
// type could not hold (text in an integer column, an integer beyond its type's range). Each column
// gets an accessor that binds it as DBTYPE_VARIANT the first time it is asked for, so that a table
// whose values all fit costs nothing more than the binder's accessors.
class CStoredValueReader {
public:
    CStoredValueReader() = default;
    // The accessors must have been released (Release) while their rowset was open.
    ~CStoredValueReader();
    CStoredValueReader(const CStoredValueReader&) = delete;
    CStoredValueReader& operator=(const CStoredValueReader&) = delete;

    // The value of column (an entry of the binder's column table, at index among columnCount) in row
    // of rowset. S_OK with status DBSTATUS_S_OK and value VT_I8, VT_R8 or VT_BSTR (the caller owns it
    // and clears it), or with the provider's status and value VT_EMPTY when the value has no VARIANT
    // (a blob: DBSTATUS_E_CANTCONVERTVALUE). A failure, with value VT_EMPTY, when nothing could be
    // read.
    HRESULT Read(IRowset* rowset, HROW row, const DBCOLUMNINFO& column, DBORDINAL index, DBORDINAL columnCount,
                 VARIANT& value, DBSTATUS& status);
    // Releases every accessor created on rowset; the reader is empty afterwards.
    void Release(IUnknown* rowset);

private:
    // One column's accessor. A provider that refused to make it once is not asked again.
    struct Entry {
        HACCESSOR hAccessor; // DB_NULL_HACCESSOR until made
        HRESULT hrCreate;    // S_FALSE until asked for; then the result of CreateAccessor
    };

    // The accessor of column index, created on first use; DB_NULL_HACCESSOR, with hr saying why, when
    // it cannot be made.
    HACCESSOR AccessorFor(IRowset* rowset, const DBCOLUMNINFO& column, DBORDINAL index, DBORDINAL columnCount,
                          HRESULT& hr);

    TaskMemArray<Entry> m_rgEntries; // per column index; null until first use
    DBORDINAL m_cEntries = 0;        // entries of m_rgEntries
};
