#pragma once

#include <utility>

#include "platform/com/Unknown.h"

// Holds one reference to an interface and releases it when it goes, so a function that obtains
// interfaces has one way out.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over the reference the caller owns; it is released with this pointer.
    explicit ComPtr(T* owned) : m_p(owned) {}
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // Releases the held reference, if any.
    void Reset()
    {
        if (m_p)
            std::exchange(m_p, nullptr)->Release();
    }
    // Gives the held reference to the caller, who releases it.
    T* Detach() { return std::exchange(m_p, nullptr); }

    // The address to hand to a call that returns a new reference; any held reference goes first.
    T** Out()
    {
        Reset();
        return &m_p;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    IUnknown** OutUnknown() { return reinterpret_cast<IUnknown**>(Out()); }

private:
    T* m_p = nullptr;
};
