#pragma once

// What the files of RowLocator share: how much a batch reads, the guards its statements are held
// by, and the reading of one value.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "provider/Database.h"
#include "provider/SqlValue.h"

// The one place that decides how much is read ahead. Reading in order is bounded by values as well
// as rows, so that the batch a window's step happens to start costs about the same for a table of
// 40 columns as for one of 6, instead of a thousand wide rows at once.
constexpr std::size_t kBatchRows = 64;                  // rows read from an asked position
constexpr std::size_t kMaxBatchRows = 1024;             // rows read ahead while rows are read in order
constexpr std::size_t kMaxBatchValues = 8192;           // values read ahead while rows are read in order
constexpr std::size_t kBatchBytes = 4u << 20;           // bytes a batch may hold, keys included; one row at least
constexpr std::size_t kMaxInlineBytes = 256u << 10;     // longer values stay in the file until asked for
constexpr std::uint64_t kShortSkip = 2 * kBatchRows;    // rows stepped over rather than looked up by key
constexpr std::uint64_t kFirstKeyInterval = kBatchRows; // rows between remembered keys, to begin with
constexpr std::size_t kMaxKeys = 32768;                 // remembered keys at most
constexpr std::size_t kMaxKeyBytes = 8u << 20;          // text and blob bytes of remembered keys at most

// Keeps the engine from taking a value longer than bytes into memory while the guard lives: a
// statement that meets one fails with SQLITE_TOOBIG before reading it. The old limit comes back after.
class LengthLimit {
public:
    LengthLimit(const Database& db, std::size_t bytes)
        : m_db(db), m_old(db.engine().limit(db.handle(), SQLITE_LIMIT_LENGTH, static_cast<int>(bytes)))
    {
    }
    ~LengthLimit() { m_db.engine().limit(m_db.handle(), SQLITE_LIMIT_LENGTH, m_old); }
    LengthLimit(const LengthLimit&) = delete;
    LengthLimit& operator=(const LengthLimit&) = delete;

private:
    const Database& m_db;
    int m_old;
};

// Resets a statement when the guard goes, so that no statement is left mid-step, and drops what was
// bound to it, so that none keeps its own copy of a long key.
class ResetGuard {
public:
    explicit ResetGuard(Statement& statement) : m_statement(statement) {}
    ~ResetGuard()
    {
        m_statement.Reset();
        m_statement.engine().clear_bindings(m_statement.get());
    }
    ResetGuard(const ResetGuard&) = delete;
    ResetGuard& operator=(const ResetGuard&) = delete;

private:
    Statement& m_statement;
};

// Reads a result column in full; false when the engine could not hand it out (out of memory). Every
// value of every row read comes here, so the column is taken from the statement once.
inline bool ReadValue(const SqliteEngine& e, sqlite3_stmt* s, int column, SqlValue* out)
{
    sqlite3_value* value = e.column_value(s, column);
    switch (e.value_type(value)) {
    case SQLITE_INTEGER:
        out->kind = SqlValue::Kind::Integer;
        out->integer = e.value_int64(value);
        out->bytes.clear();
        return true;
    case SQLITE_FLOAT:
        out->kind = SqlValue::Kind::Real;
        out->real = e.value_double(value);
        out->bytes.clear();
        return true;
    case SQLITE_TEXT: {
        const unsigned char* text = e.value_text(value);
        if (!text)
            return false;
        out->kind = SqlValue::Kind::Text;
        // Most texts fit the room the value already has: a resize and a copy, not the general assign.
        const auto bytes = static_cast<std::size_t>(e.value_bytes(value));
        out->bytes.resize(bytes);
        std::memcpy(out->bytes.data(), text, bytes);
        return true;
    }
    case SQLITE_BLOB: {
        const void* blob = e.value_blob(value);
        const int bytes = e.value_bytes(value);
        if (!blob && bytes > 0)
            return false;
        out->kind = SqlValue::Kind::Blob;
        out->bytes.assign(static_cast<const char*>(blob), blob ? static_cast<std::size_t>(bytes) : 0);
        return true;
    }
    default:
        out->kind = SqlValue::Kind::Null;
        out->bytes.clear();
        return true;
    }
}

inline std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += parts[i];
    }
    return joined;
}
