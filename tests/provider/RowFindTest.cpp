#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/FixtureDb.h"
#include "../support/TempDir.h"
#include "platform/kernel/WideString.h"
#include "provider/Database.h"
#include "provider/RowFind.h"

namespace {

// What a search ended with, and the rows each step said it had reached.
struct Outcome {
    HRESULT result = E_FAIL;
    DBCOUNTITEM row = 0;
    std::vector<DBCOUNTITEM> reached; // after each step that went on
};

Outcome Search(const DatabasePtr& db, const std::string& table, const std::u16string& text, DBORDINAL ordinal,
               bool backward, DBCOUNTITEM from)
{
    Outcome outcome;
    ComPtr<IFindStep> find;
    outcome.result = RowFind::Create(db, table, text, ordinal, backward, from, false, find.Out());
    if (FAILED(outcome.result))
        return outcome;
    for (int step = 0; step < 100000; ++step) {
        outcome.result = find->Step(&outcome.row);
        if (outcome.result != DB_S_STOPLIMITREACHED)
            break;
        outcome.reached.push_back(outcome.row);
    }
    return outcome;
}

constexpr int kRows = 3000;

// Rows 0 to 2999 with sparse rowids (3, 6, 9...), texts in the second and third columns, a blob
// that holds the text but shows none; the view and the WITHOUT ROWID twin hold the same rows in the
// same order.
const std::string kSchema = "CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT, c BLOB);"
                            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)"
                            " INSERT INTO t SELECT 3 * (i + 1), 'row ' || i, NULL, CAST('needle' AS BLOB) FROM n;"
                            "UPDATE t SET b = 'a NeEdLe here' WHERE id / 3 - 1 IN (10, 1500, 2990);"
                            "UPDATE t SET a = 'it''s 50%_off' WHERE id / 3 - 1 = 700;"
                            "UPDATE t SET a = '100% sure' WHERE id / 3 - 1 = 701;"
                            "UPDATE t SET b = 'Stra' || char(223) || 'e ?1 :x' WHERE id / 3 - 1 = 702;"
                            "UPDATE t SET a = 'under_score' WHERE id / 3 - 1 = 703;"
                            "CREATE TABLE w(id INTEGER PRIMARY KEY, a TEXT, b TEXT, c BLOB) WITHOUT ROWID;"
                            "INSERT INTO w SELECT * FROM t;"
                            "CREATE VIEW v AS SELECT * FROM t ORDER BY id;";

class RowFindTest : public testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        CreateDatabase(s_dir->File("f.db"), kSchema);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { ASSERT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(s_dir->File("f.db")), &m_db), S_OK); }

    static TempDir* s_dir;
    DatabasePtr m_db;
};

TempDir* RowFindTest::s_dir = nullptr;

} // namespace

