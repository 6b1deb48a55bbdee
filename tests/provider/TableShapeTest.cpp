/*
 * Checks what ReadTableShape reports about a table: its kind, its key columns with direction and
 * collation, the column that aliases the rowid and the NOT NULL columns. The tests create a new
 * database from one shared schema in a temporary directory, open it through the provider and read
 * one shape by name. The shape is flattened to strings and compared with a row of the case table.
 * A name that matches nothing must give DB_E_NOTABLE.
 */
#include <string>

#include <gtest/gtest.h>

#include "../support/FixtureDb.h"
#include "../support/TempDir.h"
#include "ProviderTesting.h"
#include "platform/kernel/WideString.h"
#include "provider/Database.h"
#include "provider/TableShape.h"

namespace {

const char kSchema[] = "CREATE TABLE alias(id INTEGER PRIMARY KEY, v TEXT NOT NULL);"
                       "CREATE TABLE desc_alias(id INTEGER PRIMARY KEY DESC, v);"
                       "CREATE TABLE text_key(k TEXT COLLATE NOCASE PRIMARY KEY, v);"
                       "CREATE TABLE clustered(a TEXT COLLATE RTRIM, b INT, c, PRIMARY KEY (b DESC, a)) WITHOUT ROWID;"
                       "CREATE TABLE no_key(a, b);"
                       "CREATE VIEW a_view AS SELECT id, v FROM alias;"
                       "CREATE VIRTUAL TABLE docs USING fts5(body);";

struct ShapeCase {
    const char* table;
    TableKind kind;
    std::string key;     // "name direction collation" per key column, joined by ", "
    std::string alias;   // the rowid alias's name, or ""
    std::string notNull; // the NOT NULL columns, joined by ", "
};

// An empty list gives "", which is how a case states that a table has no key or no NOT NULL
// column.
std::string Joined(const std::vector<std::string>& parts)
{
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : ", ") + part;
    return joined;
}

class TableShapeCases : public testing::TestWithParam<ShapeCase> {};

TEST_P(TableShapeCases, KindKeyAliasAndNotNullAreTheEngines)
{
    const ShapeCase& c = GetParam();
    TempDir dir;
    CreateDatabase(dir.File("s.db"), kSchema);
    DatabasePtr db;
    ASSERT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(dir.File("s.db")), &db), S_OK);

    TableShape shape;
    ASSERT_EQ(ReadTableShape(*db, c.table, &shape), S_OK);
    EXPECT_EQ(shape.kind, c.kind);
    std::vector<std::string> key, notNull;
    // Key columns come out in key order, not in declared order: clustered declares a before b, but
    // its key reads "b desc BINARY, a asc RTRIM".
    for (const IndexShape::KeyColumn& column : shape.key)
        key.push_back(column.name + (column.descending ? " desc " : " asc ") + column.collation);
    for (const ColumnShape& column : shape.columns)
        if (column.notNull)
            notNull.push_back(column.name);
    EXPECT_EQ(Joined(key), c.key);
    // kNoColumn is no index into columns, so it has to be ruled out before the lookup.
    EXPECT_EQ(shape.rowidAlias == TableShape::kNoColumn ? "" : shape.columns[shape.rowidAlias].name, c.alias);
    EXPECT_EQ(Joined(notNull), c.notNull);
}

// The columns of a WITHOUT ROWID key are NOT NULL without saying so, hence "a, b" for clustered,
// listed in declared order. The key of text_key stays nullable, as SQLite allows for a rowid
// table.
const ShapeCase kShapeCases[] = {
    {"alias", TableKind::Table, "id asc BINARY", "id", "id, v"},
    // Declared DESC in its column, the key gets an index of its own and is no alias.
    {"desc_alias", TableKind::Table, "id desc BINARY", "", ""},
    {"text_key", TableKind::Table, "k asc NOCASE", "", ""},
    {"clustered", TableKind::WithoutRowid, "b desc BINARY, a asc RTRIM", "", "a, b"},
    {"no_key", TableKind::Table, "", "", ""},
    {"a_view", TableKind::View, "", "", ""},
    {"docs", TableKind::Virtual, "", "", ""},
    // Found as the engine finds names; the schema table too, though it does not list itself.
    {"ALIAS", TableKind::Table, "id asc BINARY", "id", "id, v"},
    {"sqlite_schema", TableKind::Table, "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Tables, TableShapeCases, testing::ValuesIn(kShapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             // The ALIAS case gets a test name that differs from that of alias by
                             // more than case.
                             std::string name = info.param.table;
                             return name == "ALIAS" ? std::string("FoldedCase") : name;
                         });

TEST(TableShape, MissingTableIsNoTable)
{
    TempDir dir;
    CreateDatabase(dir.File("s.db"), kSchema);
    DatabasePtr db;
    ASSERT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(dir.File("s.db")), &db), S_OK);
    TableShape shape;
    EXPECT_EQ(ReadTableShape(*db, "absent", &shape), DB_E_NOTABLE);
}

} // namespace
