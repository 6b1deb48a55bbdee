#pragma once

#include "platform/com/Guid.h"

extern const IID IID_IUnknown;

// The root of every interface: reference counting and interface lookup.
class IUnknown {
public:
    // On success stores an owned reference (the caller releases it) in *ppv; on failure stores null.
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    // Returns the new reference count; the value is for diagnostics only.
    virtual ULONG AddRef() = 0;
    // Drops one reference; the object destroys itself at zero. Returns the new count.
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

extern const IID IID_ISequentialStream;

// A forward-only byte stream, as handed out for long column values.
class ISequentialStream : public IUnknown {
public:
    // Copies up to cb bytes into pv; *pcbRead (optional) receives the count. S_FALSE at the end.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;

protected:
    ~ISequentialStream() = default;
};
