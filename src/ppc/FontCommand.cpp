#include "ppc/FontCommand.h"

BOOL RunChooseFont(LOGFONTW&)
{
    return FALSE;
}
