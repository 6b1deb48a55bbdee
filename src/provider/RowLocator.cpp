#include "provider/RowLocator.h"

#include <algorithm>
#include <string_view>

#include "platform/kernel/WideString.h"
#include "provider/ColumnTypes.h"
#include "provider/ObjectName.h"
#include "provider/RowLocatorShared.h"
#include "provider/TableShape.h"

namespace {

std::string TextOrEmpty(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::string Utf8Text(const unsigned char* text, int bytes)
{
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)) : std::string();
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

} // namespace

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
        if (PrepareKeyedStatements())
            return S_OK;
        DropKey();
    }
    // Without a key nothing can be read later: every value comes whole with its row.
    for (ValueColumn& value : m_values)
        value.deferredByType = false;
    if (!Prepare(m_place, "SELECT * " + m_scanFrom + " LIMIT -1 OFFSET ?1"))
        return E_FAIL;
    m_keepPlace = KeepsPlace();
    return S_OK;
}

bool RowLocator::PrepareKeyedStatements()
{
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
    const std::string atOrAfter = KeyFrom(true);
    m_whereAtOrAfter = atOrAfter;
    m_whereAfter = KeyFrom(false);
    m_orderBy = orderBy;
    const std::string keyHead = "SELECT " + Join(keyTerms, ", ") + " " + m_from;
    std::vector<std::string> kinds, equal;
    for (const ValueColumn& value : m_values)
        kinds.push_back("typeof(" + value.term + ")");
    for (std::size_t i = 0; i < m_key.size(); ++i)
        equal.push_back(m_key[i].term + " = ?" + std::to_string(i + 1));

    const bool ready = Prepare(m_batchFromStart, head + orderBy + " LIMIT ?1 OFFSET ?2") &&
        Prepare(m_keyFromStart, keyHead + orderBy + " LIMIT ?1 OFFSET ?2") &&
        Prepare(m_keyFromKey, keyHead + " WHERE " + atOrAfter + orderBy + " LIMIT ?1 OFFSET ?2") &&
        Prepare(m_keyAfterKey, keyHead + " WHERE " + m_whereAfter + orderBy + " LIMIT ?1 OFFSET ?2") &&
        Prepare(m_kinds,
                "SELECT " + (m_kindsOf = Join(kinds, ", ")) + " " + m_from + " WHERE " + Join(equal, " AND ")) &&
        Prepare(m_batchFromKey, head + " WHERE " + atOrAfter + orderBy + " LIMIT ?1 OFFSET ?2") &&
        Prepare(m_batchAfterKey, head + " WHERE " + m_whereAfter + orderBy + " LIMIT ?1 OFFSET ?2") &&
        Prepare(m_keyScan, "SELECT " + Join(keyTerms, ", ") + " " + m_from + orderBy) &&
        Prepare(m_keyScanFromKey, "SELECT " + Join(keyTerms, ", ") + " " + m_from + " WHERE " + atOrAfter + orderBy) &&
        (m_keyKind != KeyKind::Rowid ||
         (Prepare(m_minRowid, "SELECT min(" + m_key[0].term + ") " + m_from) &&
          Prepare(m_maxRowid, "SELECT max(" + m_key[0].term + ") " + m_from)));
    // Preparing made a stand-in for each collation of the key that the engine lacks; seeking by
    // such a key would compare by a guess.
    const bool comparable = std::none_of(m_key.begin(), m_key.end(), [&](const KeyTerm& key) {
        return !key.collation.empty() && IsStandIn(m_db->standIns(), key.collation);
    });
    return ready && comparable;
}

// Rows at or after the key bound to ?3, ?4, ... in key order, as the key's own comparison (its
// directions and collations) orders them; the first term lets the engine seek.
std::string RowLocator::KeyFrom(bool inclusive) const
{
    const std::size_t n = m_key.size();
    auto parameter = [](std::size_t i) { return "?" + std::to_string(i + 3); };
    const KeyTerm& last = m_key[n - 1];
    std::string from =
        last.term + (last.descending ? (inclusive ? " <= " : " < ") : (inclusive ? " >= " : " > ")) + parameter(n - 1);
    for (std::size_t i = n - 1; i-- > 0;) {
        const std::string beyond = m_key[i].descending ? " < " : " > ";
        from = "(" + m_key[i].term + beyond + parameter(i) + " OR (" + m_key[i].term + " = " + parameter(i) + " AND " +
            from + "))";
    }
    if (n > 1)
        from = m_key[0].term + (m_key[0].descending ? " <= " : " >= ") + parameter(0) + " AND " + from;
    return from;
}

void RowLocator::DropKey()
{
    // A key the engine cannot order by: read the rows as they are stored, which compares nothing.
    m_keyKind = KeyKind::None;
    m_key.clear();
    m_aliasValue = kNoColumn;
    for (std::unique_ptr<Statement>* keyed :
         {&m_batchFromKey, &m_batchAfterKey, &m_keyScan, &m_keyScanFromKey, &m_minRowid, &m_maxRowid, &m_keyFromStart,
          &m_keyFromKey, &m_keyAfterKey, &m_kinds})
        keyed->reset();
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

HRESULT RowLocator::FetchBatch(std::uint64_t position)
{
    if (m_keyKind == KeyKind::None)
        return FetchKeylessBatch(position);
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
    ConsiderBatch(position, &best);
    ConsiderKeys(position, &best);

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
        ConsiderKeys(position, &best);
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

HRESULT RowLocator::FetchKeylessBatch(std::uint64_t position)
{
    const bool inOrder = m_lastGiven != kNoPosition && position == m_lastGiven + 1;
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

void RowLocator::Consider(const Anchor& candidate, std::uint64_t position, Anchor* best)
{
    if (candidate.position <= position && candidate.position >= best->position)
        *best = candidate;
}

void RowLocator::ConsiderBatch(std::uint64_t position, Anchor* best) const
{
    if (m_batchCount == 0 || m_batchStart > position)
        return;
    const std::uint64_t i = std::min<std::uint64_t>(position - m_batchStart, m_batchCount - 1);
    const BatchRow& row = m_batch[static_cast<std::size_t>(i)];
    // A row found by its place offers the place it was found from.
    if (row.byPlace)
        Consider({m_batchStart + i - row.offset, row.anchored ? &row.anchorKey : nullptr, row.anchorAfter}, position,
                 best);
    else
        Consider({m_batchStart + i, &row.key}, position, best);
}

void RowLocator::ConsiderKeys(std::uint64_t position, Anchor* best) const
{
    Anchor remembered;
    if (KeysReach(position) && m_keys.Nearest(position, &remembered.position, &remembered.key))
        Consider(remembered, position, best);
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
