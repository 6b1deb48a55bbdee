#include "ConnectionGate.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "FixtureEngine.h"

namespace {

// The engine's entry point takes no context, so the gate's state is the process's.
std::mutex g_lock;
std::condition_variable g_released;
bool g_held = false;
std::thread::id g_freeThread; // the thread that made the gate; its connections open at once
int g_passing = 0;            // connections of other threads still let through before the gate holds

// How long a held connection waits at most: far longer than any test looks before releasing it.
constexpr std::chrono::minutes kGiveUp{1};

int Hold(sqlite3*, char**, const void*)
{
    std::unique_lock<std::mutex> lock(g_lock);
    if (std::this_thread::get_id() == g_freeThread)
        return 0;
    if (g_passing > 0) {
        --g_passing;
        return 0;
    }
    g_released.wait_for(lock, kGiveUp, [] { return !g_held; });
    return 0;
}

void (*Entry())()
{
    return reinterpret_cast<void (*)()>(Hold);
}

} // namespace

ConnectionGate::ConnectionGate(int passing) : m_engine(LoadFixtureEngine("libsqlite3.so.0"))
{
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        g_held = true;
        g_passing = passing;
        g_freeThread = std::this_thread::get_id();
    }
    m_added = m_engine.autoExtension && m_engine.cancelAutoExtension && m_engine.autoExtension(Entry()) == 0;
}

ConnectionGate::~ConnectionGate()
{
    Release();
    if (m_added)
        m_engine.cancelAutoExtension(Entry());
}

void ConnectionGate::Release()
{
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        g_held = false;
    }
    g_released.notify_all();
}
