#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComTypes.h"

class Database;

// The tables and views of the schema table, read once and found by name without a scan. The schema
// table has no index of its own, so asking the engine for one entry by name reads every entry: for a
// file of thousands of tables, looking each of them up would cost time that grows with the square of
// their number. The catalog is read again only when the file's schema version or the connection
// changed since it was read, so that it always says what the engine's schema says.
class SchemaCatalog {
public:
    // One row of the schema table whose type is "table" or "view". Names are the stored bytes. The
    // CREATE text is not kept (in a file of thousands of wide tables it outweighs everything else
    // the catalog holds): ReadSql reads it when it is needed.
    struct Entry {
        std::string type;          // "table" or "view"
        std::string name;          // as stored
        std::int64_t rootPage = 0; // 0 for views and virtual tables
        std::int64_t row = 0;      // the entry's rowid in the schema table
        // What pragma table_list says of a table (read with the entries): whether it lists it (an
        // older engine lists nothing), a WITHOUT ROWID table, a STRICT one.
        bool listed = false;
        bool withoutRowid = false;
        bool strict = false;
    };
    // One index of the schema table, found by its table without a scan.
    struct IndexEntry {
        std::string name;     // as stored
        std::string table;    // its table's name, as stored
        std::int64_t row = 0; // the entry's rowid in the schema table
    };

    // Brings the catalog up to date with db's current schema; negative when the engine fails, and the
    // catalog is then empty until the next update succeeds.
    HRESULT Update(const Database& db);

    // Every entry, in the schema table's order. Valid until the next Update.
    const std::vector<Entry>& Entries() const { return m_entries; }

    // The stored CREATE text of entry (one of Entries()) into *sql, found by its row. E_FAIL when that
    // row is no longer the entry (the schema changed since the catalog was read); negative when the
    // engine fails.
    HRESULT ReadSql(const Database& db, const Entry& entry, std::string* sql) const;
    HRESULT ReadSql(const Database& db, const IndexEntry& entry, std::string* sql) const;

    // Every index, in the schema table's order, and the indexes of the table named exactly table.
    // Valid until the next Update.
    const std::vector<IndexEntry>& Indexes() const { return m_indexes; }
    std::vector<const IndexEntry*> IndexesOf(std::string_view table) const;

    // The entries named exactly name (one in a sound file), in the schema table's order. Valid until
    // the next Update.
    std::vector<const Entry*> FindExactly(std::string_view name) const;

    // The entry named name as the engine resolves it: the one of exactly that name, else the first
    // that matches it with A-Z folded; null when there is none. Valid until the next Update.
    const Entry* Find(std::string_view name) const;

private:
    void Clear();
    // Marks each entry as pragma table_list lists it.
    HRESULT ReadTableList(const Database& db);
    HRESULT ReadSqlOf(const Database& db, std::int64_t rowid, std::string_view type, std::string_view name,
                      std::string* sql) const;

    // The positions in m_entries whose names fold to name.
    std::pair<std::vector<std::size_t>::const_iterator, std::vector<std::size_t>::const_iterator>
    Range(std::string_view name) const;

    std::vector<Entry> m_entries;      // in the schema table's order
    std::vector<std::size_t> m_byName; // positions in m_entries, sorted by folded name, then position
    std::vector<IndexEntry> m_indexes;   // in the schema table's order
    std::vector<std::size_t> m_byTable;  // positions in m_indexes, sorted by table name, then position
    bool m_valid = false;
    std::uint64_t m_generation = 0; // the connection's generation when read
    std::int64_t m_version = 0;     // the schema version when read
};
