// RowLocator: the keys of rows, read and bound, and the ones remembered at intervals for jumps (or the
// rowids worked out, when they are dense).

#include "provider/RowLocator.h"

#include "provider/RowLocatorShared.h"

HRESULT RowLocator::MeasureDensity()
{
    HRESULT hr = CountNow();
    if (FAILED(hr))
        return hr;
    m_density = Density::Sparse;
    if (m_count == 0)
        return S_OK;
    const SqliteEngine& e = m_db->engine();
    std::int64_t bounds[2];
    Statement* statements[2] = {m_minRowid.get(), m_maxRowid.get()};
    for (int i = 0; i < 2; ++i) {
        ResetGuard reset(*statements[i]);
        const int rc = statements[i]->Step();
        if (rc != SQLITE_ROW)
            return EngineFailure(rc);
        if (e.column_type(statements[i]->get(), 0) != SQLITE_INTEGER)
            return S_OK;
        bounds[i] = e.column_int64(statements[i]->get(), 0);
    }
    // Dense: every rowid from the smallest to the largest is there, so row n has rowid min + n.
    if (static_cast<std::uint64_t>(bounds[1]) - static_cast<std::uint64_t>(bounds[0]) == m_count - 1) {
        m_density = Density::Dense;
        m_minRowidValue = bounds[0];
    }
    return S_OK;
}

HRESULT RowLocator::ReadKey(Statement& statement, std::vector<SqlValue>* key)
{
    key->resize(m_key.size());
    if (m_keyKind == KeyKind::Rowid) {
        // A rowid is always an integer.
        SqlValue& rowid = (*key)[0];
        rowid.kind = SqlValue::Kind::Integer;
        rowid.integer = m_db->engine().column_int64(statement.get(), 0);
        rowid.bytes.clear();
        return S_OK;
    }
    for (std::size_t i = 0; i < key->size(); ++i)
        if (!ReadValue(m_db->engine(), statement.get(), static_cast<int>(i), &(*key)[i]))
            return E_OUTOFMEMORY;
    return S_OK;
}

bool RowLocator::BindKey(Statement& statement, int firstParameter, const std::vector<SqlValue>& key)
{
    const SqliteEngine& e = m_db->engine();
    sqlite3_stmt* s = statement.get();
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int index = firstParameter + static_cast<int>(i);
        const SqlValue& v = key[i];
        int rc;
        switch (v.kind) {
        case SqlValue::Kind::Integer: rc = e.bind_int64(s, index, v.integer); break;
        case SqlValue::Kind::Real: rc = e.bind_double(s, index, v.real); break;
        case SqlValue::Kind::Text:
            rc = e.bind_text(s, index, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        case SqlValue::Kind::Blob:
            // A non-null pointer, so that an empty blob stays a blob and does not become NULL.
            rc = e.bind_blob(s, index, v.bytes.empty() ? "" : v.bytes.data(), static_cast<int>(v.bytes.size()),
                             SQLITE_TRANSIENT);
            break;
        default: rc = e.bind_null(s, index); break;
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

HRESULT RowLocator::RememberKeys()
{
    // A scan cut short by the budget goes on from its last remembered key, whose row it passes again;
    // so a table too long to scan within one call is scanned over a few.
    std::uint64_t position = 0;
    const std::vector<SqlValue>* from = nullptr;
    if (m_keysScanned == 0 || !m_keys.Nearest(m_keysScanned, &position, &from)) {
        m_keys.Clear();
        position = 0;
        from = nullptr;
    }
    m_keysRemembered = false;
    Statement& scan = from ? *m_keyScanFromKey : *m_keyScan;
    ResetGuard reset(scan);
    if (from && !BindKey(scan, 3, *from))
        return E_FAIL;
    const std::uint64_t resumedAt = position;
    // A key too long to remember ends the scan: such a table's rows are found by their places.
    LengthLimit limit(*m_db, kMaxInlineBytes);
    int rc;
    while ((rc = scan.Step()) == SQLITE_ROW) {
        if ((!from || position != resumedAt) && m_keys.Wants(position)) {
            std::vector<SqlValue> key;
            const HRESULT hr = ReadKey(scan, &key);
            if (FAILED(hr)) {
                ForgetKeys();
                return hr;
            }
            m_keys.Add(std::move(key));
        }
        ++position;
    }
    if (rc == SQLITE_INTERRUPT) {
        m_keysScanned = position;
        return EngineFailure(rc);
    }
    if (rc == SQLITE_TOOBIG) {
        ForgetKeys();
        m_keysTooLong = true;
        return S_OK;
    }
    if (rc != SQLITE_DONE) {
        ForgetKeys();
        return EngineFailure(rc);
    }
    m_keysRemembered = true;
    m_keysScanned = 0;
    return S_OK;
}

void RowLocator::ForgetKeys()
{
    m_keys.Clear();
    m_keysRemembered = false;
    m_keysScanned = 0;
}

bool RowLocator::KeysReach(std::uint64_t position) const
{
    return m_keysRemembered || position < m_keysScanned;
}
