#include "FixtureDb.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

namespace {

struct sqlite3;
using OpenFn = int (*)(const char*, sqlite3**, int, const char*);
using ExecFn = int (*)(sqlite3*, const char*, void*, void*, char**);
using CloseFn = int (*)(sqlite3*);
using ErrmsgFn = const char* (*)(sqlite3*);
using FreeFn = void (*)(void*);
using CompareFn = int (*)(void*, int, const void*, int, const void*);
using CreateCollationFn = int (*)(sqlite3*, const char*, int, void*, CompareFn, void (*)(void*));
constexpr int kUtf8 = 1;

struct FixtureEngine {
    OpenFn open = nullptr;
    ExecFn exec = nullptr;
    CloseFn close = nullptr;
    ErrmsgFn errmsg = nullptr;
    FreeFn free = nullptr;
    CreateCollationFn createCollation = nullptr;

    FixtureEngine()
    {
        void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return;
        open = reinterpret_cast<OpenFn>(dlsym(lib, "sqlite3_open_v2"));
        exec = reinterpret_cast<ExecFn>(dlsym(lib, "sqlite3_exec"));
        close = reinterpret_cast<CloseFn>(dlsym(lib, "sqlite3_close"));
        errmsg = reinterpret_cast<ErrmsgFn>(dlsym(lib, "sqlite3_errmsg"));
        free = reinterpret_cast<FreeFn>(dlsym(lib, "sqlite3_free"));
        createCollation = reinterpret_cast<CreateCollationFn>(dlsym(lib, "sqlite3_create_collation_v2"));
    }
};

const FixtureEngine& Engine()
{
    static FixtureEngine engine;
    return engine;
}

constexpr int kOpenReadWriteCreate = 0x00000002 | 0x00000004;

int BytesBackwards(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    const int common = std::min(leftBytes, rightBytes);
    const int order = common > 0 ? std::memcmp(left, right, static_cast<std::size_t>(common)) : 0;
    return -(order != 0 ? order : leftBytes - rightBytes);
}

void Run(const std::string& path, const std::string& sql, const std::vector<std::string>& collations)
{
    const FixtureEngine& engine = Engine();
    ASSERT_NE(engine.open, nullptr) << "libsqlite3.so.0 could not be loaded";
    sqlite3* db = nullptr;
    ASSERT_EQ(engine.open(path.c_str(), &db, kOpenReadWriteCreate, nullptr), 0) << path;
    for (const std::string& name : collations)
        ASSERT_EQ(engine.createCollation(db, name.c_str(), kUtf8, nullptr, BytesBackwards, nullptr), 0) << name;
    char* error = nullptr;
    const int rc = engine.exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    if (error)
        engine.free(error);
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
