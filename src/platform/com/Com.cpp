/*
 * Keeps an in-process table of class factories, plus an initialisation count and a task allocator
 * built on the C heap. Creation searches the table by class id and passes the factory's result
 * straight back, so a class must be registered before it is created. The initialisation count does
 * not gate creation.
 */
#include "platform/com/Com.h"

#include <cstdlib>
#include <cstring>
#include <vector>

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_ISequentialStream = {0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};

namespace {

struct ClassEntry {
    CLSID clsid;
    ClassFactoryFn factory;
};

// The program runs on one thread; the table is filled at start-up and read on every creation.
std::vector<ClassEntry>& ClassTable()
{
    // Built on the first call, so a registration made during static initialisation also finds a
    // ready table.
    static std::vector<ClassEntry> table;
    return table;
}

int g_initCount = 0;

} // namespace

HRESULT CoInitializeEx(void*, DWORD coInit)
{
    if (coInit != COINIT_MULTITHREADED)
        return RPC_E_CHANGED_MODE;
    return g_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (g_initCount > 0)
        --g_initCount;
}

// Keeps at most one entry per class id. Passing the result back in undoes the call: a null result
// removes the class again.
ClassFactoryFn CoRegisterClass(REFCLSID rclsid, ClassFactoryFn factory)
{
    auto& table = ClassTable();
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->clsid == rclsid) {
            ClassFactoryFn previous = it->factory;
            if (factory)
                it->factory = factory;
            else
                table.erase(it);
            return previous;
        }
    }
    if (factory)
        table.push_back({rclsid, factory});
    return nullptr;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if ((clsContext & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    for (const auto& entry : ClassTable())
        if (entry.clsid == rclsid)
            return entry.factory(riid, ppv);
    return REGDB_E_CLASSNOTREG;
}

void* CoTaskMemAlloc(std::size_t cb)
{
    // malloc(0) may return null; asking for one byte keeps null meaning out of memory.
    return std::malloc(cb == 0 ? 1 : cb);
}

void* CoTaskMemRealloc(void* pv, std::size_t cb)
{
    // Size 0 keeps a one-byte block, where realloc(pv, 0) might free it. On failure the old block
    // stays valid.
    return std::realloc(pv, cb == 0 ? 1 : cb);
}

void CoTaskMemFree(void* pv)
{
    std::free(pv);
}
