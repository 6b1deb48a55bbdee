#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/oledb/OleDb.h"
#include "db/WholeValue.h"

// What a stored value is, read without reading the value: enough to read it in pieces.
struct CValueShape {
    CWholeValue::Kind kind = CWholeValue::Kind::Null;
    // Bytes of the value: text as its stored UTF-8 bytes, a blob's bytes, a number as the engine's
    // text of it (as CWholeValue holds them); 0 for a null.
    std::uint64_t size = 0;
    // The version of the row the shape was read from; ReadValuePiece refuses a piece of another.
    std::uint64_t version = 0;
};

// Reads the shape of column ordinal's value of row, a row that rowset handed out and still holds.
// Costs no more than the value's class and size, whatever its length. S_OK with shape filled;
// E_UNEXPECTED without a rowset and row; E_NOINTERFACE when the rowset cannot read values in pieces; DB_E_BADORDINAL for a column that is
// not there; DB_E_DELETEDROW when the row is gone; or the provider's failure.
HRESULT ReadValueShape(IRowset* rowset, HROW row, DBORDINAL ordinal, CValueShape& shape);

// Reads the bytes of that value from offset on, at most length of them, into piece (which then holds
// just those: fewer at the value's end, none from its end on). Memory and work are bounded by the
// piece, not the value. DB_E_ROWSCHANGED when the row is no longer the version shape was read from
// (the file changed): read the shape again. Otherwise as ReadValueShape; E_OUTOFMEMORY when the piece
// cannot be held.
HRESULT ReadValuePiece(IRowset* rowset, HROW row, DBORDINAL ordinal, const CValueShape& shape, std::uint64_t offset,
                       std::size_t length, std::string& piece);
