#pragma once

#include <thread>

struct FixtureEngine;

// Holds every connection the engine opens on a thread other than the one that made the gate, while
// it opens, until Release: a count that a table page makes on a connection of its own beside the
// window's thread is then still under way when the page shows, and in only after the test has looked
// at what the page showed first, whatever the machine's speed. A held connection gives up waiting
// after a minute, so that a test that never releases cannot hang the run. One gate at a time.
class ConnectionGate {
public:
    // passing: how many connections of other threads open at once before the gate holds the rest;
    // a table page's reader opens its connection before its count does, so 1 holds the count only.
    explicit ConnectionGate(int passing = 0);
    // Releases the connections held, then stops holding new ones.
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // Whether the engine runs the gate on every connection it opens.
    bool added() const { return m_added; }
    // Lets the connections held, and every one opened from now on, go on opening.
    void Release();

    // Releases the gate when it goes: for a check that may end early, so that the page it looked
    // at does not wait for its count when it closes.
    class ReleaseOnExit {
    public:
        explicit ReleaseOnExit(ConnectionGate& gate) : m_gate(gate) {}
        ~ReleaseOnExit() { m_gate.Release(); }
        ReleaseOnExit(const ReleaseOnExit&) = delete;
        ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

    private:
        ConnectionGate& m_gate;
    };

private:
    const FixtureEngine& m_engine;
    bool m_added = false;
};
