/*
 * Loads an engine library at run time, looks up its functions by name and keeps the resulting
 * table for later callers. The library is never closed, so the pointers stay valid for the whole
 * run.
 */
#include "FixtureEngine.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

namespace {

template <typename Fn>
void Bind(void* lib, const char* name, Fn& entry)
{
    // dlsym gives null for a name the library lacks, so optional entry points must be tested
    // before use.
    entry = reinterpret_cast<Fn>(dlsym(lib, name));
}

FixtureEngine Load(const char* library)
{
    FixtureEngine engine;
    void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return engine;
    Bind(lib, "sqlite3_open_v2", engine.open);
    Bind(lib, "sqlite3_exec", engine.exec);
    Bind(lib, "sqlite3_close", engine.close);
    Bind(lib, "sqlite3_free", engine.free);
    Bind(lib, "sqlite3_create_collation_v2", engine.createCollation);
    Bind(lib, "sqlite3_backup_init", engine.backupInit);
    Bind(lib, "sqlite3_backup_step", engine.backupStep);
    Bind(lib, "sqlite3_backup_finish", engine.backupFinish);
    Bind(lib, "sqlite3_auto_extension", engine.autoExtension);
    Bind(lib, "sqlite3_cancel_auto_extension", engine.cancelAutoExtension);
    Bind(lib, "sqlite3_file_control", engine.fileControl);
    return engine;
}

} // namespace

int FixtureEngine::Exec(sqlite3* db, const std::string& sql, std::string* message) const
{
    char* error = nullptr;
    const int rc = exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (error) {
        *message = error;
        // This is the struct's own free, the engine's sqlite3_free, not the C library's: the
        // engine allocated the message.
        free(error);
    }
    return rc;
}

const FixtureEngine& LoadFixtureEngine(const char* library)
{
    static std::mutex mutex;
    static std::map<std::string, FixtureEngine> engines;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = engines.find(library);
    // A failed load is kept too and not tried again. Map entries do not move on insertion, so
    // references handed out earlier stay valid.
    if (found == engines.end())
        found = engines.emplace(library, Load(library)).first;
    return found->second;
}
