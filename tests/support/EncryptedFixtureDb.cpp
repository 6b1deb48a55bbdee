/*
 * Makes encrypted fixtures in two stages: the engine writes an ordinary database with spare room
 * at the end of each page, then a CipherWriter turns its bytes, and those of its -wal if there is
 * one, into the encrypted files. The room must be kept back in the first stage, because encryption
 * keeps the page layout and needs somewhere for its per-page data.
 */
#include "EncryptedFixtureDb.h"

#include <sqlite3.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "FixtureEngine.h"
#include "TempDir.h"

void CreatePlainTwin(const std::string& path, const std::string& sql)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    const FixtureEngine& engine = LoadFixtureEngine("libsqlite3.so.0");
    ASSERT_TRUE(engine.Ready() && engine.fileControl);
    sqlite3* db = nullptr;
    ASSERT_EQ(engine.open(path.c_str(), &db, kFixtureOpenFlags, nullptr), 0) << path;
    // Set before the first statement runs, while the new file has no pages whose layout is already
    // fixed. The engine also writes the earlier setting back into this variable, so it needs to be
    // writable.
    int reserve = kCipherWriterReserve;
    EXPECT_EQ(engine.fileControl(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve), 0);
    std::string message;
    // EXPECT rather than ASSERT, so that a failing statement still reaches the close below.
    EXPECT_EQ(engine.Exec(db, sql, &message), 0) << message << "\nin: " << sql.substr(0, 400);
    engine.close(db);
}

void EncryptDatabaseFile(const std::string& plainPath, const std::string& encryptedPath, const CipherWriter& writer)
{
    ASSERT_TRUE(writer.ok());
    // Both files are encrypted in memory before either is written, so a failure here leaves the
    // old encrypted files untouched.
    std::string database, log;
    ASSERT_TRUE(writer.EncryptDatabase(ReadFileBytes(plainPath), &database)) << plainPath;
    const bool withLog = std::filesystem::exists(plainPath + "-wal");
    if (withLog) {
        ASSERT_TRUE(writer.EncryptWal(ReadFileBytes(plainPath + "-wal"), &log)) << plainPath;
    }
    // Written over in place, so that a writer holding the files keeps them.
    WriteFileBytes(encryptedPath, database);
    // A -wal left from an earlier write would belong to another database content, so it goes when
    // the twin has none.
    std::error_code ignored;
    if (withLog)
        WriteFileBytes(encryptedPath + "-wal", log);
    else
        std::filesystem::remove(encryptedPath + "-wal", ignored);
}

void CreateEncryptedDatabase(const std::string& path, const std::string& key, const std::string& sql)
{
    ASSERT_FALSE(key.empty()) << "an encrypted fixture needs a key";
    // The plain twin is kept in a folder of its own, away from the encrypted file.
    TempDir plain;
    CreatePlainTwin(plain.File("twin.db"), sql);
    CipherWriterKey cipherKey;
    cipherKey.password = key;
    EncryptDatabaseFile(plain.File("twin.db"), path, CipherWriter(cipherKey));
}
