/*
 * Serves a rowset from rows handed over complete at creation. CreateMemoryRowset checks the row
 * widths, turns the column descriptions and values into the forms RowsetCore works with, and moves
 * them into a MemoryRowset. From then on CountRows and LoadRow answer from that vector alone,
 * without a database.
 */
#include "provider/MemoryRowset.h"

#include <new>
#include <utility>

#include "provider/RowsetCore.h"
#include "provider/ValueConversion.h"

namespace {

// Rows the provider has already read, such as those of a schema rowset; nothing is left to look up.
class MemoryRowset final : public RowsetCore {
public:
    MemoryRowset(std::vector<RowsetColumn> columns, std::vector<RowData> rows)
        : RowsetCore(std::move(columns), false), m_rows(std::move(rows))
    {
    }

protected:
    HRESULT CountRows(std::uint64_t* count) override
    {
        *count = m_rows.size();
        return S_OK;
    }

    HRESULT LoadRow(std::uint64_t position, const RowData** row) override
    {
        // Valid positions run from 0 to size - 1; an empty rowset refuses even position 0.
        if (position >= m_rows.size())
            return DB_E_DELETEDROW;
        *row = &m_rows[static_cast<std::size_t>(position)];
        return S_OK;
    }

private:
    // LoadRow hands out pointers into this vector, so it must not grow or shrink after
    // construction.
    std::vector<RowData> m_rows;
};

RowsetColumn DescribeColumn(MemoryColumn&& column)
{
    RowsetColumn described;
    described.name = std::move(column.name);
    described.type.type = column.type;
    described.type.size = column.size;
    // Text and byte columns vary in length; the flag set below must agree with this.
    described.type.fixedLength = column.type != DBTYPE_WSTR && column.type != DBTYPE_BYTES;
    described.flags = DBCOLUMNFLAGS_ISNULLABLE | DBCOLUMNFLAGS_MAYBENULL;
    if (described.type.fixedLength)
        described.flags |= DBCOLUMNFLAGS_ISFIXEDLENGTH;
    return described;
}

} // namespace

HRESULT CreateMemoryRowset(std::vector<MemoryColumn> columns, std::vector<std::vector<SqlValue>> rows, REFIID riid,
                           IUnknown** ppRowset)
{
    if (!ppRowset)
        return E_INVALIDARG;
    *ppRowset = nullptr;
    // Checked before anything is moved: a row of two values under three columns fails the whole
    // call, and *ppRowset stays null.
    for (const auto& row : rows)
        if (row.size() != columns.size())
            return E_INVALIDARG;
    MemoryRowset* rowset = nullptr;
    // Running out of memory becomes an HRESULT here, since callers of a COM-style function expect
    // no exception.
    try {
        std::vector<RowsetColumn> described;
        described.reserve(columns.size());
        for (MemoryColumn& column : columns)
            described.push_back(DescribeColumn(std::move(column)));
        std::vector<RowData> data(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            data[i].values = std::move(rows[i]);
        rowset = new MemoryRowset(std::move(described), std::move(data));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return HandOut(rowset, riid, reinterpret_cast<void**>(ppRowset));
}
