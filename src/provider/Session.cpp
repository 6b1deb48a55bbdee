/*
 * The provider's session object: over one shared Database it opens table rowsets, schema rowsets,
 * table definitions and row searches. These four calls clear the caller's outputs before they
 * check the arguments, then work inside a try block that turns std::bad_alloc into E_OUTOFMEMORY.
 * A schema rowset takes the longest path: GetRowset maps the GUID to a SchemaKind, and
 * ReadSchemaRowset turns the restrictions into strings, answers the properties, reads the rows
 * inside Database::Read and wraps them in a memory rowset.
 */
#include "provider/Session.h"

#include <new>
#include <string>

#include "platform/kernel/WideString.h"
#include "provider/ColumnFactsRowset.h"
#include "provider/DatabaseFactsRowset.h"
#include "provider/MemoryRowset.h"
#include "provider/ObjectName.h"
#include "provider/ObjectsRowset.h"
#include "provider/RowFind.h"
#include "provider/SchemaRowsets.h"
#include "provider/TableDefinition.h"
#include "provider/TableRowset.h"

namespace {

// The name of a DBKIND_NAME id; false for any other id or a missing or empty name.
bool NameOf(const DBID* id, std::u16string* name)
{
    // The kind is tested before the name is touched, because uName is a union and pwszName means
    // something only for the matching kind.
    if (!id || id->eKind != DBKIND_NAME || !id->uName.pwszName || id->uName.pwszName[0] == 0)
        return false;
    *name = id->uName.pwszName;
    return true;
}

// Reads the restriction array into strings. A number is allowed where the restriction column is
// numeric (INDEXES' TYPE) and becomes its decimal text.
HRESULT ReadRestrictions(ULONG count, const VARIANT restrictions[], ULONG numericIndex, SchemaRestrictions* out)
{
    // One unset slot for each restriction passed, so VT_EMPTY below needs no more than a continue.
    // Restrictions the caller left off the end need no slot, since MatchesRestriction lets an
    // index past the end pass.
    out->assign(count, std::nullopt);
    for (ULONG i = 0; i < count; ++i) {
        const VARIANT& value = restrictions[i];
        if (value.vt == VT_EMPTY)
            continue;
        // A null BSTR stands for the empty string, by COM convention, and so restricts to an empty
        // value, unlike VT_EMPTY, which does not restrict. SysStringLen keeps characters after an
        // embedded null.
        if (value.vt == VT_BSTR) {
            (*out)[i] = value.bstrVal ? std::u16string(value.bstrVal, SysStringLen(value.bstrVal)) : std::u16string();
            continue;
        }
        // Numbers are taken at this one position only. A VT_I2 of 1 becomes "1", the text that
        // ReadIndexesRows compares the index type with.
        if (i == numericIndex) {
            if (value.vt == VT_UI2) {
                (*out)[i] = FormatDecimal(value.uiVal);
                continue;
            }
            if (value.vt == VT_I2) {
                (*out)[i] = FormatDecimal(value.iVal);
                continue;
            }
            if (value.vt == VT_I4) {
                (*out)[i] = FormatDecimal(value.lVal);
                continue;
            }
        }
        // Any other type is refused, VT_NULL and numbers in a text column among them, instead of
        // being dropped, which would return more rows than were asked for.
        return E_INVALIDARG;
    }
    return S_OK;
}

// Marks every property of the sets as not supported. S_OK when there are none, DB_S_ERRORSOCCURRED
// when all are optional, DB_E_ERRORSOCCURRED when one is required; E_INVALIDARG for a bad array.
HRESULT RefuseProperties(ULONG cPropertySets, DBPROPSET rgPropertySets[])
{
    if (cPropertySets > 0 && !rgPropertySets)
        return E_INVALIDARG;
    bool any = false, required = false;
    for (ULONG s = 0; s < cPropertySets; ++s) {
        // The const covers only the set itself: rgProperties points to the caller's own array, and
        // the statuses are written there.
        const DBPROPSET& set = rgPropertySets[s];
        if (set.cProperties > 0 && !set.rgProperties)
            return E_INVALIDARG;
        for (ULONG p = 0; p < set.cProperties; ++p) {
            DBPROP& prop = set.rgProperties[p];
            any = true;
            // An optional property is marked but does not fail the call. One optional and one
            // required property together give DB_E_ERRORSOCCURRED, with each status telling which
            // was which.
            if (prop.dwOptions == DBPROPOPTIONS_OPTIONAL) {
                prop.dwStatus = DBPROPSTATUS_NOTSET;
            } else {
                prop.dwStatus = DBPROPSTATUS_NOTSUPPORTED;
                required = true;
            }
        }
    }
    if (required)
        return DB_E_ERRORSOCCURRED;
    return any ? DB_S_ERRORSOCCURRED : S_OK;
}

// A new kind needs a case in RestrictionCount, in ColumnsOf and in the switch of ReadSchemaRowset,
// and a GUID in GetRowset.
enum class SchemaKind { Tables, Indexes, Objects, ColumnFacts, DatabaseFacts };

ULONG RestrictionCount(SchemaKind schema)
{
    switch (schema) {
    case SchemaKind::Tables: return kTablesRestrictions;
    case SchemaKind::Indexes: return kIndexesRestrictions;
    case SchemaKind::Objects: return kObjectsRestrictions;
    case SchemaKind::ColumnFacts: return kColumnFactsRestrictions;
    case SchemaKind::DatabaseFacts: return kDatabaseFactsRestrictions;
    }
    return 0;
}

std::vector<MemoryColumn> ColumnsOf(SchemaKind schema)
{
    switch (schema) {
    case SchemaKind::Tables: return TablesColumns();
    case SchemaKind::Indexes: return IndexesColumns();
    case SchemaKind::Objects: return ObjectsColumns();
    case SchemaKind::ColumnFacts: return ColumnFactsColumns();
    case SchemaKind::DatabaseFacts: return DatabaseFactsColumns();
    }
    return {};
}

// GetRowset once the schema is known.
HRESULT ReadSchemaRowset(Database& db, SchemaKind schema, ULONG cRestrictions, const VARIANT rgRestrictions[],
                         REFIID riid, ULONG cPropertySets, DBPROPSET rgPropertySets[], IUnknown** ppRowset)
{
    const bool indexes = schema == SchemaKind::Indexes;
    // Fewer restrictions than the schema has are fine; more are refused before the array is read.
    if (cRestrictions > RestrictionCount(schema))
        return E_INVALIDARG;
    SchemaRestrictions restrictions;
    constexpr ULONG kIndexTypeRestriction = 3;
    // ~0u is a position that no restriction reaches, as their count was checked above, so schemas
    // other than INDEXES take no numbers.
    HRESULT hr = ReadRestrictions(cRestrictions, rgRestrictions, indexes ? kIndexTypeRestriction : ~0u, &restrictions);
    if (FAILED(hr))
        return hr;
    // Done before the engine is asked, so a refused required property costs no read. The result is
    // kept because DB_S_ERRORSOCCURRED is a success code, and the caller must still get it at the
    // end, along with the rowset.
    const HRESULT properties = RefuseProperties(cPropertySets, rgPropertySets);
    if (FAILED(properties))
        return properties;

    SchemaRows rows;
    hr = db.Read([&] {
        // Each run of this body starts from an empty list, so rows of an earlier run cannot be
        // returned twice.
        rows.clear();
        switch (schema) {
        case SchemaKind::Tables: return ReadTablesRows(db, restrictions, &rows);
        case SchemaKind::Indexes: return ReadIndexesRows(db, restrictions, &rows);
        case SchemaKind::Objects: return ReadObjectsRows(db, restrictions, &rows);
        case SchemaKind::ColumnFacts: return ReadColumnFactsRows(db, restrictions, &rows);
        case SchemaKind::DatabaseFacts: return ReadDatabaseFactsRows(db, restrictions, &rows);
        }
        return E_UNEXPECTED;
    });
    if (FAILED(hr))
        return hr;
    hr = CreateMemoryRowset(ColumnsOf(schema), std::move(rows), riid, ppRowset);
    if (FAILED(hr))
        return hr;
    return properties;
}

} // namespace

