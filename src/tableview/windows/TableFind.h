#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/classlib/Wnd.h"
#include "platform/oledb/OleDb.h"
#include "db/RowFinder.h"

class CBackgroundFind;
class CDC;
class CFont;
class CTablePage;

// The table page's Find: asks for a text and where to look (CFindDlg), searches the table's rows in
// the engine from the current row on (beside the window's thread when the file can be opened a second
// time, else a step at a time between the window's messages), and makes the row found the current
// one. While it searches, a line at the bottom of the page says how far it got, with a Cancel button;
// at the table's end it says "Not found".
class CTableFind {
public:
    // The height of the search line, in pixels.
    static constexpr int kLineHeight = 22;

    explicit CTableFind(CTablePage& page);
    // Stops a search under way without waiting for its step to end.
    ~CTableFind();
    CTableFind(const CTableFind&) = delete;
    CTableFind& operator=(const CTableFind&) = delete;

    // What is searched: the session the page reads (its address, read at each use; not owned), the
    // file for a connection of the search's own (empty when the file cannot be opened again) and
    // the table.
    void SetTable(IOpenRowset** session, const std::u16string& fileName, const std::u16string& tableName);

    // Asks for the text and the column, then searches forward from the current row.
    void Find();
    // Searches again for the last text, from the row after the current one (backward: before it);
    // asks for a text first when there was none.
    void FindAgain(bool backward);
    // Starts a search for text in column ordinal (0: every column) from row from (from 0); stops the
    // one under way first.
    void Start(const std::u16string& text, DBORDINAL ordinal, bool backward, long long from);
    // Stops the search under way and hides the line.
    void Cancel();

    bool IsRunning() const { return m_state == State::Running; }
    bool HasText() const { return !m_strText.empty(); }
    // The search line's height now: kLineHeight while it shows, else 0.
    int GetLineHeight() const { return m_state == State::Hidden ? 0 : kLineHeight; }
    // What the search line says; empty while it is hidden.
    std::u16string GetLineText() const;
    // Places the Cancel button in the line of a client area cx by cy pixels.
    void LayOut(int cx, int cy);
    // Draws the line at the bottom of client in font.
    void Draw(CDC* dc, const RECT& client, CFont* font);
    // The current row moved: a "Not found" line goes.
    void OnRowChanged();

private:
    enum class State { Hidden, Running, NotFound, Failed };

    // A step's result arrived for search serial.
    void OnStep(std::uint64_t serial, HRESULT result, DBCOUNTITEM row);
    // Runs one step here, on the window's thread, and posts the next.
    void StepHere(std::uint64_t serial);
    // Posts a step of search serial to the window's thread.
    void PostStepHere(std::uint64_t serial);
    void Show(State state);
    void InvalidateLine();
    RECT LineRect() const;

    CTablePage& m_page;
    IOpenRowset** m_session = nullptr; // not owned
    std::u16string m_strFileName;      // for the search's own connection; empty: none
    std::u16string m_strTableName;

    std::u16string m_strText; // the last search's text
    DBORDINAL m_nOrdinal = 0; // and its column
    bool m_bBackward = false;
    State m_state = State::Hidden;
    DBCOUNTITEM m_nReached = 0;                 // the row the search got to
    std::uint64_t m_serial = 0;                 // the search under way; posted results of older ones are dropped
    std::unique_ptr<CBackgroundFind> m_pSearch; // the search beside the window's thread, or null
    CRowFinder m_here;                                       // the search on the window's thread, when no other
    std::shared_ptr<CTableFind*> m_pAlive;                   // this, for posted results; reset first
    CWnd m_cancel;                                           // the line's Cancel button, made with the first search
};
