#pragma once

#include "platform/com/ComPtr.h"
#include "platform/oledb/OleDb.h"

class CAccessorSet;

// An open rowset and the one row it currently holds. Every move releases the held row before it
// fetches another, so at most one row handle is held at any time. Fetched data goes into the
// accessor set's row buffer through its auto-fetch accessors.
class CRowWalker {
public:
    // accessors: not owned; it must outlive the walker.
    explicit CRowWalker(CAccessorSet& accessors) : m_accessors(accessors) {}
    // Closes.
    ~CRowWalker();
    CRowWalker(const CRowWalker&) = delete;
    CRowWalker& operator=(const CRowWalker&) = delete;

    // Restarts the rowset and fetches its first row. DB_S_ENDOFROWSET on an empty rowset.
    HRESULT MoveFirst();
    // Skips skip rows forward from the next fetch position and fetches the row after them. Exactly
    // S_OK when a row was fetched; DB_S_ENDOFROWSET at the end, or an error; then no row is held
    // and the buffer keeps the last row fetched.
    HRESULT MoveNext(DBROWOFFSET skip);
    // Gets the current row's data for every auto-fetch accessor, in array order, stopping at the
    // first failure. The result of the last GetData made (S_OK when none was made).
    HRESULT FetchData();
    // Releases the current row, if one is held.
    void ReleaseRow();
    // Releases the current row and the rowset.
    void Close();

    // Releases the current row and restarts the rowset; the next fetch is its first row.
    HRESULT Restart();
    // Releases the current row, skips skip rows and takes the handle of the row after them as the
    // current row without fetching its data. Exactly S_OK when a row handle is held afterwards.
    HRESULT NextHandle(DBROWOFFSET skip);

    // The open rowset (owned by the walker), or null while closed.
    IRowset* GetRowset() const { return m_rowset.Get(); }
    // Takes over an owned reference to a freshly opened rowset (or null); the walker releases it on
    // Close. A rowset held before is closed first.
    void Attach(IRowset* rowset)
    {
        Close();
        m_rowset = ComPtr<IRowset>(rowset);
    }
    // The handle of the row held, or 0.
    HROW GetCurrentRow() const { return m_hRow; }

private:
    ComPtr<IRowset> m_rowset;  // null while closed
    CAccessorSet& m_accessors; // not owned
    HROW m_hRow = 0;           // the row held; 0 while none
};
