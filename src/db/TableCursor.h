#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/oledb/OleDb.h"
#include "db/ColumnBinder.h"
#include "db/RowWalker.h"
#include "db/StoredValueReader.h"

class CPropSetBuilder;
struct CValueShape;
struct CWholeValue;

// The rows of one table, reached by number: the table's rowset opened with fixed rowset properties,
// its columns bound into one row buffer, and a walker that stands on at most one row. Only forward
// fetches with a skip and restarts are used.
class CTableCursor {
public:
    CTableCursor() : m_walker(m_binder) {}
    // Closes.
    ~CTableCursor();
    CTableCursor(const CTableCursor&) = delete;
    CTableCursor& operator=(const CTableCursor&) = delete;

    // Opens the table's rowset on the session read from *session now, and binds its columns.
    // indexId and propertySet may be null (no index, no properties). The provider's or the binder's
    // result when negative, else S_OK. A cursor already open is closed first.
    HRESULT Open(IOpenRowset** session, DBID* tableId, DBID* indexId, DBPROPSET* propertySet);
    // Counts the rows by walking their handles (no data is read), then moves to row 0: the result of
    // that MoveFirst, DB_S_ENDOFROWSET for an empty table. A walk that fails on the way (a damaged
    // table, a call over its budget) returns that failure and makes no move: count then holds the
    // rows counted before it, which the caller may show, but not as the whole table. count is 0 when
    // the restart failed.
    HRESULT CountRows(DBCOUNTITEM& count);
    // The walker's moves; each successful one leaves the fetched row's values in the row buffer.
    HRESULT MoveFirst() { return m_walker.MoveFirst(); }
    HRESULT MoveNext(DBROWOFFSET skip) { return m_walker.MoveNext(skip); }
    // Reaches row target from row current, the row last fetched: no call when they are equal, one
    // skip forward when target is later, a restart and a skip when it is earlier. S_OK when no call
    // was needed, else the result of the last move.
    HRESULT MoveToRow(DBCOUNTITEM current, DBCOUNTITEM target);
    // Releases the accessors, the columns and the row buffer, the current row and the rowset.
    void Close();

    // The value that column index (an entry of the binder's column table) stores in the row the
    // cursor holds, in its own storage class, for a value the column's type could not hold: see
    // CStoredValueReader::Read. The caller clears value. E_UNEXPECTED when no row is held.
    HRESULT GetStoredValue(DBORDINAL index, VARIANT& value, DBSTATUS& status);
    // The whole value that column index stores in the row the cursor holds: see ReadWholeValue.
    // E_UNEXPECTED when no row is held, E_INVALIDARG for an index past the columns.
    HRESULT GetWholeValue(DBORDINAL index, bool needClass, CWholeValue& value);
    // The shape of the value that column index stores in the row the cursor holds, and a piece of it:
    // see ReadValueShape and ReadValuePiece. E_UNEXPECTED when no row is held, E_INVALIDARG for an
    // index past the columns.
    HRESULT GetValueShape(DBORDINAL index, CValueShape& shape);
    HRESULT GetValuePiece(DBORDINAL index, const CValueShape& shape, std::uint64_t offset, std::size_t length,
                          std::string& piece);

    // The version of the file's data the row fetched last was read from (DBPROP_PROVIDER_DATAVERSION):
    // rows of one version are of one state of the file. False when the rowset does not say.
    bool GetDataVersion(ULONGLONG& version) const;

    bool IsOpen() const { return m_walker.GetRowset() != nullptr; }
    // The column table, offsets and row buffer of the open table.
    const CColumnBinder& GetBinder() const { return m_binder; }

private:
    CColumnBinder m_binder;
    CRowWalker m_walker; // on m_binder
    CStoredValueReader m_stored;
    mutable ComPtr<IRowsetInfo> m_info; // the rowset's, asked for on the first GetDataVersion
};

// Adds the rowset properties the table page asks for to set (a DBPROPSET_ROWSET builder): bookmarks,
// own update-delete, own insert, other update-delete, other insert, fetch backwards, quick restart;
// each VT_BOOL VARIANT_TRUE and required.
void AddTableRowsetProperties(CPropSetBuilder& set);

// Opens a table's rowset for the table page: the rowset properties above, a table id naming
// tableName, no index. The result of Open (or E_OUTOFMEMORY).
HRESULT OpenTableRowsetForPage(IOpenRowset** session, const OLECHAR* tableName, CTableCursor& cursor);

// Opens a table for the table page: the rowset properties above, a table id naming tableName, no
// index, then CountRows when the open returned exactly S_OK. session: the address of the
// connection's session member. count: the rows counted (0 when not counted; those before the
// failure when the count failed). openResult, when given, receives the result of Open, so the caller
// can tell an open that failed from a count that did. Returns the result of CountRows, or of Open
// when the count was not made.
HRESULT OpenTableForPage(IOpenRowset** session, const OLECHAR* tableName, CTableCursor& cursor, DBCOUNTITEM& count,
                         HRESULT* openResult = nullptr);
