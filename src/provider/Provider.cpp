#include "provider/Provider.h"

#include <malloc.h>

#include "platform/oledb/OleDb.h"
#include "provider/DataSource.h"
#include "provider/EngineLimits.h"

void RegisterProvider()
{
    // The engine's heap bound is one figure for all its connections, but the C library gives each
    // thread that allocates a heap of its own and keeps what was freed there for that heap: a count
    // on its thread and a reading on the window's, each stopped at the bound, would hold the bound
    // twice. One heap for every thread lets what one call freed serve the next.
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
    CoRegisterClass(CLSID_QuilloryProvider, &DataSource::Create);
}

std::chrono::milliseconds ProviderCallBudget()
{
    return WorkBudget::Time();
}