HRESULT Session::Create(DatabasePtr db, REFIID riid, IUnknown** ppSession)
{
    if (!ppSession)
        return E_INVALIDARG;
    *ppSession = nullptr;
    // GetRowset and GetTableDefinition dereference m_db without a test, so no session is made
    // without a database.
    if (!db)
        return E_UNEXPECTED;
    return HandOut(new (std::nothrow) Session(std::move(db)), riid, reinterpret_cast<void**>(ppSession));
}

HRESULT Session::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // IUnknown is answered through IOpenRowset each time, because COM tells objects apart by their
    // IUnknown pointer. The static_casts matter: every interface has its own part of the object,
    // and the pointer has to be moved to it before it becomes a void*.
    if (riid == IID_IUnknown || riid == IID_IOpenRowset)
        *ppv = static_cast<IOpenRowset*>(this);
    else if (riid == IID_IDBSchemaRowset)
        *ppv = static_cast<IDBSchemaRowset*>(this);
    else if (riid == IID_ITableCreation)
        *ppv = static_cast<ITableCreation*>(this);
    else if (riid == IID_IFindRows)
        *ppv = static_cast<IFindRows*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The reference belongs to the caller, who releases it; the failing branch returns before this
    // and adds none.
    AddRef();
    return S_OK;
}

