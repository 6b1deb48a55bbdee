#include "EncryptedFixtureDb.h"

#include <dlfcn.h>

#include <filesystem>

#include <gtest/gtest.h>

struct sqlite3;

namespace {

using OpenFn = int (*)(const char*, sqlite3**, int, const char*);
using KeyFn = int (*)(sqlite3*, const void*, int);
using ExecFn = int (*)(sqlite3*, const char*, void*, void*, char**);
using CloseFn = int (*)(sqlite3*);
using FreeFn = void (*)(void*);

struct CipherEngine {
    OpenFn open = nullptr;
    KeyFn key = nullptr;
    ExecFn exec = nullptr;
    CloseFn close = nullptr;
    FreeFn free = nullptr;

    CipherEngine()
    {
        void* lib = dlopen("libsqlcipher.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return;
        open = reinterpret_cast<OpenFn>(dlsym(lib, "sqlite3_open_v2"));
        key = reinterpret_cast<KeyFn>(dlsym(lib, "sqlite3_key"));
        exec = reinterpret_cast<ExecFn>(dlsym(lib, "sqlite3_exec"));
        close = reinterpret_cast<CloseFn>(dlsym(lib, "sqlite3_close"));
        free = reinterpret_cast<FreeFn>(dlsym(lib, "sqlite3_free"));
    }
    bool ready() const { return open && key && exec && close && free; }
};

const CipherEngine& Engine()
{
    static CipherEngine engine;
    return engine;
}

constexpr int kOpenReadWriteCreate = 0x00000002 | 0x00000004;

} // namespace

bool EncryptedEngineAvailable()
{
    return Engine().ready();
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
    const CipherEngine& engine = Engine();
    EXPECT_TRUE(engine.ready()) << "libsqlcipher.so.0 could not be loaded";
    if (!engine.ready())
        return;
    sqlite3* db = nullptr;
    const int rc = engine.open(path.c_str(), &db, kOpenReadWriteCreate, nullptr);
    EXPECT_EQ(rc, 0) << path;
    if (rc != 0) {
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
    const CipherEngine& engine = Engine();
    char* error = nullptr;
    const int rc = engine.exec(m_db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    if (error)
        engine.free(error);
    EXPECT_EQ(rc, 0) << message << "\nin: " << sql.substr(0, 400);
    return rc == 0;
}
