// RowLocator: a row of the batch found again in the file, by its key or, when that is too long to keep,
// by its place.

#include "provider/RowLocator.h"

#include "provider/RowLocatorShared.h"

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
