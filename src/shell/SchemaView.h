#pragma once

#include "platform/classlib/Font.h"
#include "platform/classlib/LogFont.h"
#include "db/DbConnection.h"
#include "schema/windows/PropertyList.h"
#include "schema/windows/SchemaTree.h"
#include "shell/SplitPane.h"

class CCmdUI;

// The main frame's client window: the schema tree above, the property list below. It owns the
// database connection and the main font, and handles Open, Properties and Data.
class CSchemaView : public CSplitPane {
public:
    CSchemaView();
    // Releases the session, then the data source, then the font; then the panes go.
    ~CSchemaView() override;

    BOOL CreatePanes(CREATESTRUCT* create) override;
    // Opens the file as the Open command does when the user types its name and taps OK, with the
    // same messages on failure; a file that needs a password brings up the Open Database dialog with
    // the name filled in instead.
    void OpenStartFile(const std::u16string& fileName);

    CSchemaTree& GetTree() { return m_wndTree; }
    CPropertyList& GetPropertyList() { return m_wndProperties; }
    const LOGFONTW& GetLogFont() const { return m_logFont; }

protected:
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    void OnFileOpen();
    void OnViewProperties();
    void OnUpdateViewProperties(CCmdUI* cmdUI);
    void OnUpdateViewData(CCmdUI* cmdUI);
    void OnViewData();
    // Lets the user choose the main font; on OK the tree and the list get it at once and it is
    // stored under "MainFont".
    void OnViewFont();
    // Copies what has the keyboard: the property list's selected row as "Property<TAB>Value", or
    // else the tree's selected item's text.
    void OnEditCopy();

private:
    // Runs the Open Database dialog with the name field holding fileName; on OK opens what it holds.
    // When the file is refused, the dialog comes back with the name typed, until a file opens or the
    // dialog is cancelled.
    void RunOpenDialog(const std::u16string& fileName);
    // Shows the database that the connection's Open just opened with result opened: the error box
    // when it failed, else a new session and the tree.
    void ShowOpenedDatabase(const std::u16string& fileName, HRESULT opened);
    // The connection's Open of fileName, under the wait cursor.
    HRESULT OpenWaiting(const std::u16string& fileName, const OLECHAR* password, BOOL encrypted);
    // The database of fileName is shown: it goes first in the recent files, and the frame's title
    // names it.
    void OnDatabaseShown(const std::u16string& fileName);
    // Fills m_logFont from the "MainFont" section and makes m_font from it.
    void LoadMainFont();

    CSchemaTree m_wndTree;
    CPropertyList m_wndProperties;
    CFont m_font;
    CDbConnection m_connection;
    LOGFONTW m_logFont{};
};
