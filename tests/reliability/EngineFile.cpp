/*
 * Reads a database file directly through the engine's function table, giving tests plain values to
 * compare with. The constructor opens one connection, each query method compiles its SQL through a
 * scoped statement guard, and the destructor closes the connection. When the engine or the file
 * can't be had, the connection stays null and the methods return empty or false results instead of
 * failing. A step loop that ends in anything but SQLITE_DONE keeps the rows read so far and
 * reports itself incomplete.
 */
#include "EngineFile.h"

#include "platform/kernel/WideString.h"
#include "provider/Engine.h"

namespace {

// Finalizes a statement when the guard goes.
class Query {
public:
    // Compile errors aren't reported: get() then gives null, which callers must test before they
    // step or bind.
    Query(const SqliteEngine& engine, sqlite3* db, const std::string& sql) : m_engine(engine)
    {
        if (engine.prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK && m_stmt) {
            engine.finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    ~Query()
    {
        if (m_stmt)
            m_engine.finalize(m_stmt);
    }
    // A copy would finalize the same statement a second time.
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }

private:
    const SqliteEngine& m_engine;
    sqlite3_stmt* m_stmt = nullptr;
};

// The type is read first because the text and blob accessors may convert the value, after which
// column_type is undefined.
EngineValue ReadColumn(const SqliteEngine& e, sqlite3_stmt* s, int column)
{
    EngineValue value;
    value.type = e.column_type(s, column);
    switch (value.type) {
    case SQLITE_INTEGER: value.integer = e.column_int64(s, column); break;
    case SQLITE_FLOAT: value.real = e.column_double(s, column); break;
    case SQLITE_TEXT: {
        const auto* text = e.column_text(s, column);
        // The length is asked for after column_text, so it counts the bytes of the UTF-8 form;
        // using it keeps text with embedded NULs whole.
        value.bytes.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(e.column_bytes(s, column)));
        break;
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(e.column_blob(s, column));
        const int size = e.column_bytes(s, column);
        // The engine gives a null pointer for a zero-length blob, which stays type 4 with empty
        // bytes and so differs from NULL, type 5.
        if (blob && size > 0)
            value.bytes.assign(blob, static_cast<std::size_t>(size));
        break;
    }
    default: break;
    }
    return value;
}

// A column declared without a type has a null decltype, which becomes an empty string.
std::string WideText(const void* text)
{
    return text ? Utf16ToUtf8(static_cast<const char16_t*>(text)) : std::string();
}

} // namespace

// Doubles each inner quote, so a"b becomes "a""b" and can't end the identifier early.
std::string Quoted(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        quoted.push_back(c);
        if (c == '"')
            quoted.push_back('"');
    }
    return quoted + "\"";
}

EngineFile::EngineFile(const std::string& path, bool recover) : m_engine(PlainEngine())
{
    if (!m_engine)
        return;
    // Neither mode has SQLITE_OPEN_CREATE, so a missing file fails to open rather than appearing
    // as a new empty database.
    const int flags = recover ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (m_engine->open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK && m_db) {
        // A failed open usually still hands back a handle, which has to be closed; nulling it
        // makes opened() false.
        m_engine->close_v2(m_db);
        m_db = nullptr;
    }
}

EngineFile::~EngineFile()
{
    if (m_db)
        m_engine->close_v2(m_db);
}

std::vector<std::string> EngineFile::Texts(const std::string& sql, bool* complete)
{
    std::vector<std::string> texts;
    if (complete)
        *complete = false;
    if (!m_db)
        return texts;
    Query query(*m_engine, m_db, sql);
    if (!query.get())
        return texts;
    int rc;
    while ((rc = m_engine->step(query.get())) == SQLITE_ROW) {
        const auto* text = m_engine->column_text(query.get(), 0);
        // NULL becomes an empty string, keeping one entry per row.
        texts.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    if (complete)
        *complete = rc == SQLITE_DONE;
    return texts;
}

// An empty schema also passes, since only reaching the end counts.
bool EngineFile::ReadsSchema()
{
    bool complete = false;
    Texts("SELECT sql FROM sqlite_master", &complete);
    return complete;
}

bool EngineFile::PassesIntegrityCheck()
{
    bool complete = false;
    const std::vector<std::string> findings = Texts("PRAGMA integrity_check", &complete);
    // A sound database yields the single row "ok"; otherwise the rows describe problems.
    return complete && findings.size() == 1 && findings.front() == "ok";
}

std::vector<std::string> EngineFile::UserTables()
{
    bool complete = false;
    // In LIKE a bare underscore matches any character, so it is escaped: sqlite_sequence is left
    // out but a table named sqliteX is kept.
    std::vector<std::string> names = Texts(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", &complete);
    if (!complete)
        names.clear();
    return names;
}

EngineTable EngineFile::ScanTable(const std::string& name)
{
    EngineTable table;
    table.name = name;
    if (!m_db)
        return table;
    const SqliteEngine& e = *m_engine;
    const std::string from = " FROM " + Quoted(name) + " NOT INDEXED";
    // A rowid table answers for its rowid; a WITHOUT ROWID table has none to select.
    Query withRowid(e, m_db, "SELECT rowid, *" + from);
    Query plain(e, m_db, "SELECT *" + from);
    sqlite3_stmt* s = withRowid.get() ? withRowid.get() : plain.get();
    if (!s)
        return table;
    table.prepared = true;
    table.hasRowid = withRowid.get() != nullptr;
    // With the rowid selected, result column 0 is the rowid: t(a, b) gives count 3, and the
    // table's own columns are 1 and 2.
    const int first = table.hasRowid ? 1 : 0;
    const int count = e.column_count(s);
    for (int i = first; i < count; ++i)
        table.columns.push_back({WideText(e.column_name16(s, i)), WideText(e.column_decltype16(s, i))});
    int rc;
    while ((rc = e.step(s)) == SQLITE_ROW) {
        EngineRow row;
        for (int i = first; i < count; ++i)
            row.push_back(ReadColumn(e, s, i));
        table.rows.push_back(std::move(row));
        if (table.hasRowid)
            table.rowids.push_back(e.column_int64(s, 0));
    }
    table.complete = rc == SQLITE_DONE;
    return table;
}

// A WITHOUT ROWID table normally fails to compile here and gives false; on false, row is left
// untouched.
bool EngineFile::RowByRowid(const std::string& name, std::int64_t rowid, EngineRow* row)
{
    if (!m_db)
        return false;
    const SqliteEngine& e = *m_engine;
    Query query(e, m_db, "SELECT * FROM " + Quoted(name) + " WHERE rowid = ?1");
    if (!query.get() || e.bind_int64(query.get(), 1, rowid) != SQLITE_OK || e.step(query.get()) != SQLITE_ROW)
        return false;
    row->clear();
    const int count = e.column_count(query.get());
    for (int i = 0; i < count; ++i)
        row->push_back(ReadColumn(e, query.get(), i));
    return true;
}
