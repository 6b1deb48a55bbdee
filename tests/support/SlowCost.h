#pragma once

#include <chrono>

struct FixtureEngine;

// What one call of slow_cost(n) costs: it sleeps that long in a single engine step and returns n * 4,
// so that rows whose generated column calls it cost as much time on any machine.
constexpr std::chrono::milliseconds kSlowCostCall{100};

// slow_cost on every connection the engine opens while the guard lives: the fixture builder's, the
// provider's, and those of a child process forked meanwhile. Deterministic, as a generated column's
// function must be, and innocuous, so that a schema may call it.
class SlowCostFunction {
public:
    SlowCostFunction();
    ~SlowCostFunction();
    SlowCostFunction(const SlowCostFunction&) = delete;
    SlowCostFunction& operator=(const SlowCostFunction&) = delete;
    bool added() const { return m_added; }

private:
    const FixtureEngine& m_engine;
    bool m_added = false;
};
