// RowLocator: reading a batch of rows from a known row, and the row alone that holds a value too long
// for a batch.

#include "provider/RowLocator.h"

#include <climits>
#include <optional>

#include "provider/RowLocatorShared.h"

namespace {

// The bytes a string holds on the heap: its capacity, unless it fits inside the object itself.
std::size_t HeapBytes(const std::string& bytes)
{
    static const std::size_t kInObject = std::string().capacity();
    return bytes.capacity() > kInObject ? bytes.capacity() : 0;
}

std::size_t HeapBytes(const std::vector<SqlValue>& values)
{
    std::size_t bytes = 0;
    for (const SqlValue& value : values)
        bytes += HeapBytes(value.bytes);
    return bytes;
}

// The kind that typeof() names.
SqlValue::Kind KindNamed(const unsigned char* name)
{
    switch (name ? name[0] : 'n') {
    case 'i': return SqlValue::Kind::Integer;
    case 'r': return SqlValue::Kind::Real;
    case 't': return SqlValue::Kind::Text;
    case 'b': return SqlValue::Kind::Blob;
    default: return SqlValue::Kind::Null;
    }
}

} // namespace

HRESULT RowLocator::RunBatch(const Anchor& anchor, std::uint64_t position)
{
    Statement& statement = !anchor.key ? *m_batchFromStart : anchor.after ? *m_batchAfterKey : *m_batchFromKey;
    ResetGuard reset(statement);
    m_batchCount = 0;
    if (!BindFromAnchor(statement, m_batchRows, anchor, position, anchor.key))
        return E_FAIL;
    // The engine refuses to take a value longer than the batch reads ahead into memory; the row that
    // holds one is read alone, the long value left in the file. Not where a computed column is
    // selected: the limit would silently change what it works out (printf gives NULL past it).
    std::optional<LengthLimit> limit;
    if (!m_hasComputed)
        limit.emplace(*m_db, kMaxInlineBytes);
    StatementEnd end;
    const HRESULT hr = ReadBatchRows(statement, position, &end);
    if (FAILED(hr) || end != StatementEnd::TooLong || m_batchCount > 0)
        return hr;
    return ReadRowAlone(anchor, position);
}

bool RowLocator::BindFromAnchor(Statement& statement, std::size_t rows, const Anchor& anchor, std::uint64_t position,
                                const std::vector<SqlValue>* key)
{
    const SqliteEngine& e = m_db->engine();
    return e.bind_int64(statement.get(), 1, static_cast<std::int64_t>(rows)) == SQLITE_OK &&
        e.bind_int64(statement.get(), 2, static_cast<std::int64_t>(position - anchor.position)) == SQLITE_OK &&
        (!key || BindKey(statement, 3, *key));
}

HRESULT RowLocator::ReadRowAlone(const Anchor& anchor, std::uint64_t position)
{
    // The anchor may be the key of the batch's first row, which this row takes the place of.
    const std::vector<SqlValue> anchorKey = anchor.key ? *anchor.key : std::vector<SqlValue>();
    m_batchCount = 0;
    if (m_batch.empty())
        m_batch.emplace_back();
    BatchRow& row = m_batch[0];
    HRESULT hr = ReadAloneRowKey(anchor, anchorKey, position, row);
    if (FAILED(hr))
        return hr;
    hr = ReadAloneRowValues(row);
    if (FAILED(hr))
        return hr;
    row.bytes = HeapBytes(row.key) + HeapBytes(row.anchorKey) + HeapBytes(row.data.values);
    ReleaseBatchRows(1);
    m_batchCount = 1;
    m_batchStart = position;
    m_batchEpoch = m_epoch;
    return S_OK;
}

