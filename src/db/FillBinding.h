#pragma once

#include "platform/oledb/OleDbTypes.h"

// Fills one binding. The value part is always bound; a length or status offset of 0 means that part
// is not bound (a value may lie at offset 0). object: null, or the consumer's DBOBJECT of a stream
// binding, which the binding only points to.
void FillBinding(DBBINDING& binding, DBORDINAL ordinal, DBTYPE type, DBLENGTH maxLength, BYTE precision, BYTE scale,
                 DBPARAMIO paramIO, DBBYTEOFFSET valueOffset, DBBYTEOFFSET lengthOffset, DBBYTEOFFSET statusOffset,
                 DBOBJECT* object);
