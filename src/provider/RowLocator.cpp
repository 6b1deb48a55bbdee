#include "provider/RowLocator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/kernel/WideString.h"
#include "provider/ColumnTypes.h"
#include "provider/ObjectName.h"
#include "provider/TableShape.h"

namespace {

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

// A stamp for what is known of a table from now on, unique in the process, so that a row's version
// tells rows of two locators apart as well as two versions of one row.
std::uint64_t NextEpoch()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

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

std::string TextOrEmpty(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::string Utf8Text(const unsigned char* text, int bytes)
{
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)) : std::string();
}

// Reads a result column in full; false when the engine could not hand it out (out of memory). Every
// value of every row read comes here, so the column is taken from the statement once.
bool ReadValue(const SqliteEngine& e, sqlite3_stmt* s, int column, SqlValue* out)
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

// The declared column of the result column at place with that name: the one at the same place when
// it has that name, as in a table; otherwise the first of that name.
const ColumnShape* FindColumn(const TableShape& shape, std::size_t place, const std::string& name)
{
    if (place < shape.columns.size() && SameName(shape.columns[place].name, name))
        return &shape.columns[place];
    for (const ColumnShape& column : shape.columns)
        if (SameName(column.name, name))
            return &column;
    return nullptr;
}

std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += parts[i];
    }
    return joined;
}

} // namespace

// One read transaction around the work of one call, within the call's budget: every statement of the
// call sees the same data, and the lock goes when the call returns. The data version is checked at
// its start, after the statements have followed the database's connection. A call that follows one
// cut short by the budget without a pause fails at once.
class RowLocator::Snapshot {
public:
    explicit Snapshot(RowLocator& locator) : m_locator(locator), m_budget(*locator.m_db)
    {
        m_result = locator.FollowConnection();
        if (FAILED(m_result))
            return;
        const Database& db = *locator.m_db;
        if (locator.m_cut && std::chrono::steady_clock::now() - locator.m_lastCall < WorkBudget::PauseAfterCut()) {
            m_result = E_FAIL;
            return;
        }
        locator.m_cut = false;
        // Inside a transaction someone else began, that transaction already gives one view.
        if (db.engine().get_autocommit(db.handle()) != 0) {
            const int rc = locator.m_begin->Step();
            locator.m_begin->Reset();
            if (rc != SQLITE_DONE) {
                m_result = EngineFailure(rc);
                return;
            }
            m_began = true;
        }
        m_result = locator.CheckVersion();
    }

