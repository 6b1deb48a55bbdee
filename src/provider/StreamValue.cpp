/*
 * Serves a string of bytes through ISequentialStream, each Read going on where the last one
 * stopped.
 */
#include "provider/StreamValue.h"

#include <cstring>
#include <new>

ISequentialStream* StreamValue::Create(std::string bytes)
{
    return new (std::nothrow) StreamValue(std::move(bytes));
}

HRESULT StreamValue::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ISequentialStream) {
        *ppv = static_cast<ISequentialStream*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT StreamValue::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    if (pcbRead)
        *pcbRead = 0;
    if (!pv && cb > 0)
        return E_POINTER;
    // m_position never passes the size, so this cannot wrap.
    const std::size_t left = m_bytes.size() - m_position;
    const std::size_t count = cb < left ? cb : left;
    if (count > 0)
        std::memcpy(pv, m_bytes.data() + m_position, count);
    m_position += count;
    if (pcbRead)
        *pcbRead = static_cast<ULONG>(count);
    // With 10 bytes and cb of 8, the first call copies 8 with S_OK, the second 2 with S_FALSE.
    return count < cb ? S_FALSE : S_OK;
}
