#pragma once

#include "platform/com/Com.h"
#include "platform/oledb/OleDbResults.h"
#include "platform/oledb/OleDbTypes.h"

// The OLE DB interfaces the program calls, with only the operations it uses. Every output that
// is an array or a string is allocated with the task allocator and belongs to the caller.

extern const IID IID_IDBInitialize;
extern const IID IID_IDBProperties;
extern const IID IID_IDBCreateSession;
extern const IID IID_IOpenRowset;
extern const IID IID_IDBSchemaRowset;
extern const IID IID_ITableCreation;
extern const IID IID_IColumnsInfo;
extern const IID IID_IAccessor;
extern const IID IID_IRowset;
extern const IID IID_IRowsetValuePieces; // the provider's own
extern const IID IID_IRowsetInfo;

extern const GUID DBPROPSET_DBINIT;
extern const GUID DBPROPSET_PROVIDERINIT; // the provider's own initialisation properties
extern const GUID DBPROPSET_ROWSET;
extern const GUID DBPROPSET_COLUMN;
// The provider's own rowset properties, read through IRowsetInfo.
extern const GUID DBPROPSET_PROVIDERROWSET;
extern const GUID DBSCHEMA_TABLES;
extern const GUID DBSCHEMA_INDEXES;
// The provider's own schema rowset: what the engine says of each table, view and index beyond the
// standard rowsets' columns (its kind, its module, its CREATE text).
extern const GUID DBSCHEMA_PROVIDER_OBJECTS;
// The provider's own schema rowsets of each column in the engine's words (declared type, default,
// collation) and of the database as a whole (its file size, page size, encoding, journal mode,
// user version and application id).
extern const GUID DBSCHEMA_PROVIDER_COLUMNS;
extern const GUID DBSCHEMA_PROVIDER_DATABASE;

// The database provider's class id.
extern const CLSID CLSID_QuilloryProvider;

// A data source object: configured through IDBProperties, then initialised (the file is opened).
class IDBInitialize : public IUnknown {
public:
    // Opens the configured database; negative when it cannot be opened.
    virtual HRESULT Initialize() = 0;

protected:
    ~IDBInitialize() = default;
};

class IDBProperties : public IUnknown {
public:
    // Reads the sets (the caller keeps them) and writes each property's dwStatus.
    virtual HRESULT SetProperties(ULONG cPropertySets, DBPROPSET rgPropertySets[]) = 0;

protected:
    ~IDBProperties() = default;
};

class IDBCreateSession : public IUnknown {
public:
    // outer must be null. *ppSession receives an owned reference to interface riid of the session.
    virtual HRESULT CreateSession(IUnknown* outer, REFIID riid, IUnknown** ppSession) = 0;

protected:
    ~IDBCreateSession() = default;
};

class IOpenRowset : public IUnknown {
public:
    // Opens the rows of a table. pIndexID may be null; the property sets are read, and each
    // property's dwStatus written. *ppRowset receives an owned reference to interface riid.
    virtual HRESULT OpenRowset(IUnknown* outer, DBID* pTableID, DBID* pIndexID, REFIID riid, ULONG cPropertySets,
                               DBPROPSET rgPropertySets[], IUnknown** ppRowset) = 0;

protected:
    ~IOpenRowset() = default;
};

class IDBSchemaRowset : public IUnknown {
public:
    // Opens a schema rowset. Restrictions are VT_EMPTY (none) or VT_BSTR, in the schema's standard
    // order; the caller keeps them.
    virtual HRESULT GetRowset(IUnknown* outer, REFGUID rguidSchema, ULONG cRestrictions, const VARIANT rgRestrictions[],
                              REFIID riid, ULONG cPropertySets, DBPROPSET rgPropertySets[], IUnknown** ppRowset) = 0;

protected:
    ~IDBSchemaRowset() = default;
};

class ITableCreation : public IUnknown {
public:
    // Describes a table. Everything returned belongs to the caller, who frees it with CoTaskMemFree:
    // the column array, each column's property-set array and each set's property array (after
    // VariantClear on every value), the table's property sets likewise, the constraint array and,
    // of each constraint, its pConstraintID, rgColumnList, pReferencedTableID and
    // rgForeignKeyColumnList. Every name points into *ppwszStringBuffer, which is freed last.
    virtual HRESULT GetTableDefinition(DBID* pTableID, DBORDINAL* pcColumnDescs, DBCOLUMNDESC* prgColumnDescs[],
                                       ULONG* pcPropertySets, DBPROPSET* prgPropertySets[], ULONG* pcConstraintDescs,
                                       DBCONSTRAINTDESC* prgConstraintDescs[], OLECHAR** ppwszStringBuffer) = 0;

protected:
    ~ITableCreation() = default;
};