    ~Snapshot() { Finish(); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    HRESULT result() const { return m_result; }

    // Ends the transaction; a failed commit is rolled back so that no lock stays. Neither is cut by
    // the budget, which may have run out by now.
    HRESULT Finish()
    {
        if (m_finished)
            return m_finishResult;
        m_finished = true;
        m_locator.m_cut = m_locator.m_cut || m_budget.ranOut();
        m_locator.m_lastCall = std::chrono::steady_clock::now();
        // A statement left mid-step keeps the read transaction open after the commit below.
        if (!m_locator.m_keepPlace || m_locator.m_cut)
            m_locator.DropPlace();
        if (!m_began)
            return S_OK;
        m_budget.Lift();
        const int rc = m_locator.m_commit->Step();
        m_locator.m_commit->Reset();
        if (rc == SQLITE_DONE)
            return S_OK;
        m_locator.m_rollback->Step();
        m_locator.m_rollback->Reset();
        m_finishResult = EngineFailure(rc);
        return m_finishResult;
    }

private:
    RowLocator& m_locator;
    WorkBudget m_budget;
    bool m_began = false;
    bool m_finished = false;
    HRESULT m_result = S_OK;
    HRESULT m_finishResult = S_OK;
};

RowLocator::RowLocator(const DatabasePtr& db)
    : m_db(db), m_generation(db->generation()), m_keys(kFirstKeyInterval, kMaxKeys, kMaxKeyBytes)
{
}

RowLocator::~RowLocator() = default;

HRESULT RowLocator::Open(const DatabasePtr& db, const std::string& table, std::unique_ptr<RowLocator>* locator,
                         std::vector<RowsetColumn>* columns)
{
    WorkBudget budget(*db);
    return db->Read([&] {
        columns->clear();
        std::unique_ptr<RowLocator> made(new RowLocator(db));
        HRESULT hr = made->Describe(table, columns);
        if (FAILED(hr))
            return hr;
        hr = made->PrepareStatements();
        if (FAILED(hr))
            return hr;
        made->m_wholeValue.resize(columns->size());
        made->m_valueSize.resize(columns->size());
        *locator = std::move(made);
        return S_OK;
    });
}

Statement* RowLocator::Prepare(std::unique_ptr<Statement>& slot, const std::string& sql)
{
    slot = std::make_unique<Statement>(*m_db, sql);
    if (!slot->ok()) {
        slot.reset();
        return nullptr;
    }
    return slot.get();
}

HRESULT RowLocator::Describe(const std::string& table, std::vector<RowsetColumn>* columns)
{
    TableShape shape;
    HRESULT hr = ReadTableShape(*m_db, table, &shape);
    if (FAILED(hr))
        return hr;
    m_table = shape.name;
    m_from = "FROM " + QuoteIdentifier(shape.name);
    // Without an index of its own chosen for it, a table reads in the order its b-tree holds the rows.
    m_scanFrom = shape.HasRows() ? m_from + " NOT INDEXED" : m_from;

    // The columns as SELECT * gives them, with their declared types.
    std::vector<std::string> names;
    {
        const SqliteEngine& e = m_db->engine();
        Statement all(*m_db, "SELECT * " + m_from);
        if (!all.ok())
            return EngineFailure(all.prepareResult());
        const int count = e.column_count(all.get());
        for (int i = 0; i < count; ++i) {
            // The name's bytes, not the engine's UTF-16 of it: that turns bytes which are not UTF-8
            // into U+FFFD, and the column quoted from it would be another one or none.
            names.push_back(TextOrEmpty(e.column_name(all.get(), i)));
            RowsetColumn column;
            column.name = NameToUtf16(names.back());
            column.type = MapDeclaredType(TextOrEmpty(e.column_decltype(all.get(), i)));
            columns->push_back(std::move(column));
        }
    }
    ChooseKey(shape, names);

    // The flags the type and the table's constraints give.
    for (std::size_t i = 0; i < columns->size(); ++i) {
        RowsetColumn& column = (*columns)[i];
        const ColumnShape* declared = FindColumn(shape, i, names[i]);
        column.flags = 0;
        if (!declared || !declared->notNull)
            column.flags |= DBCOLUMNFLAGS_ISNULLABLE | DBCOLUMNFLAGS_MAYBENULL;
        if (column.type.fixedLength)
            column.flags |= DBCOLUMNFLAGS_ISFIXEDLENGTH;
        if (column.type.isLong)
            column.flags |= DBCOLUMNFLAGS_ISLONG;
        m_values.push_back({names[i], QuoteIdentifier(names[i]), column.type.isLong, column.type.type == DBTYPE_WSTR,
                            declared && declared->computed});
    }
    m_hasComputed = std::any_of(m_values.begin(), m_values.end(), [](const ValueColumn& v) { return v.computed; });
    // A file's text is UTF-8 or UTF-16; only UTF-8 text can be read in pieces as it is stored.
    Statement encoding(*m_db, "PRAGMA encoding");
    m_utf8 = encoding.ok() && encoding.Step() == SQLITE_ROW && SameName(encoding.ColumnText(0), "UTF-8");
    return S_OK;
}

void RowLocator::ChooseKey(const TableShape& shape, const std::vector<std::string>& names)
{
    if (shape.kind == TableKind::WithoutRowid) {
        m_keyKind = KeyKind::PrimaryKey;
        for (const IndexShape::KeyColumn& column : shape.key) {
            std::string term = QuoteIdentifier(column.name);
            if (!column.collation.empty())
                term += " COLLATE " + QuoteIdentifier(column.collation);
            m_key.push_back({std::move(term), column.descending, column.collation});
        }
        return;
    }
    if (shape.kind != TableKind::Table)
        return;
    const std::string* alias =
        shape.rowidAlias != TableShape::kNoColumn ? &shape.columns[shape.rowidAlias].name : nullptr;
    // The rowid under a name no column takes; failing that, the column that is the rowid.
    for (const char* rowidName : {"rowid", "oid", "_rowid_"}) {
        const bool taken =
            std::any_of(names.begin(), names.end(), [&](const std::string& name) { return SameName(name, rowidName); });
        if (!taken) {
            m_key.push_back({QuoteIdentifier(rowidName), false, {}});
            break;
        }
    }
    if (m_key.empty() && alias)
        m_key.push_back({QuoteIdentifier(*alias), false, {}});
    if (m_key.empty())
        return;
    m_keyKind = KeyKind::Rowid;
    for (std::size_t i = 0; alias && i < names.size(); ++i)
        if (SameName(names[i], *alias))
            m_aliasValue = i;
}

HRESULT RowLocator::PrepareStatements()
{
    if (!Prepare(m_begin, "BEGIN") || !Prepare(m_commit, "COMMIT") || !Prepare(m_rollback, "ROLLBACK") ||
        !Prepare(m_versionQuery, "PRAGMA data_version") || !Prepare(m_countQuery, "SELECT count(*) " + m_from))
        return E_FAIL;

    if (m_keyKind != KeyKind::None) {
        std::vector<std::string> order, keyTerms;
        for (const KeyTerm& key : m_key) {
            order.push_back(key.term + (key.descending ? " DESC" : ""));
            keyTerms.push_back(key.term);
        }
        std::vector<std::string> select = keyTerms;
        for (std::size_t i = 0; i < m_values.size(); ++i)
            if (i != m_aliasValue)
                select.push_back(m_values[i].deferredByType ? "typeof(" + m_values[i].term + ")" : m_values[i].term);
        const std::string orderBy = " ORDER BY " + Join(order, ", ");
        const std::string head = "SELECT " + Join(select, ", ") + " " + m_from;

        // Rows at or after the key bound to ?3, ?4, ... in key order, as the key's own comparison
        // (its directions and collations) orders them; the first term lets the engine seek.
        const std::size_t n = m_key.size();
        auto parameter = [](std::size_t i) { return "?" + std::to_string(i + 3); };
        auto keyFrom = [&](bool inclusive) {
            const KeyTerm& last = m_key[n - 1];
            std::string from = last.term + (last.descending ? (inclusive ? " <= " : " < ") : (inclusive ? " >= " : " > ")) +
                parameter(n - 1);
            for (std::size_t i = n - 1; i-- > 0;) {
                const std::string beyond = m_key[i].descending ? " < " : " > ";
                from = "(" + m_key[i].term + beyond + parameter(i) + " OR (" + m_key[i].term + " = " + parameter(i) +
                    " AND " + from + "))";
            }
            if (n > 1)
                from = m_key[0].term + (m_key[0].descending ? " <= " : " >= ") + parameter(0) + " AND " + from;
            return from;
        };
        const std::string atOrAfter = keyFrom(true);
        m_whereAtOrAfter = atOrAfter;
        m_whereAfter = keyFrom(false);
        m_orderBy = orderBy;
        const std::string keyHead = "SELECT " + Join(keyTerms, ", ") + " " + m_from;
        std::vector<std::string> kinds, equal;
        for (const ValueColumn& value : m_values)
            kinds.push_back("typeof(" + value.term + ")");
        for (std::size_t i = 0; i < n; ++i)
            equal.push_back(m_key[i].term + " = ?" + std::to_string(i + 1));

        const bool ready = Prepare(m_batchFromStart, head + orderBy + " LIMIT ?1 OFFSET ?2") &&
            Prepare(m_keyFromStart, keyHead + orderBy + " LIMIT ?1 OFFSET ?2") &&
            Prepare(m_keyFromKey, keyHead + " WHERE " + atOrAfter + orderBy + " LIMIT ?1 OFFSET ?2") &&
            Prepare(m_keyAfterKey, keyHead + " WHERE " + keyFrom(false) + orderBy + " LIMIT ?1 OFFSET ?2") &&
            Prepare(m_kinds, "SELECT " + (m_kindsOf = Join(kinds, ", ")) + " " + m_from + " WHERE " + Join(equal, " AND ")) &&
            Prepare(m_batchFromKey, head + " WHERE " + atOrAfter + orderBy + " LIMIT ?1 OFFSET ?2") &&
            Prepare(m_batchAfterKey, head + " WHERE " + keyFrom(false) + orderBy + " LIMIT ?1 OFFSET ?2") &&
            Prepare(m_keyScan, "SELECT " + Join(keyTerms, ", ") + " " + m_from + orderBy) &&
            Prepare(m_keyScanFromKey,
                    "SELECT " + Join(keyTerms, ", ") + " " + m_from + " WHERE " + atOrAfter + orderBy) &&
            (m_keyKind != KeyKind::Rowid ||
             (Prepare(m_minRowid, "SELECT min(" + m_key[0].term + ") " + m_from) &&
              Prepare(m_maxRowid, "SELECT max(" + m_key[0].term + ") " + m_from)));
        // Preparing made a stand-in for each collation of the key that the engine lacks; seeking by
        // such a key would compare by a guess.
        const bool comparable = std::none_of(m_key.begin(), m_key.end(), [&](const KeyTerm& key) {
            return !key.collation.empty() && IsStandIn(m_db->standIns(), key.collation);
        });
        if (ready && comparable)
            return S_OK;
        // A key the engine cannot order by: read the rows as they are stored, which compares nothing.
        m_keyKind = KeyKind::None;
        m_key.clear();
        m_aliasValue = kNoColumn;
        for (std::unique_ptr<Statement>* keyed :
             {&m_batchFromKey, &m_batchAfterKey, &m_keyScan, &m_keyScanFromKey, &m_minRowid, &m_maxRowid,
              &m_keyFromStart, &m_keyFromKey, &m_keyAfterKey, &m_kinds})
            keyed->reset();
    }
    // Without a key nothing can be read later: every value comes whole with its row.
    for (ValueColumn& value : m_values)
        value.deferredByType = false;
    if (!Prepare(m_place, "SELECT * " + m_scanFrom + " LIMIT -1 OFFSET ?1"))
        return E_FAIL;
    m_keepPlace = KeepsPlace();
    return S_OK;
}

// Where a rowset without a key may keep its statement mid-step from one call to the next, so that
// reading it in order costs one run of it instead of one run per batch. A statement mid-step holds a
// read transaction open:
// - on a connection that takes no locks (an immutable one, or one through its own wal-index) it blocks
//   no one; a change of the file replaces the connection (Database::Read), which finalizes the
//   statement and so ends the place;
// - in WAL mode it holds one snapshot of the file, which no writer waits for: commits go on into the
//   log, and only a checkpoint cannot copy past that snapshot until the place ends;
// - in rollback-journal mode it holds the shared lock, which keeps every writer from committing: there
//   the place ends with every call, and each batch runs the statement again from the start.
// The place also ends with a call the budget cut (the engine abandons an interrupted statement) and
// whenever the rows are read other than in order; the next batch then runs the statement again and
// skips to its position, which is right only while the file's data version is the one the rows before
// were read at (FetchBatch checks that).
bool RowLocator::KeepsPlace()
{
    if (m_db->guarded())
        return true;
    Statement mode(*m_db, "PRAGMA journal_mode");
    return mode.ok() && mode.Step() == SQLITE_ROW && SameName(mode.ColumnText(0), "wal");
}

void RowLocator::DropPlace()
{
    if (m_place)
        m_place->Reset();
    m_placeActive = false;
}

HRESULT RowLocator::FollowConnection()
{
    if (m_generation == m_db->generation())
        return S_OK;
    ForgetTable();
    DropPlace();
    m_haveVersion = false;
    for (std::unique_ptr<Statement>* slot :
         {&m_begin, &m_commit, &m_rollback, &m_versionQuery, &m_countQuery, &m_minRowid, &m_maxRowid, &m_batchFromStart,
          &m_batchFromKey, &m_batchAfterKey, &m_place, &m_keyScan, &m_keyScanFromKey, &m_realText, &m_keyFromStart,
          &m_keyFromKey, &m_keyAfterKey, &m_kinds})
        slot->reset();
    for (std::unique_ptr<Statement>& slot : m_wholeValue)
        slot.reset();
    for (std::unique_ptr<Statement>& slot : m_valueSize)
        slot.reset();
    m_generation = m_db->generation();
    return PrepareStatements();
}

HRESULT RowLocator::CheckVersion()
{
    ResetGuard reset(*m_versionQuery);
    const int rc = m_versionQuery->Step();
    if (rc != SQLITE_ROW)
        return EngineFailure(rc);
    const std::int64_t version = m_db->engine().column_int64(m_versionQuery->get(), 0);
    // The data version of a connection that takes no locks moves with every read transaction it makes;
    // a change of its file is seen by Database::Read instead, which replaces the connection
    // (FollowConnection).
    if (!m_haveVersion || (version != m_version && !m_db->guarded()))
        ForgetTable();
    m_version = version;
    m_haveVersion = true;
    return S_OK;
}

void RowLocator::ForgetTable()
{
    // Whatever call notices the change (a count, a long value), reading on goes on from the last row.
    KeepResumeKey();
    m_countKnown = false;
    m_density = Density::Unknown;
    ForgetKeys();
    m_keysTooLong = false;
    m_batchCount = 0;
    // A place kept mid-step stays: its statement still reads the version it began on. (Only a new
    // connection ends it, in FollowConnection.)
    m_epoch = NextEpoch();
}

HRESULT RowLocator::CountNow()
{
    if (m_countKnown)
        return S_OK;
    ResetGuard reset(*m_countQuery);
    const int rc = m_countQuery->Step();
    if (rc != SQLITE_ROW)
        return EngineFailure(rc);
    const std::int64_t count = m_db->engine().column_int64(m_countQuery->get(), 0);
    m_count = count > 0 ? static_cast<std::uint64_t>(count) : 0;
    m_countKnown = true;
    return S_OK;
}

HRESULT RowLocator::ReadInSnapshot(const std::function<HRESULT()>& work)
{
    // One budget for the call, however often the file makes it read again.
    WorkBudget budget(*m_db);
    return m_db->Read([&] {
        Snapshot snapshot(*this);
        HRESULT hr = snapshot.result();
        if (SUCCEEDED(hr))
            hr = work();
        const HRESULT finished = snapshot.Finish();
        return FAILED(hr) ? hr : finished;
    });
}

HRESULT RowLocator::Count(std::uint64_t* count)
{
    const HRESULT hr = ReadInSnapshot([&] { return CountNow(); });
    if (FAILED(hr))
        return hr;
    *count = m_count;
    m_countedEpoch = m_epoch;
    return S_OK;
}

HRESULT RowLocator::RowAfterCount(std::uint64_t position, bool* there)
{
    *there = false;
    const RowData* row = nullptr;
    const HRESULT hr = Row(position, &row);
    if (hr == DB_E_DELETEDROW)
        return S_OK;
    if (FAILED(hr))
        return hr;
    *there = m_givenEpoch != m_countedEpoch;
    return S_OK;
}

HRESULT RowLocator::CountUpTo(std::uint64_t limit, std::uint64_t* count)
{
    return ReadInSnapshot([&] {
        if (m_countKnown) {
            *count = std::min(m_count, limit);
            m_countedEpoch = m_epoch;
            return S_OK;
        }
        Statement head(*m_db, "SELECT count(*) FROM (SELECT 1 " + m_from + " LIMIT " + std::to_string(limit) + ")");
        if (!head.ok())
            return EngineFailure(head.prepareResult());
        const int rc = head.Step();
        if (rc != SQLITE_ROW)
            return EngineFailure(rc);
        const std::int64_t rows = head.ColumnInt(0);
        *count = rows > 0 ? static_cast<std::uint64_t>(rows) : 0;
        if (*count < limit) {
            // Fewer rows than looked for: that is the whole count.
            m_count = *count;
            m_countKnown = true;
        }
        m_countedEpoch = m_epoch;
        return S_OK;
    });
}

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

HRESULT RowLocator::RunBatch(const Anchor& anchor, std::uint64_t position)
{
    const SqliteEngine& e = m_db->engine();
    Statement& statement = !anchor.key ? *m_batchFromStart : anchor.after ? *m_batchAfterKey : *m_batchFromKey;
    sqlite3_stmt* s = statement.get();
    ResetGuard reset(statement);
    m_batchCount = 0;
    const std::uint64_t offset = position - anchor.position;
    if (e.bind_int64(s, 1, static_cast<std::int64_t>(m_batchRows)) != SQLITE_OK ||
        e.bind_int64(s, 2, static_cast<std::int64_t>(offset)) != SQLITE_OK ||
        (anchor.key && !BindKey(statement, 3, *anchor.key)))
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

HRESULT RowLocator::ReadRowAlone(const Anchor& anchor, std::uint64_t position)
{
    const SqliteEngine& e = m_db->engine();
    // The anchor may be the key of the batch's first row, which this row takes the place of.
    const std::vector<SqlValue> anchorKey = anchor.key ? *anchor.key : std::vector<SqlValue>();
    m_batchCount = 0;
    if (m_batch.empty())
        m_batch.emplace_back();
    BatchRow& row = m_batch[0];
    row.byPlace = false;
    row.anchorKey.clear();
    {
        Statement& keyAt = !anchor.key ? *m_keyFromStart : anchor.after ? *m_keyAfterKey : *m_keyFromKey;
        ResetGuard reset(keyAt);
        if (e.bind_int64(keyAt.get(), 1, 1) != SQLITE_OK ||
            e.bind_int64(keyAt.get(), 2, static_cast<std::int64_t>(position - anchor.position)) != SQLITE_OK ||
            (anchor.key && !BindKey(keyAt, 3, anchorKey)))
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
        } else if (rc != SQLITE_ROW) {
            return EngineFailure(rc);
        } else {
            const HRESULT hr = ReadKey(keyAt, &row.key);
            if (FAILED(hr))
                return hr;
        }
    }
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
        // A stored value too long to read with its row stays in the file; a computed one is read whole.
        std::optional<LengthLimit> whole;
        if (m_values[i].computed)
            whole.emplace(*m_db, static_cast<std::size_t>(INT_MAX));
        OnRow one;
        StepOnRow(row, m_wholeValue[i], m_values[i].term, one);
        if (one.rc == SQLITE_TOOBIG) {
            row.data.deferred[i] = 1;
            continue;
        }
        if (one.rc != SQLITE_ROW)
            return EngineFailure(one.rc == SQLITE_DONE ? SQLITE_ERROR : one.rc);
        const HRESULT hr = ReadSelectedValue(*one.statement, 0, i, &value);
        if (FAILED(hr))
            return hr;
    }
    row.bytes = HeapBytes(row.key) + HeapBytes(row.anchorKey) + HeapBytes(row.data.values);
    ReleaseBatchRows(1);
    m_batchCount = 1;
    m_batchStart = position;
    m_batchEpoch = m_epoch;
    return S_OK;
}

