/*
 * Runs SQL on fixture files through the loaded engine, one short-lived connection a call, and can
 * damage chosen pages of a file afterwards. The builders that start afresh remove the old file and
 * then share one routine that opens, registers collations, executes and closes. The paged table's
 * builder, its expected values and the page overwriter depend on the same page size and row text,
 * so they must change together.
 */
#include "FixtureDb.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "FixtureEngine.h"
#include "TempDir.h"

namespace {

// The engine's code for UTF-8 text, SQLITE_UTF8.
constexpr int kUtf8 = 1;

// Compares as plain bytes, then flips the sign. For "a" and "ab" the common byte is equal, the
// lengths give 1 - 2 = -1, and the result is 1, so "ab" sorts first.
int BytesBackwards(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    const int common = std::min(leftBytes, rightBytes);
    // memcmp is skipped for an empty text, whose pointer may be null.
    const int order = common > 0 ? std::memcmp(left, right, static_cast<std::size_t>(common)) : 0;
    return -(order != 0 ? order : leftBytes - rightBytes);
}

void Run(const std::string& path, const std::string& sql, const std::vector<std::string>& collations)
{
    const FixtureEngine& engine = LoadFixtureEngine("libsqlite3.so.0");
    ASSERT_TRUE(engine.Ready()) << "libsqlite3.so.0 could not be loaded";
    sqlite3* db = nullptr;
    ASSERT_EQ(engine.open(path.c_str(), &db, kFixtureOpenFlags, nullptr), 0) << path;
    // A collation lasts as long as its connection, and the file stores just its name; a later
    // connection that needs that order must register it again.
    for (const std::string& name : collations)
        ASSERT_EQ(engine.createCollation(db, name.c_str(), kUtf8, nullptr, BytesBackwards, nullptr), 0) << name;
    std::string message;
    const int rc = engine.Exec(db, sql, &message);
    // Closed before the result is checked, since ASSERT returns at once on failure.
    engine.close(db);
    ASSERT_EQ(rc, 0) << message << "\nin: " << sql.substr(0, 400);
}

// Keeps the first row an exec callback is given.
int KeepFirstRow(void* row, int columns, char** values, char**)
{
    auto* kept = static_cast<std::vector<std::string>*>(row);
    // An empty vector marks the first row; later rows are ignored. Returning 0 lets the query run
    // to its end, where another value would make exec report an abort.
    if (kept->empty())
        for (int i = 0; i < columns; ++i)
            kept->push_back(values[i] ? values[i] : "");
    return 0;
}

} // namespace

std::vector<std::string> QueryRow(const std::string& path, const std::string& sql)
{
    std::vector<std::string> row;
    const FixtureEngine& engine = LoadFixtureEngine("libsqlite3.so.0");
    EXPECT_TRUE(engine.Ready()) << "libsqlite3.so.0 could not be loaded";
    // ASSERT cannot be used in a function that returns a value, so the check is repeated to leave
    // before a null entry point is called.
    if (!engine.Ready())
        return row;
    sqlite3* db = nullptr;
    EXPECT_EQ(engine.open(path.c_str(), &db, kFixtureOpenFlags, nullptr), 0) << path;
    char* error = nullptr;
    const int rc = engine.exec(db, sql.c_str(), reinterpret_cast<void*>(&KeepFirstRow), &row, &error);
    EXPECT_EQ(rc, 0) << (error ? error : "") << "\nin: " << sql.substr(0, 400);
    engine.free(error);
    engine.close(db);
    return row;
}

void ExecSql(const std::string& path, const std::string& sql)
{
    Run(path, sql, {});
}

void CreateDatabase(const std::string& path, const std::string& sql)
{
    // The overload with an error code does not throw, and an absent file is not an error.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    ExecSql(path, sql);
}

void CreateDatabaseWithCollations(const std::string& path, const std::string& sql,
                                  const std::vector<std::string>& collations)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    Run(path, sql, collations);
}

namespace {

constexpr std::size_t kPagedTablePageSize = 4096;

} // namespace

// Must match the SQL in CreatePagedTable, where hex(zeroblob(20)) turns 20 zero bytes into 40 '0'
// characters.
std::string PagedTableValue(int id)
{
    return "row " + std::to_string(id) + " " + std::string(40, '0');
}

void CreatePagedTable(const std::string& path)
{
    // The page size comes first because it takes effect only while the database is still empty.
    CreateDatabase(path,
                   "PRAGMA page_size = " + std::to_string(kPagedTablePageSize) +
                       ";"
                       "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
                       "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < " +
                       std::to_string(kPagedTableRows) +
                       ") INSERT INTO t SELECT n, 'row ' || n || ' ' || hex(zeroblob(20)) FROM s;");
}

void OverwritePages(const std::string& path, unsigned first, unsigned last)
{
    std::string bytes = ReadFileBytes(path);
    // Pages count from 1, so first must be at least 1. Pages 4 to 6 give the bytes from 12288 up
    // to, but not including, 24576.
    const std::size_t from = (first - 1) * kPagedTablePageSize;
    const std::size_t to = last * kPagedTablePageSize;
    ASSERT_LE(to, bytes.size()) << path;
    // Each byte depends on its offset alone, so every run damages the file alike; the one at 12288
    // becomes 106.
    for (std::size_t at = from; at < to; ++at)
        bytes[at] = static_cast<char>((at * 37 + 11) % 251);
    WriteFileBytes(path, bytes);
}
