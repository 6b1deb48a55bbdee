/*
 * Builds the rows of a schema rowset that lists tables, views and indexes with their kind,
 * strictness, module and CREATE text. ReadObjectsRows gathers tables and views first and indexes
 * second into one list of Row, then sorts the list and hands on just the column values. Both
 * readers start from the schema catalog, apply the caller's restrictions before they fetch an
 * object's SQL, and stop at the first engine failure. ObjectsColumns describes the same eight
 * values by position, so its order and the order in which the two readers fill a row have to
 * change together.
 */
#include "provider/ObjectsRowset.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/kernel/WideString.h"
#include "provider/CreateTableText.h"
#include "provider/ObjectName.h"
#include "provider/TableShape.h"

namespace {

constexpr DBLENGTH kNameLength = 128;        // characters
constexpr DBLENGTH kDefinitionLength = 1024; // characters; a longer text is read whole on request

// Positions in the caller's restriction list, which may be shorter than three: code that indexes
// it directly has to check its size first.
enum ObjectsRestriction : std::size_t { kTypeRestriction = 0, kNameRestriction = 1, kTableRestriction = 2 };

// The modules this engine has.
HRESULT ReadModules(const Database& db, std::vector<std::string>* modules)
{
    // Appends to *modules. On a failure part way the names read so far stay there, so the list
    // counts only when the result is a success.
    Statement list(db, "PRAGMA module_list");
    if (!list.ok())
        return EngineFailure(list.prepareResult());
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW)
        modules->push_back(list.ColumnText(0));
    // The result of the last step is already in rc, so ending the statement here cannot hide an
    // error that cut the list short.
    list.Reset();
    return rc == SQLITE_DONE ? S_OK : EngineFailure(rc);
}

// A table's kind and whether it is STRICT: the one place that says so. The engine's table_list
// answers for all tables in one statement, read with the catalog; a table it does not list (an older
// engine) takes its kind from its shape, which costs a few statements of its own.
HRESULT StorageOf(const Database& db, const SchemaCatalog::Entry& entry, const char** kind, bool* strict)
{
    *strict = false;
    // Virtual tables are settled first, so neither the listed flags nor the shape is consulted for
    // them and *strict stays false.
    if (KindOfEntry(entry.type, entry.rootPage) == TableKind::Virtual) {
        *kind = "virtual";
        return S_OK;
    }
    bool withoutRowid = false;
    if (entry.listed) {
        withoutRowid = entry.withoutRowid;
        *strict = entry.strict;
    } else {
        // This path learns the kind alone; *strict keeps the false set at the top.
        TableShape shape;
        const HRESULT hr = ReadTableShape(db, entry.name, &shape);
        if (FAILED(hr))
            return hr;
        withoutRowid = shape.kind == TableKind::WithoutRowid;
    }
    *kind = withoutRowid ? "WITHOUT ROWID" : "rowid";
    return S_OK;
}

SqlValue Bool(bool value)
{
    return SqlValue::Int(value ? 1 : 0);
}

SqlValue TextOrNull(const std::optional<std::string>& text)
{
    return text ? SqlValue::Name(*text) : SqlValue::Null();
}

// One found object. type and name repeat the first two values in UTF-16, the form that
// restrictions and the final sort compare; values holds the output columns.
struct Row {
    std::u16string type;
    std::u16string name;
    std::vector<SqlValue> values;
};

// The table and view rows, from the schema catalog.
HRESULT ReadTableRows(const Database& db, const SchemaRestrictions& restrictions, std::vector<Row>* rows)
{
    const std::u16string table = u"table", view = u"view";
    // A request for type "index" matches neither word and leaves here, before the catalog is asked
    // for.
    if (!MatchesRestriction(restrictions, kTypeRestriction, &table) &&
        !MatchesRestriction(restrictions, kTypeRestriction, &view))
        return S_OK;
    const SchemaCatalog* catalog = nullptr;
    HRESULT hr = db.Catalog(&catalog);
    if (FAILED(hr))
        return hr;
    std::vector<std::string> modules;
    bool modulesRead = false;
    // One object asked for by name is looked up, not found among all of them: a tree reads the
    // facts of each table as it shows them.
    std::vector<const SchemaCatalog::Entry*> entries;
    std::string named;
    const bool oneName = restrictions.size() > kNameRestriction && restrictions[kNameRestriction];
    // Three cases: a name that converts is looked up, no name takes every entry, and a name that
    // no stored name reads as leaves entries empty, which gives success with no rows. The entries
    // are borrowed from the catalog, not copied, so they have to stay in place until the loop
    // below ends.
    if (oneName && NameToStored(*restrictions[kNameRestriction], &named)) {
        entries = catalog->FindExactly(named);
    } else if (!oneName) {
        for (const SchemaCatalog::Entry& entry : catalog->Entries())
            entries.push_back(&entry);
    }
    for (const SchemaCatalog::Entry* listed : entries) {
        const SchemaCatalog::Entry& entry = *listed;
        Row row;
        row.type = Utf8ToUtf16(entry.type);
        row.name = NameToUtf16(entry.name);
        // A table or view is its own TABLE_NAME, so its name is tested against both restrictions:
        // OBJECT_NAME "a" with TABLE_NAME "b" yields nothing here, though it can still yield index
        // a of table b.
        if (!MatchesRestriction(restrictions, kTypeRestriction, &row.type) ||
            !MatchesRestriction(restrictions, kNameRestriction, &row.name) ||
            !MatchesRestriction(restrictions, kTableRestriction, &row.name))
            continue;
        std::string sql;
        hr = catalog->ReadSql(db, entry, &sql);
        if (FAILED(hr))
            return hr;
        const char* kind = "view";
        bool strict = false;
        // Both stay empty for views and ordinary tables, and an empty optional becomes NULL in the
        // row.
        std::optional<std::string> module;
        std::optional<bool> available;
        if (entry.type == "table") {
            if (!modulesRead) {
                // Read once, and only when a table is asked for.
                hr = ReadModules(db, &modules);
                if (FAILED(hr))
                    return hr;
                modulesRead = true;
            }
            hr = StorageOf(db, entry, &kind, &strict);
            if (FAILED(hr))
                return hr;
            // Compared as text, since comparing the two char pointers would compare addresses.
            if (std::string_view(kind) == "virtual") {
                module = ParseCreateTable(sql).module.value_or(std::string());
                // Module names match as identifiers do.
                available = std::any_of(modules.begin(), modules.end(),
                                        [&](const std::string& name) { return SameName(name, *module); });
            }
        }
        // In the order of ObjectsColumns. An ordinary table t gives table, t, t, rowid, 0, NULL,
        // NULL and its CREATE text.
        row.values = {SqlValue::Text(entry.type),
                      SqlValue::Name(entry.name),
                      SqlValue::Name(entry.name),
                      SqlValue::Text(kind),
                      Bool(strict),
                      TextOrNull(module),
                      available ? Bool(*available) : SqlValue::Null(),
                      SqlValue::Name(sql)};
        rows->push_back(std::move(row));
    }
    return S_OK;
}

