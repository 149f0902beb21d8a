// Test helper: a program on the desktop layer that runs out of memory. Its
// first statement shows a line; the next finds no memory for what it builds.
// The layer must then show its critical error box and end the process.
// Usage: memory_probe
//
// The failure is thrown rather than provoked: every allocation of the layer's
// is bounded, and a real failing allocation depends on the machine's
// overcommit and is caught by the sanitizers' allocators before it could
// throw.
#include <new>

#include "platform/desktop/desktop.h"

int main(int argc, char** argv) {
  return platform::desktop::run(argc, argv, [](platform::Runtime& runtime) {
    runtime.print_unchecked("memory_probe", platform::kLineEnd);
    throw std::bad_alloc();
  });
}
