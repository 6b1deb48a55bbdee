#include "provider/SchemaCatalog.h"

#include <algorithm>

#include "provider/Database.h"

namespace {

// Only ASCII letters fold, as in SQLite's own name comparison: "É" and "é" stay two names.
char Folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Orders names as their bytes with A-Z folded to a-z, so that the names the engine takes for one
// are neighbours.
bool FoldedBefore(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned, since char may be signed: the UTF-8 byte 0xC3 would then be -61
        // and sort before "a".
        return static_cast<unsigned char>(Folded(x)) < static_cast<unsigned char>(Folded(y));
    });
}

HRESULT ReadSchemaVersion(const Database& db, std::int64_t* version)
{
    Statement pragma(db, "PRAGMA schema_version");
    if (!pragma.ok())
        return EngineFailure(pragma.prepareResult());
    const int rc = pragma.Step();
    if (rc == SQLITE_ROW)
        *version = pragma.ColumnInt(0);
    pragma.Reset();
    // SQLITE_DONE without a row is not an error code, so it is replaced by SQLITE_ERROR before it
    // becomes a failure. *version is written only when a row came.
    return rc == SQLITE_ROW ? S_OK : EngineFailure(rc == SQLITE_DONE ? SQLITE_ERROR : rc);
}

} // namespace

HRESULT SchemaCatalog::Update(const Database& db)
{
    // The version is read before the entries: a change made between the two then shows as a newer
    // version next time, instead of entries older than the version they are kept under.
    std::int64_t version = 0;
    HRESULT hr = ReadSchemaVersion(db, &version);
    if (FAILED(hr)) {
        // Without the version there is no telling whether the kept entries are current, so they
        // go.
        Clear();
        return hr;
    }
    // The version alone is not enough: two connections may both report version 5 for different
    // schemas.
    if (m_valid && m_generation == db.generation() && m_version == version)
        return S_OK;

    // This also resets m_valid, so that after an early return below the next Update reads again.
    Clear();
    Statement list(db, "SELECT type, name, rootpage, rowid, tbl_name FROM sqlite_master");
    if (!list.ok())
        return EngineFailure(list.prepareResult());
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW) {
        const std::string type = list.ColumnText(0);
        // Triggers are in the schema table too and go into neither list.
        if (type == "table" || type == "view")
            m_entries.push_back({type, list.ColumnText(1), list.ColumnInt(2), list.ColumnInt(3)});
        else if (type == "index")
            m_indexes.push_back({list.ColumnText(1), list.ColumnText(4), list.ColumnInt(3)});
    }
    list.Reset();
    if (rc != SQLITE_DONE) {
        Clear();
        return EngineFailure(rc);
    }
    // Positions are sorted, not the entries, which keep the schema table's order. The stable sort
    // leaves names that fold alike in that order: Zeta, abc, ABC gives 1, 2, 0.
    m_byName.resize(m_entries.size());
    for (std::size_t i = 0; i < m_byName.size(); ++i)
        m_byName[i] = i;
    std::stable_sort(m_byName.begin(), m_byName.end(), [this](std::size_t a, std::size_t b) {
        return FoldedBefore(m_entries[a].name, m_entries[b].name);
    });
    // Table names are compared byte for byte here, without folding; IndexesOf searches with the
    // same comparison and must keep doing so.
    m_byTable.resize(m_indexes.size());
    for (std::size_t i = 0; i < m_byTable.size(); ++i)
        m_byTable[i] = i;
    std::stable_sort(m_byTable.begin(), m_byTable.end(),
                     [this](std::size_t a, std::size_t b) { return m_indexes[a].table < m_indexes[b].table; });
    // Has to follow the sort of m_byName, because it finds entries through FindExactly.
    hr = ReadTableList(db);
    if (FAILED(hr)) {
        Clear();
        return hr;
    }
    m_valid = true;
    m_generation = db.generation();
    m_version = version;
    return S_OK;
}

