/*
 * Validates a consumer's bindings when an accessor is created and keeps copies of them by handle,
 * with a reference count. Create passes each binding through CheckBinding and stores the accessor
 * only if all of them are accepted. Find then lends out the stored bindings, and Release removes
 * the entry with its last reference.
 */
#include "provider/AccessorTable.h"

#include <new>

#include "provider/ValueConversion.h"

namespace {

constexpr BYTE kMaxNumericPrecision = 38;
constexpr DBPART kAllParts = DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS;

// Whether `bytes` bytes from `offset` lie inside a row of rowSize bytes, without overflowing.
bool Inside(DBBYTEOFFSET offset, DBLENGTH bytes, DBLENGTH rowSize)
{
    // The first test keeps the subtraction from wrapping, and the sum offset + bytes is never
    // formed. In a 100-byte row, 4 bytes at offset 96 fit, but at 97 they do not.
    return offset <= rowSize && bytes <= rowSize - offset;
}

DBBINDSTATUS CheckBinding(const DBBINDING& b, DBLENGTH cbRowSize, DBORDINAL firstOrdinal, DBORDINAL columnCount)
{
    // The lower bound is tested first because the unsigned subtraction would wrap below it. With
    // firstOrdinal 1 and three columns, ordinals 1 to 3 pass.
    if (b.iOrdinal < firstOrdinal || b.iOrdinal - firstOrdinal >= columnCount)
        return DBBINDSTATUS_BADORDINAL;
    if ((b.dwPart & kAllParts) == 0 || (b.dwPart & ~kAllParts) != 0)
        return DBBINDSTATUS_BADBINDINFO;
    // Values are always copied into the consumer's own memory.
    if (b.dwMemOwner != DBMEMOWNER_CLIENTOWNED || b.eParamIO != DBPARAMIO_NOTPARAM)
        return DBBINDSTATUS_BADBINDINFO;
    if (b.wType == DBTYPE_IUNKNOWN) {
        if (!b.pObject || !(b.pObject->iid == IID_ISequentialStream))
            return DBBINDSTATUS_BADBINDINFO;
    } else if (!IsConvertibleType(b.wType)) {
        return DBBINDSTATUS_UNSUPPORTEDCONVERSION;
    }
    if (b.wType == DBTYPE_NUMERIC && b.bPrecision != 0 &&
        (b.bPrecision > kMaxNumericPrecision || b.bScale > b.bPrecision))
        return DBBINDSTATUS_BADBINDINFO;
    if (cbRowSize != 0) {
        // Strings and byte values take up the consumer's cbMaxLen; for the other types the fixed
        // size counts, whatever cbMaxLen says.
        const DBLENGTH valueBytes =
            (b.wType == DBTYPE_WSTR || b.wType == DBTYPE_BYTES) ? b.cbMaxLen : FixedValueSize(b.wType);
        if ((b.dwPart & DBPART_VALUE) && !Inside(b.obValue, valueBytes, cbRowSize))
            return DBBINDSTATUS_BADBINDINFO;
        if ((b.dwPart & DBPART_LENGTH) && !Inside(b.obLength, kLengthPartBytes, cbRowSize))
            return DBBINDSTATUS_BADBINDINFO;
        if ((b.dwPart & DBPART_STATUS) && !Inside(b.obStatus, kStatusPartBytes, cbRowSize))
            return DBBINDSTATUS_BADBINDINFO;
    }
    return DBBINDSTATUS_OK;
}

} // namespace

HRESULT AccessorTable::Create(DBACCESSORFLAGS flags, DBCOUNTITEM cBindings, const DBBINDING rgBindings[],
                              DBLENGTH cbRowSize, DBORDINAL firstOrdinal, DBORDINAL columnCount, HACCESSOR* phAccessor,
                              DBBINDSTATUS rgStatus[])
{
    if (!phAccessor)
        return E_INVALIDARG;
    *phAccessor = DB_NULL_HACCESSOR;
    // From here on a failure leaves the null handle in *phAccessor, since the real one is written
    // just before S_OK.
    if (cBindings > 0 && !rgBindings)
        return E_INVALIDARG;
    if (flags != DBACCESSOR_ROWDATA)
        return DB_E_BADACCESSORFLAGS;
    try {
        Accessor accessor;
        accessor.bindings.reserve(cBindings);
        bool failed = false;
        for (DBCOUNTITEM i = 0; i < cBindings; ++i) {
            const DBBINDSTATUS status = CheckBinding(rgBindings[i], cbRowSize, firstOrdinal, columnCount);
            if (rgStatus)
                rgStatus[i] = status;
            if (status != DBBINDSTATUS_OK) {
                // The loop goes on after a bad binding so that rgStatus gets an entry for each
                // one; the partly filled accessor is local and is dropped on return.
                failed = true;
                continue;
            }
            DBBINDING copy = rgBindings[i];
            // The consumer frees its DBOBJECT right after this call; the type says all we need.
            copy.pObject = nullptr;
            copy.pTypeInfo = nullptr;
            copy.pBindExt = nullptr;
            if (copy.iOrdinal != 0)
                accessor.readsRow = true;
            accessor.bindings.push_back(copy);
        }
        if (failed)
            return DB_E_ERRORSOCCURRED;
        // Handles count upward and are not reused after a release, so an old handle does not reach
        // a newer accessor.
        const HACCESSOR handle = m_nextHandle++;
        m_accessors.emplace(handle, std::move(accessor));
        *phAccessor = handle;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT AccessorTable::Release(HACCESSOR hAccessor, DBREFCOUNT* pcRefCount)
{
    auto it = m_accessors.find(hAccessor);
    if (it == m_accessors.end())
        return DB_E_BADACCESSORHANDLE;
    // The count is copied out first, because erasing the entry destroys refs.
    const DBREFCOUNT left = --it->second.refs;
    if (left == 0)
        m_accessors.erase(it);
    if (pcRefCount)
        *pcRefCount = left;
    return S_OK;
}

const Accessor* AccessorTable::Find(HACCESSOR hAccessor) const
{
    auto it = m_accessors.find(hAccessor);
    // An unordered_map keeps its elements in place when it rehashes, so this pointer survives
    // later Create calls.
    return it == m_accessors.end() ? nullptr : &it->second;
}