// Forward and backward, in every column or one, from any row, and hostile texts that are data, never
// SQL or a pattern: each search ends on the row a scan of the values would name, in a rowid table, a
// WITHOUT ROWID table and a view alike.
TEST_P(RowFindTest, FindsTheRowAScanWouldFind)
{
    struct Case {
        const char* name;
        std::u16string text;
        DBORDINAL ordinal;
        bool backward;
        DBCOUNTITEM from;
        HRESULT result;
        DBCOUNTITEM row;
    };
    const Case cases[] = {
        {"forward, any case", u"needle", 0, false, 0, S_OK, 10},
        {"the start row is examined first", u"NEEDLE", 0, false, 10, S_OK, 10},
        {"forward after a hit", u"needle", 0, false, 11, S_OK, 1500},
        {"forward to the last hit", u"needle", 0, false, 1501, S_OK, 2990},
        {"forward past the last hit", u"needle", 0, false, 2991, DB_S_ENDOFROWSET, kRows},
        {"backward from the last row", u"needle", 0, true, kRows - 1, S_OK, 2990},
        {"backward after a hit", u"needle", 0, true, 2989, S_OK, 1500},
        {"backward before the first hit", u"needle", 0, true, 9, DB_S_ENDOFROWSET, 0},
        {"one column without it", u"needle", 2, false, 0, DB_S_ENDOFROWSET, kRows},
        {"one column with it", u"needle", 3, false, 0, S_OK, 10},
        {"a blob is never searched", u"needle", 4, false, 0, DB_S_ENDOFROWSET, kRows},
        {"a number's text", u"row 2345", 0, false, 0, S_OK, 2345},
        {"the last row", u"row 2999", 0, false, 0, S_OK, 2999},
        {"the first row, backward", u"row 0", 0, true, kRows - 1, S_OK, 0},
        {"a quote", u"it's", 0, false, 0, S_OK, 700},
        {"percent is no wildcard", u"0%_", 0, false, 0, S_OK, 700},
        {"underscore is no wildcard", u"row_1", 0, false, 0, DB_S_ENDOFROWSET, kRows},
        {"underscore itself", u"r_s", 0, false, 0, S_OK, 703},
        {"percent itself", u"0% s", 0, false, 0, S_OK, 701},
        {"a parameter's name", u"?1 :x", 0, false, 0, S_OK, 702},
        {"non-ASCII letters as they are", u"stra\u00dfe", 0, false, 0, S_OK, 702},
        {"SQL text", u"') OR 1=1 --", 0, false, 0, DB_S_ENDOFROWSET, kRows},
        {"a start past the end", u"row", 0, false, kRows + 5, DB_S_ENDOFROWSET, kRows + 5},
    };
    for (const Case& c : cases) {
        const Outcome found = Search(m_db, GetParam(), c.text, c.ordinal, c.backward, c.from);
        EXPECT_EQ(found.result, c.result) << c.name;
        EXPECT_EQ(found.row, c.row) << c.name;
    }
}

// A search goes on in steps, each saying how far it got, and finds what one long step finds.
TEST_P(RowFindTest, StepsSayHowFarTheSearchGot)
{
    RowFind::SetChunkForTesting(256);
    const Outcome forward = Search(m_db, GetParam(), u"row 2999", 0, false, 5);
    const Outcome backward = Search(m_db, GetParam(), u"row 0", 0, true, kRows - 1);
    RowFind::SetChunkForTesting(0);
    EXPECT_EQ(forward.result, S_OK);
    EXPECT_EQ(forward.row, 2999u);
    EXPECT_EQ(backward.result, S_OK);
    EXPECT_EQ(backward.row, 0u);
    for (const Outcome* outcome : {&forward, &backward}) {
        ASSERT_FALSE(outcome->reached.empty());
        for (std::size_t i = 1; i < outcome->reached.size(); ++i)
            EXPECT_NE(outcome->reached[i], outcome->reached[i - 1]);
    }
    EXPECT_LT(forward.reached.front(), forward.reached.back());
    EXPECT_GT(backward.reached.front(), backward.reached.back());
}

INSTANTIATE_TEST_SUITE_P(Rowsets, RowFindTest, testing::Values("t", "w", "v"));

// What cannot be searched says so before any step.
TEST(RowFind, RefusesWhatItCannotSearch)
{
    TempDir dir;
    CreateDatabase(dir.File("r.db"), "CREATE TABLE t(a);");
    DatabasePtr db;
    ASSERT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(dir.File("r.db")), &db), S_OK);
    ComPtr<IFindStep> find;
    EXPECT_EQ(RowFind::Create(db, "t", u"", 0, false, 0, false, find.Out()), E_INVALIDARG);
    EXPECT_EQ(RowFind::Create(db, "gone", u"x", 0, false, 0, false, find.Out()), DB_E_NOTABLE);
    EXPECT_EQ(RowFind::Create(db, "t", u"x", 2, false, 0, false, find.Out()), DB_E_BADORDINAL);
    EXPECT_FALSE(find);
}

