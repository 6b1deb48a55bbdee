#pragma once

#include <string>
#include <string_view>

#include "platform/oledb/OleDb.h"

// A stored value read whole, in the storage class the file holds it in.
struct CWholeValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    // Text: its UTF-8 bytes as stored (invalid sequences kept); Blob: its bytes; Integer and Real:
    // the engine's own text of the number (a real with 15 significant digits, as the engine writes
    // it). Empty for Null.
    std::string bytes;
};

// Reads the whole value of column ordinal of row, a row that rowset handed out and still holds.
// Text and blob bytes arrive through DBTYPE_BYTES, numbers as the engine's text through DBTYPE_WSTR,
// so a value is never widened to UTF-16 on the way. Telling a blob whose bytes are valid UTF-8 from
// text costs one more binding (a VARIANT, which holds the text as UTF-16 for a moment), so it is
// only made when needClass is true; otherwise such a value reads as Text. S_OK with value filled;
// DB_E_ERRORSOCCURRED when the value could not be read (its status was an error: a damaged row, a
// value past the engine's memory bound); E_OUTOFMEMORY; or the provider's failure. Nothing is kept
// on the rowset afterwards.
HRESULT ReadWholeValue(IRowset* rowset, HROW row, DBORDINAL ordinal, bool needClass, CWholeValue& value);

// The value as the sqlite3 command line writes it in its list and tabs modes: nothing for a null, a
// number's text, and the bytes of text or a blob up to the first zero byte (the shell writes them
// as a C string).
std::string_view TabsModeText(const CWholeValue& value);
