#pragma once

#include "platform/classlib/Wnd.h"

// A top-level frame: the program's main window. It holds a command bar (child id AFX_IDW_TOOLBAR) at
// the top and gives the rest of its client area to the child with id AFX_IDW_PANE_FIRST. Commands
// go to its own map, then to the application. The object deletes itself once its window is gone,
// so frames are made with new.
class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame window from resource id: the title is the first line-feed-separated field of
    // string id, with icon id and accelerator table id; 240 by 320 pixels. Creation runs OnCreate.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = FWS_ADDTOTITLE, CWnd* parent = nullptr,
                           void* context = nullptr);
    // Places the command bar and the first pane over the client area.
    void RecalcLayout();
    // Brings the buttons of the frame's command bars up to date with the command-update handlers.
    void OnUpdateCmdUI();
    // The window title for the document shown: "name - title" (the title of the frame's resource),
    // or the title alone for null.
    void UpdateFrameTitleForDocument(const WCHAR* documentName);

    BOOL RouteCommand(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;

protected:
    // The hook before the window is created: may change the creation record, in particular the
    // window class (lpszClass). FALSE stops the creation. The base fills in the frame's class.
    virtual BOOL PrepareWindowClass(CREATESTRUCT& create);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Handlers of the frame's map.
    int OnCreate(CREATESTRUCT* create);
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnSetFocus(CWnd* oldWnd);
    // Files dropped on the frame (once DragAcceptFiles is on): the first one is opened by the
    // application's OpenDocumentFile.
    void OnDropFiles(HDROP drop);

    void PostNcDestroy() override;

private:
    std::u16string m_strTitle; // the title of the frame's resource
    // The smallest size the user can shrink the frame to, from the bar's height in pixels.
    void KeepMinimumSize(int barHeight);
};
