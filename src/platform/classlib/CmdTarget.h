#pragma once

#include <cstddef>

#include "platform/classlib/Styles.h"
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
    // The class's command map: a constant table of CommandMapEntry walked by RouteCommandMap, then
    // the base class's map when the table has no entry. Commands are run only when handlerInfo is
    // null; otherwise a map that has the handler fills handlerInfo and returns TRUE. The base map
    // has no entries.
    virtual BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo);
};

// One entry of a class's command map. The update handler, when there is one, answers the
// CN_UPDATE_COMMAND_UI requests for the entry's id; it belongs on CN_COMMAND entries only.
template <class T>
struct CommandMapEntry {
    UINT id;                              // the command, or the control that notifies
    int code;                             // CN_COMMAND, or the control's notification code
    void (T::*handler)();                 // runs the command
    void (T::*update)(CCmdUI*) = nullptr; // sets the command's enabled and checked states
};

// Walks a class's map for (id, code): runs the matching handler (or, with handlerInfo set, only
// fills the record), or the matching update handler for CN_UPDATE_COMMAND_UI with extra the CCmdUI.
// True when an entry took it; false sends the caller on to its base class's map.
template <class T, std::size_t N>
bool RouteCommandMap(T* target, const CommandMapEntry<T> (&map)[N], UINT id, int code, void* extra,
                     CmdHandlerInfo* handlerInfo)
{
    for (const CommandMapEntry<T>& entry : map) {
        if (entry.id != id)
            continue;
        if (code == CN_UPDATE_COMMAND_UI) {
            if (entry.update && entry.code == CN_COMMAND) {
                (target->*entry.update)(static_cast<CCmdUI*>(extra));
                return true;
            }
        } else if (entry.code == code) {
            if (handlerInfo)
                handlerInfo->pTarget = target;
            else
                (target->*entry.handler)();
            return true;
        }
    }
    return false;
}
