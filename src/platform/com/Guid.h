#pragma once

#include "platform/com/ComTypes.h"

// A 128-bit interface, class or property-set identifier.
struct GUID {
    DWORD Data1;   // first group, stored in host byte order
    WORD Data2;    // second group
    WORD Data3;    // third group
    BYTE Data4[8]; // last two groups, byte by byte
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

extern const GUID GUID_NULL;
