#pragma once

#include "platform/com/Unknown.h"

// Length-prefixed UTF-16 strings: a 32-bit byte count precedes the characters, a zero follows them.
using BSTR = OLECHAR*;

// Returns a new string (free it with SysFreeString), or null when out of memory or psz is null.
BSTR SysAllocString(const OLECHAR* psz);
// Returns a new string of len characters copied from psz (or zero-filled when psz is null).
BSTR SysAllocStringLen(const OLECHAR* psz, UINT len);
void SysFreeString(BSTR bstr);
// Characters in the string, not counting the terminating zero; 0 for null.
UINT SysStringLen(BSTR bstr);

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
};

// A typed value. The union member in use is named by vt; a VT_BSTR value owns its string and a
// VT_UNKNOWN value owns one reference, both released by VariantClear.
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        USHORT uiVal;
    };
};

void VariantInit(VARIANT* pvar);
// Frees what the value owns and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* pvar);
// Clears dest, then makes it a deep copy of src (a new BSTR, an added reference).
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
