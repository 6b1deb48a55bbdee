#include "db/WholeText.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/com/ComPtr.h"
#include "db/FillBinding.h"

namespace {

// One reading of the value into room bytes: the value at 0, its 32-bit length word and status word
// after it, 4-aligned, as the grid's row buffer lays them out.
struct WideRead {
    DBSTATUS status = DBSTATUS_E_UNAVAILABLE;
    ULONG length = 0; // bytes of the whole value, without the terminator
};

HRESULT ReadInto(IAccessor* accessor, IRowset* rowset, HROW row, DBORDINAL ordinal, DBLENGTH room,
                 std::vector<BYTE>& buffer, WideRead& read)
{
    const DBBYTEOFFSET lengthOffset = (room + 3) / 4 * 4;
    const DBBYTEOFFSET statusOffset = lengthOffset + 4;
    buffer.assign(statusOffset + 4, 0);
    DBBINDING binding;
    FillBinding(binding, ordinal, DBTYPE_WSTR, room, 0, 0, DBPARAMIO_NOTPARAM, 0, lengthOffset, statusOffset, nullptr);
    HACCESSOR handle = DB_NULL_HACCESSOR;
    HRESULT hr = accessor->CreateAccessor(DBACCESSOR_ROWDATA, 1, &binding, buffer.size(), &handle, nullptr);
    if (FAILED(hr))
        return hr;
    hr = rowset->GetData(row, handle, buffer.data());
    accessor->ReleaseAccessor(handle, nullptr);
    std::memcpy(&read.length, buffer.data() + lengthOffset, sizeof read.length);
    std::memcpy(&read.status, buffer.data() + statusOffset, sizeof read.status);
    // A failed call says nothing about the value, whatever the buffer holds.
    return FAILED(hr) ? hr : S_OK;
}

} // namespace

HRESULT ReadWholeText(IRowset* rowset, HROW row, DBORDINAL ordinal, DBLENGTH fieldBytes, std::u16string& text)
{
    text.clear();
    if (!rowset)
        return E_UNEXPECTED;
    if (fieldBytes < 2)
        return E_INVALIDARG;
    ComPtr<IAccessor> accessor;
    HRESULT hr = rowset->QueryInterface(IID_IAccessor, accessor.OutVoid());
    if (FAILED(hr))
        return hr;
    try {
        std::vector<BYTE> buffer;
        DBLENGTH room = 2 * fieldBytes;
        WideRead read;
        hr = ReadInto(accessor.Get(), rowset, row, ordinal, room, buffer, read);
        if (SUCCEEDED(hr) && read.status == DBSTATUS_S_TRUNCATED) {
            // Room for the reported length and its terminator, rounded up to whole characters.
            room = (DBLENGTH(read.length) + 3) / 2 * 2;
            hr = ReadInto(accessor.Get(), rowset, row, ordinal, room, buffer, read);
        }
        if (FAILED(hr))
            return hr;
        if (read.status == DBSTATUS_S_ISNULL)
            return S_OK;
        if (read.status != DBSTATUS_S_OK)
            return DB_E_ERRORSOCCURRED;
        // Never past the room the value was given, whatever its length word says.
        const std::size_t chars = std::min<std::size_t>(read.length / 2, room / 2 - 1);
        text.resize(chars);
        std::memcpy(text.data(), buffer.data(), chars * sizeof(char16_t));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
