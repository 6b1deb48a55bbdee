/*
 * Ends command routing: by default a target asks only its own map, which is empty.
 */
#include "platform/classlib/CmdTarget.h"

BOOL CCmdTarget::RouteCommand(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    return OnCommandMap(id, code, extra, handlerInfo);
}

BOOL CCmdTarget::OnCommandMap(UINT, int, void*, CmdHandlerInfo*)
{
    return FALSE;
}
