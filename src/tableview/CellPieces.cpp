/*
 * Reads a grid cell as display text, by making the list view's own requests to the grid reader, or
 * as its stored value in pieces. CCellPieces reads through the grid reader directly;
 * CPageReaderPieces posts the same reads to a page reader and waits a limited time.
 * CellValueSource chooses between them. ReadShape comes before ReadPiece, which passes on the
 * shape kept from it.
 */
#include "tableview/CellPieces.h"

#include <future>

#include "platform/com/Variant.h"
#include "db/TableCursor.h"
#include "tableview/GridReader.h"
#include "tableview/PageReader.h"

std::u16string GridCellText(CGridReader& reader, int row, int column, bool readRow)
{
    if (readRow) {
        NMLVCACHEHINT hint{};
        hint.hdr.code = LVN_ODCACHEHINT;
        hint.iFrom = row;
        hint.iTo = row;
        reader.OnCacheHint(hint);
    }
    WCHAR buffer[kCellTextCapacity] = {};
    NMLVDISPINFOW info{};
    info.hdr.code = LVN_GETDISPINFOW;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row;
    info.item.iSubItem = column;
    info.item.pszText = buffer;
    info.item.cchTextMax = kCellTextCapacity;
    reader.OnGetDispInfo(info);
    // Ends the text whatever the reader wrote, so at most kCellTextCapacity - 1 characters come
    // back.
    buffer[kCellTextCapacity - 1] = 0;
    return std::u16string(buffer);
}

HRESULT CCellPieces::ReadShape(CPieceShape& shape)
{
    shape = CPieceShape();
    const HRESULT hr = m_reader.ReadValueShape(m_row, m_column, m_shape);
    // A success code other than S_OK also goes back to the caller, with shape left at its
    // defaults.
    if (hr != S_OK)
        return hr;
    shape.kind = m_shape.kind;
    shape.size = m_shape.size;
    return S_OK;
}

HRESULT CCellPieces::ReadPiece(std::uint64_t offset, std::size_t length, std::string& piece)
{
    piece.clear();
    return m_reader.ReadValuePiece(m_row, m_column, m_shape, offset, length, piece);
}

HRESULT CCellPieces::ReadReal(double& value)
{
    value = 0;
    if (!m_reader.SeekRow(m_row))
        return E_FAIL;
    DBORDINAL index = 0;
    // List columns count from 0 and ordinals from 1, so column 0 asks for ordinal 1.
    if (m_column < 0 || !m_reader.GetCursor()->GetBinder().GetColumnIndex(static_cast<DBORDINAL>(m_column) + 1, index))
        return E_INVALIDARG;
    VARIANT stored;
    VariantInit(&stored);
    DBSTATUS status = DBSTATUS_E_UNAVAILABLE;
    HRESULT hr = m_reader.GetCursor()->GetStoredValue(index, stored, status);
    // Only a present VT_R8 counts: a null or an integer gives DB_E_ERRORSOCCURRED and value stays
    // 0.
    if (SUCCEEDED(hr) && (status != DBSTATUS_S_OK || stored.vt != VT_R8))
        hr = DB_E_ERRORSOCCURRED;
    if (SUCCEEDED(hr))
        value = stored.dblVal;
    VariantClear(&stored);
    return SUCCEEDED(hr) ? S_OK : hr;
}

struct CPageReaderPieces::Shared {
    std::unique_ptr<CCellPieces> pieces; // made by the first job, on the reader's own grid reader
};

CPageReaderPieces::CPageReaderPieces(CPageReader& reader, int row, int column, std::chrono::milliseconds wait)
    : m_reader(reader), m_row(row), m_column(column), m_wait(wait), m_pShared(std::make_shared<Shared>())
{
}

template <class Result>
HRESULT CPageReaderPieces::Run(std::function<HRESULT(CCellPieces& pieces, Result& result)> work, Result& result)
{
    // Each read has its own result, so that a job done after the wait gave up writes only its own.
    auto answer = std::make_shared<std::promise<HRESULT>>();
    auto out = std::make_shared<Result>();
    std::future<HRESULT> done = answer->get_future();
    m_reader.Post([shared = m_pShared, row = m_row, column = m_column, work = std::move(work), answer,
                   out](CGridReader& source) {
        // Made once and kept, so the shape and row version from ReadShape serve later ReadPiece
        // jobs.
        if (!shared->pieces)
            shared->pieces = std::make_unique<CCellPieces>(source, row, column);
        // The future becomes ready only after work has filled out, so the waiting thread can read
        // it without a lock.
        answer->set_value(work(*shared->pieces, *out));
    });
    // Giving up does not withdraw the job, and result keeps what the caller had in it.
    if (done.wait_for(m_wait) != std::future_status::ready)
        return E_FAIL;
    try {
        const HRESULT hr = done.get();
        result = std::move(*out);
        return hr;
    } catch (const std::future_error&) {
        // The reader went before it ran the job.
        return E_FAIL;
    }
}

HRESULT CPageReaderPieces::ReadShape(CPieceShape& shape)
{
    return Run<CPieceShape>([](CCellPieces& pieces, CPieceShape& result) { return pieces.ReadShape(result); },
                            shape);
}

HRESULT CPageReaderPieces::ReadPiece(std::uint64_t offset, std::size_t length, std::string& piece)
{
    // Cleared here too, because a read that times out never reaches the caller's string.
    piece.clear();
    return Run<std::string>([offset, length](CCellPieces& pieces,
                                             std::string& result) { return pieces.ReadPiece(offset, length, result); },
                            piece);
}

HRESULT CPageReaderPieces::ReadReal(double& value)
{
    return Run<double>([](CCellPieces& pieces, double& result) { return pieces.ReadReal(result); }, value);
}

std::unique_ptr<CValuePieceSource> CellValueSource(CGridReader& reader, int row, int column,
                                                   std::chrono::milliseconds wait)
{
    if (CPageReader* pageReader = reader.GetPageReader())
        return std::make_unique<CPageReaderPieces>(*pageReader, row, column, wait);
    // Reads made this way run on the calling thread, and wait has no effect on them.
    return std::make_unique<CCellPieces>(reader, row, column);
}
