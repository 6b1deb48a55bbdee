#pragma once

#include <atomic>

#include "platform/com/ComPtr.h"

// The reference count of a provider object that offers the given interfaces (each derived from
// IUnknown; the object writes its own QueryInterface). The object starts with one reference, owned by
// whoever made it, and deletes itself when the last one goes. The count is atomic: a data source and
// its sessions may be released on another thread than the one that made them.
template <typename... Interfaces>
class ComObject : public Interfaces... {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

private:
    std::atomic<ULONG> m_refs{1};
};

// Hands out interface riid of a newly made object (null when making it ran out of memory), taking over
// the reference it was made with: *ppv receives an owned reference, or null with E_NOINTERFACE, and the
// object goes as soon as nobody holds it.
template <typename T>
HRESULT HandOut(T* made, REFIID riid, void** ppv)
{
    ComPtr<T> owned(made);
    if (!owned)
        return E_OUTOFMEMORY;
    return owned->QueryInterface(riid, ppv);
}
