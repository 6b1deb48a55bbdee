// RowLocator: the values left in the file, read whole, in pieces, or piece after piece, by the key of
// their row.

#include "provider/RowLocator.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "provider/RowLocatorShared.h"

namespace {

// Closes an incremental reading of a value when the guard goes.
class BlobGuard {
public:
    explicit BlobGuard(const SqliteEngine& engine) : m_engine(engine) {}
    ~BlobGuard()
    {
        if (m_blob)
            m_engine.blob_close(m_blob);
    }
    BlobGuard(const BlobGuard&) = delete;
    BlobGuard& operator=(const BlobGuard&) = delete;

    sqlite3_blob** out() { return &m_blob; }
    sqlite3_blob* get() const { return m_blob; }

private:
    const SqliteEngine& m_engine;
    sqlite3_blob* m_blob = nullptr;
};

} // namespace

HRESULT RowLocator::WholeValue(std::uint64_t position, std::size_t column, SqlValue* value)
{
    if (m_keyKind == KeyKind::None || column >= m_values.size() || !InBatch(position))
        return E_UNEXPECTED;
    return ReadInSnapshot([&] {
        // The key names the row that was read only while the file is as it was then.
        if (!InBatch(position))
            return DB_E_DELETEDROW;
        return ReadWholeValue(m_batch[static_cast<std::size_t>(position - m_batchStart)], column, value);
    });
}

