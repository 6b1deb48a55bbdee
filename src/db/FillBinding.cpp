/*
 * Describes to an OLE DB provider where one column's or parameter's value goes in the caller's
 * buffer. The part mask follows from the offsets and the memory owner from the type; the remaining
 * arguments are stored unchecked.
 */
#include "db/FillBinding.h"

void FillBinding(DBBINDING& binding, DBORDINAL ordinal, DBTYPE type, DBLENGTH maxLength, BYTE precision, BYTE scale,
                 DBPARAMIO paramIO, DBBYTEOFFSET valueOffset, DBBYTEOFFSET lengthOffset, DBBYTEOFFSET statusOffset,
                 DBOBJECT* object)
{
    binding.iOrdinal = ordinal;
    binding.obValue = valueOffset;
    binding.obLength = lengthOffset;
    binding.obStatus = statusOffset;
    binding.pTypeInfo = nullptr;
    binding.pObject = object;
    binding.pBindExt = nullptr;
    binding.dwPart = DBPART_VALUE;
    // With both offsets 0, as the schema reader passes them, dwPart stays DBPART_VALUE alone.
    if (lengthOffset != 0)
        binding.dwPart |= DBPART_LENGTH;
    if (statusOffset != 0)
        binding.dwPart |= DBPART_STATUS;
    binding.dwMemOwner = (type & DBTYPE_BYREF) ? DBMEMOWNER_PROVIDEROWNED : DBMEMOWNER_CLIENTOWNED;
    binding.eParamIO = paramIO;
    binding.cbMaxLen = maxLength;
    binding.dwFlags = 0;
    binding.wType = type;
    binding.bPrecision = precision;
    binding.bScale = scale;
}