HRESULT Session::OpenRowset(IUnknown* outer, DBID* pTableID, DBID* pIndexID, REFIID riid, ULONG cPropertySets,
                            DBPROPSET rgPropertySets[], IUnknown** ppRowset)
{
    // Cleared before any check, so that the caller finds null after every failure.
    if (ppRowset)
        *ppRowset = nullptr;
    if (!ppRowset || (!pTableID && !pIndexID) || (cPropertySets > 0 && !rgPropertySets))
        return E_INVALIDARG;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    try {
        std::u16string table;
        // An index id without a table id gets past the argument check above and ends here, with no
        // table name to open. The table is checked before the index, so a call with both wrong
        // reports the table.
        if (!NameOf(pTableID, &table))
            return DB_E_NOTABLE;
        // Rowsets over an index are not offered.
        if (pIndexID)
            return DB_E_NOINDEX;
        return OpenTableRowset(m_db, table, cPropertySets, rgPropertySets, riid, ppRowset);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Session::GetRowset(IUnknown* outer, REFGUID rguidSchema, ULONG cRestrictions, const VARIANT rgRestrictions[],
                           REFIID riid, ULONG cPropertySets, DBPROPSET rgPropertySets[], IUnknown** ppRowset)
{
    if (ppRowset)
        *ppRowset = nullptr;
    // A null array is accepted when the count is 0, as it is then not read.
    if (!ppRowset || (cRestrictions > 0 && !rgRestrictions))
        return E_INVALIDARG;
    if (outer)
        return CLASS_E_NOAGGREGATION;

    SchemaKind schema;
    if (rguidSchema == DBSCHEMA_TABLES)
        schema = SchemaKind::Tables;
    else if (rguidSchema == DBSCHEMA_INDEXES)
        schema = SchemaKind::Indexes;
    else if (rguidSchema == DBSCHEMA_PROVIDER_OBJECTS)
        schema = SchemaKind::Objects;
    else if (rguidSchema == DBSCHEMA_PROVIDER_COLUMNS)
        schema = SchemaKind::ColumnFacts;
    else if (rguidSchema == DBSCHEMA_PROVIDER_DATABASE)
        schema = SchemaKind::DatabaseFacts;
    else
        return E_INVALIDARG;
    try {
        // Lives until the return, so it spans both the reading of the rows and the building of the
        // rowset.
        WorkBudget budget(*m_db);
        return ReadSchemaRowset(*m_db, schema, cRestrictions, rgRestrictions, riid, cPropertySets, rgPropertySets,
                                ppRowset);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Session::GetTableDefinition(DBID* pTableID, DBORDINAL* pcColumnDescs, DBCOLUMNDESC* prgColumnDescs[],
                                    ULONG* pcPropertySets, DBPROPSET* prgPropertySets[], ULONG* pcConstraintDescs,
                                    DBCONSTRAINTDESC* prgConstraintDescs[], OLECHAR** ppwszStringBuffer)
{
    // Clear the outputs first, so that a caller who frees them after a failure frees nothing.
    if (pcColumnDescs)
        *pcColumnDescs = 0;
    if (prgColumnDescs)
        *prgColumnDescs = nullptr;
    if (pcPropertySets)
        *pcPropertySets = 0;
    if (prgPropertySets)
        *prgPropertySets = nullptr;
    if (pcConstraintDescs)
        *pcConstraintDescs = 0;
    if (prgConstraintDescs)
        *prgConstraintDescs = nullptr;
    if (ppwszStringBuffer)
        *ppwszStringBuffer = nullptr;
    // Only the table id is tested for null here; the output pointers go on to PackTableDefinition
    // as they came.
    if (!pTableID)
        return E_INVALIDARG;
    try {
        std::u16string table;
        if (!NameOf(pTableID, &table))
            return DB_E_NOTABLE;
        TableDefinition definition;
        WorkBudget budget(*m_db);
        const HRESULT hr = m_db->Read([&] {
            // Starts from a fresh definition on each run, so nothing loaded by an earlier run is
            // left in it.
            definition = TableDefinition();
            return LoadTableDefinition(*m_db, table, &definition);
        });
        if (FAILED(hr))
            return hr;
        // Packing waits until the read has succeeded, so the caller's arrays are built from a
        // complete definition.
        return PackTableDefinition(definition, pcColumnDescs, prgColumnDescs, pcPropertySets, prgPropertySets,
                                   pcConstraintDescs, prgConstraintDescs, ppwszStringBuffer);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Session::StartFind(DBID* pTableID, const OLECHAR* pwszText, DBORDINAL iOrdinal, DWORD dwFlags,
                           DBCOUNTITEM iFrom, IFindStep** ppFind)
{
    if (ppFind)
        *ppFind = nullptr;
    // Any flag bit besides the two known ones is refused, so a caller who sets another learns that
    // it has no effect. Only a null text is refused; an empty one goes on to RowFind::Create.
    if (!ppFind || !pTableID || !pwszText || (dwFlags & ~(FINDROWS_BACKWARD | FINDROWS_SHORTSTEPS)) != 0)
        return E_INVALIDARG;
    try {
        std::u16string table;
        std::string stored;
        // A name without a stored form is reported like a missing one, since no table can have it.
        // From here on the search uses the stored bytes.
        if (!NameOf(pTableID, &table) || !NameToStored(table, &stored))
            return DB_E_NOTABLE;
        // The two flag bits become separate booleans, on either side of the starting row.
        return RowFind::Create(m_db, stored, pwszText, iOrdinal, (dwFlags & FINDROWS_BACKWARD) != 0, iFrom,
                               (dwFlags & FINDROWS_SHORTSTEPS) != 0, ppFind);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
