#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/Font.h"
#include "platform/classlib/LogFont.h"
#include "db/TableCursor.h"
#include "presentation/PpcDialog.h"
#include "tableview/windows/DataGrid.h"
#include "tableview/windows/TableFind.h"

class CBackgroundCount;
class CCmdUI;
class CDbConnection;
class CPageReader;
class IOpenRowset;
struct CWholeValue;

// The modal page that shows the rows of one table in the data grid, below the caption strip, one
// 80-pixel list column per table column, in the table font. Its menu bar has View, Font.
//
// Given the connection of a file opened without a password, the page reads on connections and
// threads of its own: its rows through a page reader (the window waits for rows at most the reader's
// window wait, then draws what it has and the rest as being read), its count through a background
// count that nothing waits for. Otherwise it reads through its own cursor on the window's thread.
class CTablePage : public CPpcDialog {
public:
    // Makes every page opened from now on wait up to wait for a count made beside it before it shows
    // its first rows (0: no wait, as pages do): for a test whose count must be in before the page
    // shows, however slow the machine.
    static void SetCountWaitForTesting(std::chrono::milliseconds wait);

    // session: the address of the connection's session member, read when the table is opened; not
    // owned. tableName: the table to show. parent: the owner, or null. database: the connection the
    // session belongs to, or null; not owned, read only while the table is opened. With it, the
    // rows are counted on a second connection of the page's own, beside the window's thread.
    CTablePage(IOpenRowset** session, const std::u16string& tableName, CWnd* parent = nullptr,
               const CDbConnection* database = nullptr);
    // Waits for a count under way, then closes the rowset after the grid's window is gone; the
    // cached rows go with the grid.
    ~CTablePage() override;

    BOOL OnInitDialog() override;
    // Opens the table, counts it, then sizes the list and the cache and attaches what reads the rows.
    // Counted beside the window's thread, the page takes the count when it is in (within the wait a
    // test set); otherwise the list shows the first rows read until the count arrives
    // (OnCountEnded). A count that fails leaves the rows counted before the failure in the list and
    // the caption saying the table was not read whole. The count's result, or the open's when the
    // open did not succeed or the count is not in yet; the grid has nothing attached exactly when the
    // open did not succeed (or is still under way on the page reader: IsOpening).
    HRESULT OpenTable();
    // Whether the page reader is still opening the table: the page shows it when it is in.
    bool IsOpening() const { return m_bOpening; }
    // The page reader has news (posted from its thread): the open is in, or rows are, which the grid
    // then draws.
    void OnReaderNews();
    // The count made beside the window's thread is in (or about to be: this waits for its end): the
    // list and the cache take it, as if the table had been counted before it was shown. Nothing
    // when there is no such count or it was taken already.
    void OnCountEnded();
    // Whether the count is in and the list holds what it found: every row, or the rows before a
    // failure when IsReadWhole is false.
    bool IsCounted() const { return m_bCounted; }
    // False once a count failed: the list then holds only the rows before the failure, and the
    // caption says so.
    bool IsReadWhole() const { return !m_bNotReadWhole; }
    // False once a row could not be read (it is drawn empty), which the caption then says.
    bool AreRowsRead() const { return !m_bRowsNotRead; }
    // Lets the user choose the table font; on OK it is applied and stored under "TableFont".
    void OnViewFont();
    // Asks for a row number and goes to that row (GoToRowNumber).
    void OnViewGoToRow();
    // Asks for a text and where to look, then finds the next row that holds it from the current row
    // on (CTableFind).
    void OnViewFind();
    // Finds the last text again after the current row, or before it.
    void OnViewFindNext();
    void OnViewFindPrevious();
    // The search line's Cancel button: the search stops.
    void OnFindCancel();
    // The grid and the search line take their places again, the line shown or gone.
    void LayOutFindLine();
    CTableFind& GetFind() { return m_find; }
    // Shows the current cell's whole stored value in the cell viewer, over the page; the row it was
    // left on becomes the current one.
    void OnViewCell();
    // Copies the current cell's whole stored value (CopyTextOf) to the clipboard; through the page
    // reader, once it has read the value.
    void OnEditCopy();
    // Copies the current row's stored values, tab-separated as the sqlite3 shell's tabs mode writes
    // them (CopyRowTextOf), to the clipboard; through the page reader, once it has read them.
    void OnEditCopyRow();
    // Makes the row of number (from 1) the current one and scrolls it into view: 0 goes to the
    // first row, a number past the end to the last. Before the count is in, a row past the rows
    // read so far is gone to when the count arrives. Nothing in a table without rows.
    void GoToRowNumber(long long number);
    // Where the current row is, as the caption strip says it at most length: "Row 12 of 1,000",
    // "Row 12 of ..." while the rows are counted, "No rows"; empty when the table did not open.
    std::u16string GetPositionText() const;

