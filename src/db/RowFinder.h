#pragma once

#include <string>

#include "platform/com/ComPtr.h"
#include "platform/oledb/OleDb.h"
#include "platform/oledb/OleDbFind.h"

// One search for a text in a table's rows, run by the provider (IFindRows) a bounded step at a time.
// The finder and its session's connection are used by one thread at a time.
class CRowFinder {
public:
    // Starts the search in tableName on the session read from *session: text in column ordinal (the
    // rowset's ordinal, from 1; 0 for every column), from row from (from 0) onwards, or backwards;
    // shortSteps: in steps short enough to run between a window's messages. The provider's result:
    // negative when it has no search, the table or column is not there, or the text is empty.
    HRESULT Start(IOpenRowset** session, const std::u16string& tableName, const std::u16string& text, DBORDINAL ordinal,
                  bool backward, DBCOUNTITEM from, bool shortSteps = false);
    // One step (IFindStep::Step): S_OK with *row the row found, DB_S_STOPLIMITREACHED with *row the
    // next row to examine, DB_S_ENDOFROWSET at the table's end, negative on failure. E_UNEXPECTED
    // before a search started.
    HRESULT Step(DBCOUNTITEM* row);
    // Lets the search go; nothing to do when none started.
    void Close() { m_step.Reset(); }

private:
    ComPtr<IFindStep> m_step;
};
