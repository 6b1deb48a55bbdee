#pragma once

#include <string>
#include <string_view>

#include "platform/oledb/FixedValueSize.h"
#include "platform/oledb/OleDbTypes.h"
#include "provider/SqlValue.h"

// Turns stored values into the types a consumer binds. A value of kind Real may carry the engine's
// own text of it in `bytes` (the table rowsets read it so); when that is empty the text is made here
// the way the engine makes it.

// The outcome of one conversion.
struct Conversion {
    DBSTATUS status = DBSTATUS_S_OK;
    DBLENGTH length = 0; // bytes of the whole converted value, without a terminator; 0 unless S_OK/TRUNCATED
};

// Whether a value can be asked for as this type: the integer types, BOOL, R4, R8, CY, NUMERIC,
// DBTIMESTAMP, DBDATE, DBTIME, GUID, WSTR, BYTES and VARIANT. (DBTYPE_IUNKNOWN goes through
// StreamContent.)
bool IsConvertibleType(DBTYPE type);

// Converts value (never Null) to type into dest. dest holds cbMaxLen bytes for WSTR and BYTES and
// FixedValueSize(type) bytes otherwise; when dest is null only the status and the length are worked out
// (and no string counts as truncated). precision (1..38) and scale (0..precision) apply to NUMERIC.
// A string is cut to cbMaxLen / 2 - 1 characters, never inside a surrogate pair, and always ends
// with a terminating zero when cbMaxLen is at least 2. A NUMERIC whose digits beyond the scale are
// rounded away arrives rounded with DBSTATUS_S_TRUNCATED. A VARIANT is the value in its own storage
// class (VT_I8, VT_R8, or VT_BSTR, which the caller frees with VariantClear); a blob cannot convert.
Conversion ConvertValue(const SqlValue& value, DBTYPE type, DBLENGTH cbMaxLen, BYTE precision, BYTE scale, void* dest);

// The bytes an ISequentialStream hands out for value (never Null): the UTF-16 text (as DBTYPE_WSTR
// converts it, without a terminator) when asText, else the bytes DBTYPE_BYTES gives. The status is
// DBSTATUS_S_OK or DBSTATUS_E_CANTCONVERTVALUE.
DBSTATUS StreamContent(const SqlValue& value, bool asText, std::string* bytes);

// Whether bytes, the start of a longer value, can be the start of text that a blob converts to a
// string from (valid UTF-8 without NUL bytes), allowing for a last character that is not finished
// yet; *complete receives how many bytes hold whole characters.
bool IsCleanTextStart(std::string_view bytes, std::size_t* complete);

// A real as the engine writes it as text: 15 significant digits, at least one digit after the point
// ("1.0", "1.0e+20"), "Inf" and "-Inf" for infinities.
std::string FormatReal(double value);