HRESULT RowLocator::ReadAloneRowKey(const Anchor& anchor, const std::vector<SqlValue>& anchorKey,
                                    std::uint64_t position, BatchRow& row)
{
    row.byPlace = false;
    row.anchorKey.clear();
    Statement& keyAt = !anchor.key ? *m_keyFromStart : anchor.after ? *m_keyAfterKey : *m_keyFromKey;
    ResetGuard reset(keyAt);
    if (!BindFromAnchor(keyAt, 1, anchor, position, anchor.key ? &anchorKey : nullptr))
        return E_FAIL;
    const int rc = keyAt.Step();
    if (rc == SQLITE_TOOBIG) {
        // A key too long to hold: the row is found again by its place after the anchor, as here.
        row.key.clear();
        row.byPlace = true;
        row.anchored = anchor.key != nullptr;
        row.anchorAfter = anchor.after;
        row.anchorKey = anchorKey;
        row.offset = position - anchor.position;
        return S_OK;
    }
    if (rc != SQLITE_ROW)
        return EngineFailure(rc);
    return ReadKey(keyAt, &row.key);
}

HRESULT RowLocator::ReadAloneRowValues(BatchRow& row)
{
    const SqliteEngine& e = m_db->engine();
    // typeof() takes no stored value into memory, but works a computed column out: without the limit.
    std::optional<LengthLimit> lifted(std::in_place, *m_db, static_cast<std::size_t>(INT_MAX));
    OnRow kinds;
    StepOnRow(row, m_kinds, m_kindsOf, kinds);
    if (kinds.rc != SQLITE_ROW)
        return EngineFailure(kinds.rc == SQLITE_DONE ? SQLITE_ERROR : kinds.rc);
    lifted.reset();
    const std::size_t valueColumns = m_values.size();
    row.data.values.assign(valueColumns, SqlValue());
    row.data.deferred.assign(valueColumns, 0);
    for (std::size_t i = 0; i < valueColumns; ++i) {
        SqlValue& value = row.data.values[i];
        value.kind = KindNamed(e.column_text(kinds.statement->get(), static_cast<int>(i)));
        if (i == m_aliasValue) {
            value = row.key[0];
            continue;
        }
        if (value.kind == SqlValue::Kind::Null)
            continue;
        if (m_values[i].deferredByType) {
            row.data.deferred[i] = 1;
            continue;
        }
        bool deferred = false;
        const HRESULT hr = ReadAloneValue(row, i, &value, &deferred);
        if (FAILED(hr))
            return hr;
        row.data.deferred[i] = deferred ? 1 : 0;
    }
    return S_OK;
}

HRESULT RowLocator::ReadAloneValue(const BatchRow& row, std::size_t column, SqlValue* value, bool* deferred)
{
    // A stored value too long to read with its row stays in the file; a computed one is read whole.
    std::optional<LengthLimit> whole;
    if (m_values[column].computed)
        whole.emplace(*m_db, static_cast<std::size_t>(INT_MAX));
    OnRow one;
    StepOnRow(row, m_wholeValue[column], m_values[column].term, one);
    if (one.rc == SQLITE_TOOBIG) {
        *deferred = true;
        return S_OK;
    }
    if (one.rc != SQLITE_ROW)
        return EngineFailure(one.rc == SQLITE_DONE ? SQLITE_ERROR : one.rc);
    return ReadSelectedValue(*one.statement, 0, column, value);
}

HRESULT RowLocator::ReadBatchRows(Statement& statement, std::uint64_t position, StatementEnd* end)
{
    m_batchCount = 0;
    *end = StatementEnd::MidStep;
    const bool mayDefer = m_keyKind != KeyKind::None;
    std::size_t rows = 0;
    std::size_t bytes = 0;
    while (rows < m_batchRows) {
        const int rc = statement.Step();
        if (rc == SQLITE_DONE) {
            *end = StatementEnd::Done;
            break;
        }
        // The asked row is the first: once it is in, running out of time only ends the reading ahead
        // (and the statement, which the engine abandons).
        if (rc == SQLITE_INTERRUPT && rows > 0) {
            *end = StatementEnd::Abandoned;
            break;
        }
        // A value too long to read ahead ends the batch before its row (RunBatch reads that row alone).
        if (rc == SQLITE_TOOBIG && mayDefer) {
            *end = StatementEnd::TooLong;
            break;
        }
        if (rc != SQLITE_ROW) {
            ReleaseBatchRows(0);
            return EngineFailure(rc);
        }
        // A table changed under a prepared statement has other columns now: no row fits ours. The
        // engine prepares a statement again only as it starts, so its first row tells.
        if (rows == 0 && !SelectsBatchColumns(statement))
            return E_FAIL;
        if (m_batch.size() <= rows)
            m_batch.emplace_back();
        BatchRow& row = m_batch[rows];
        const HRESULT hr = ReadBatchRow(statement, row);
        if (FAILED(hr))
            return hr;
        // A row that would take the batch past its bytes starts the next batch instead, alone if it
        // has to, so that a batch never holds more than its budget and one row.
        if (rows > 0 && bytes + row.bytes > kBatchBytes)
            break;
        ++rows;
        bytes += row.bytes;
        if (bytes >= kBatchBytes || WorkBudget::Spent(*m_db))
            break;
    }
    // A batch stopped before its first row keeps the rows it had: the anchor RunBatch reads that row
    // from may be one of them.
    if (rows > 0 || *end != StatementEnd::TooLong)
        ReleaseBatchRows(rows);
    m_batchCount = rows;
    m_batchStart = position;
    m_batchEpoch = m_epoch;
    return S_OK;
}

