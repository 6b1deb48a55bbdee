#pragma once

#include <string>

#include "platform/oledb/OleDb.h"

// Reads the whole value of string column ordinal of row, a row that rowset handed out and that is
// still held, into text (empty for a null). The value is bound with its length and status into
// room for twice fieldBytes, the bytes of the fixed field that may have cut it, and once more into
// room for its reported length when that room cut it too. S_OK when text holds the whole value;
// E_OUTOFMEMORY; the result of a provider call that failed; DB_E_ERRORSOCCURRED when the value
// arrived with an error status or was still cut. Nothing is kept on the rowset afterwards.
HRESULT ReadWholeText(IRowset* rowset, HROW row, DBORDINAL ordinal, DBLENGTH fieldBytes, std::u16string& text);

// Whether a string that a fixed field of fieldBytes holds with chars characters may have been cut:
// the field keeps one character fewer than its room for the terminator, and one fewer again when
// the character at its end would be the first half of a pair.
constexpr bool MayBeCut(std::size_t chars, DBLENGTH fieldBytes)
{
    return fieldBytes >= 2 && chars + 2 >= fieldBytes / 2;
}