// The index rows, from the catalog: those of one table are found without reading every index.
HRESULT ReadIndexRows(const Database& db, const SchemaRestrictions& restrictions, std::vector<Row>* rows)
{
    const std::u16string type = u"index";
    if (!MatchesRestriction(restrictions, kTypeRestriction, &type))
        return S_OK;
    std::string table;
    const bool oneTable = restrictions.size() > kTableRestriction && restrictions[kTableRestriction];
    // A table name that stands for no stored name can own no index, so the answer is empty rather
    // than an error.
    if (oneTable && !NameToStored(*restrictions[kTableRestriction], &table))
        return S_OK;
    const SchemaCatalog* catalog = nullptr;
    HRESULT hr = db.Catalog(&catalog);
    if (FAILED(hr))
        return hr;
    std::vector<const SchemaCatalog::IndexEntry*> indexes;
    if (oneTable) {
        indexes = catalog->IndexesOf(table);
    } else {
        for (const SchemaCatalog::IndexEntry& index : catalog->Indexes())
            indexes.push_back(&index);
    }
    for (const SchemaCatalog::IndexEntry* index : indexes) {
        Row row;
        row.type = type;
        row.name = NameToUtf16(index->name);
        if (!MatchesRestriction(restrictions, kNameRestriction, &row.name))
            continue;
        // The engine's own indexes have no CREATE text.
        std::string sql;
        hr = catalog->ReadSql(db, *index, &sql);
        if (FAILED(hr))
            return hr;
        // STRICT is 0 for an index, not NULL, while both module columns are NULL.
        row.values = {SqlValue::Text("index"),
                      SqlValue::Name(index->name),
                      SqlValue::Name(index->table),
                      SqlValue::Text("index"),
                      Bool(false),
                      SqlValue::Null(),
                      SqlValue::Null(),
                      sql.empty() ? SqlValue::Null() : SqlValue::Name(sql)};
        rows->push_back(std::move(row));
    }
    return S_OK;
}

} // namespace

std::vector<MemoryColumn> ObjectsColumns()
{
    // The sizes of the two BOOL columns are in bytes, the others in characters.
    return {
        {u"OBJECT_TYPE", DBTYPE_WSTR, kNameLength},
        {u"OBJECT_NAME", DBTYPE_WSTR, kNameLength},
        {u"TABLE_NAME", DBTYPE_WSTR, kNameLength},
        {u"KIND", DBTYPE_WSTR, kNameLength},
        {u"STRICT", DBTYPE_BOOL, 2},
        {u"MODULE_NAME", DBTYPE_WSTR, kNameLength},
        {u"MODULE_AVAILABLE", DBTYPE_BOOL, 2},
        {u"DEFINITION", DBTYPE_WSTR, kDefinitionLength},
    };
}

HRESULT ReadObjectsRows(const Database& db, const SchemaRestrictions& restrictions, SchemaRows* rows)
{
    // Cleared before anything can fail, and filled only after both readers succeed, so a failure
    // leaves the caller no partial rows.
    rows->clear();
    std::vector<Row> found;
    HRESULT hr = ReadTableRows(db, restrictions, &found);
    if (SUCCEEDED(hr))
        hr = ReadIndexRows(db, restrictions, &found);
    if (FAILED(hr))
        return hr;
    // Types sort by code unit, which puts indexes before tables and tables before views. Names
    // that NameBefore ranks equal keep the order they were read in.
    std::stable_sort(found.begin(), found.end(), [](const Row& a, const Row& b) {
        if (a.type != b.type)
            return a.type < b.type;
        return NameBefore(a.name, b.name);
    });
    rows->reserve(found.size());
    for (Row& row : found)
        rows->push_back(std::move(row.values));
    return S_OK;
}
