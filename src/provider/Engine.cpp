#include "provider/Engine.h"

#include <dlfcn.h>

namespace {

// Looks up one entry point; false when the library does not have it.
template <typename Fn>
bool Resolve(void* library, const char* name, Fn& slot)
{
    void* symbol = dlsym(library, name);
    slot = reinterpret_cast<Fn>(symbol);
    return symbol != nullptr;
}

// Loads the library (a name for dlopen) and fills a table of its entry points; null when the library
// cannot be loaded or misses one of them. The library stays loaded for the rest of the process.
SqliteEngine* LoadEngine(const char* library)
{
    // RTLD_LOCAL keeps the engine's symbols from satisfying other libraries' lookups.
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto* e = new SqliteEngine;
    bool ok = Resolve(handle, "sqlite3_open_v2", e->open_v2) && Resolve(handle, "sqlite3_close_v2", e->close_v2) &&
        Resolve(handle, "sqlite3_prepare_v2", e->prepare_v2) && Resolve(handle, "sqlite3_step", e->step) &&
        Resolve(handle, "sqlite3_reset", e->reset) && Resolve(handle, "sqlite3_finalize", e->finalize) &&
        Resolve(handle, "sqlite3_bind_int64", e->bind_int64) &&
        Resolve(handle, "sqlite3_bind_double", e->bind_double) && Resolve(handle, "sqlite3_bind_text", e->bind_text) &&
        Resolve(handle, "sqlite3_bind_blob", e->bind_blob) && Resolve(handle, "sqlite3_bind_null", e->bind_null) &&
        Resolve(handle, "sqlite3_clear_bindings", e->clear_bindings) &&
        Resolve(handle, "sqlite3_column_count", e->column_count) &&
        Resolve(handle, "sqlite3_column_type", e->column_type) &&
        Resolve(handle, "sqlite3_column_int64", e->column_int64) &&
        Resolve(handle, "sqlite3_column_double", e->column_double) &&
        Resolve(handle, "sqlite3_column_text", e->column_text) &&
        Resolve(handle, "sqlite3_column_blob", e->column_blob) &&
        Resolve(handle, "sqlite3_column_bytes", e->column_bytes) &&
        Resolve(handle, "sqlite3_column_name", e->column_name) &&
        Resolve(handle, "sqlite3_column_name16", e->column_name16) &&
        Resolve(handle, "sqlite3_column_decltype", e->column_decltype) &&
        Resolve(handle, "sqlite3_column_decltype16", e->column_decltype16) &&
        Resolve(handle, "sqlite3_column_value", e->column_value) &&
        Resolve(handle, "sqlite3_value_type", e->value_type) &&
        Resolve(handle, "sqlite3_value_int64", e->value_int64) &&
        Resolve(handle, "sqlite3_value_double", e->value_double) &&
        Resolve(handle, "sqlite3_value_text", e->value_text) && Resolve(handle, "sqlite3_value_blob", e->value_blob) &&
        Resolve(handle, "sqlite3_value_bytes", e->value_bytes) &&
        Resolve(handle, "sqlite3_busy_timeout", e->busy_timeout) &&
        Resolve(handle, "sqlite3_busy_handler", e->busy_handler) &&
        Resolve(handle, "sqlite3_extended_result_codes", e->extended_result_codes) &&
        Resolve(handle, "sqlite3_db_config", e->db_config) &&
        Resolve(handle, "sqlite3_progress_handler", e->progress_handler) &&
        Resolve(handle, "sqlite3_libversion_number", e->libversion_number) &&
        Resolve(handle, "sqlite3_get_autocommit", e->get_autocommit) &&
        Resolve(handle, "sqlite3_vfs_find", e->vfs_find) && Resolve(handle, "sqlite3_vfs_register", e->vfs_register) &&
        Resolve(handle, "sqlite3_uri_boolean", e->uri_boolean) && Resolve(handle, "sqlite3_uri_int64", e->uri_int64) &&
        Resolve(handle, "sqlite3_create_filename", e->create_filename) &&
        Resolve(handle, "sqlite3_free_filename", e->free_filename) &&
        Resolve(handle, "sqlite3_collation_needed", e->collation_needed) &&
        Resolve(handle, "sqlite3_create_collation_v2", e->create_collation_v2) &&
        Resolve(handle, "sqlite3_memory_used", e->memory_used) &&
        Resolve(handle, "sqlite3_memory_highwater", e->memory_highwater) &&
        Resolve(handle, "sqlite3_blob_open", e->blob_open) && Resolve(handle, "sqlite3_blob_bytes", e->blob_bytes) &&
        Resolve(handle, "sqlite3_blob_read", e->blob_read) && Resolve(handle, "sqlite3_blob_close", e->blob_close) &&
        Resolve(handle, "sqlite3_limit", e->limit) &&
        Resolve(handle, "sqlite3_table_column_metadata", e->table_column_metadata);
    if (!ok) {
        // A library without what we call is no engine for us; leave it loaded, it is harmless.
        delete e;
        return nullptr;
    }
    // The limit is the engine's, for every connection of this library in the process; an older engine
    // lacks it and relies on the progress handler alone.
    using HeapLimit = sqlite3_int64 (*)(sqlite3_int64);
    HeapLimit hardHeapLimit = nullptr;
    if (Resolve(handle, "sqlite3_hard_heap_limit64", hardHeapLimit))
        hardHeapLimit(kEngineHeapBytes);
    return e;
}

} // namespace

const SqliteEngine* PlainEngine()
{
    static const SqliteEngine* const engine = LoadEngine("libsqlite3.so.0");
    return engine;
}