class IColumnsInfo : public IUnknown {
public:
    // The rowset's columns in ordinal order. The caller frees *prgInfo and *ppStringsBuffer (which
    // holds the names) with CoTaskMemFree.
    virtual HRESULT GetColumnInfo(DBORDINAL* pcColumns, DBCOLUMNINFO** prgInfo, OLECHAR** ppStringsBuffer) = 0;

protected:
    ~IColumnsInfo() = default;
};

class IAccessor : public IUnknown {
public:
    // Creates an accessor from the bindings (which the caller keeps). cbRowSize is the size of the
    // caller's row buffer; every binding must lie within it. rgStatus may be null.
    virtual HRESULT CreateAccessor(DBACCESSORFLAGS dwAccessorFlags, DBCOUNTITEM cBindings, const DBBINDING rgBindings[],
                                   DBLENGTH cbRowSize, HACCESSOR* phAccessor, DBBINDSTATUS rgStatus[]) = 0;
    // pcRefCount may be null.
    virtual HRESULT ReleaseAccessor(HACCESSOR hAccessor, DBREFCOUNT* pcRefCount) = 0;

protected:
    ~IAccessor() = default;
};

class IRowset : public IUnknown {
public:
    // Writes the row's values into pData as the accessor's bindings say.
    virtual HRESULT GetData(HROW hRow, HACCESSOR hAccessor, void* pData) = 0;
    // Skips lRowsOffset rows from the next fetch position, then fetches up to cRows rows forward.
    // When *prghRows is non-null the handles go into the caller's array, else into a new array the
    // caller frees. Returns DB_S_ENDOFROWSET when fewer rows remained.
    virtual HRESULT GetNextRows(HCHAPTER hChapter, DBROWOFFSET lRowsOffset, DBROWCOUNT cRows,
                                DBCOUNTITEM* pcRowsObtained, HROW** prghRows) = 0;
    // The option, count and status arrays may be null.
    virtual HRESULT ReleaseRows(DBCOUNTITEM cRows, const HROW rghRows[], DBROWOPTIONS rgRowOptions[],
                                DBREFCOUNT rgRefCounts[], DBROWSTATUS rgRowStatus[]) = 0;
    // The next fetch starts again at the first row.
    virtual HRESULT RestartPosition(HCHAPTER hChapter) = 0;

protected:
    ~IRowset() = default;
};

// The storage class of a stored value, as IRowsetValuePieces reports it.
enum class StoredClass : DWORD { Null, Integer, Real, Text, Blob };

// The provider's own interface on its table rowsets: one stored value of a row read in pieces, for a
// viewer of values of any size, so that nothing ever holds the whole of a long value.
class IRowsetValuePieces : public IUnknown {
public:
    // The storage class of the value of column iOrdinal (from 1) of hRow, its size in bytes (text: its
    // stored UTF-8 bytes; a number: the engine's text of it; a null: 0), and *pullVersion, a stamp of
    // the row as read that ReadValuePiece is given back. Reads no more than the value's size and
    // class. DB_E_BADROWHANDLE, DB_E_BADORDINAL, DB_E_DELETEDROW when the row is gone, or the
    // failure of reading the row.
    virtual HRESULT GetValueShape(HROW hRow, DBORDINAL iOrdinal, StoredClass* pClass, ULONGLONG* pcbSize,
                                  ULONGLONG* pullVersion) = 0;
    // Copies the bytes of that value from ullOffset on, at most cbPiece of them, into pPiece (which
    // holds cbPiece bytes); *pcbRead receives how many (fewer at the value's end, 0 from its end on).
    // Only the piece is read. DB_E_ROWSCHANGED when the row is not the version ullVersion names any
    // more (the file changed since GetValueShape: read the shape again); otherwise as GetValueShape.
    virtual HRESULT ReadValuePiece(HROW hRow, DBORDINAL iOrdinal, ULONGLONG ullVersion, ULONGLONG ullOffset,
                                   ULONG cbPiece, BYTE* pPiece, ULONG* pcbRead) = 0;

protected:
    ~IRowsetValuePieces() = default;
};

class IRowsetInfo : public IUnknown {
public:
    // The values of the properties named in the id sets (every property the rowset has when
    // cPropertyIDSets is 0), one output set per id set, in their order. The caller frees each set's
    // array, the values in it (VariantClear) and *prgPropertySets with CoTaskMemFree. S_OK when every
    // property was there, DB_S_ERRORSOCCURRED when some were, DB_E_ERRORSOCCURRED when none were (each
    // missing one with DBPROPSTATUS_NOTSUPPORTED).
    virtual HRESULT GetProperties(ULONG cPropertyIDSets, const DBPROPIDSET rgPropertyIDSets[], ULONG* pcPropertySets,
                                  DBPROPSET** prgPropertySets) = 0;

protected:
    ~IRowsetInfo() = default;
};
