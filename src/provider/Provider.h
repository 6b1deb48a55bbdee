#pragma once

// Puts the provider's data source class into the class table under CLSID_QuilloryProvider. Called once
// at start-up by the program and the tools; a test may register its own class under the same id.
void RegisterProvider();
