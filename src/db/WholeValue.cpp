#include "db/WholeValue.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/kernel/Utf8Codec.h"
#include "db/FillBinding.h"

namespace {

// Bytes read with the first look; a longer value is read again at its whole length.
constexpr DBLENGTH kFirstLookBytes = 256;
// Room for a number's text: the longest real the engine writes ("-1.23456789012345e-308") and any
// 64-bit integer fit with room to spare.
constexpr DBLENGTH kNumberChars = 40;

// What the first look writes: the value as a VARIANT (bound only when the class is asked for), as
// text and as bytes, each with its length and status.
struct FirstLook {
    VARIANT variant;
    ULONG variantLength;
    DBSTATUS variantStatus;
    ULONG textLength; // bytes
    DBSTATUS textStatus;
    ULONG bytesLength;
    DBSTATUS bytesStatus;
    WCHAR text[kNumberChars];
    BYTE bytes[kFirstLookBytes];
};

// One accessor made for one read and released when it goes.
class CTemporaryAccessor {
public:
    explicit CTemporaryAccessor(IRowset* rowset)
    {
        m_hr = rowset->QueryInterface(IID_IAccessor, m_accessor.OutVoid());
    }
    ~CTemporaryAccessor()
    {
        if (m_handle != DB_NULL_HACCESSOR)
            m_accessor->ReleaseAccessor(m_handle, nullptr);
    }
    CTemporaryAccessor(const CTemporaryAccessor&) = delete;
    CTemporaryAccessor& operator=(const CTemporaryAccessor&) = delete;

