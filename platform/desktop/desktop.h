// The program on the desktop: start-up, the three threads, the window, the
// sound and the end of the process.
#pragma once

#include <functional>

#include "platform/runtime/runtime.h"

namespace platform::desktop {

// Starts everything and runs the window's event loop on the calling (main)
// thread; returns only when start-up failed, with the process's exit code.
int run(int argc, char** argv, const std::function<void(Runtime&)>& program);

}  // namespace platform::desktop