RowLocator::OnRow::~OnRow()
{
    if (statement) {
        statement->Reset();
        statement->engine().clear_bindings(statement->get());
    }
}

void RowLocator::StepOnRow(const BatchRow& row, std::unique_ptr<Statement>& keyed, const std::string& what, OnRow& on)
{
    const SqliteEngine& e = m_db->engine();
    if (!row.byPlace) {
        if (!keyed) {
            std::vector<std::string> equal;
            for (std::size_t i = 0; i < m_key.size(); ++i)
                equal.push_back(m_key[i].term + " = ?" + std::to_string(i + 1));
            if (!Prepare(keyed, "SELECT " + what + " " + m_from + " WHERE " + Join(equal, " AND ")))
                return;
        }
        on.statement = keyed.get();
        on.rc = BindKey(*keyed, 1, row.key) ? keyed->Step() : SQLITE_ERROR;
        return;
    }
    // Rows found by place are rare: their statement is made for the one use.
    const std::string where = !row.anchored ? "" : " WHERE " + (row.anchorAfter ? m_whereAfter : m_whereAtOrAfter);
    if (!Prepare(on.placed, "SELECT " + what + " " + m_from + where + m_orderBy + " LIMIT 1 OFFSET ?2"))
        return;
    on.statement = on.placed.get();
    const bool bound = e.bind_int64(on.placed->get(), 2, static_cast<std::int64_t>(row.offset)) == SQLITE_OK &&
        (!row.anchored || BindKey(*on.placed, 3, row.anchorKey));
    on.rc = bound ? on.placed->Step() : SQLITE_ERROR;
}

