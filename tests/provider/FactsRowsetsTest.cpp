/*
 * Builds small SQLite files in a temporary directory, reads facts about their columns and about
 * the database itself, and compares the rows with expected text. The readers fill a list of
 * SqlValue rows, and a row is flattened to one string so that a mismatch prints legibly. Each test
 * declares its temporary directory before its database, so the database handle leaves scope first.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/FixtureDb.h"
#include "../support/TempDir.h"
#include "platform/kernel/WideString.h"
#include "provider/ColumnFactsRowset.h"
#include "provider/Database.h"
#include "provider/DatabaseFactsRowset.h"

namespace {

// A row's values as text: NULL, an integer, or text in quotes, separated by spaces.
std::string Show(const std::vector<SqlValue>& row)
{
    // An empty text still adds its two quotes, so the string is empty only before the first value
    // and the separator test holds. Quotes inside a text are not doubled: the text 'x''y' shows as
    // ''x''y''.
    std::string shown;
    for (const SqlValue& value : row) {
        if (!shown.empty())
            shown += " ";
        switch (value.kind) {
        case SqlValue::Kind::Null: shown += "NULL"; break;
        case SqlValue::Kind::Integer: shown += std::to_string(value.integer); break;
        case SqlValue::Kind::Text: shown += "'" + value.bytes + "'"; break;
        default: shown += "?";
        }
    }
    return shown;
}

// The check is an EXPECT because GoogleTest's ASSERT macros return without a value and so can't be
// used here.
std::vector<std::string> ColumnRows(const Database& db, const SchemaRestrictions& restrictions)
{
    SchemaRows rows;
    EXPECT_EQ(ReadColumnFactsRows(db, restrictions, &rows), S_OK);
    std::vector<std::string> shown;
    for (const auto& row : rows)
        shown.push_back(Show(row));
    return shown;
}

// Slot 0 is the table and slot 1 the column. A null argument leaves its slot as constructed, which
// the reader takes as no restriction.
SchemaRestrictions Restrict(const char* table, const char* column = nullptr)
{
    SchemaRestrictions restrictions(kColumnFactsRestrictions);
    if (table)
        restrictions[0] = Utf8ToUtf16(table);
    if (column)
        restrictions[1] = Utf8ToUtf16(column);
    return restrictions;
}

} // namespace

// Each column in the engine's words, restricted by table and column; a collation the engine lacks is
// named as the file names it; a virtual table whose module is missing has no rows and fails nothing.
TEST(FactsRowsets, ColumnsInTheEnginesWords)
{
    TempDir dir;
    const std::string path = dir.File("c.db");
    // With writable_schema on, the INSERT can store the text of a virtual table whose module does
    // not exist; running that CREATE directly would fail.
    CreateDatabaseWithCollations(path,
                                 "CREATE TABLE t(id INTEGER PRIMARY KEY, k TEXT COLLATE LOCALIZED DEFAULT 'x''y',"
                                 " n nvarchar(20) COLLATE NOCASE, g AS (id * 2));"
                                 "CREATE VIEW v AS SELECT k FROM t;"
                                 "PRAGMA writable_schema = ON;"
                                 "INSERT INTO sqlite_master VALUES ('table', 'lost', 'lost', 0,"
                                 " 'CREATE VIRTUAL TABLE lost USING no_such_module(a)');",
                                 {"LOCALIZED"});
    DatabasePtr db;
    ASSERT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(path), &db), S_OK);
    struct Case {
        const char* name;
        SchemaRestrictions restrictions;
        std::vector<std::string> rows;
    };
    // The third value is the column's position, counted from 1. The generated column g declares no
    // type, so its type is empty text, not NULL. Table names match by case: "T" does not find t.
    const std::vector<Case> cases = {
        {"one table",
         Restrict("t"),
         {"'t' 'id' 1 'INTEGER' NULL 'BINARY'", "'t' 'k' 2 'TEXT' ''x''y'' 'LOCALIZED'",
          "'t' 'n' 3 'nvarchar(20)' NULL 'NOCASE'", "'t' 'g' 4 '' NULL 'BINARY'"}},
        {"one column", Restrict("t", "n"), {"'t' 'n' 3 'nvarchar(20)' NULL 'NOCASE'"}},
        {"a view", Restrict("v"), {"'v' 'k' 1 'TEXT' NULL NULL"}},
        {"missing module", Restrict("lost"), {}},
        {"no such table", Restrict("T"), {}},
        {"every table",
         Restrict(nullptr, "k"),
         {"'t' 'k' 2 'TEXT' ''x''y'' 'LOCALIZED'", "'v' 'k' 1 'TEXT' NULL NULL"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnRows(*db, c.restrictions), c.rows) << c.name;
}

// The database's one row, for the main schema only.
TEST(FactsRowsets, TheDatabaseRowIsTheMainSchemas)
{
    TempDir dir;
    const std::string path = dir.File("d.db");
    CreateDatabase(path, "PRAGMA user_version = 12; PRAGMA application_id = 7; CREATE TABLE t(a);");
    DatabasePtr db;
    ASSERT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(path), &db), S_OK);
    SchemaRows rows;
    ASSERT_EQ(ReadDatabaseFactsRows(*db, {}, &rows), S_OK);
    ASSERT_EQ(rows.size(), 1u);
    // The file has two pages of 4096 bytes, one for the schema and one for table t, hence 8192.
    EXPECT_EQ(Show(rows[0]), "'main' 8192 4096 2 'UTF-8' 'delete' 12 7");
    // The list still holds the main row here, so the reader must also drop old rows.
    ASSERT_EQ(ReadDatabaseFactsRows(*db, {u"temp"}, &rows), S_OK);
    EXPECT_TRUE(rows.empty());
}
