#pragma once

#include "platform/com/ComTypes.h"

// The line that says why a database file did not open, for a data source's initialisation result;
// null when the result names no cause the user can act on (the first line then stands alone). The
// text is static.
const char16_t* OpenFailureReason(HRESULT initialized);
