#include "provider/RowFind.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "platform/kernel/WideString.h"
#include "provider/ColumnTypes.h"
#include "provider/TableShape.h"

namespace {

// Chunks stay within these, whatever the rows cost.
constexpr std::uint64_t kMinChunk = 256;
constexpr std::uint64_t kMaxChunk = 1u << 24;
// Skipping rows to the start row reads no values: its chunks are this many times longer.
constexpr std::uint64_t kSeekFactor = 16;

std::atomic<std::uint64_t> g_testChunk{0};

std::string TextOrEmpty(const char* text)
{
    return text ? text : "";
}

// Binds ?1 to the text and ?2, ?3 to the integers, each only where the statement has it (the engine
// answers SQLITE_RANGE for a parameter it lacks). False when the engine fails otherwise.
bool Bind(Statement& statement, const std::string& text, std::int64_t second, std::int64_t third)
{
    const SqliteEngine& e = statement.engine();
    sqlite3_stmt* raw = statement.get();
    const auto bound = [](int rc) { return rc == SQLITE_OK || rc == SQLITE_RANGE; };
    return bound(e.bind_text(raw, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT)) &&
        bound(e.bind_int64(raw, 2, second)) && bound(e.bind_int64(raw, 3, third));
}

} // namespace

HRESULT RowFind::Create(const DatabasePtr& db, const std::string& table, const std::u16string& text,
                        DBORDINAL ordinal, bool backward, DBCOUNTITEM from, IFindStep** ppFind)
{
    *ppFind = nullptr;
    if (text.empty())
        return E_INVALIDARG;
    ComPtr<RowFind> find(new (std::nothrow) RowFind(db));
    if (!find)
        return E_OUTOFMEMORY;
    find->m_text = Utf16ToUtf8(text);
    find->m_backward = backward;
    find->m_place.next = from;
    find->m_place.seekLeft = from;
    WorkBudget budget(*db);
    const HRESULT hr = db->Read([&] { return find->Prepare(table, ordinal); });
    if (FAILED(hr))
        return hr;
    return find->QueryInterface(IID_IFindStep, reinterpret_cast<void**>(ppFind));
}

void RowFind::SetChunkForTesting(std::uint64_t rows)
{
    g_testChunk = rows;
}

