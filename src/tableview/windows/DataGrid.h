#pragma once

#include <functional>

#include "platform/classlib/ListCtrl.h"
#include "tableview/GridReader.h"

class CTableCursor;

// The table page's list of rows: a report list in owner-data mode that holds no rows of its own.
// The list announces the rows it is about to draw (a cache hint) and then asks for each cell's text;
// both go to the grid reader, which reads missing rows through the page's cursor into its row cache
// and writes cells from the cached copies. Header clicks do nothing.
class CDataGrid : public CListCtrl {
public:
    CDataGrid();
    // Releases every cached row; the cursor is the page's.
    ~CDataGrid() override;

    // Reads rows through cursor from now on (not owned; the page destroys it after the grid's
    // window is gone). The cursor stands on row 0, as counting the rows leaves it.
    void AttachCursor(CTableCursor* cursor) { m_reader.AttachCursor(cursor); }
    // Moves the cursor to row and reads it into the binder's row buffer; false when it did not land.
    bool SeekRow(int row) { return m_reader.SeekRow(row); }

    // LVN_GETDISPINFOW: the text of one cell, from the cache only.
    LRESULT OnGetDispInfo(NMLVDISPINFOW& info) { return m_reader.OnGetDispInfo(info); }
    // LVN_ODCACHEHINT: reads the hinted rows the cache lacks.
    LRESULT OnCacheHint(const NMLVCACHEHINT& hint) { return m_reader.OnCacheHint(hint); }
    // LVN_GETINFOTIPW: the pointer rests on a cell. When its text is not the whole stored value (cut,
    // a long column's "(blob)", a rounded real, a time without its fraction), the tip is the stored
    // value, itself cut after a few hundred characters; otherwise there is none. Runs only on a
    // hover, never while the grid paints or scrolls.
    LRESULT OnGetInfoTip(NMLVGETINFOTIPW& tip);

    // Lets filter see each key before the list acts on it; when it returns true, the list does not.
    void SetKeyFilter(std::function<bool(WPARAM key)> filter) { m_keyFilter = std::move(filter); }

    // The reading half: cache, cursor and position; owned by the grid.
    CGridReader& GetReader() { return m_reader; }
    const CGridReader& GetReader() const { return m_reader; }

protected:
    BOOL OnReflectedNotify(NMHDR* header, LRESULT* result) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    CGridReader m_reader;
    std::function<bool(WPARAM key)> m_keyFilter;
};