HRESULT RowLocator::ReadFromPlace(std::uint64_t position)
{
    Statement& place = *m_place;
    m_batchCount = 0;
    const bool inOrder = m_lastGiven != kNoPosition && position == m_lastGiven + 1;
    const bool placed = m_placeActive && m_placeNext == position;
    const bool ended = m_placeEnded && m_placeNext == position && (inOrder || m_placeEpoch == m_epoch);
    if (!placed && !ended) {
        DropPlace();
        m_placeEnded = false;
        if (m_db->engine().bind_int64(place.get(), 1, static_cast<std::int64_t>(position)) != SQLITE_OK)
            return E_FAIL;
        m_placeActive = true;
        m_placeNext = position;
        m_placeEpoch = m_epoch;
    }
    if (!placed && ended) {
        m_batchStart = position; // it has no more rows
        return S_OK;
    }
    StatementEnd end = StatementEnd::MidStep;
    HRESULT hr = ReadBatchRows(place, position, &end);
    if (FAILED(hr) && placed && m_batchCount == 0) {
        // The engine gave up the statement kept mid-step (a rollback of the connection aborts it): run
        // it again to the same place, which holds only in the version the rows before were read in.
        DropPlace();
        if (m_placeEpoch != m_epoch)
            return DB_E_ROWSCHANGED;
        m_placeActive = true;
        if (m_db->engine().bind_int64(place.get(), 1, static_cast<std::int64_t>(position)) != SQLITE_OK)
            return E_FAIL;
        hr = ReadBatchRows(place, position, &end);
    }
    if (FAILED(hr) || end != StatementEnd::MidStep) {
        DropPlace();
        m_placeEnded = SUCCEEDED(hr) && end == StatementEnd::Done;
    }
    m_placeNext = position + m_batchCount;
    m_placeEpoch = m_epoch;
    return hr;
}

