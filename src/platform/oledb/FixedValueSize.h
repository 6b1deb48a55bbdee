#pragma once

#include "platform/oledb/OleDbTypes.h"

// Bytes a value of a fixed-size type takes in a row buffer, as its layout in OleDbTypes.h (or the
// automation layout) has it; a pointer for DBTYPE_IUNKNOWN, whose slot holds an interface. 0 for the
// types whose slot holds any length (WSTR, STR, BYTES) and for types without a fixed layout.
constexpr DBLENGTH FixedValueSize(DBTYPE type)
{
    switch (type) {
    case DBTYPE_I1:
    case DBTYPE_UI1: return 1;
    case DBTYPE_I2:
    case DBTYPE_UI2:
    case DBTYPE_BOOL: return 2; // VARIANT_BOOL
    case DBTYPE_I4:
    case DBTYPE_UI4:
    case DBTYPE_R4: return 4;
    case DBTYPE_I8:
    case DBTYPE_UI8:
    case DBTYPE_R8: return 8;
    case DBTYPE_CY: return sizeof(CY);
    case DBTYPE_DATE: return sizeof(DATE);
    // The automation DECIMAL: a reserved word, the scale, the sign, then a 96-bit magnitude as 32
    // high and 64 low bits.
    case DBTYPE_DECIMAL: return 16;
    case DBTYPE_NUMERIC: return sizeof(DB_NUMERIC);
    case DBTYPE_DBTIMESTAMP: return sizeof(DBTIMESTAMP);
    case DBTYPE_DBDATE: return sizeof(DBDATE);
    case DBTYPE_DBTIME: return sizeof(DBTIME);
    case DBTYPE_GUID: return sizeof(GUID);
    case DBTYPE_IUNKNOWN: return sizeof(void*);
    case DBTYPE_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}
