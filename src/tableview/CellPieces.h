#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "db/ValuePieces.h"
#include "tableview/ValuePieceSource.h"

class CGridReader;
class CPageReader;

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

// The stored value of one cell read through a page reader: each read is a job on the reader's thread,
// on its own grid reader, which the window's thread waits for up to wait at most; a read not done by
// then fails (E_FAIL), so that no engine step can hold the window longer.
class CPageReaderPieces : public CValuePieceSource {
public:
    // reader: the page's (not owned; it outlives this); row from 0, column the list column.
    CPageReaderPieces(CPageReader& reader, int row, int column, std::chrono::milliseconds wait);

    HRESULT ReadShape(CPieceShape& shape) override;
    HRESULT ReadPiece(std::uint64_t offset, std::size_t length, std::string& piece) override;
    HRESULT ReadReal(double& value) override;

private:
    struct Shared;
    // Runs work on the reader's thread with the cell's pieces there and waits for its result.
    template <class Result>
    HRESULT Run(std::function<HRESULT(CCellPieces& pieces, Result& result)> work, Result& result);

    CPageReader& m_reader;
    int m_row;
    int m_column;
    std::chrono::milliseconds m_wait;
    std::shared_ptr<Shared> m_pShared; // the pieces on the reader's thread; used there only
};

// The source of the cell's stored value for a viewer or a tip on the window's thread: through the
// page reader the grid reads through, waiting up to wait for each read, or through its cursor.
std::unique_ptr<CValuePieceSource> CellValueSource(CGridReader& reader, int row, int column,
                                                   std::chrono::milliseconds wait);
