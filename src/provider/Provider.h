#pragma once

#include <chrono>

// Puts the provider's data source class into the class table under CLSID_QuilloryProvider, and has
// the C library serve every thread from one heap (so the engine's heap bound holds for the process).
// Called once at start-up, before any thread starts, by the program and the tools; a test may
// register its own class under the same id.
void RegisterProvider();

// The wall time one provider call may spend in the engine before the engine is stopped: 5 seconds,
// unless a test shortened it. The engine cannot be stopped inside one of its steps, so a call runs
// past it by its longest step; a caller that waits for calls on another thread measures its wait
// by it.
std::chrono::milliseconds ProviderCallBudget();
