#pragma once

#include <string>

#include "platform/classlib/Font.h"
#include "platform/classlib/LogFont.h"
#include "db/TableCursor.h"
#include "presentation/PpcDialog.h"
#include "tableview/DataGrid.h"

class IOpenRowset;

// The modal page that shows the rows of one table in the data grid, below the caption strip, one
// 80-pixel list column per table column, in the table font. Its menu bar has View, Font.
class CTablePage : public CPpcDialog {
public:
    // session: the address of the connection's session member, read when the table is opened; not
    // owned. tableName: the table to show. parent: the owner, or null.
    CTablePage(IOpenRowset** session, const std::u16string& tableName, CWnd* parent = nullptr);
    // Closes the rowset after the grid's window is gone; the cached rows go with the grid.
    ~CTablePage() override;

    BOOL OnInitDialog() override;
    // Opens and counts the table, then sizes the list and the cache and attaches the cursor. The
    // count's result, or the open's when the open did not succeed.
    HRESULT OpenTable();
    // Lets the user choose the table font; on OK it is applied and stored under "TableFont".
    void OnViewFont();

    // The caption strip's text; the caller sets it to the table's name.
    void SetCaption(const std::u16string& caption) { m_strCaption = caption; }
    CDataGrid& GetGrid() { return m_grid; }
    const LOGFONTW& GetLogFont() const { return m_logFont; }

protected:
    void ExchangeData(CDataExchange* exchange) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    void OnSize(UINT type, int cx, int cy);

private:
    // Fills m_logFont from the "TableFont" section and makes m_font from it.
    void LoadTableFont();
    // Sends m_font to the grid and to its heading row.
    void ApplyFont();

    CDataGrid m_grid;
    IOpenRowset** m_session; // not owned
    CTableCursor m_cursor;   // owned; closed before the grid releases its cached rows
    std::u16string m_strTableName;
    LOGFONTW m_logFont{};
    CFont m_font;
};

// Shows the rows of tableName in a table page captioned with the name, modally, and destroys it
// when it is closed. session: the address of the connection's session member; not owned.
void RunTablePage(IOpenRowset** session, const std::u16string& tableName);
