#pragma once

#include "platform/classlib/WinDef.h"

class CCmdUI;

// Filled by a command map that is only asked whether it has a handler.
struct CmdHandlerInfo {
    class CCmdTarget* pTarget = nullptr; // the object whose map has the handler; not owned
};

// An object that commands can be routed to: windows and the application. Its command map is
// OnCommandMap; RouteCommand is the routing hook that decides which maps are tried, in which order.
class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Offers a command (code CN_COMMAND, or a control's notification code) or a command-update
    // request (CN_UPDATE_COMMAND_UI, extra the CCmdUI) to the maps this target routes to. With
    // handlerInfo set, a command is not run: the map only says whether it has a handler and fills
    // the record. TRUE when a handler took it. The base tries this object's own map only.
    virtual BOOL RouteCommand(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo);

protected:
    // The class's command map: runs the handler of (id, code) and returns TRUE, or returns what the
    // base class's map returns. Commands are run only when handlerInfo is null; otherwise a map that
    // has the handler fills handlerInfo and returns TRUE. The base map has no entries.
    virtual BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo);
};

// A command map entry's test: true when (id, code) is a command for this handler. It fills the
// handler record when only asked, so a map reads: if (IsCommand(...)) { if (Run(info)) OnX(); return TRUE; }
inline bool RunHandler(CCmdTarget* target, CmdHandlerInfo* handlerInfo)
{
    if (handlerInfo) {
        handlerInfo->pTarget = target;
        return false;
    }
    return true;
}
