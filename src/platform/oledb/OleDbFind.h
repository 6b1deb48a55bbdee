#pragma once

#include "platform/oledb/OleDb.h"
#include "platform/oledb/OleDbResults.h"

// The provider's own search, in the shape of OLE DB's interfaces: a session offers IFindRows, which
// starts a search for a text in the rows of one table; the search runs in the engine, one bounded
// step per call of IFindStep::Step, so that the caller can show how far it got, stop between steps,
// and never waits for the table's size in one call. The text is data: it reaches the engine only as
// a bound value.

// Search from the start row towards the first row instead of towards the last.
constexpr DWORD FINDROWS_BACKWARD = 0x1;
// Steps of about a fiftieth of a second instead of a tenth: for a search stepped between a window's
// messages on its own thread, which must not hold up a frame for long.
constexpr DWORD FINDROWS_SHORTSTEPS = 0x2;

// A step did its share of the work without finding the text; the search goes on at the next step.
constexpr HRESULT DB_S_STOPLIMITREACHED = 0x00040ED6;

class IFindStep : public IUnknown {
public:
    // Examines the next rows of the search, as many as one step's share of work allows. S_OK: *piRow
    // is the row (position from 0, as the table rowset's bookmarks count from 1) that holds the text,
    // the first in the search's direction. DB_S_STOPLIMITREACHED: no row examined held it; *piRow is
    // the next row to examine, to show how far the search got. DB_S_ENDOFROWSET: no row holds it up to
    // the table's end (its start when searching backward); *piRow is where the search ended. Negative
    // when the engine failed (a damaged table); the search then ends. Once it has ended, every later
    // step gives the same result again.
    virtual HRESULT Step(DBCOUNTITEM* piRow) = 0;

protected:
    ~IFindStep() = default;
};

class IFindRows : public IUnknown {
public:
    // Starts a search in the rows of table pTableID (DBKIND_NAME) for pwszText (UTF-16, not empty),
    // which a value holds when its text contains it, ASCII letters compared without regard to case.
    // iOrdinal: the column, as the table rowset's ordinal (from 1), or 0 for every column; long binary
    // columns are never searched. iFrom: the row examined first (position from 0); dwFlags:
    // FINDROWS_BACKWARD, FINDROWS_SHORTSTEPS, both or 0. *ppFind receives an owned reference to the search, which runs only
    // when stepped. DB_E_NOTABLE for no such table, DB_E_BADORDINAL for no such column, E_INVALIDARG
    // for an empty text or a null argument.
    virtual HRESULT StartFind(DBID* pTableID, const OLECHAR* pwszText, DBORDINAL iOrdinal, DWORD dwFlags,
                              DBCOUNTITEM iFrom, IFindStep** ppFind) = 0;

protected:
    ~IFindRows() = default;
};

extern const IID IID_IFindRows;
extern const IID IID_IFindStep;
