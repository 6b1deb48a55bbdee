#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/com/ComTypes.h"
#include "db/WholeValue.h"

// What a viewer knows of a stored value before it reads any of its bytes.
struct CPieceShape {
    CWholeValue::Kind kind = CWholeValue::Kind::Null;
    // Bytes of the value: text as its stored UTF-8, a blob's bytes, a number as the engine's text of
    // it; 0 for a null.
    std::uint64_t size = 0;
};

// One stored value, read in pieces by offset, so that a viewer holds only what it shows of a value
// of any size.
class CValuePieceSource {
public:
    virtual ~CValuePieceSource() = default;

    // The value's class and size. S_OK with shape filled, or why the value cannot be read.
    virtual HRESULT ReadShape(CPieceShape& shape) = 0;
    // The bytes from offset on, at most length of them, into piece (fewer at the value's end, none
    // past it). ReadShape comes first. S_OK, or why the piece cannot be read.
    virtual HRESULT ReadPiece(std::uint64_t offset, std::size_t length, std::string& piece) = 0;
    // A real's exact value. ReadShape comes first and said Real.
    virtual HRESULT ReadReal(double& value) = 0;
};
