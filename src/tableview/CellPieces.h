#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "db/ValuePieces.h"
#include "tableview/ValuePieceSource.h"

class CGridReader;

// The text the grid shows in the cell of row and list column, read from the row cache only; empty
// when the cache does not hold the row. readRow: hint the row alone first, so that it is read when
// the cache lacks it (which may move the cache's middle window off the rows on the screen).
std::u16string GridCellText(CGridReader& reader, int row, int column, bool readRow);

// The stored value of one cell of the grid, read in pieces through the grid reader's cursor: each
// piece alone, so nothing of the value is held here. A piece of a row that changed since its shape
// was read fails, rather than mix two versions of the value.
class CCellPieces : public CValuePieceSource {
public:
    // reader: the grid's (not owned; it outlives this); row from 0, column the list column.
    CCellPieces(CGridReader& reader, int row, int column) : m_reader(reader), m_row(row), m_column(column) {}

    HRESULT ReadShape(CPieceShape& shape) override;
    HRESULT ReadPiece(std::uint64_t offset, std::size_t length, std::string& piece) override;
    HRESULT ReadReal(double& value) override;

private:
    CGridReader& m_reader;
    int m_row;
    int m_column;
    CValueShape m_shape; // the value's shape, with the version of its row
};
