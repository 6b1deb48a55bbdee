/*
 * Builds the rows of the TABLES and INDEXES schema rowsets, whose values must stand in the order
 * of the column lists returned by TablesColumns and IndexesColumns. Both readers return no rows at
 * once when a restriction cannot match, then collect the passing entries, sort them and only at
 * the end fill the caller's rows. ReadTablesRows queries the schema table itself; ReadIndexesRows
 * takes its tables from the catalog through ListTables and then reads the indexes and keys of each
 * one. Names are converted to UTF-16 for matching and sorting, while the rows carry the names from
 * their stored bytes.
 */
#include "provider/SchemaRowsets.h"

#include <algorithm>

#include "platform/kernel/WideString.h"
#include "provider/ObjectName.h"
#include "provider/TableShape.h"

namespace {

constexpr DBLENGTH kNameLength = 128; // characters

// The engine's index type: every index is a B-tree.
constexpr std::int64_t kIndexTypeBtree = 1;
constexpr std::int64_t kCollationAscending = 1;
constexpr std::int64_t kCollationDescending = 2;

bool Matches(const SchemaRestrictions& restrictions, std::size_t index, const std::u16string* value)
{
    return MatchesRestriction(restrictions, index, value);
}

// A table of the schema, as the schema table lists it.
struct SchemaTable {
    std::string name; // UTF-8 as stored
    TableKind kind;
};

// The tables (not views) of the schema, in the schema table's order; with onlyName, only those of
// exactly that name, found without reading every entry, so that reading the indexes of one table
// among thousands costs no more than among a few.
HRESULT ListTables(const Database& db, std::vector<SchemaTable>* tables, const std::u16string* onlyName = nullptr)
{
    std::string stored;
    // A name that has no stored form can be no table's name, so the list stays empty and the call
    // succeeds.
    if (onlyName && !NameToStored(*onlyName, &stored))
        return S_OK;
    const SchemaCatalog* catalog = nullptr;
    const HRESULT hr = db.Catalog(&catalog);
    if (FAILED(hr))
        return hr;
    // The catalog holds views beside tables, and a lookup by name can return one, so both paths
    // below filter through this. The root page goes along because virtual tables have the type
    // "table" too and differ by their root page of 0.
    auto add = [tables](const SchemaCatalog::Entry& entry) {
        if (entry.type == "table")
            tables->push_back({entry.name, KindOfEntry(entry.type, entry.rootPage)});
    };
    if (!onlyName) {
        for (const SchemaCatalog::Entry& entry : catalog->Entries())
            add(entry);
        return S_OK;
    }
    // FindExactly and not Find, because restrictions match exactly: "orders" must not list a table
    // stored as "Orders".
    for (const SchemaCatalog::Entry* entry : catalog->FindExactly(stored))
        add(*entry);
    return S_OK;
}

SqlValue Text(const std::u16string& text)
{
    return SqlValue::Text(Utf16ToUtf8(text));
}

SqlValue Bool(bool value)
{
    // Flags go in as the integers 1 and 0, since SQLite has no boolean storage class.
    return SqlValue::Int(value ? 1 : 0);
}

} // namespace

bool MatchesRestriction(const SchemaRestrictions& restrictions, std::size_t index, const std::u16string* value)
{
    // Callers may pass fewer restrictions than the rowset has columns, so an index past the end
    // counts as unrestricted. A restriction set to the empty string is still a restriction and
    // passes only an empty value.
    if (index >= restrictions.size() || !restrictions[index])
        return true;
    // A null value fails here, which is how the readers find that a restriction on a column that
    // is NULL throughout leaves no rows.
    return value && *value == *restrictions[index];
}

bool NameBefore(const std::u16string& a, const std::u16string& b)
{
    // Code units decide only between names that fold alike: b, B, a sorts as a, B, b, because "B"
    // is 0x42 and "b" is 0x62. Without this second step the two would count as equal and std::sort
    // could leave them in either order.
    const int folded = CompareNoCase(a, b);
    return folded != 0 ? folded < 0 : a < b;
}

std::vector<MemoryColumn> TablesColumns()
{
    // Lengths are in characters for DBTYPE_WSTR and in bytes for the fixed-size types.
    return {
        {u"TABLE_CATALOG", DBTYPE_WSTR, kNameLength},
        {u"TABLE_SCHEMA", DBTYPE_WSTR, kNameLength},
        {u"TABLE_NAME", DBTYPE_WSTR, kNameLength},
        {u"TABLE_TYPE", DBTYPE_WSTR, kNameLength},
        {u"TABLE_GUID", DBTYPE_GUID, 16},
        {u"DESCRIPTION", DBTYPE_WSTR, kNameLength},
        {u"TABLE_PROPID", DBTYPE_UI4, 4},
        {u"DATE_CREATED", DBTYPE_DATE, 8},
        {u"DATE_MODIFIED", DBTYPE_DATE, 8},
    };
}

