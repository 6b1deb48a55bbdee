#pragma once

#include <sqlite3.h>

// The SQLite entry points the provider uses, looked up in a library loaded with dlopen (RTLD_LOCAL),
// so that no engine is linked into the program and no other library's engine binds to its symbols.
// sqlite3.h is included only for the declarations; nothing here calls a linked SQLite.
struct SqliteEngine {
    decltype(&sqlite3_open_v2) open_v2 = nullptr;
    decltype(&sqlite3_close_v2) close_v2 = nullptr;
    decltype(&sqlite3_prepare_v2) prepare_v2 = nullptr;
    decltype(&sqlite3_step) step = nullptr;
    decltype(&sqlite3_reset) reset = nullptr;
    decltype(&sqlite3_finalize) finalize = nullptr;
    decltype(&sqlite3_bind_int64) bind_int64 = nullptr;
    decltype(&sqlite3_bind_double) bind_double = nullptr;
    decltype(&sqlite3_bind_text) bind_text = nullptr;
    decltype(&sqlite3_bind_blob) bind_blob = nullptr;
    decltype(&sqlite3_bind_null) bind_null = nullptr;
    decltype(&sqlite3_clear_bindings) clear_bindings = nullptr;
    decltype(&sqlite3_column_count) column_count = nullptr;
    decltype(&sqlite3_column_type) column_type = nullptr;
    decltype(&sqlite3_column_int64) column_int64 = nullptr;
    decltype(&sqlite3_column_double) column_double = nullptr;
    decltype(&sqlite3_column_text) column_text = nullptr;
    decltype(&sqlite3_column_blob) column_blob = nullptr;
    decltype(&sqlite3_column_bytes) column_bytes = nullptr;
    decltype(&sqlite3_column_name) column_name = nullptr;
    decltype(&sqlite3_column_name16) column_name16 = nullptr;
    decltype(&sqlite3_column_decltype) column_decltype = nullptr;
    decltype(&sqlite3_column_decltype16) column_decltype16 = nullptr;
    // A result column's value, read with the value_ calls below: one call into the statement for
    // each column instead of one for its type, one for its content and one for its size. The
    // connections are opened without a mutex and used by one thread at a time, so the engine's
    // "unprotected" value is as safe to read as the column_ calls.
    decltype(&sqlite3_column_value) column_value = nullptr;
    decltype(&sqlite3_value_type) value_type = nullptr;
    decltype(&sqlite3_value_int64) value_int64 = nullptr;
    decltype(&sqlite3_value_double) value_double = nullptr;
    decltype(&sqlite3_value_text) value_text = nullptr;
    decltype(&sqlite3_value_blob) value_blob = nullptr;
    decltype(&sqlite3_value_bytes) value_bytes = nullptr;
    decltype(&sqlite3_busy_timeout) busy_timeout = nullptr;
    decltype(&sqlite3_busy_handler) busy_handler = nullptr;
    decltype(&sqlite3_extended_result_codes) extended_result_codes = nullptr;
    decltype(&sqlite3_db_config) db_config = nullptr;
    decltype(&sqlite3_progress_handler) progress_handler = nullptr;
    decltype(&sqlite3_libversion_number) libversion_number = nullptr;
    decltype(&sqlite3_get_autocommit) get_autocommit = nullptr;
    decltype(&sqlite3_vfs_find) vfs_find = nullptr;
    decltype(&sqlite3_vfs_register) vfs_register = nullptr;
    decltype(&sqlite3_uri_boolean) uri_boolean = nullptr;
    decltype(&sqlite3_uri_int64) uri_int64 = nullptr;
    decltype(&sqlite3_create_filename) create_filename = nullptr;
    decltype(&sqlite3_free_filename) free_filename = nullptr;
    decltype(&sqlite3_collation_needed) collation_needed = nullptr;
    decltype(&sqlite3_create_collation_v2) create_collation_v2 = nullptr;
    decltype(&sqlite3_memory_used) memory_used = nullptr;
    decltype(&sqlite3_memory_highwater) memory_highwater = nullptr;
    // Incremental reading of one text or blob of a rowid table, so that a piece of a long value costs
    // the piece and not the value.
    decltype(&sqlite3_blob_open) blob_open = nullptr;
    decltype(&sqlite3_blob_bytes) blob_bytes = nullptr;
    decltype(&sqlite3_blob_read) blob_read = nullptr;
    decltype(&sqlite3_blob_close) blob_close = nullptr;
    // The connection's limits; SQLITE_LIMIT_LENGTH keeps a statement from taking a value longer than
    // it into memory (it fails with SQLITE_TOOBIG before reading it).
    decltype(&sqlite3_limit) limit = nullptr;
    // A table column's declared type, collation and constraints, as the engine's schema holds them.
    decltype(&sqlite3_table_column_metadata) table_column_metadata = nullptr;
};

// The most the engine's own heap may hold, in bytes, all its connections together: page caches,
// schemas, temporary storage (kept in memory, never in a file), sorting and read values. An engine
// that can refuse allocations past a limit (from SQLite 3.31 on) does so; on every engine the
// progress handler stops a call that finds more in use (Database.h, "Bounded work"). A call refused
// memory fails as a damaged table does, so this is what any file, however made, can make the engine
// hold. Sized from what sound files need: a page cache of 2 MB for each connection the window keeps
// open at once (the tree's, which its pages share, and a page's count on its own: two, three with
// room to spare), the schema of a file of 30,000 tables (26 MB for each connection), and room beside
// them for one long value read whole or a sort. With the window's own memory, and the allocator's
// share of the engine's small blocks, it keeps the program under about 300 MB.
constexpr long long kEngineHeapBytes = 128LL << 20;

// The engine, libsqlite3.so.0, for plain and encrypted files alike (encrypted ones through the
// provider's decrypting layer, CipherFile.h), loaded on first use; null when it cannot be loaded or lacks
// an entry point. The table lives for the rest of the process (the library is never unloaded).
const SqliteEngine* PlainEngine();
