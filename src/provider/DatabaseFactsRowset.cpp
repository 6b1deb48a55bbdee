#include "provider/DatabaseFactsRowset.h"

#include <cstring>
#include <iterator>
#include <string>

#include "provider/FileStart.h"

namespace {

constexpr DBLENGTH kWordLength = 32; // characters

// The header's file format versions, at bytes 18 and 19: 2 for WAL, 1 for a rollback journal.
constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kWriteVersionOffset = 18;
constexpr unsigned char kWalVersion = 2;
constexpr char kPlainHeader[] = "SQLite format 3";

// The first column of a pragma's one row, as an integer or as text.
HRESULT ReadPragma(const Database& db, const char* sql, bool integer, SqlValue* value)
{
    Statement pragma(db, sql);
    if (!pragma.ok())
        return EngineFailure(pragma.prepareResult());
    const int rc = pragma.Step();
    if (rc == SQLITE_ROW && !pragma.ColumnIsNull(0))
        *value = integer ? SqlValue::Int(pragma.ColumnInt(0)) : SqlValue::Text(pragma.ColumnText(0));
    pragma.Reset();
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? S_OK : EngineFailure(rc);
}

// Whether the header says WAL. A connection that takes no locks (an immutable one) answers
// journal_mode with "delete" whatever the file is, so the header decides. An encrypted file's header
// is not in clear: the engine's answer stands.
bool HeaderSaysWal(const FileStart& start)
{
    return start.bytes.size() >= kHeaderBytes &&
        std::memcmp(start.bytes.data(), kPlainHeader, sizeof kPlainHeader) == 0 &&
        (start.bytes[kWriteVersionOffset] == kWalVersion || start.bytes[kWriteVersionOffset + 1] == kWalVersion);
}

} // namespace

std::vector<MemoryColumn> DatabaseFactsColumns()
{
    return {
        {u"SCHEMA_NAME", DBTYPE_WSTR, kWordLength},
        {u"FILE_SIZE", DBTYPE_I8, 8},
        {u"PAGE_SIZE", DBTYPE_I8, 8},
        {u"PAGE_COUNT", DBTYPE_I8, 8},
        {u"ENCODING", DBTYPE_WSTR, kWordLength},
        {u"JOURNAL_MODE", DBTYPE_WSTR, kWordLength},
        {u"USER_VERSION", DBTYPE_I4, 4},
        {u"APPLICATION_ID", DBTYPE_I4, 4},
    };
}

HRESULT ReadDatabaseFactsRows(const Database& db, const SchemaRestrictions& restrictions, SchemaRows* rows)
{
    rows->clear();
    const std::u16string schema = u"main";
    if (!MatchesRestriction(restrictions, 0, &schema))
        return S_OK;
    std::vector<SqlValue> values(8);
    values[0] = SqlValue::Text("main");
    SqlValue* row = values.data() + 1;
    FileStart start;
    if (ReadFileStart(db.engine(), db.path(), kHeaderBytes, &start))
        row[0] = SqlValue::Int(start.size);
    // The rest of the row, in column order.
    static constexpr struct {
        const char* sql;
        bool integer;
    } kPragmas[] = {
        {"PRAGMA main.page_size", true},     {"PRAGMA main.page_count", true},   {"PRAGMA main.encoding", false},
        {"PRAGMA main.journal_mode", false}, {"PRAGMA main.user_version", true}, {"PRAGMA main.application_id", true},
    };
    for (std::size_t i = 0; i < std::size(kPragmas); ++i)
        if (const HRESULT hr = ReadPragma(db, kPragmas[i].sql, kPragmas[i].integer, &row[i + 1]); FAILED(hr))
            return hr;
    if (HeaderSaysWal(start))
        row[4] = SqlValue::Text("wal");
    rows->push_back(std::move(values));
    return S_OK;
}
