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

// A chunk of a search by offset examines at least this share (1 / kOffsetShare) of the rows its
// offset skips.
constexpr std::uint64_t kOffsetShare = 2;

// The collations every engine has, whose order row values follow.
constexpr const char* kBuiltInCollations[] = {"BINARY", "NOCASE", "RTRIM"};
// Key parameters are numbered from 101 and bounds from 201, so a key has at most this many columns.
constexpr std::size_t kMostKeyColumns = 99;
constexpr int kKeyParameters = 101;
constexpr int kBoundParameters = 201;

std::atomic<std::uint64_t> g_testChunk{0};

std::string TextOrEmpty(const char* text)
{
    return text ? text : "";
}

// Binds value to parameter index. The engine answers SQLITE_RANGE for a parameter the statement
// lacks, which is no failure here.
bool BindValue(const Statement& statement, int index, const SqlValue& value)
{
    const SqliteEngine& e = statement.engine();
    sqlite3_stmt* raw = statement.get();
    int rc = SQLITE_OK;
    switch (value.kind) {
    case SqlValue::Kind::Null: rc = e.bind_null(raw, index); break;
    case SqlValue::Kind::Integer: rc = e.bind_int64(raw, index, value.integer); break;
    case SqlValue::Kind::Real: rc = e.bind_double(raw, index, value.real); break;
    case SqlValue::Kind::Text:
        rc = e.bind_text(raw, index, value.bytes.data(), static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
        break;
    case SqlValue::Kind::Blob:
        rc = e.bind_blob(raw, index, value.bytes.data(), static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    return rc == SQLITE_OK || rc == SQLITE_RANGE;
}

// The statement's column as a value of its own storage class.
SqlValue ColumnValue(const Statement& statement, int column)
{
    const SqliteEngine& e = statement.engine();
    sqlite3_stmt* raw = statement.get();
    switch (e.column_type(raw, column)) {
    case SQLITE_INTEGER: return SqlValue::Int(e.column_int64(raw, column));
    case SQLITE_FLOAT: return SqlValue::Real(e.column_double(raw, column));
    case SQLITE_TEXT: return SqlValue::Text(statement.ColumnText(column));
    case SQLITE_BLOB: {
        const void* blob = e.column_blob(raw, column);
        const int bytes = e.column_bytes(raw, column);
        return SqlValue::Blob(blob ? std::string(static_cast<const char*>(blob), static_cast<std::size_t>(bytes))
                                   : std::string());
    }
    default: return SqlValue::Null();
    }
}

} // namespace

HRESULT RowFind::Create(const DatabasePtr& db, const std::string& table, const std::u16string& text, DBORDINAL ordinal,
                        bool backward, DBCOUNTITEM from, bool shortSteps, IFindStep** ppFind)
{
    *ppFind = nullptr;
    if (text.empty())
        return E_INVALIDARG;
    ComPtr<RowFind> find(new (std::nothrow) RowFind(db));
    if (!find)
        return E_OUTOFMEMORY;
    find->m_text = Utf16ToUtf8(text);
    find->m_backward = backward;
    find->m_stepTime = shortSteps ? kShortStepTime : kStepTime;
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
                m_key = {rowidName};
                break;
            }
        }
        if (m_key.empty() && shape.rowidAlias != TableShape::kNoColumn)
            m_key = {QuoteIdentifier(shape.columns[shape.rowidAlias].name)};
    }
    // A WITHOUT ROWID table by its primary key, when row values compare as its b-tree orders them:
    // every key column ascending, in a collation the engine has.
    if (shape.kind == TableKind::WithoutRowid && !shape.key.empty() && shape.key.size() <= kMostKeyColumns) {
        const bool ordered = std::all_of(shape.key.begin(), shape.key.end(), [](const IndexShape::KeyColumn& column) {
            return !column.descending &&
                std::any_of(std::begin(kBuiltInCollations), std::end(kBuiltInCollations),
                            [&](const char* name) { return SameName(column.collation, name); });
        });
        // Each column with the key's collation, which may be another than the column's own.
        if (ordered)
            for (const IndexShape::KeyColumn& column : shape.key)
                m_key.push_back(QuoteIdentifier(column.name) + " COLLATE " + QuoteIdentifier(column.collation));
        // Its rows are read through the key's own b-tree, which NOT INDEXED would keep from ordering them.
        if (ordered)
            m_from = "FROM " + QuoteIdentifier(shape.name);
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
            if (spent < m_stepTime / 8)
                m_chunk = std::min(m_chunk * 2, kMaxChunk);
            else if (spent > m_stepTime / 2)
                m_chunk = std::max(m_chunk / 2, kMinChunk);
            // By offset, every chunk first skips the rows before it, a cost that grows with the
            // search's place: a chunk examines at least half as many, so the skips add up to a
            // few times the rows examined instead of growing with their square.
            if (m_key.empty())
                m_chunk = std::max(m_chunk, std::min<std::uint64_t>(m_place.next / kOffsetShare, kMaxChunk));
            if (now - start >= m_stepTime || testChunk != 0)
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

std::string RowFind::KeyColumns() const
{
    std::string list;
    for (std::size_t i = 0; i < m_key.size(); ++i)
        list += (i ? ", " : "") + m_key[i];
    return list;
}

std::string RowFind::KeyTuple() const
{
    if (m_key.size() == 1)
        return m_key.front();
    std::string tuple = "(";
    for (std::size_t i = 0; i < m_key.size(); ++i)
        tuple += (i ? ", " : "") + m_key[i];
    return tuple + ")";
}

std::string RowFind::KeyParameters(int first) const
{
    if (m_key.size() == 1)
        return "?" + std::to_string(first);
    std::string tuple = "(";
    for (std::size_t i = 0; i < m_key.size(); ++i)
        tuple += (i ? ", ?" : "?") + std::to_string(first + static_cast<int>(i));
    return tuple + ")";
}

std::string RowFind::KeyOrder() const
{
    std::string order = "ORDER BY ";
    for (std::size_t i = 0; i < m_key.size(); ++i)
        order += (i ? ", " : "") + m_key[i] + (m_backward ? " DESC" : "");
    return order;
}

HRESULT RowFind::FirstRow(const std::string& sql, std::int64_t number, const std::vector<SqlValue>& key,
                          const std::vector<SqlValue>& bound, std::vector<SqlValue>* row)
{
    row->clear();
    Statement statement(*m_db, sql);
    if (!statement.ok())
        return EngineFailure(statement.prepareResult());
    bool bound1 = BindValue(statement, 1, SqlValue::Text(m_text)) && BindValue(statement, 3, SqlValue::Int(number));
    for (std::size_t i = 0; bound1 && i < key.size(); ++i)
        bound1 = BindValue(statement, kKeyParameters + static_cast<int>(i), key[i]);
    for (std::size_t i = 0; bound1 && i < bound.size(); ++i)
        bound1 = BindValue(statement, kBoundParameters + static_cast<int>(i), bound[i]);
    if (!bound1)
        return E_OUTOFMEMORY;
    const int rc = statement.Step();
    if (rc == SQLITE_ROW) {
        const int columns = statement.engine().column_count(statement.get());
        for (int i = 0; i < columns; ++i)
            row->push_back(ColumnValue(statement, i));
    }
    statement.Reset();
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? S_OK : EngineFailure(rc);
}

HRESULT RowFind::SeekChunk()
{
    Place& p = m_place;
    const std::uint64_t most = m_chunk * kSeekFactor;
    // The start row itself when it is within this chunk, else the last row the chunk skips. The seek
    // goes forward whichever way the search goes.
    const bool reaches = p.seekLeft < most;
    const std::uint64_t offset = reaches ? p.seekLeft : most - 1;
    std::string order = "ORDER BY ";
    for (std::size_t i = 0; i < m_key.size(); ++i)
        order += (i ? ", " : "") + m_key[i];
    std::vector<SqlValue> key;
    const HRESULT hr =
        FirstRow(Select(KeyColumns(), p.haveKey ? KeyTuple() + " > " + KeyParameters(kKeyParameters) : "",
                        order + " LIMIT 1 OFFSET ?3"),
                 static_cast<std::int64_t>(offset), p.lastKey, {}, &key);
    if (FAILED(hr))
        return hr;
    if (key.empty()) {
        // The start row is past the table's end: nothing is there to examine.
        End(DB_S_ENDOFROWSET, p.next);
        return S_OK;
    }
    p.lastKey = std::move(key);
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
    const std::string key = KeyTuple();
    const std::string from = key + (m_backward ? (p.atStart ? " <= " : " < ") : (p.atStart ? " >= " : " > ")) +
        KeyParameters(kKeyParameters);
    const std::string columns = KeyColumns();
    // The chunk's last row, or none when the chunk runs to the table's end.
    std::vector<SqlValue> last;
    HRESULT hr = FirstRow(Select(columns, from, KeyOrder() + " LIMIT 1 OFFSET ?3"),
                          static_cast<std::int64_t>(m_chunk - 1), p.lastKey, {}, &last);
    if (FAILED(hr))
        return hr;
    const bool bounded = !last.empty();
    const std::string within =
        bounded ? " AND " + key + (m_backward ? " >= " : " <= ") + KeyParameters(kBoundParameters) : "";
    std::vector<SqlValue> hit;
    hr = FirstRow(Select(columns, from + within + " AND " + m_predicate, KeyOrder() + " LIMIT 1"), 0, p.lastKey, last,
                  &hit);
    if (FAILED(hr))
        return hr;
    const bool found = !hit.empty();
    if (found || !bounded) {
        // The rows before the hit, or all the chunk's rows when the table ends in it.
        const std::string before =
            found ? " AND " + key + (m_backward ? " > " : " < ") + KeyParameters(kBoundParameters) : "";
        std::vector<SqlValue> counted;
        hr = FirstRow(Select("count(*)", from + before, ""), 0, p.lastKey, hit, &counted);
        if (FAILED(hr))
            return hr;
        const std::uint64_t passed =
            counted.empty() ? 0 : static_cast<std::uint64_t>(std::max<std::int64_t>(counted.front().integer, 0));
        const std::uint64_t row = m_backward ? (p.next >= passed ? p.next - passed : 0) : p.next + passed;
        End(found ? S_OK : DB_S_ENDOFROWSET, found ? row : (m_backward ? 0 : row));
        return S_OK;
    }
    p.lastKey = std::move(last);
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
    if (!BindValue(statement, 1, SqlValue::Text(m_text)) ||
        !BindValue(statement, 2, SqlValue::Int(static_cast<std::int64_t>(rows))) ||
        !BindValue(statement, 3, SqlValue::Int(static_cast<std::int64_t>(first))))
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