HRESULT RowLocator::ReadWholeValue(const BatchRow& row, std::size_t column, SqlValue* value)
{
    OnRow on;
    const HRESULT stepped = StepOnValue(row, m_wholeValue[column], m_values[column].term, on);
    if (FAILED(stepped))
        return stepped;
    if (!ReadValue(m_db->engine(), on.statement->get(), 0, value))
        return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT RowLocator::StepOnValue(const BatchRow& row, std::unique_ptr<Statement>& keyed, const std::string& what,
                                OnRow& on)
{
    StepOnRow(row, keyed, what, on);
    if (on.rc == SQLITE_DONE)
        return DB_E_DELETEDROW;
    if (on.rc != SQLITE_ROW)
        return EngineFailure(on.rc);
    return S_OK;
}

HRESULT RowLocator::ValuePiece(std::uint64_t position, std::size_t column, std::uint64_t offset, std::size_t length,
                               std::string* piece, std::uint64_t* size)
{
    if (m_keyKind == KeyKind::None || column >= m_values.size() || !InBatch(position))
        return E_UNEXPECTED;
    return ReadInSnapshot([&] {
        // The key names the row that was read only while the file is as it was then.
        if (!InBatch(position))
            return DB_E_DELETEDROW;
        return ReadPiece(m_batch[static_cast<std::size_t>(position - m_batchStart)], column, offset, length, piece,
                         size);
    });
}

HRESULT RowLocator::ReadPiece(const BatchRow& row, std::size_t column, std::uint64_t offset, std::size_t length,
                              std::string* piece, std::uint64_t* size)
{
    piece->clear();
    std::uint64_t unused = 0;
    if (!size)
        size = &unused;
    *size = 0;
    if (m_keyKind == KeyKind::Rowid && m_utf8 && column != m_aliasValue) {
        const HRESULT hr = ReadPieceInPlace(row.key[0].integer, column, offset, length, piece, size);
        if (hr != S_FALSE)
            return hr;
    }
    if (!m_utf8) {
        // A UTF-16 file's text becomes UTF-8 only whole: the engine converts it, the piece is cut here.
        return UseWholeValue(row, column, [&](std::string_view bytes) {
            *size = bytes.size();
            if (offset < bytes.size())
                piece->assign(bytes.substr(static_cast<std::size_t>(offset), length));
            return S_OK;
        });
    }
    // Without incremental reading the engine takes the value into memory to cut the piece (the
    // provider never holds it), once for the piece and once for the size, each statement on its own,
    // so that it never holds it twice.
    const SqliteEngine& e = m_db->engine();
    const std::string bytes = "CAST(" + m_values[column].term + " AS BLOB)";
    if (length > 0) {
        const std::uint64_t first = std::min<std::uint64_t>(offset, static_cast<std::uint64_t>(INT64_MAX - 1)) + 1;
        std::unique_ptr<Statement> once; // the numbers are the piece's: the statement serves this read
        OnRow on;
        const HRESULT stepped = StepOnValue(
            row, once, "substr(" + bytes + ", " + std::to_string(first) + ", " + std::to_string(length) + ")", on);
        if (FAILED(stepped))
            return stepped;
        const void* got = e.column_blob(on.statement->get(), 0);
        const int count = e.column_bytes(on.statement->get(), 0);
        if (!got && count > 0)
            return E_OUTOFMEMORY;
        piece->assign(static_cast<const char*>(got), got ? static_cast<std::size_t>(count) : 0);
    }
    if (!size)
        return S_OK;
    OnRow on;
    const HRESULT stepped = StepOnValue(row, m_valueSize[column], "length(" + bytes + ")", on);
    if (FAILED(stepped))
        return stepped;
    const std::int64_t whole = e.column_int64(on.statement->get(), 0);
    *size = whole > 0 ? static_cast<std::uint64_t>(whole) : 0;
    return S_OK;
}

HRESULT RowLocator::UseWholeValue(const BatchRow& row, std::size_t column,
                                  const std::function<HRESULT(std::string_view)>& use)
{
    OnRow on;
    const HRESULT stepped = StepOnValue(row, m_wholeValue[column], m_values[column].term, on);
    if (FAILED(stepped))
        return stepped;
    const SqliteEngine& e = m_db->engine();
    sqlite3_value* value = e.column_value(on.statement->get(), 0);
    const bool blob = e.value_type(value) == SQLITE_BLOB;
    const void* bytes = blob ? e.value_blob(value) : e.value_text(value);
    const int count = e.value_bytes(value);
    if (!bytes && count > 0)
        return E_OUTOFMEMORY;
    return use(std::string_view(static_cast<const char*>(bytes), bytes ? static_cast<std::size_t>(count) : 0));
}

HRESULT RowLocator::ScanValue(std::uint64_t position, std::size_t column, std::size_t pieceBytes,
                              const std::function<bool(std::string_view)>& take)
{
    if (m_keyKind == KeyKind::None || column >= m_values.size() || !InBatch(position) || pieceBytes == 0)
        return E_UNEXPECTED;
    return ReadInSnapshot([&] {
        if (!InBatch(position))
            return DB_E_DELETEDROW;
        const BatchRow& row = m_batch[static_cast<std::size_t>(position - m_batchStart)];
        if (m_keyKind == KeyKind::Rowid && m_utf8 && column != m_aliasValue) {
            // One incremental reading for the whole scan: each read goes on where the last ended.
            const SqliteEngine& e = m_db->engine();
            BlobGuard blob(e);
            int rc = e.blob_open(m_db->handle(), "main", m_table.c_str(), m_values[column].name.c_str(),
                                 row.key[0].integer, 0, blob.out());
            if (rc == SQLITE_OK) {
                const int size = e.blob_bytes(blob.get());
                std::string piece;
                for (int offset = 0; offset < size;) {
                    const int count = static_cast<int>(std::min<std::size_t>(pieceBytes, size - offset));
                    piece.resize(static_cast<std::size_t>(count));
                    rc = e.blob_read(blob.get(), piece.data(), count, offset);
                    if (rc != SQLITE_OK)
                        return EngineFailure(rc);
                    if (!take(piece))
                        break;
                    offset += count;
                }
                return S_OK;
            }
            if (rc != SQLITE_ERROR)
                return EngineFailure(rc);
        }
        return UseWholeValue(row, column, [&](std::string_view bytes) {
            for (std::size_t offset = 0; offset < bytes.size() && take(bytes.substr(offset, pieceBytes));)
                offset += pieceBytes;
            return S_OK;
        });
    });
}

HRESULT RowLocator::ReadPieceInPlace(std::int64_t rowid, std::size_t column, std::uint64_t offset, std::size_t length,
                                     std::string* piece, std::uint64_t* size)
{
    const SqliteEngine& e = m_db->engine();
    BlobGuard blob(e);
    int rc = e.blob_open(m_db->handle(), "main", m_table.c_str(), m_values[column].name.c_str(), rowid, 0, blob.out());
    // SQLITE_ERROR: the engine reads no such value in parts (or the row is gone, which the
    // statement tells).
    if (rc == SQLITE_ERROR)
        return S_FALSE;
    if (rc != SQLITE_OK)
        return EngineFailure(rc);
    const int whole = e.blob_bytes(blob.get());
    *size = whole > 0 ? static_cast<std::uint64_t>(whole) : 0;
    if (offset >= *size || length == 0)
        return S_OK;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(length, *size - offset));
    // (A value is never longer than an int counts, so neither is the piece.)
    piece->resize(count);
    rc = e.blob_read(blob.get(), piece->data(), static_cast<int>(count), static_cast<int>(offset));
    if (rc != SQLITE_OK) {
        piece->clear();
        return EngineFailure(rc);
    }
    return S_OK;
}
