#pragma once

// Puts the provider's data source class into the class table under CLSID_QuilloryProvider, and has
// the C library serve every thread from one heap (so the engine's heap bound holds for the process).
// Called once at start-up, before any thread starts, by the program and the tools; a test may
// register its own class under the same id.
void RegisterProvider();
