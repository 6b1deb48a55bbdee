#include "provider/TableShape.h"

#include <algorithm>

namespace {

// Finds the table or view as the engine resolves names (ASCII case folded), preferring an exact match.
HRESULT FindEntry(const Database& db, const std::string& wanted, TableShape* shape)
{
    const SchemaCatalog* catalog = nullptr;
    const HRESULT hr = db.Catalog(&catalog);
    if (FAILED(hr))
        return hr;
    if (const SchemaCatalog::Entry* entry = catalog->Find(wanted)) {
        shape->name = entry->name;
        shape->kind = KindOfEntry(entry->type, entry->rootPage);
        return catalog->ReadSql(db, *entry, &shape->sql);
    }
    // The schema table is not listed in itself.
    if (SameName(wanted, "sqlite_master") || SameName(wanted, "sqlite_schema")) {
        shape->name = "sqlite_master";
        shape->kind = TableKind::Table;
        return S_OK;
    }
    return DB_E_NOTABLE;
}

HRESULT ReadColumns(const Database& db, TableShape* shape)
{
    // Rows of cid, name, type, notnull, dflt_value, pk, and from table_xinfo hidden. Engines before
    // 3.26 have only table_info, which lists every column there can be in them: generated columns
    // came later.
    const bool extended = db.engine().libversion_number() >= 3026000;
    Statement columns(db, PragmaOn(extended ? "table_xinfo" : "table_info", shape->name));
    if (!columns.ok())
        return EngineFailure(columns.prepareResult());
    int rc;
    while ((rc = columns.Step()) == SQLITE_ROW) {
        // Hidden columns of a virtual table are not among the table's rows; generated columns are.
        if (extended && columns.ColumnInt(6) == 1)
            continue;
        ColumnShape column;
        column.name = columns.ColumnText(1);
        column.declaredType = columns.ColumnText(2);
        column.notNull = columns.ColumnInt(3) != 0;
        if (!columns.ColumnIsNull(4))
            column.defaultText = columns.ColumnText(4);
        column.keyPosition = static_cast<int>(columns.ColumnInt(5));
        column.computed = extended && columns.ColumnInt(6) == 2;
        shape->columns.push_back(std::move(column));
    }
    columns.Reset();
    return rc == SQLITE_DONE ? S_OK : EngineFailure(rc);
}

// The primary key from the index the engine keeps for it; with no such index, the key is the rowid
// itself and its one column the rowid alias. This is the engine's own answer to which column is the
// alias, DESC and type spelling included (INTEGER PRIMARY KEY DESC gets an index and is no alias).
HRESULT ReadKey(const Database& db, TableShape* shape)
{
    std::vector<IndexShape> indexes;
    HRESULT hr = ReadIndexList(db, shape->name, &indexes);
    if (FAILED(hr))
        return hr;
    const auto keyIndex =
        std::find_if(indexes.begin(), indexes.end(), [](const IndexShape& index) { return index.primaryKey; });
    if (keyIndex != indexes.end()) {
        hr = ReadIndexKey(db, &*keyIndex);
        if (FAILED(hr))
            return hr;
        if (HoldsTableRows(*keyIndex))
            shape->kind = TableKind::WithoutRowid;
        shape->key = std::move(keyIndex->key);
        return S_OK;
    }
    std::vector<std::size_t> keyColumns;
    for (std::size_t i = 0; i < shape->columns.size(); ++i)
        if (shape->columns[i].keyPosition > 0)
            keyColumns.push_back(i);
    if (keyColumns.size() != 1)
        return S_OK;
    const std::size_t alias = keyColumns.front();
    shape->rowidAlias = alias;
    IndexShape::KeyColumn key;
    key.position = 1;
    key.column = static_cast<int>(alias);
    key.name = shape->columns[alias].name;
    key.collation = "BINARY";
    shape->key.push_back(std::move(key));
    return S_OK;
}

} // namespace

TableKind KindOfEntry(const std::string& type, std::int64_t rootPage)
{
    if (type == "view")
        return TableKind::View;
    return rootPage == 0 ? TableKind::Virtual : TableKind::Table;
}

HRESULT ReadIndexList(const Database& db, const std::string& table, std::vector<IndexShape>* indexes)
{
    // Rows of seq, name, unique, origin, partial.
    Statement list(db, PragmaOn("index_list", table));
    if (!list.ok())
        return EngineFailure(list.prepareResult());
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW) {
        IndexShape index;
        index.name = list.ColumnText(1);
        index.unique = list.ColumnInt(2) != 0;
        index.primaryKey = list.ColumnText(3) == "pk";
        indexes->push_back(std::move(index));
    }
    list.Reset();
    return rc == SQLITE_DONE ? S_OK : EngineFailure(rc);
}

HRESULT ReadIndexKey(const Database& db, IndexShape* index)
{
    // Rows of seqno, cid, name, desc, coll, key in seqno order; the rows that are not key columns
    // (the rowid and the table's key that an index carries along) come last.
    Statement list(db, PragmaOn("index_xinfo", index->name));
    if (!list.ok())
        return EngineFailure(list.prepareResult());
    index->key.clear();
    index->holdsRowid = false;
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW) {
        if (list.ColumnInt(1) == -1)
            index->holdsRowid = true;
        if (list.ColumnInt(5) == 0)
            continue;
        IndexShape::KeyColumn column;
        column.position = list.ColumnInt(0) + 1;
        column.column = static_cast<int>(list.ColumnInt(1));
        column.name = list.ColumnText(2);
        column.descending = list.ColumnInt(3) != 0;
        column.collation = list.ColumnText(4);
        index->key.push_back(std::move(column));
    }
    list.Reset();
    if (rc != SQLITE_DONE)
        return EngineFailure(rc);
    std::stable_sort(index->key.begin(), index->key.end(),
                     [](const auto& a, const auto& b) { return a.position < b.position; });
    return S_OK;
}

bool HoldsTableRows(const IndexShape& index)
{
    return index.primaryKey && !index.holdsRowid && !index.key.empty();
}

HRESULT ReadTableShape(const Database& db, const std::string& wanted, TableShape* shape)
{
    *shape = TableShape();
    HRESULT hr = FindEntry(db, wanted, shape);
    if (FAILED(hr))
        return hr;
    hr = ReadColumns(db, shape);
    if (FAILED(hr))
        return hr;
    if (shape->HasRows()) {
        hr = ReadKey(db, shape);
        if (FAILED(hr))
            return hr;
    }
    for (std::size_t i = 0; i < shape->columns.size(); ++i) {
        ColumnShape& column = shape->columns[i];
        if (i == shape->rowidAlias || (shape->kind == TableKind::WithoutRowid && column.keyPosition > 0))
            column.notNull = true;
    }
    return S_OK;
}
