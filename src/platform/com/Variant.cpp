/*
 * Implements length-prefixed strings and the variants that can own them. A string pointer
 * addresses the characters, while the block from the task allocator starts four bytes earlier, so
 * freeing and measuring both step back to the count. Variants build on this: clearing releases
 * what vt says is owned, and copying clears the target first.
 */
#include "platform/com/Variant.h"

#include "platform/com/Com.h"

#include <cstring>
#include <limits>

namespace {

// The byte count sits in the four bytes before the characters.
std::uint32_t* LengthWord(BSTR bstr)
{
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(bstr) - sizeof(std::uint32_t));
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* psz, UINT len)
{
    // Keeps the byte count, prefix and terminator included, within 32 bits.
    if (len > (std::numeric_limits<std::uint32_t>::max() - 8) / sizeof(OLECHAR))
        return nullptr;
    const std::size_t bytes = std::size_t(len) * sizeof(OLECHAR);
    // For 3 characters this is 4 + 6 + 2 = 12 bytes, and the stored count is 6, without the
    // terminator.
    auto* block = static_cast<char*>(CoTaskMemAlloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const std::uint32_t byteCount = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &byteCount, sizeof byteCount);
    auto* text = reinterpret_cast<BSTR>(block + sizeof(std::uint32_t));
    if (psz)
        std::memcpy(text, psz, bytes);
    else
        std::memset(text, 0, bytes);
    text[len] = 0;
    return text;
}

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    UINT len = 0;
    while (psz[len])
        ++len;
    return SysAllocStringLen(psz, len);
}

void SysFreeString(BSTR bstr)
{
    if (!bstr)
        return;
    // Strings carry passwords on their way to the provider; none is left behind in freed memory.
    volatile OLECHAR* text = bstr;
    // The stored length bounds the loop, so characters after an embedded zero are wiped too.
    for (UINT i = 0, n = SysStringLen(bstr); i < n; ++i)
        text[i] = 0;
    CoTaskMemFree(LengthWord(bstr));
}

UINT SysStringLen(BSTR bstr)
{
    if (!bstr)
        return 0;
    std::uint32_t byteCount;
    std::memcpy(&byteCount, LengthWord(bstr), sizeof byteCount);
    return byteCount / sizeof(OLECHAR);
}

// Overwrites without releasing, so a value that still owns a string or reference must go through
// VariantClear instead.
void VariantInit(VARIANT* pvar)
{
    std::memset(pvar, 0, sizeof *pvar);
    pvar->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* pvar)
{
    if (!pvar)
        return E_INVALIDARG;
    if (pvar->vt == VT_BSTR)
        SysFreeString(pvar->bstrVal);
    else if (pvar->vt == VT_UNKNOWN && pvar->punkVal)
        pvar->punkVal->Release();
    VariantInit(pvar);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    // Clearing dest would otherwise release the very value about to be copied.
    if (dest == src)
        return S_OK;
    VariantClear(dest);
    if (src->vt == VT_BSTR) {
        BSTR copy = nullptr;
        if (src->bstrVal) {
            copy = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            // dest was cleared above, so it stays VT_EMPTY on this path.
            if (!copy)
                return E_OUTOFMEMORY;
        }
        dest->vt = VT_BSTR;
        dest->bstrVal = copy;
        return S_OK;
    }
    // The raw copy duplicates the interface pointer, so dest needs a reference of its own.
    std::memcpy(dest, src, sizeof *dest);
    if (src->vt == VT_UNKNOWN && src->punkVal)
        src->punkVal->AddRef();
    return S_OK;
}