HRESULT SchemaCatalog::ReadTableList(const Database& db)
{
    // Rows of schema, name, type, ncol, wr, strict, for every table at once. An engine without the
    // pragma lists nothing (an unknown pragma is no error), and the tables' kinds then come from their
    // shapes.
    Statement list(db, "PRAGMA table_list");
    if (!list.ok())
        return EngineFailure(list.prepareResult());
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW) {
        if (list.ColumnText(0) != "main")
            continue;
        for (const std::vector<const Entry*> named = FindExactly(list.ColumnText(1)); const Entry* entry : named) {
            // FindExactly returns const pointers; the distance from data() gives the position of
            // the writable element. This holds while nothing in the loop resizes m_entries.
            Entry& listed = m_entries[static_cast<std::size_t>(entry - m_entries.data())];
            listed.listed = true;
            listed.withoutRowid = list.ColumnInt(4) != 0;
            listed.strict = list.ColumnInt(5) != 0;
        }
    }
    list.Reset();
    return rc == SQLITE_DONE ? S_OK : EngineFailure(rc);
}

HRESULT SchemaCatalog::ReadSqlOf(const Database& db, std::int64_t rowid, std::string_view type,
                                 std::string_view name, std::string* sql) const
{
    // The schema table is a rowid table: its row is found without reading every entry.
    Statement row(db, "SELECT type, name, sql FROM sqlite_master WHERE rowid = ?1");
    if (!row.ok())
        return EngineFailure(row.prepareResult());
    if (db.engine().bind_int64(row.get(), 1, rowid) != SQLITE_OK)
        return E_FAIL;
    const int rc = row.Step();
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? E_FAIL : EngineFailure(rc);
    // A rowid can be reused: after a drop and a create the same row may describe another object,
    // whose text must not be returned for this entry.
    if (row.ColumnText(0) != type || row.ColumnText(1) != name)
        return E_FAIL;
    *sql = row.ColumnText(2);
    return S_OK;
}

HRESULT SchemaCatalog::ReadSql(const Database& db, const Entry& entry, std::string* sql) const
{
    return ReadSqlOf(db, entry.row, entry.type, entry.name, sql);
}

HRESULT SchemaCatalog::ReadSql(const Database& db, const IndexEntry& entry, std::string* sql) const
{
    return ReadSqlOf(db, entry.row, "index", entry.name, sql);
}

std::vector<const SchemaCatalog::IndexEntry*> SchemaCatalog::IndexesOf(std::string_view table) const
{
    // equal_range compares position with name and name with position, hence the two overloads.
    struct Less {
        const std::vector<IndexEntry>& indexes;
        bool operator()(std::size_t a, std::string_view b) const { return indexes[a].table < b; }
        bool operator()(std::string_view a, std::size_t b) const { return a < indexes[b].table; }
    };
    std::vector<const IndexEntry*> found;
    const auto [first, last] = std::equal_range(m_byTable.begin(), m_byTable.end(), table, Less{m_indexes});
    for (auto it = first; it != last; ++it)
        found.push_back(&m_indexes[*it]);
    return found;
}

void SchemaCatalog::Clear()
{
    // The generation and version can stay as they are, since Update looks at them only when
    // m_valid is set.
    m_valid = false;
    m_entries.clear();
    m_byName.clear();
    m_indexes.clear();
    m_byTable.clear();
}

std::pair<std::vector<std::size_t>::const_iterator, std::vector<std::size_t>::const_iterator>
SchemaCatalog::Range(std::string_view name) const
{
    struct Less {
        const std::vector<Entry>& entries;
        bool operator()(std::size_t a, std::string_view b) const { return FoldedBefore(entries[a].name, b); }
        bool operator()(std::string_view a, std::size_t b) const { return FoldedBefore(a, entries[b].name); }
    };
    return std::equal_range(m_byName.begin(), m_byName.end(), name, Less{m_entries});
}

std::vector<const SchemaCatalog::Entry*> SchemaCatalog::FindExactly(std::string_view name) const
{
    std::vector<const Entry*> found;
    const auto [first, last] = Range(name);
    for (auto it = first; it != last; ++it)
        if (m_entries[*it].name == name)
            found.push_back(&m_entries[*it]);
    return found;
}

const SchemaCatalog::Entry* SchemaCatalog::Find(std::string_view name) const
{
    // With abc and ABC stored in that order, "ABC" finds the second by its exact bytes, while
    // "Abc" has no exact match and gets the first.
    const auto [first, last] = Range(name);
    for (auto it = first; it != last; ++it)
        if (m_entries[*it].name == name)
            return &m_entries[*it];
    return first != last ? &m_entries[*first] : nullptr;
}
