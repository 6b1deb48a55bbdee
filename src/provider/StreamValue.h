#pragma once

#include <string>

#include "platform/com/Unknown.h"
#include "provider/ComObject.h"

// A long value handed out as an ISequentialStream: the stream owns a copy of the value's bytes and
// reads them from the start, forward only. The reader releases it.
class StreamValue final : public ComObject<ISequentialStream> {
public:
    // Returns a new stream with one reference, or null when out of memory.
    static ISequentialStream* Create(std::string bytes);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    // Copies up to cb bytes; S_FALSE when fewer than cb were left (0 at the end).
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;

private:
    explicit StreamValue(std::string bytes) : m_bytes(std::move(bytes)) {}
    ~StreamValue() override = default;

    std::string m_bytes;
    std::size_t m_position = 0; // bytes read so far
};