HRESULT ReadTablesRows(const Database& db, const SchemaRestrictions& restrictions, SchemaRows* rows)
{
    // Cleared first, so that a failure or an early return leaves no rows of an earlier read.
    rows->clear();
    // Catalog and schema are NULL in every row, so a restriction on them matches nothing.
    if (!Matches(restrictions, 0, nullptr) || !Matches(restrictions, 1, nullptr))
        return S_OK;

    struct Entry {
        std::u16string type;
        std::u16string name;
        std::string storedName; // the bytes the engine holds, handed on unchanged
    };
    std::vector<Entry> entries;
    // The schema table has no row for itself, so it is not among the results; a SYSTEM TABLE row
    // comes from a table such as sqlite_sequence.
    Statement list(db, "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view')");
    if (!list.ok())
        return EngineFailure(list.prepareResult());
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW) {
        const std::string name = list.ColumnText(1);
        Entry entry;
        // The view test comes before the prefix test, so a view is reported as VIEW whatever its
        // name. The prefix is compared without regard to case, as SQLite reserves it in any case.
        if (list.ColumnText(0) == "view")
            entry.type = u"VIEW";
        else if (StartsWithNoCase(name, "sqlite_"))
            entry.type = u"SYSTEM TABLE";
        else
            entry.type = u"TABLE";
        entry.name = NameToUtf16(name);
        entry.storedName = name;
        // The type restriction is compared with the rowset's words, not the schema table's:
        // "TABLE" matches user tables, "table" matches nothing, and "SYSTEM TABLE" must be asked
        // for by itself.
        if (Matches(restrictions, 2, &entry.name) && Matches(restrictions, 3, &entry.type))
            entries.push_back(std::move(entry));
    }
    list.Reset();
    // The rows are filled only below, so a listing that broke off returns the failure and no
    // partial result.
    if (rc != SQLITE_DONE)
        return EngineFailure(rc);

    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Types compare as text, which puts SYSTEM TABLE first, then TABLE, then VIEW.
        if (a.type != b.type)
            return a.type < b.type;
        return NameBefore(a.name, b.name);
    });
    rows->reserve(entries.size());
    for (const Entry& entry : entries) {
        // Nine values in the order of TablesColumns. The engine's schema keeps no GUID,
        // description or dates for a table, so those stay NULL.
        rows->push_back({SqlValue::Null(), SqlValue::Null(), SqlValue::Name(entry.storedName), Text(entry.type),
                         SqlValue::Null(), SqlValue::Null(), SqlValue::Null(), SqlValue::Null(), SqlValue::Null()});
    }
    return S_OK;
}

std::vector<MemoryColumn> IndexesColumns()
{
    return {
        {u"TABLE_CATALOG", DBTYPE_WSTR, kNameLength},
        {u"TABLE_SCHEMA", DBTYPE_WSTR, kNameLength},
        {u"TABLE_NAME", DBTYPE_WSTR, kNameLength},
        {u"INDEX_CATALOG", DBTYPE_WSTR, kNameLength},
        {u"INDEX_SCHEMA", DBTYPE_WSTR, kNameLength},
        {u"INDEX_NAME", DBTYPE_WSTR, kNameLength},
        {u"PRIMARY_KEY", DBTYPE_BOOL, 2},
        {u"UNIQUE", DBTYPE_BOOL, 2},
        {u"CLUSTERED", DBTYPE_BOOL, 2},
        {u"TYPE", DBTYPE_UI2, 2},
        {u"FILL_FACTOR", DBTYPE_I4, 4},
        {u"INITIAL_SIZE", DBTYPE_I4, 4},
        {u"NULLS", DBTYPE_I4, 4},
        {u"SORT_BOOKMARKS", DBTYPE_BOOL, 2},
        {u"AUTO_UPDATE", DBTYPE_BOOL, 2},
        {u"NULL_COLLATION", DBTYPE_I4, 4},
        {u"ORDINAL_POSITION", DBTYPE_UI4, 4},
        {u"COLUMN_NAME", DBTYPE_WSTR, kNameLength},
        {u"COLUMN_GUID", DBTYPE_GUID, 16},
        {u"COLUMN_PROPID", DBTYPE_UI4, 4},
        {u"COLLATION", DBTYPE_I2, 2},
        {u"CARDINALITY", DBTYPE_UI8, 8},
        {u"PAGES", DBTYPE_I4, 4},
        {u"FILTER_CONDITION", DBTYPE_WSTR, kNameLength},
        {u"INTEGRATED", DBTYPE_BOOL, 2},
    };
}