    HRESULT Create(const DBBINDING* bindings, DBCOUNTITEM count, DBLENGTH rowSize)
    {
        if (FAILED(m_hr))
            return m_hr;
        m_hr = m_accessor->CreateAccessor(DBACCESSOR_ROWDATA, count, bindings, rowSize, &m_handle, nullptr);
        if (SUCCEEDED(m_hr) && m_handle == DB_NULL_HACCESSOR)
            m_hr = E_FAIL;
        return m_hr;
    }
    HACCESSOR Handle() const { return m_handle; }

private:
    ComPtr<IAccessor> m_accessor;
    HACCESSOR m_handle = DB_NULL_HACCESSOR;
    HRESULT m_hr = S_OK;
};

// GetData's results that still leave every binding's status to read.
bool StatusesWritten(HRESULT hr)
{
    return SUCCEEDED(hr) || hr == DB_E_ERRORSOCCURRED;
}

bool Converted(DBSTATUS status)
{
    return status == DBSTATUS_S_OK || status == DBSTATUS_S_TRUNCATED;
}

// Reads the bytes of a value that the first look cut, at the length it reported.
HRESULT ReadAllBytes(IRowset* rowset, HROW row, DBORDINAL ordinal, DBLENGTH length, std::string& bytes)
{
    // The value first, then its length and status after it.
    const DBLENGTH lengthOffset = (length + 3) & ~DBLENGTH(3);
    std::vector<BYTE> buffer;
    try {
        buffer.resize(lengthOffset + sizeof(ULONG) + sizeof(DBSTATUS));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    DBBINDING binding;
    FillBinding(binding, ordinal, DBTYPE_BYTES, length, 0, 0, DBPARAMIO_NOTPARAM, 0, lengthOffset,
                lengthOffset + sizeof(ULONG), nullptr);
    CTemporaryAccessor accessor(rowset);
    HRESULT hr = accessor.Create(&binding, 1, buffer.size());
    if (FAILED(hr))
        return hr;
    hr = rowset->GetData(row, accessor.Handle(), buffer.data());
    if (!StatusesWritten(hr))
        return hr;
    ULONG got = 0;
    DBSTATUS status = DBSTATUS_E_UNAVAILABLE;
    std::memcpy(&got, buffer.data() + lengthOffset, sizeof got);
    std::memcpy(&status, buffer.data() + lengthOffset + sizeof(ULONG), sizeof status);
    // The row changed between the two reads when the value no longer has the length it had.
    if (status != DBSTATUS_S_OK || got != length)
        return DB_E_ERRORSOCCURRED;
    try {
        bytes.assign(reinterpret_cast<const char*>(buffer.data()), got);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Whether the engine's text of a number is that of a real: it always has a point, an exponent or
// is an infinity; an integer's text has none of them.
bool IsRealText(std::u16string_view text)
{
    return text.find_first_of(u".eEIN") != std::u16string_view::npos;
}

} // namespace

HRESULT ReadWholeValue(IRowset* rowset, HROW row, DBORDINAL ordinal, bool needClass, CWholeValue& value)
{
    value = CWholeValue();
    if (!rowset || row == 0)
        return E_UNEXPECTED;

    FirstLook look;
    std::memset(&look, 0, sizeof look);
    VariantInit(&look.variant);
    DBBINDING bindings[3];
    FillBinding(bindings[0], ordinal, DBTYPE_BYTES, kFirstLookBytes, 0, 0, DBPARAMIO_NOTPARAM,
                offsetof(FirstLook, bytes), offsetof(FirstLook, bytesLength), offsetof(FirstLook, bytesStatus),
                nullptr);
    FillBinding(bindings[1], ordinal, DBTYPE_WSTR, sizeof look.text, 0, 0, DBPARAMIO_NOTPARAM,
                offsetof(FirstLook, text), offsetof(FirstLook, textLength), offsetof(FirstLook, textStatus), nullptr);
    FillBinding(bindings[2], ordinal, DBTYPE_VARIANT, sizeof(VARIANT), 0, 0, DBPARAMIO_NOTPARAM,
                offsetof(FirstLook, variant), offsetof(FirstLook, variantLength),
                offsetof(FirstLook, variantStatus), nullptr);
    CTemporaryAccessor accessor(rowset);
    HRESULT hr = accessor.Create(bindings, needClass ? 3 : 2, sizeof look);
    if (FAILED(hr))
        return hr;
    hr = rowset->GetData(row, accessor.Handle(), &look);
    if (!StatusesWritten(hr))
        return hr;
    // A value held as a VARIANT tells its class; only its type is wanted.
    const VARTYPE variantType = needClass && look.variantStatus == DBSTATUS_S_OK ? look.variant.vt : static_cast<VARTYPE>(VT_EMPTY);
    if (needClass && look.variantStatus == DBSTATUS_S_OK)
        VariantClear(&look.variant);

    if (look.bytesStatus == DBSTATUS_S_ISNULL) {
        value.kind = CWholeValue::Kind::Null;
        return S_OK;
    }
    if (Converted(look.bytesStatus)) {
        // Text always converts to a string; bytes that do not are a blob's, and so is a value
        // whose VARIANT could not be made.
        const bool blob = !Converted(look.textStatus) ||
                          (needClass && look.variantStatus == DBSTATUS_E_CANTCONVERTVALUE);
        value.kind = blob ? CWholeValue::Kind::Blob : CWholeValue::Kind::Text;
        if (look.bytesStatus == DBSTATUS_S_OK) {
            value.bytes.assign(reinterpret_cast<const char*>(look.bytes), look.bytesLength);
            return S_OK;
        }
        return ReadAllBytes(rowset, row, ordinal, look.bytesLength, value.bytes);
    }
    // Numbers have no bytes; their text is the engine's.
    if (look.bytesStatus == DBSTATUS_E_CANTCONVERTVALUE && look.textStatus == DBSTATUS_S_OK) {
        const std::u16string_view text(look.text, look.textLength / sizeof(WCHAR));
        const bool real = needClass ? variantType == VT_R8 : IsRealText(text);
        value.kind = real ? CWholeValue::Kind::Real : CWholeValue::Kind::Integer;
        value.bytes = Utf16ToUtf8(text);
        return S_OK;
    }
    return DB_E_ERRORSOCCURRED;
}

std::string_view TabsModeText(const CWholeValue& value)
{
    const std::string_view bytes = value.bytes;
    return bytes.substr(0, bytes.find('\0'));
}