HRESULT RowLocator::ReadBatchRows(Statement& statement, std::uint64_t position, StatementEnd* end)
{
    const SqliteEngine& e = m_db->engine();
    sqlite3_stmt* s = statement.get();
    m_batchCount = 0;
    *end = StatementEnd::MidStep;
    const std::size_t keyColumns = m_keyKind == KeyKind::None ? 0 : m_key.size();
    const std::size_t valueColumns = m_values.size();
    const bool mayDefer = m_keyKind != KeyKind::None;
    // The rowid alias is not selected again: its value is the key's.
    const std::size_t selectedValues = valueColumns - (m_aliasValue != kNoColumn ? 1 : 0);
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
        if (rows == 0 && static_cast<std::size_t>(e.column_count(s)) != keyColumns + selectedValues)
            return E_FAIL;
        if (m_batch.size() <= rows)
            m_batch.emplace_back();
        BatchRow& row = m_batch[rows];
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

HRESULT RowLocator::FetchBatch(std::uint64_t position)
{
    const bool inOrder = m_lastGiven != kNoPosition && position == m_lastGiven + 1;
    if (m_keyKind == KeyKind::None) {
        // Only the rows of one version of the file follow on from each other by position.
        // A place kept mid-step reads on in the read transaction it began in, whatever the file's data
        // version says since; one that ran to its end there ends the rows read on in order.
        const bool placed = (m_placeActive || (m_placeEnded && inOrder)) && m_placeNext == position;
        if (inOrder && !placed && m_givenEpoch != m_epoch)
            return DB_E_ROWSCHANGED;
        if (m_countKnown && position >= m_count) {
            m_batchCount = 0;
            return S_OK;
        }
        return ReadFromPlace(position);
    }
    // The row after the last one handed out, or that row again, found by its key whatever the file's
    // writers did meanwhile; a row that went is followed by the next one there is.
    if (m_haveResume && (position == m_resumePosition + 1 || position == m_resumePosition)) {
        // Across a change the positions from here on are those of the rows read on, not the file's.
        m_positionsDrifted = m_positionsDrifted || m_givenEpoch != m_epoch;
        return RunBatch(Anchor{position, &m_resumeKey, position != m_resumePosition}, position);
    }
    m_positionsDrifted = false;
    if (m_countKnown && position >= m_count) {
        m_batchCount = 0; // counted before rows were deleted: the row is gone
        return S_OK;
    }

    // The known row nearest before the position.
    Anchor best;
    auto consider = [&](const Anchor& candidate) {
        if (candidate.position <= position && candidate.position >= best.position)
            best = candidate;
    };
    auto considerKeys = [&] {
        Anchor remembered;
        if (KeysReach(position) && m_keys.Nearest(position, &remembered.position, &remembered.key))
            consider(remembered);
    };
    if (m_batchCount > 0 && m_batchStart <= position) {
        const std::uint64_t i = std::min<std::uint64_t>(position - m_batchStart, m_batchCount - 1);
        const BatchRow& row = m_batch[static_cast<std::size_t>(i)];
        // A row found by its place offers the place it was found from.
        if (row.byPlace)
            consider({m_batchStart + i - row.offset, row.anchored ? &row.anchorKey : nullptr, row.anchorAfter});
        else
            consider({m_batchStart + i, &row.key});
    }
    considerKeys();

    HRESULT hr;
    std::vector<SqlValue> denseKey;
    if (m_keyKind == KeyKind::Rowid && position - best.position > kShortSkip && m_density == Density::Unknown) {
        hr = MeasureDensity();
        if (FAILED(hr))
            return hr;
    }
    const bool dense = m_keyKind == KeyKind::Rowid && m_density == Density::Dense && best.position != position;
    if (dense) {
        if (position >= m_count) {
            m_batchCount = 0;
            return S_OK;
        }
        denseKey.push_back(
            SqlValue::Int(static_cast<std::int64_t>(static_cast<std::uint64_t>(m_minRowidValue) + position)));
        best = {position, &denseKey};
    }
    if (position - best.position > kShortSkip && !KeysReach(position) && !m_keysTooLong) {
        hr = RememberKeys();
        if (FAILED(hr))
            return hr;
        considerKeys();
    }
    hr = RunBatch(best, position);
    if (FAILED(hr))
        return hr;
    if (dense && (m_batchCount == 0 || m_batch[0].key[0].integer != denseKey[0].integer)) {
        // The rowids are not what the count and bounds said after all: find the row the long way.
        m_density = Density::Sparse;
        return FetchBatch(position);
    }
    return S_OK;
}

bool RowLocator::KeysReach(std::uint64_t position) const
{
    return m_keysRemembered || position < m_keysScanned;
}

bool RowLocator::InBatch(std::uint64_t position) const
{
    return m_batchCount > 0 && position >= m_batchStart && position - m_batchStart < m_batchCount;
}

bool RowLocator::HoldsLongValue(std::uint64_t position) const
{
    const std::vector<std::uint8_t>& deferred =
        m_batch[static_cast<std::size_t>(position - m_batchStart)].data.deferred;
    for (std::size_t i = 0; i < deferred.size(); ++i)
        if (deferred[i] && !m_values[i].deferredByType)
            return true;
    return false;
}

HRESULT RowLocator::Row(std::uint64_t position, const RowData** row)
{
    // A row read ahead is handed out as it was read. One with a value too long to read ahead is
    // not, once the file has changed: that value is read later by the row's key, and the key may by
    // then name another row, or a later version of this one. (The values of long columns are left
    // in the file too, but are seldom read whole; WholeValue refuses those of a changed file.)
    if (InBatch(position) && !HoldsLongValue(position)) {
        *row = &m_batch[static_cast<std::size_t>(position - m_batchStart)].data;
        m_lastGiven = position;
        m_givenEpoch = m_batchEpoch;
        return S_OK;
    }
    KeepResumeKey();
    // A jump reads a screenful or so; reading on in order reads ahead as many rows as it has read in
    // order since, which saves statements and transactions without reading far past a screen that
    // follows a jump.
    const bool inOrder = m_batchCount > 0 && position == m_batchStart + m_batchCount;
    if (!inOrder)
        m_inOrderFrom = position;
    const HRESULT hr = ReadInSnapshot([&] {
        // Still read ahead when the file is as it was; otherwise the snapshot forgot the batch.
        if (InBatch(position))
            return S_OK;
        const std::size_t mostInOrder =
            std::clamp(kMaxBatchValues / std::max<std::size_t>(m_values.size(), 1), kBatchRows, kMaxBatchRows);
        const std::uint64_t readInOrder = position - m_inOrderFrom;
        m_batchRows = static_cast<std::size_t>(
            std::clamp<std::uint64_t>(readInOrder, kBatchRows, static_cast<std::uint64_t>(mostInOrder)));
        return FetchBatch(position);
    });
    if (FAILED(hr)) {
        m_batchCount = 0;
        return hr;
    }
    if (!InBatch(position)) {
        // Gone when the file changed since the count, or when it lies past the rows there are; a row
        // that the count of the same file promises but the table lacks is a damaged table's.
        const bool promised =
            !m_positionsDrifted && m_epoch == m_countedEpoch && !(m_countKnown && position >= m_count);
        return promised ? E_FAIL : DB_E_DELETEDROW;
    }
    *row = &m_batch[static_cast<std::size_t>(position - m_batchStart)].data;
    m_lastGiven = position;
    m_givenEpoch = m_batchEpoch;
    return S_OK;
}

void RowLocator::KeepResumeKey()
{
    // Only when the batch does not answer (it has run out, or holds a long value): the copy outlives
    // the batch, which a change of the file drops.
    if (m_keyKind == KeyKind::None || m_lastGiven == kNoPosition || !InBatch(m_lastGiven))
        return;
    const BatchRow& row = m_batch[static_cast<std::size_t>(m_lastGiven - m_batchStart)];
    // A row without a key to read on from is read on from by place, which a writer can shift.
    m_haveResume = !row.byPlace;
    if (!m_haveResume)
        return;
    m_resumeKey = row.key;
    m_resumePosition = m_lastGiven;
}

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
    StepOnRow(row, m_wholeValue[column], m_values[column].term, on);
    if (on.rc == SQLITE_DONE)
        return DB_E_DELETEDROW;
    if (on.rc != SQLITE_ROW)
        return EngineFailure(on.rc);
    if (!ReadValue(m_db->engine(), on.statement->get(), 0, value))
        return E_OUTOFMEMORY;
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
        StepOnRow(row, once, "substr(" + bytes + ", " + std::to_string(first) + ", " + std::to_string(length) + ")",
                  on);
        if (on.rc == SQLITE_DONE)
            return DB_E_DELETEDROW;
        if (on.rc != SQLITE_ROW)
            return EngineFailure(on.rc);
        const void* got = e.column_blob(on.statement->get(), 0);
        const int count = e.column_bytes(on.statement->get(), 0);
        if (!got && count > 0)
            return E_OUTOFMEMORY;
        piece->assign(static_cast<const char*>(got), got ? static_cast<std::size_t>(count) : 0);
    }
    if (!size)
        return S_OK;
    OnRow on;
    StepOnRow(row, m_valueSize[column], "length(" + bytes + ")", on);
    if (on.rc == SQLITE_DONE)
        return DB_E_DELETEDROW;
    if (on.rc != SQLITE_ROW)
        return EngineFailure(on.rc);
    const std::int64_t whole = e.column_int64(on.statement->get(), 0);
    *size = whole > 0 ? static_cast<std::uint64_t>(whole) : 0;
    return S_OK;
}


