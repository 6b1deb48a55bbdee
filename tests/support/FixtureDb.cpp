/*
 * Builds plain SQLite databases for tests by running SQL on a connection that is opened and closed
 * within one call. Creating a database removes an old file first, while ExecSql works on the file
 * as it is.
 */
#include "FixtureDb.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "FixtureEngine.h"

namespace {

constexpr int kUtf8 = 1;

int BytesBackwards(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    const int common = std::min(leftBytes, rightBytes);
    // With an empty side there is nothing to compare, and memcmp must not be given null pointers.
    const int order = common > 0 ? std::memcmp(left, right, static_cast<std::size_t>(common)) : 0;
    // Reverses byte order: for "a" and "ab" the common byte is equal, 1 - 2 gives -1, and the
    // result 1 puts "ab" first.
    return -(order != 0 ? order : leftBytes - rightBytes);
}

void Run(const std::string& path, const std::string& sql, const std::vector<std::string>& collations)
{
    const FixtureEngine& engine = LoadFixtureEngine("libsqlite3.so.0");
    ASSERT_TRUE(engine.Ready()) << "libsqlite3.so.0 could not be loaded";
    sqlite3* db = nullptr;
    ASSERT_EQ(engine.open(path.c_str(), &db, kFixtureOpenFlags, nullptr), 0) << path;
    // Collations belong to the connection, so they are registered before any SQL that names them.
    for (const std::string& name : collations)
        ASSERT_EQ(engine.createCollation(db, name.c_str(), kUtf8, nullptr, BytesBackwards, nullptr), 0) << name;
    std::string message;
    const int rc = engine.Exec(db, sql, &message);
    // Closes before the check, since a failing ASSERT returns at once and would leave the database
    // open.
    engine.close(db);
    ASSERT_EQ(rc, 0) << message << "\nin: " << sql.substr(0, 400);
}

} // namespace

void ExecSql(const std::string& path, const std::string& sql)
{
    Run(path, sql, {});
}

void CreateDatabase(const std::string& path, const std::string& sql)
{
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
