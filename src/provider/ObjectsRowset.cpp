#include "provider/ObjectsRowset.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "platform/kernel/WideString.h"
#include "provider/CreateTableText.h"
#include "provider/ObjectName.h"
#include "provider/TableShape.h"

namespace {

constexpr DBLENGTH kNameLength = 128;        // characters
constexpr DBLENGTH kDefinitionLength = 1024; // characters; a longer text is read whole on request

enum ObjectsRestriction : std::size_t { kTypeRestriction = 0, kNameRestriction = 1, kTableRestriction = 2 };

// What pragma table_list says of a table.
struct Listing {
    bool withoutRowid = false;
    bool strict = false;
};

// Every table of the main database as pragma table_list lists it, or the one named table when one
// is given. An engine without that pragma lists nothing (an unknown pragma is no error), and the
// tables' kinds then come from their shapes.
HRESULT ReadTableList(const Database& db, const std::string* table, std::map<std::string, Listing>* listings)
{
    // Rows of schema, name, type, ncol, wr, strict.
    Statement list(db, table ? "PRAGMA main.table_list(" + QuoteIdentifier(*table) + ")" : "PRAGMA table_list");
    if (!list.ok())
        return EngineFailure(list.prepareResult());
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW) {
        if (list.ColumnText(0) == "main")
            (*listings)[list.ColumnText(1)] = {list.ColumnInt(4) != 0, list.ColumnInt(5) != 0};
    }
    list.Reset();
    return rc == SQLITE_DONE ? S_OK : EngineFailure(rc);
}

// The modules this engine has.
HRESULT ReadModules(const Database& db, std::vector<std::string>* modules)
{
    Statement list(db, "PRAGMA module_list");
    if (!list.ok())
        return EngineFailure(list.prepareResult());
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW)
        modules->push_back(list.ColumnText(0));
    list.Reset();
    return rc == SQLITE_DONE ? S_OK : EngineFailure(rc);
}

// A table's kind and whether it is STRICT: the one place that says so. The engine's table_list
// answers for all tables in one statement; a table it does not list (an older engine) takes its kind
// from its shape, which costs a few statements of its own.
HRESULT StorageOf(const Database& db, const SchemaCatalog::Entry& entry, const std::map<std::string, Listing>& listings,
                  const char** kind, bool* strict)
{
    *strict = false;
    if (KindOfEntry(entry.type, entry.rootPage) == TableKind::Virtual) {
        *kind = "virtual";
        return S_OK;
    }
    bool withoutRowid = false;
    if (const auto listed = listings.find(entry.name); listed != listings.end()) {
        withoutRowid = listed->second.withoutRowid;
        *strict = listed->second.strict;
    } else {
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

struct Row {
    std::u16string type;
    std::u16string name;
    std::vector<SqlValue> values;
};

// The table and view rows, from the schema catalog.
HRESULT ReadTableRows(const Database& db, const SchemaRestrictions& restrictions, std::vector<Row>* rows)
{
    const SchemaCatalog* catalog = nullptr;
    HRESULT hr = db.Catalog(&catalog);
    if (FAILED(hr))
        return hr;
    std::map<std::string, Listing> listings;
    std::vector<std::string> modules;
    bool modulesRead = false;
    // One object asked for by name is looked up, not found among all of them: a tree reads the
    // facts of each table as it shows them.
    std::vector<const SchemaCatalog::Entry*> entries;
    std::string named;
    const bool oneName = restrictions.size() > kNameRestriction && restrictions[kNameRestriction];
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
        std::optional<std::string> module;
        std::optional<bool> available;
        if (entry.type == "table") {
            if (!modulesRead) {
                // Read once, and only when a table is asked for.
                hr = ReadTableList(db, oneName ? &named : nullptr, &listings);
                if (SUCCEEDED(hr))
                    hr = ReadModules(db, &modules);
                if (FAILED(hr))
                    return hr;
                modulesRead = true;
            }
            hr = StorageOf(db, entry, listings, &kind, &strict);
            if (FAILED(hr))
                return hr;
            if (std::string_view(kind) == "virtual") {
                module = ParseCreateTable(sql).module.value_or(std::string());
                // Module names match as identifiers do.
                available = std::any_of(modules.begin(), modules.end(),
                                        [&](const std::string& name) { return SameName(name, *module); });
            }
        }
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

// The index rows, from the schema table (the catalog keeps tables and views only).
HRESULT ReadIndexRows(const Database& db, const SchemaRestrictions& restrictions, std::vector<Row>* rows)
{
    const std::u16string type = u"index";
    if (!MatchesRestriction(restrictions, kTypeRestriction, &type))
        return S_OK;
    std::string table;
    const bool oneTable = restrictions.size() > kTableRestriction && restrictions[kTableRestriction];
    if (oneTable && !NameToStored(*restrictions[kTableRestriction], &table))
        return S_OK;
    Statement list(db,
                   oneTable ? "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1"
                            : "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index'");
    if (!list.ok())
        return EngineFailure(list.prepareResult());
    if (oneTable && !list.BindText(1, table))
        return E_OUTOFMEMORY;
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW) {
        Row row;
        row.type = type;
        row.name = NameToUtf16(list.ColumnText(0));
        if (!MatchesRestriction(restrictions, kNameRestriction, &row.name))
            continue;
        std::optional<std::string> definition;
        if (!list.ColumnIsNull(2))
            definition = list.ColumnText(2);
        row.values = {SqlValue::Text("index"),
                      SqlValue::Name(list.ColumnText(0)),
                      SqlValue::Name(list.ColumnText(1)),
                      SqlValue::Text("index"),
                      Bool(false),
                      SqlValue::Null(),
                      SqlValue::Null(),
                      TextOrNull(definition)};
        rows->push_back(std::move(row));
    }
    list.Reset();
    return rc == SQLITE_DONE ? S_OK : EngineFailure(rc);
}

} // namespace

std::vector<MemoryColumn> ObjectsColumns()
{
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
    rows->clear();
    std::vector<Row> found;
    HRESULT hr = ReadTableRows(db, restrictions, &found);
    if (SUCCEEDED(hr))
        hr = ReadIndexRows(db, restrictions, &found);
    if (FAILED(hr))
        return hr;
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