HRESULT RowFind::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IFindStep) {
        *ppv = static_cast<IFindStep*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT RowFind::Prepare(const std::string& table, DBORDINAL ordinal)
{
    TableShape shape;
    HRESULT hr = ReadTableShape(*m_db, table, &shape);
    if (FAILED(hr))
        return hr;
    m_from = "FROM " + QuoteIdentifier(shape.name) + (shape.HasRows() ? " NOT INDEXED" : "");

    // The rowset's columns are those SELECT * gives, in its order (RowLocator's).
    const SqliteEngine& e = m_db->engine();
    Statement all(*m_db, "SELECT * FROM " + QuoteIdentifier(shape.name));
    if (!all.ok())
        return EngineFailure(all.prepareResult());
    const int count = e.column_count(all.get());
    std::vector<std::string> names;
    std::vector<std::string> terms;
    for (int i = 0; i < count; ++i) {
        names.push_back(TextOrEmpty(e.column_name(all.get(), i)));
        const ColumnType type = MapDeclaredType(TextOrEmpty(e.column_decltype(all.get(), i)));
        const bool searched = ordinal == 0 || ordinal == static_cast<DBORDINAL>(i) + 1;
        // A long binary column shows no text to find.
        if (searched && !(type.isLong && type.type == DBTYPE_BYTES))
            terms.push_back("instr(lower(" + QuoteIdentifier(names.back()) + "), lower(?1)) > 0");
    }
    if (ordinal > static_cast<DBORDINAL>(count))
        return DB_E_BADORDINAL;
    m_predicate = terms.empty() ? "0" : terms.front();
    for (std::size_t i = 1; i < terms.size(); ++i)
        m_predicate += " OR " + terms[i];
    m_predicate = "(" + m_predicate + ")";

    // A rowid table is searched by its rowid, under a name no column takes.
    if (shape.kind == TableKind::Table) {
        for (const char* rowidName : {"rowid", "oid", "_rowid_"}) {
            const bool taken = std::any_of(names.begin(), names.end(),
                                           [&](const std::string& name) { return SameName(name, rowidName); });
            if (!taken) {
                m_key = rowidName;
                break;
            }
        }
        if (m_key.empty() && shape.rowidAlias != TableShape::kNoColumn)
            m_key = QuoteIdentifier(shape.columns[shape.rowidAlias].name);
    }
    m_place.seeking = !m_key.empty();
    return S_OK;
}

HRESULT RowFind::Step(DBCOUNTITEM* piRow)
{
    if (!piRow)
        return E_INVALIDARG;
    try {
        WorkBudget budget(*m_db);
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t testChunk = g_testChunk.load();
        while (!m_ended) {
            if (testChunk != 0)
                m_chunk = testChunk;
            const Place before = m_place;
            const auto chunkStart = std::chrono::steady_clock::now();
            const HRESULT hr = m_db->Read([&] {
                m_place = before;
                return Chunk();
            });
            if (FAILED(hr))
                End(hr, m_place.next);
            const auto now = std::chrono::steady_clock::now();
            const auto spent = now - chunkStart;
            if (spent < kStepTime / 8)
                m_chunk = std::min(m_chunk * 2, kMaxChunk);
            else if (spent > kStepTime / 2)
                m_chunk = std::max(m_chunk / 2, kMinChunk);
            if (now - start >= kStepTime || testChunk != 0)
                break;
        }
    } catch (const std::bad_alloc&) {
        End(E_OUTOFMEMORY, m_place.next);
    }
    *piRow = static_cast<DBCOUNTITEM>(m_ended ? m_endRow : m_place.next);
    return m_ended ? m_endResult : DB_S_STOPLIMITREACHED;
}

void RowFind::End(HRESULT result, std::uint64_t row)
{
    m_ended = true;
    m_endResult = result;
    m_endRow = row;
}

HRESULT RowFind::Chunk()
{
    if (m_key.empty())
        return OffsetChunk();
    return m_place.seeking ? SeekChunk() : KeyedChunk();
}

std::string RowFind::Select(const std::string& what, const std::string& where, const std::string& tail) const
{
    return "SELECT " + what + " " + m_from + (where.empty() ? "" : " WHERE " + where) + " " + tail;
}

HRESULT RowFind::FirstInteger(const std::string& sql, std::int64_t key, std::int64_t third, bool* found,
                              std::int64_t* value)
{
    Statement statement(*m_db, sql);
    if (!statement.ok())
        return EngineFailure(statement.prepareResult());
    if (!Bind(statement, m_text, key, third))
        return E_OUTOFMEMORY;
    const int rc = statement.Step();
    *found = rc == SQLITE_ROW && !statement.ColumnIsNull(0);
    if (*found)
        *value = statement.ColumnInt(0);
    statement.Reset();
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? S_OK : EngineFailure(rc);
}

HRESULT RowFind::SeekChunk()
{
    Place& p = m_place;
    const std::uint64_t most = m_chunk * kSeekFactor;
    // The start row itself when it is within this chunk, else the last row the chunk skips.
    const bool reaches = p.seekLeft < most;
    const std::uint64_t offset = reaches ? p.seekLeft : most - 1;
    bool found = false;
    std::int64_t key = 0;
    const HRESULT hr =
        FirstInteger(Select(m_key, p.haveKey ? m_key + " > ?2" : "", "ORDER BY " + m_key + " LIMIT 1 OFFSET ?3"),
                     p.lastKey, static_cast<std::int64_t>(offset), &found, &key);
    if (FAILED(hr))
        return hr;
    if (!found) {
        // The start row is past the table's end: nothing is there to examine.
        End(DB_S_ENDOFROWSET, p.next);
        return S_OK;
    }
    p.lastKey = key;
    p.haveKey = true;
    if (reaches) {
        p.seeking = false;
        p.atStart = true;
    } else {
        p.seekLeft -= most;
    }
    return S_OK;
}

HRESULT RowFind::KeyedChunk()
{
    Place& p = m_place;
    const std::string order = m_backward ? " DESC" : "";
    const std::string from = m_key + (m_backward ? (p.atStart ? " <= ?2" : " < ?2") : (p.atStart ? " >= ?2" : " > ?2"));
    // The chunk's last row, or none when the chunk runs to the table's end.
    bool bounded = false;
    std::int64_t last = 0;
    HRESULT hr = FirstInteger(Select(m_key, from, "ORDER BY " + m_key + order + " LIMIT 1 OFFSET ?3"), p.lastKey,
                              static_cast<std::int64_t>(m_chunk - 1), &bounded, &last);
    if (FAILED(hr))
        return hr;
    const std::string within = bounded ? " AND " + m_key + (m_backward ? " >= ?3" : " <= ?3") : "";
    bool found = false;
    std::int64_t hit = 0;
    hr = FirstInteger(Select(m_key, from + within + " AND " + m_predicate, "ORDER BY " + m_key + order + " LIMIT 1"),
                      p.lastKey, last, &found, &hit);
    if (FAILED(hr))
        return hr;
    if (found || !bounded) {
        // The rows before the hit, or all the chunk's rows when the table ends in it.
        const std::string before = found ? " AND " + m_key + (m_backward ? " > ?3" : " < ?3") : "";
        bool counted = false;
        std::int64_t rows = 0;
        hr = FirstInteger(Select("count(*)", from + before, ""), p.lastKey, hit, &counted, &rows);
        if (FAILED(hr))
            return hr;
        const std::uint64_t passed = static_cast<std::uint64_t>(rows);
        const std::uint64_t row = m_backward ? (p.next >= passed ? p.next - passed : 0) : p.next + passed;
        End(found ? S_OK : DB_S_ENDOFROWSET, found ? row : (m_backward ? 0 : row));
        return S_OK;
    }
    p.lastKey = last;
    p.atStart = false;
    // Backward, a chunk that ended on the first row leaves nothing before it; the next chunk ends the
    // search there.
    p.next = m_backward ? (p.next >= m_chunk ? p.next - m_chunk : 0) : p.next + m_chunk;
    return S_OK;
}

HRESULT RowFind::OffsetChunk()
{
    Place& p = m_place;
    // Backward, the chunk is the rows that end at the next row to examine.
    const std::uint64_t first = m_backward ? (p.next + 1 >= m_chunk ? p.next + 1 - m_chunk : 0) : p.next;
    const std::uint64_t rows = m_backward ? p.next - first + 1 : m_chunk;
    Statement statement(*m_db, Select(m_predicate, "", "LIMIT ?2 OFFSET ?3"));
    if (!statement.ok())
        return EngineFailure(statement.prepareResult());
    if (!Bind(statement, m_text, static_cast<std::int64_t>(rows), static_cast<std::int64_t>(first)))
        return E_OUTOFMEMORY;
    std::uint64_t examined = 0;
    bool found = false;
    std::uint64_t hit = 0;
    int rc;
    while ((rc = statement.Step()) == SQLITE_ROW) {
        if (statement.ColumnInt(0) != 0) {
            found = true;
            hit = first + examined;
            // Forward, the first hit is the one; backward, the last of the chunk.
            if (!m_backward)
                break;
        }
        ++examined;
    }
    statement.Reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return EngineFailure(rc);
    if (found) {
        End(S_OK, hit);
    } else if (m_backward ? first == 0 : examined < rows) {
        End(DB_S_ENDOFROWSET, m_backward ? 0 : first + examined);
    } else {
        p.next = m_backward ? first - 1 : first + rows;
    }
    return S_OK;
}