    // The caption strip's text; the caller sets it to the table's name.
    void SetCaption(const std::u16string& caption) { m_strCaption = caption; }
    CDataGrid& GetGrid() { return m_grid; }
    const LOGFONTW& GetLogFont() const { return m_logFont; }

protected:
    void ExchangeData(CDataExchange* exchange) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    void OnSize(UINT type, int cx, int cy);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The position, at the right of the caption strip.
    void DrawExtras(CDC* dc) override;
    void OnUpdateViewGoToRow(CCmdUI* cmdUI);
    // Find, Find Next and Find Previous: enabled while there are rows to search.
    void OnUpdateViewFind(CCmdUI* cmdUI);
    // Escape stops a search under way; otherwise it closes the page.
    void OnCancel() override;
    // View Cell, Copy and Copy Row: enabled while there is a current row.
    void OnUpdateEditCopy(CCmdUI* cmdUI);

private:
    // Fills m_logFont from the "TableFont" section and makes m_font from it.
    void LoadTableFont();
    // Sends m_font to the grid and to its heading row.
    void ApplyFont();
    // Opens and counts the table here, on the window's thread, through the page's own cursor.
    HRESULT OpenAndCountTable();
    // Opens the table here through the page's own cursor and counts it beside on fileName.
    HRESULT OpenHereCountBeside(const std::u16string& fileName);
    // A call for another thread to make: it has handler run on the window's thread, if the page is
    // still there then.
    std::function<void()> Messenger(void (CTablePage::*handler)()) const;
    // Starts the page reader on fileName; false when no thread could be started.
    bool StartReader(const std::u16string& fileName);
    // The page reader's open is in: reads through it, starts the count and shows the first rows,
    // waiting for them until deadline at most. When it could not open the table, the page shows a
    // table that did not open.
    HRESULT TakeOpenedReader(std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());
    // The page reader found the file changed: its rows are read again and the table counted again.
    void OnFileChanged();
    // Inserts one list column per column of the rows read, once they are known.
    void InsertColumns();
    // Reads the values of columns of row (the current one) and hands them to done, on the window's
    // thread; through the page reader once it has read them, else here. Nothing when one cannot
    // be read.
    void ReadWholeValues(int row, std::vector<int> columns, bool needClass,
                         std::function<void(std::vector<CWholeValue>&)> done);
    // A key the grid is about to act on: before the count is in, a move past the rows known so far
    // (End, Page Down, Down) is held and made once the count arrives. True when the page took it.
    bool OnGridKey(WPARAM key);
    // Starts counting on a second connection on fileName; false when no count could be started.
    bool StartCount(const std::u16string& fileName);
    // Takes the count made beside the window's thread, waiting for its end; when the second
    // connection could not open the table, counts here instead. The count's result.
    HRESULT TakeCount();
    // Counts the open table here through the page's own cursor and takes the count.
    HRESULT CountHere();
    // Whether the list is scrolled away from its first row to show its last.
    bool ScrolledToEnd() const;
    // Gives the cache and the list rowCount rows (negative counts as 0).
    void TakeRowCount(DBCOUNTITEM rowCount);
    // After a failed count: notes that the list holds only part of the table, in the caption strip
    // and the window's title. Once.
    void MarkNotReadWhole();
    // After a row that could not be read: notes it in the caption strip and the title. Once.
    void MarkRowsNotRead();
    // Appends note to the caption strip and the window's title.
    void AddCaptionNote(const char16_t* note);
    // A double tap on a cell of the grid opens it in the viewer.
    void OnGridDoubleTap(const NMITEMACTIVATE& tap);
    // Makes row (from 0) the current one and brings it into view.
    void ShowRow(int row);
    // The position's texts, longest first, for the room the strip leaves.
    std::vector<std::u16string> PositionTexts() const;
    // Has the caption strip drawn again, with the position as it is now.
    void InvalidateCaption();

    CDataGrid m_grid;
    IOpenRowset** m_session;          // not owned
    CTableCursor m_cursor;            // owned; closed before the grid releases its cached rows, or once a count
                                      // made beside brings its own cursor
    const CDbConnection* m_pDatabase; // not owned; see the constructor
    std::unique_ptr<CPageReader> m_pReader;     // reads the rows beside the window's thread, or null
    std::unique_ptr<CBackgroundCount> m_pCount; // the count beside the window's thread, or null
    std::shared_ptr<CTablePage*> m_pAlive;      // this page, for the messages of the threads; reset first
    std::u16string m_strFileName;               // the file the threads read, when they do
    bool m_bOpening = false;                    // the page reader is still opening the table
    bool m_bCounted = false;                    // the list holds the table's count
    bool m_bNotReadWhole = false;               // a count failed; the caption carries its note
    bool m_bRowsNotRead = false;                // a row could not be read; the caption carries its note
    long long m_nPendingRowNumber = 0;          // a row number to go to once the count is in; 0: none
    CFont m_positionFont;                       // the position's font: the caption's, not bold
    std::u16string m_strTableName;
    LOGFONTW m_logFont{};
    CFont m_font;
    CTableFind m_find{*this}; // last, so a search under way stops before the rest goes
};

// Shows the rows of tableName of connection's open database in a table page captioned with the
// name, modally, and destroys it when it is closed. The page counts beside the window's thread.
void RunTablePage(CDbConnection& connection, const std::u16string& tableName);
