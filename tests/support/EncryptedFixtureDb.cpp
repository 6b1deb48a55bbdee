/*
 * Creates and writes encrypted databases through the SQLCipher library. A connection opens the
 * file, hands over the key and only then runs SQL, and it stays open as long as its object lives.
 * Failures are reported to the current test and leave the connection without a handle if the
 * engine or the file could not be opened.
 */
#include "EncryptedFixtureDb.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "FixtureEngine.h"

namespace {

const FixtureEngine& Engine()
{
    return LoadFixtureEngine("libsqlcipher.so.0");
}

bool Ready(const FixtureEngine& engine)
{
    // The key function is checked separately, because Ready() alone also serves the plain SQLite
    // fixtures.
    return engine.Ready() && engine.key;
}

} // namespace

bool EncryptedEngineAvailable()
{
    return Ready(Engine());
}

void CreateEncryptedDatabase(const std::string& path, const std::string& key, const std::string& sql)
{
    ASSERT_FALSE(key.empty()) << "an encrypted fixture needs a key";
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    EncryptedConnection connection(path, key);
    connection.Exec(sql);
}

EncryptedConnection::EncryptedConnection(const std::string& path, const std::string& key)
{
    const FixtureEngine& engine = Engine();
    EXPECT_TRUE(Ready(engine)) << "libsqlcipher.so.0 could not be loaded";
    // A constructor cannot use ASSERT, so it returns by hand; m_db stays null and Exec then
    // returns false.
    if (!Ready(engine))
        return;
    sqlite3* db = nullptr;
    const int rc = engine.open(path.c_str(), &db, kFixtureOpenFlags, nullptr);
    EXPECT_EQ(rc, 0) << path;
    if (rc != 0) {
        // SQLite can hand out a handle even when opening fails, and that handle still has to be
        // closed.
        engine.close(db);
        return;
    }
    EXPECT_EQ(engine.key(db, key.data(), static_cast<int>(key.size())), 0) << path;
    m_db = db;
}

EncryptedConnection::~EncryptedConnection()
{
    if (m_db)
        Engine().close(m_db);
}

bool EncryptedConnection::Exec(const std::string& sql)
{
    if (!m_db)
        return false;
    std::string message;
    const int rc = Engine().Exec(m_db, sql, &message);
    EXPECT_EQ(rc, 0) << message << "\nin: " << sql.substr(0, 400);
    return rc == 0;
}