HRESULT ReadIndexesRows(const Database& db, const SchemaRestrictions& restrictions, SchemaRows* rows)
{
    rows->clear();
    // Catalog and schema are NULL in every row, so a restriction on them matches nothing.
    if (!Matches(restrictions, 0, nullptr) || !Matches(restrictions, 1, nullptr))
        return S_OK;
    // The TYPE restriction arrives as decimal text, so it is compared with "1". Every row has the
    // same type, so one test here settles it for the whole rowset: a restriction of "3" returns no
    // rows without reading a table.
    if (restrictions.size() > 3 && restrictions[3]) {
        const std::u16string btree = FormatDecimal(kIndexTypeBtree);
        if (*restrictions[3] != btree)
            return S_OK;
    }

    std::vector<SchemaTable> tables;
    // The &* turns the optional's string into a plain pointer, which stays good because
    // restrictions outlives the call. Null asks for all tables.
    HRESULT hr = ListTables(db, &tables, restrictions.size() > 4 && restrictions[4] ? &*restrictions[4] : nullptr);
    if (FAILED(hr))
        return hr;

    // The sort keys stand beside the finished row, so that sorting need not look into its
    // SqlValues.
    struct Entry {
        std::u16string indexName;
        std::int64_t position;
        std::vector<SqlValue> row;
    };
    std::vector<Entry> entries;
    for (const SchemaTable& table : tables) {
        // A virtual table has no indexes of the engine's, and its module may not even be there.
        if (table.kind == TableKind::Virtual)
            continue;
        const std::u16string tableName = NameToUtf16(table.name);
        if (!Matches(restrictions, 4, &tableName))
            continue;
        std::vector<IndexShape> indexes;
        // A failure on one table ends the whole read, and *rows is still empty then; a partial
        // list would look like a complete one.
        hr = ReadIndexList(db, table.name, &indexes);
        if (FAILED(hr))
            return hr;
        for (IndexShape& index : indexes) {
            const std::u16string indexName = NameToUtf16(index.name);
            if (!Matches(restrictions, 2, &indexName))
                continue;
            // The key is read after the name test, so that a restriction to one index does not
            // cost reading the keys of the others.
            hr = ReadIndexKey(db, &index);
            if (FAILED(hr))
                return hr;
            // The key of a WITHOUT ROWID table is the table itself.
            const bool clustered = HoldsTableRows(index);
            // One row per key column: an index on (a, b DESC) gives two rows with the same
            // INDEX_NAME, the first with COLLATION 1 and the second with 2. An index with an empty
            // key gives no row.
            for (const IndexShape::KeyColumn& column : index.key) {
                // Twenty-five values in the order of IndexesColumns; one left out would shift the
                // later values into the wrong columns. AUTO_UPDATE is true because SQLite
                // maintains its indexes with each change to the table.
                std::vector<SqlValue> row = {
                    SqlValue::Null(),                                                              // TABLE_CATALOG
                    SqlValue::Null(),                                                              // TABLE_SCHEMA
                    SqlValue::Name(table.name),                                                    // TABLE_NAME
                    SqlValue::Null(),                                                              // INDEX_CATALOG
                    SqlValue::Null(),                                                              // INDEX_SCHEMA
                    SqlValue::Name(index.name),                                                    // INDEX_NAME
                    Bool(index.primaryKey),                                                        // PRIMARY_KEY
                    Bool(index.unique),                                                            // UNIQUE
                    Bool(clustered),                                                               // CLUSTERED
                    SqlValue::Int(kIndexTypeBtree),                                                // TYPE
                    SqlValue::Null(),                                                              // FILL_FACTOR
                    SqlValue::Null(),                                                              // INITIAL_SIZE
                    SqlValue::Null(),                                                              // NULLS
                    Bool(false),                                                                   // SORT_BOOKMARKS
                    Bool(true),                                                                    // AUTO_UPDATE
                    SqlValue::Null(),                                                              // NULL_COLLATION
                    SqlValue::Int(column.position),                                                // ORDINAL_POSITION
                    SqlValue::Name(column.name),                                                   // COLUMN_NAME
                    SqlValue::Null(),                                                              // COLUMN_GUID
                    SqlValue::Null(),                                                              // COLUMN_PROPID
                    SqlValue::Int(column.descending ? kCollationDescending : kCollationAscending), // COLLATION
                    SqlValue::Null(),                                                              // CARDINALITY
                    SqlValue::Null(),                                                              // PAGES
                    SqlValue::Null(),                                                              // FILTER_CONDITION
                    Bool(clustered),                                                               // INTEGRATED
                };
                entries.push_back({indexName, column.position, std::move(row)});
            }
        }
    }

    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // The test is on exact names, so Ix and ix are two indexes and their columns do not mix,
        // although they fold alike. Entries equal in both name and position keep the order they
        // were read in, as the sort is stable.
        if (a.indexName != b.indexName)
            return NameBefore(a.indexName, b.indexName);
        return a.position < b.position;
    });
    rows->reserve(entries.size());
    // The loop variable is not const, so that the rows can be moved out instead of copied.
    for (Entry& entry : entries)
        rows->push_back(std::move(entry.row));
    return S_OK;
}
