#include "EncryptedFixtureDb.h"

#include <dlfcn.h>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

struct sqlite3;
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
    const CipherEngine& engine = Engine();
    ASSERT_TRUE(engine.ready()) << "libsqlcipher.so.0 could not be loaded";
    ASSERT_FALSE(key.empty()) << "an encrypted fixture needs a key";
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    sqlite3* db = nullptr;
    ASSERT_EQ(engine.open(path.c_str(), &db, kOpenReadWriteCreate, nullptr), 0) << path;
    int rc = engine.key(db, key.data(), static_cast<int>(key.size()));
    char* error = nullptr;
    if (rc == 0)
        rc = engine.exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    if (error)
        engine.free(error);
    engine.close(db);
    ASSERT_EQ(rc, 0) << message << "\nin: " << sql.substr(0, 400);
}
