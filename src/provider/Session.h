#pragma once

#include "platform/oledb/OleDb.h"
#include "platform/oledb/OleDbFind.h"
#include "provider/ComObject.h"
#include "provider/Database.h"

// A session on an initialised data source: opens table rowsets, the TABLES and INDEXES schema
// rowsets and table definitions. It keeps the connection alive (shared) for as long as it lives, and
// so does every rowset it opens.
class Session final : public ComObject<IOpenRowset, IDBSchemaRowset, ITableCreation, IFindRows> {
public:
    // Creates a session over db; *ppSession receives an owned reference to its interface riid, or null
    // with E_NOINTERFACE for an interface it does not have.
    static HRESULT Create(DatabasePtr db, REFIID riid, IUnknown** ppSession);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;

    // IOpenRowset. The table id must be DBKIND_NAME with a name (else DB_E_NOTABLE); an index id is
    // refused with DB_E_NOINDEX.
    HRESULT OpenRowset(IUnknown* outer, DBID* pTableID, DBID* pIndexID, REFIID riid, ULONG cPropertySets,
                       DBPROPSET rgPropertySets[], IUnknown** ppRowset) override;

    // IDBSchemaRowset: DBSCHEMA_TABLES (4 restrictions) and DBSCHEMA_INDEXES (5); any other schema is
    // E_INVALIDARG. Restrictions are VT_EMPTY or VT_BSTR (INDEXES' TYPE also a number). No rowset
    // property is supported: a required one fails with DB_E_ERRORSOCCURRED, optional ones are marked
    // and give DB_S_ERRORSOCCURRED.
    HRESULT GetRowset(IUnknown* outer, REFGUID rguidSchema, ULONG cRestrictions, const VARIANT rgRestrictions[],
                      REFIID riid, ULONG cPropertySets, DBPROPSET rgPropertySets[], IUnknown** ppRowset) override;

    // ITableCreation: the table id must be DBKIND_NAME with a name; DB_E_NOTABLE for no such table.
    HRESULT GetTableDefinition(DBID* pTableID, DBORDINAL* pcColumnDescs, DBCOLUMNDESC* prgColumnDescs[],
                               ULONG* pcPropertySets, DBPROPSET* prgPropertySets[], ULONG* pcConstraintDescs,
                               DBCONSTRAINTDESC* prgConstraintDescs[], OLECHAR** ppwszStringBuffer) override;

    // IFindRows: the table id must be DBKIND_NAME with a name; DB_E_NOTABLE for no such table. The
    // search shares the session's connection, so it is stepped by the thread that uses the session.
    HRESULT StartFind(DBID* pTableID, const OLECHAR* pwszText, DBORDINAL iOrdinal, DWORD dwFlags, DBCOUNTITEM iFrom,
                      IFindStep** ppFind) override;

private:
    explicit Session(DatabasePtr db) : m_db(std::move(db)) {}
    ~Session() override = default;

    DatabasePtr m_db; // shared with the data source and the rowsets
};
