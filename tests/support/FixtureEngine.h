#pragma once

#include <string>

struct sqlite3;
struct sqlite3_backup;

// The entry points of an engine library that the fixture builders call, loaded with dlopen
// (RTLD_LOCAL) as the provider loads it, so that no test binary links an engine.
struct FixtureEngine {
    int (*open)(const char* path, sqlite3** db, int flags, const char* vfs) = nullptr;
    int (*exec)(sqlite3* db, const char* sql, void* callback, void* argument, char** error) = nullptr;
    int (*close)(sqlite3* db) = nullptr;
    void (*free)(void* memory) = nullptr;
    // sqlite3_create_collation_v2: name, text encoding, context, comparison, destructor.
    int (*createCollation)(sqlite3* db, const char* name, int encoding, void* context,
                           int (*compare)(void*, int, const void*, int, const void*), void (*destroy)(void*)) = nullptr;
    // The online backup, which copies a database page for page: init (target, its schema name, source,
    // its schema name) hands out a handle that finish frees; step copies pages (-1: all of them).
    sqlite3_backup* (*backupInit)(sqlite3* target, const char* targetName, sqlite3* source,
                                  const char* sourceName) = nullptr;
    int (*backupStep)(sqlite3_backup* backup, int pages) = nullptr;
    int (*backupFinish)(sqlite3_backup* backup) = nullptr;
    // An entry point that every connection opened from then on runs while it opens (it receives the
    // connection, an error slot and the engine's entry points), and its removal.
    int (*autoExtension)(void (*entry)()) = nullptr;
    int (*cancelAutoExtension)(void (*entry)()) = nullptr;
    // sqlite3_file_control: the schema's file ("main"), the operation and its argument.
    int (*fileControl)(sqlite3* db, const char* schema, int operation, void* argument) = nullptr;

    // Whether the library loaded with the entry points every fixture needs.
    bool Ready() const { return open && exec && close && free; }
    // Runs the statements on db; the engine's result, with its message (if any) in *message.
    int Exec(sqlite3* db, const std::string& sql, std::string* message) const;
};

// The engine in the library (e.g. "libsqlite3.so.0"), loaded at the first call for that name and
// kept for the whole run; its entry points are null when it could not be loaded.
const FixtureEngine& LoadFixtureEngine(const char* library);

// The open flags of a fixture builder: read, write and create.
inline constexpr int kFixtureOpenFlags = 0x00000002 | 0x00000004;