bool RowLocator::SelectsBatchColumns(Statement& statement) const
{
    const std::size_t keyColumns = m_keyKind == KeyKind::None ? 0 : m_key.size();
    // The rowid alias is not selected again: its value is the key's.
    const std::size_t selectedValues = m_values.size() - (m_aliasValue != kNoColumn ? 1 : 0);
    return static_cast<std::size_t>(m_db->engine().column_count(statement.get())) == keyColumns + selectedValues;
}

HRESULT RowLocator::ReadBatchRow(Statement& statement, BatchRow& row)
{
    const SqliteEngine& e = m_db->engine();
    sqlite3_stmt* s = statement.get();
    const std::size_t keyColumns = m_keyKind == KeyKind::None ? 0 : m_key.size();
    const std::size_t valueColumns = m_values.size();
    const bool mayDefer = m_keyKind != KeyKind::None;
    if (keyColumns > 0) {
        const HRESULT hr = ReadKey(statement, &row.key);
        if (FAILED(hr))
            return hr;
    }
    row.data.values.resize(valueColumns);
    // Flags only for a row that leaves a value in the file; most rows leave none.
    row.data.deferred.clear();
    auto defer = [&](std::size_t i) {
        if (row.data.deferred.empty())
            row.data.deferred.assign(valueColumns, 0);
        row.data.deferred[i] = 1;
    };
    int column = static_cast<int>(keyColumns);
    for (std::size_t i = 0; i < valueColumns; ++i) {
        SqlValue& value = row.data.values[i];
        if (i == m_aliasValue) {
            value = row.key[0];
            continue;
        }
        const int thisColumn = column++;
        if (m_values[i].deferredByType) {
            value.kind = KindNamed(e.column_text(s, thisColumn));
            value.bytes.clear();
            value.integer = 0;
            value.real = 0;
            if (value.kind != SqlValue::Kind::Null)
                defer(i);
            continue;
        }
        const HRESULT hr = ReadSelectedValue(statement, thisColumn, i, &value);
        if (FAILED(hr))
            return hr;
        // Without a length limit (a table with computed columns) a long value is read, then let go.
        if (mayDefer && value.kind != SqlValue::Kind::Real && value.bytes.size() > kMaxInlineBytes) {
            value.bytes.clear();
            value.bytes.shrink_to_fit();
            defer(i);
        }
    }
    row.bytes = HeapBytes(row.key) + HeapBytes(row.data.values);
    return S_OK;
}

HRESULT RowLocator::ReadSelectedValue(Statement& statement, int column, std::size_t valueColumn, SqlValue* value)
{
    const SqliteEngine& e = m_db->engine();
    sqlite3_stmt* s = statement.get();
    if (!ReadValue(e, s, column, value))
        return E_OUTOFMEMORY;
    if (value->kind == SqlValue::Kind::Real && m_values[valueColumn].textReals) {
        // The engine's own text of the real, for a string column that shows it as text.
        const unsigned char* text = e.column_text(s, column);
        if (!text)
            return E_OUTOFMEMORY;
        value->bytes.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(e.column_bytes(s, column)));
    }
    return S_OK;
}

void RowLocator::ReleaseBatchRows(std::size_t kept)
{
    if (m_batch.size() > kept)
        m_batch.resize(kept);
}
