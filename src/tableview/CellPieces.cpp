#include "tableview/CellPieces.h"

#include "platform/com/Variant.h"
#include "db/TableCursor.h"
#include "tableview/GridReader.h"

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
    buffer[kCellTextCapacity - 1] = 0;
    return std::u16string(buffer);
}

HRESULT CCellPieces::ReadShape(CPieceShape& shape)
{
    shape = CPieceShape();
    const HRESULT hr = m_reader.ReadValueShape(m_row, m_column, m_shape);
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
    if (m_column < 0 || !m_reader.GetCursor()->GetBinder().GetColumnIndex(static_cast<DBORDINAL>(m_column) + 1, index))
        return E_INVALIDARG;
    VARIANT stored;
    VariantInit(&stored);
    DBSTATUS status = DBSTATUS_E_UNAVAILABLE;
    HRESULT hr = m_reader.GetCursor()->GetStoredValue(index, stored, status);
    if (SUCCEEDED(hr) && (status != DBSTATUS_S_OK || stored.vt != VT_R8))
        hr = DB_E_ERRORSOCCURRED;
    if (SUCCEEDED(hr))
        value = stored.dblVal;
    VariantClear(&stored);
    return SUCCEEDED(hr) ? S_OK : hr;
}
