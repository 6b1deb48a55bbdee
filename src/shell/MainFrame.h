#pragma once

#include "platform/classlib/CommandBar.h"
#include "platform/classlib/FrameWnd.h"
#include "shell/SchemaView.h"

// The program's only top-level window: the command bar with the "File" and "View" menus and the
// Data and About buttons, and the main view below it. Every command is offered to the view first.
class CMainFrame : public CFrameWnd {
public:
    CMainFrame();
    // Destroys the view, then the command bar, then the frame.
    ~CMainFrame() override;

    BOOL RouteCommand(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;

    CSchemaView& GetView() { return m_wndView; }
    CCommandBar& GetCommandBar() { return m_wndCommandBar; }

protected:
    BOOL PrepareWindowClass(CREATESTRUCT& create) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    int OnCreate(CREATESTRUCT* create);
    void OnSetFocus(CWnd* oldWnd);
    void OnFileExit();

private:
    CCommandBar m_wndCommandBar;
    CSchemaView m_wndView;
};