HRESULT RowLocator::UseWholeValue(const BatchRow& row, std::size_t column,
                                  const std::function<HRESULT(std::string_view)>& use)
{
    OnRow on;
    StepOnRow(row, m_wholeValue[column], m_values[column].term, on);
    if (on.rc == SQLITE_DONE)
        return DB_E_DELETEDROW;
    if (on.rc != SQLITE_ROW)
        return EngineFailure(on.rc);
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

HRESULT RowLocator::RealText(double value, std::string* text)
{
    // The engine's text of a number reads nothing of the file, but needs a statement on its connection.
    if (FAILED(FollowConnection()))
        return E_FAIL;
    if (!m_realText && !Prepare(m_realText, "SELECT CAST(?1 AS TEXT)"))
        return E_FAIL;
    const SqliteEngine& e = m_db->engine();
    ResetGuard reset(*m_realText);
    if (e.bind_double(m_realText->get(), 1, value) != SQLITE_OK)
        return E_FAIL;
    const int rc = m_realText->Step();
    if (rc != SQLITE_ROW)
        return EngineFailure(rc);
    const unsigned char* t = e.column_text(m_realText->get(), 0);
    if (!t)
        return E_OUTOFMEMORY;
    *text = Utf8Text(t, e.column_bytes(m_realText->get(), 0));
    return S_OK;
}
