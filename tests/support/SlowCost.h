#pragma once

#include <chrono>
#include <string>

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

// An SQL expression that the engine works out in one step lasting minutes on any machine, made of
// innocuous built-in functions only, so that any program reading a schema that holds it pays the
// same: instr looks for a needle of four megabytes that matches all but its last byte at each of
// four million places in a text of eight. Returns 0 when it ends.
std::string SlowStepExpression();