// A table whose columns take the rowid's names is searched by its alias, or without one by offset,
// and still lands on the row a scan names.
TEST(RowFind, ColumnsNamedAsTheRowidChangeNothing)
{
    TempDir dir;
    CreateDatabase(dir.File("n.db"),
                   "CREATE TABLE aliased(rowid TEXT, oid TEXT, _rowid_ TEXT, k INTEGER PRIMARY KEY);"
                   "CREATE TABLE taken(rowid TEXT, oid TEXT, _rowid_ TEXT);"
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999)"
                   " INSERT INTO aliased SELECT 'r' || i, 'o' || i, 'u' || i, 5 * i + 2 FROM n;"
                   "INSERT INTO taken SELECT rowid, oid, _rowid_ FROM aliased ORDER BY k;");
    DatabasePtr db;
    ASSERT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(dir.File("n.db")), &db), S_OK);
    for (const char* table : {"aliased", "taken"}) {
        SCOPED_TRACE(table);
        const Outcome forward = Search(db, table, u"u777", 0, false, 3);
        EXPECT_EQ(forward.result, S_OK);
        EXPECT_EQ(forward.row, 777u);
        const Outcome backward = Search(db, table, u"o12", 2, true, 999);
        EXPECT_EQ(backward.result, S_OK);
        EXPECT_EQ(backward.row, 129u);
    }
}

// WITHOUT ROWID tables are searched in the order of their key's b-tree: by the key itself when its
// columns are ascending in collations the engine has (NOCASE among them), else by offset (a
// descending column, a collation the engine lacks). Each table's column n is the row's place in
// that order, so the row found must be the one whose n says so.
TEST(RowFind, WithoutRowidTablesAreSearchedInTheirKeysOrder)
{
    TempDir dir;
    const std::string rows = "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 1999) ";
    const std::string text = "CASE WHEN i IN (300, 1234, 1777) THEN 'a Hit' ELSE 'v' || i END";
    CreateDatabaseWithCollations(
        dir.File("k.db"),
        // The key's collation is the key's own, not the column's.
        "CREATE TABLE composite(g TEXT, h INT, n INT, v TEXT, PRIMARY KEY (g COLLATE NOCASE, h)) WITHOUT ROWID;" +
            rows +
            "INSERT INTO composite SELECT printf(CASE i % 2 WHEN 0 THEN 'g%03d' ELSE 'G%03d' END, i / 100), i % 100, "
            "i, " +
            text +
            " FROM c;"
            "CREATE TABLE descending(k INT, n INT, v TEXT, PRIMARY KEY (k DESC)) WITHOUT ROWID;" +
            rows + "INSERT INTO descending SELECT 5000 - 2 * i, i, " + text +
            " FROM c;"
            "CREATE TABLE lacking(k TEXT COLLATE LOCALIZED PRIMARY KEY, n INT, v TEXT) WITHOUT ROWID;" +
            rows +
            // The collation orders text backwards: the highest key comes first.
            "INSERT INTO lacking SELECT printf('%04d', 1999 - i), i, " + text + " FROM c;",
        {"LOCALIZED"});
    DatabasePtr db;
    ASSERT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(dir.File("k.db")), &db), S_OK);
    struct Case {
        bool backward;
        DBCOUNTITEM from;
        HRESULT result;
        DBCOUNTITEM row;
    };
    const Case cases[] = {
        {false, 0, S_OK, 300},    {false, 301, S_OK, 1234}, {false, 1778, DB_S_ENDOFROWSET, 2000},
        {true, 1999, S_OK, 1777}, {true, 1233, S_OK, 300},  {true, 299, DB_S_ENDOFROWSET, 0},
    };
    RowFind::SetChunkForTesting(256);
    for (const char* table : {"composite", "descending", "lacking"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(table) + (c.backward ? " backward from " : " forward from ") +
                         std::to_string(c.from));
            const Outcome found = Search(db, table, u"HIT", 0, c.backward, c.from);
            EXPECT_EQ(found.result, c.result);
            EXPECT_EQ(found.row, c.row);
        }
    }
    RowFind::SetChunkForTesting(0);
}
