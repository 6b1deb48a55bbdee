#include "provider/ColumnFactsRowset.h"

#include <optional>
#include <string>

#include "provider/ObjectName.h"
#include "provider/TableShape.h"

namespace {

constexpr DBLENGTH kNameLength = 128;     // characters
constexpr DBLENGTH kDefaultLength = 1024; // characters; a longer text is read whole on request

enum ColumnFactsRestriction : std::size_t { kTableRestriction = 0, kColumnRestriction = 1 };

// The collation the engine keeps for a table's column; none for a view's or a virtual table's
// (which the engine does not describe) or when the engine cannot say.
std::optional<std::string> CollationOf(const Database& db, const TableShape& table, const ColumnShape& column)
{
    if (table.kind == TableKind::View || table.kind == TableKind::Virtual)
        return std::nullopt;
    const char* collation = nullptr;
    const int rc = db.engine().table_column_metadata(db.handle(), "main", table.name.c_str(), column.name.c_str(),
                                                     nullptr, &collation, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK || !collation)
        return std::nullopt;
    return std::string(collation);
}

SqlValue TextOrNull(const std::optional<std::string>& text)
{
    return text ? SqlValue::Name(*text) : SqlValue::Null();
}

// The rows of one table or view.
HRESULT ReadTableColumns(const Database& db, const SchemaCatalog::Entry& entry, const SchemaRestrictions& restrictions,
                         SchemaRows* rows)
{
    TableShape shape;
    const HRESULT hr = ReadTableShape(db, entry.name, &shape);
    // A virtual table whose module the engine lacks cannot describe its columns; its object row
    // says so.
    if (FAILED(hr))
        return KindOfEntry(entry.type, entry.rootPage) == TableKind::Virtual ? S_OK : hr;
    std::int64_t ordinal = 0;
    for (const ColumnShape& column : shape.columns) {
        ++ordinal;
        const std::u16string name = NameToUtf16(column.name);
        if (!MatchesRestriction(restrictions, kColumnRestriction, &name))
            continue;
        rows->push_back({SqlValue::Name(shape.name), SqlValue::Name(column.name), SqlValue::Int(ordinal),
                         SqlValue::Name(column.declaredType), TextOrNull(column.defaultText),
                         TextOrNull(CollationOf(db, shape, column))});
    }
    return S_OK;
}

} // namespace

std::vector<MemoryColumn> ColumnFactsColumns()
{
    return {
        {u"TABLE_NAME", DBTYPE_WSTR, kNameLength},
        {u"COLUMN_NAME", DBTYPE_WSTR, kNameLength},
        {u"ORDINAL_POSITION", DBTYPE_UI4, 4},
        {u"DECLARED_TYPE", DBTYPE_WSTR, kNameLength},
        {u"COLUMN_DEFAULT", DBTYPE_WSTR, kDefaultLength},
        {u"COLLATION_NAME", DBTYPE_WSTR, kNameLength},
    };
}

HRESULT ReadColumnFactsRows(const Database& db, const SchemaRestrictions& restrictions, SchemaRows* rows)
{
    rows->clear();
    const SchemaCatalog* catalog = nullptr;
    HRESULT hr = db.Catalog(&catalog);
    if (FAILED(hr))
        return hr;
    const bool oneTable = restrictions.size() > kTableRestriction && restrictions[kTableRestriction];
    if (oneTable) {
        // One table among thousands costs no more than among a few.
        std::string stored;
        if (!NameToStored(*restrictions[kTableRestriction], &stored))
            return S_OK;
        for (const SchemaCatalog::Entry* entry : catalog->FindExactly(stored))
            if (FAILED(hr = ReadTableColumns(db, *entry, restrictions, rows)))
                return hr;
        return S_OK;
    }
    for (const SchemaCatalog::Entry& entry : catalog->Entries())
        if (FAILED(hr = ReadTableColumns(db, entry, restrictions, rows)))
            return hr;
    return S_OK;
}
