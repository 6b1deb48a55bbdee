#pragma once

#include <functional>

// Hands call to the window's thread: it runs there once the messages before it are served, from
// the run's message loop or any modal loop. May be called from any thread. False when there is no
// run to serve it (the call is dropped). The caller makes sure that what call touches still exists
// when it runs, for instance through a token it checks there.
bool AfxPostToWindowThread(std::function<void()> call);
