#pragma once

#include "platform/com/Unknown.h"

// Apartment and class services. Classes live in an in-process class table: a component registers a
// creation function under its class id at start-up, and CoCreateInstance looks it up there.

constexpr DWORD COINIT_MULTITHREADED = 0;
constexpr DWORD CLSCTX_INPROC_SERVER = 1;

// Counts initialisations; every successful call is paired with CoUninitialize.
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();

// Creates an object of a registered class. outer: aggregation is not supported, so it must be null.
// Stores an owned reference in *ppv, or null on failure (REGDB_E_CLASSNOTREG for an unknown class).
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv);

// Creates a new object and returns the interface riid of it in *ppv (an owned reference).
using ClassFactoryFn = HRESULT (*)(REFIID riid, void** ppv);

// Registers (or with a null factory, removes) the class; returns the factory it replaced, so a test
// can put a recording class in place of the real one and restore it afterwards.
ClassFactoryFn CoRegisterClass(REFCLSID rclsid, ClassFactoryFn factory);

// The task allocator. Memory handed across an interface is allocated and freed with these.
void* CoTaskMemAlloc(std::size_t cb);
void* CoTaskMemRealloc(void* pv, std::size_t cb);
void CoTaskMemFree(void* pv);
