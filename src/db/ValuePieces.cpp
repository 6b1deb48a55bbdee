/*
 * Reads a stored value in two steps: first its class, size and version, then ranges of its bytes.
 * No state is kept between calls; the caller hands the shape back with each piece, and its version
 * ties the pieces to one state of the row.
 */
#include "db/ValuePieces.h"

#include <limits>
#include <new>

#include "platform/com/ComPtr.h"

namespace {

CWholeValue::Kind KindOf(StoredClass storedClass)
{
    switch (storedClass) {
    case StoredClass::Integer: return CWholeValue::Kind::Integer;
    case StoredClass::Real: return CWholeValue::Kind::Real;
    case StoredClass::Text: return CWholeValue::Kind::Text;
    case StoredClass::Blob: return CWholeValue::Kind::Blob;
    // Null and any class not listed above both end up here.
    default: return CWholeValue::Kind::Null;
    }
}

HRESULT PiecesOf(IRowset* rowset, HROW row, ComPtr<IRowsetValuePieces>& pieces)
{
    if (!rowset || row == 0)
        return E_UNEXPECTED;
    return rowset->QueryInterface(IID_IRowsetValuePieces, pieces.OutVoid());
}

} // namespace

HRESULT ReadValueShape(IRowset* rowset, HROW row, DBORDINAL ordinal, CValueShape& shape)
{
    // Reset first, so a failure leaves a null shape of size 0.
    shape = CValueShape();
    ComPtr<IRowsetValuePieces> pieces;
    HRESULT hr = PiecesOf(rowset, row, pieces);
    if (FAILED(hr))
        return hr;
    StoredClass storedClass = StoredClass::Null;
    ULONGLONG size = 0;
    ULONGLONG version = 0;
    hr = pieces->GetValueShape(row, ordinal, &storedClass, &size, &version);
    if (FAILED(hr))
        return hr;
    shape.kind = KindOf(storedClass);
    shape.size = size;
    shape.version = version;
    return S_OK;
}

HRESULT ReadValuePiece(IRowset* rowset, HROW row, DBORDINAL ordinal, const CValueShape& shape, std::uint64_t offset,
                       std::size_t length, std::string& piece)
{
    piece.clear();
    ComPtr<IRowsetValuePieces> pieces;
    HRESULT hr = PiecesOf(rowset, row, pieces);
    if (FAILED(hr))
        return hr;
    // No room is made for bytes the value does not have.
    const std::uint64_t left = offset < shape.size ? shape.size - offset : 0;
    // With size 10, offset 8 and length 4, left is 2 and so is room. From offset 10 on room is 0,
    // yet the provider is still asked.
    std::uint64_t room = length < left ? length : left;
    // The provider takes a ULONG length, so a larger request yields a shorter piece.
    if (room > std::numeric_limits<ULONG>::max())
        room = std::numeric_limits<ULONG>::max();
    try {
        piece.resize(static_cast<std::size_t>(room));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ULONG got = 0;
    hr = pieces->ReadValuePiece(row, ordinal, shape.version, offset, static_cast<ULONG>(room),
                                reinterpret_cast<BYTE*>(piece.data()), &got);
    // Cuts the piece to the bytes delivered, and empties it on failure so no zero filler is taken
    // for data.
    piece.resize(SUCCEEDED(hr) ? got : 0);
    return hr;
}
