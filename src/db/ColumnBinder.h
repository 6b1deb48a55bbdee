#pragma once

#include <cstring>

#include "platform/com/TaskMem.h"
#include "platform/oledb/OleDb.h"
#include "platform/oledb/OwnedResults.h"
#include "db/AccessorSet.h"

// Binds every column of an open rowset into one row buffer, whatever the columns are.
//
// Row buffer layout: per column a value slot at a 4-aligned value offset V, its 32-bit length word
// at L (V + slot size raised to a multiple of 4) and its 32-bit status word at L + 4; the next slot
// starts at L + 8. The slots of the inline columns come first, in column-table order, then those of
// the stream columns. A stream column (reported size above the blob threshold, or an object column)
// is bound as an ISequentialStream that is never fetched: its slot is one interface pointer wide,
// so its length word is at V + 8, its status at V + 12, and the slot takes 16 bytes.
//
// Accessor 0, the main accessor, is fetched with every row: it binds value, length and status of
// every inline column, and the status alone of every stream column, so a NULL in a long column shows
// as DBSTATUS_S_ISNULL while its value stays unfetched. Accessors 1 to s bind one stream column each
// and are never fetched.
class CColumnBinder : public CAccessorSet {
public:
    CColumnBinder() = default;
    ~CColumnBinder();
    CColumnBinder(const CColumnBinder&) = delete;
    CColumnBinder& operator=(const CColumnBinder&) = delete;

    // Reads the rowset's columns, lays out the row buffer and creates the accessors. E_OUTOFMEMORY
    // when memory runs out, else the result of the provider call that failed or of the last
    // CreateAccessor. What was acquired stays with the binder until ReleaseAccessors and FreeColumns.
    HRESULT Bind(IUnknown* rowset);
    // Frees the column table, the names, the value offsets and the row buffer; the binder is empty.
    void FreeColumns();

    // Translates a column ordinal into its index in the column table. False, with index untouched,
    // for an ordinal the table does not hold. With a bookmark column the index is the ordinal.
    // Inline: the grid asks it for every cell it draws.
    bool GetColumnIndex(DBORDINAL ordinal, DBORDINAL& index) const
    {
        if (m_columnInfo.count == 0 || !m_columnInfo.columns)
            return false;
        const DBORDINAL first = m_columnInfo.columns[0].iOrdinal;
        if (ordinal < first || ordinal - first >= m_columnInfo.count)
            return false;
        index = ordinal - first;
        return true;
    }

    // Number of entries of the column table.
    DBORDINAL GetColumnCount() const { return m_columnInfo.count; }
    // Entry index of the column table (below GetColumnCount()), owned by the binder. pwszName points
    // into the binder's name buffer (null for the bookmark). After Bind, ulColumnSize is the value
    // slot's size in bytes, and a stream column reads wType DBTYPE_IUNKNOWN, bPrecision its stream
    // number (from 1) and bScale 0.
    const DBCOLUMNINFO& GetColumn(DBORDINAL index) const { return m_columnInfo.columns[index]; }
    // Byte offset of column index's value slot in a row buffer.
    DBBYTEOFFSET GetValueOffset(DBORDINAL index) const { return m_rgValueOffsets[index]; }

    // The value slot, length word and status word of column index in row, which is the binder's row
    // buffer or a byte-for-byte copy of it.
    const BYTE* GetValue(const void* row, DBORDINAL index) const
    {
        return static_cast<const BYTE*>(row) + m_rgValueOffsets[index];
    }
    ULONG GetLength(const void* row, DBORDINAL index) const { return ReadWord(row, LengthOffset(index)); }
    DBSTATUS GetStatus(const void* row, DBORDINAL index) const { return ReadWord(row, GetStatusOffset(index)); }
    // Byte offset of column index's status word in a row buffer.
    DBBYTEOFFSET GetStatusOffset(DBORDINAL index) const { return LengthOffset(index) + 4; }

    // The row buffer the main accessor fills (owned by the binder; null before Bind) and its size in
    // bytes.
    const BYTE* GetRowBufferData() const { return m_pRowBuffer.get(); }
    DBLENGTH GetRowBufferSize() const { return m_cbRowBuffer; }
    // Reported sizes above this many (characters or bytes) make a column a stream column.
    DBLENGTH GetBlobThreshold() const { return m_cbBlobThreshold; }

private:
    DBBYTEOFFSET LengthOffset(DBORDINAL index) const
    {
        return (m_rgValueOffsets[index] + m_columnInfo.columns[index].ulColumnSize + 3) / 4 * 4;
    }
    static ULONG ReadWord(const void* row, DBBYTEOFFSET offset)
    {
        ULONG word;
        std::memcpy(&word, static_cast<const BYTE*>(row) + offset, sizeof word);
        return word;
    }
    bool IsStreamColumn(const DBCOLUMNINFO& column) const
    {
        return column.ulColumnSize > m_cbBlobThreshold || column.wType == DBTYPE_IUNKNOWN;
    }

    // Bind's steps. Layout holds the bindings of one call, freed however it ends.
    struct Layout;
    // Reads the rowset's column table; on failure the binder holds none.
    HRESULT ReadColumns(IUnknown* rowset);
    // Gives every column its slot (inline columns first, then the stream columns) and its bindings;
    // string sizes become bytes and stream columns read as described at GetColumn.
    HRESULT LayOut(Layout& layout);
    // The accessor entries (once per rowset) and the zero-filled row buffer of rowSize bytes.
    HRESULT AllocateRow(DBORDINAL streamCount, DBLENGTH rowSize);
    // The main accessor, then one per stream column.
    HRESULT CreateAccessors(IAccessor* accessor, const Layout& layout);

    DBLENGTH m_cbRowBuffer = 0;                  // bytes of m_pRowBuffer
    const DBLENGTH m_cbBlobThreshold = 1024;     // characters for strings, bytes for the others
    OwnedColumnInfo m_columnInfo;                // the provider's column table and its names
    TaskMemArray<DBBYTEOFFSET> m_rgValueOffsets; // per column the value offset
    TaskMemArray<BYTE> m_pRowBuffer;             // zero-filled at Bind
};
