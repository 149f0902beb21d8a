// Test helper: plays tones through the program's sound output, one after the
// other, and closes the device when they have played.
// Usage: tone_probe FREQUENCY:TICKS ...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/desktop/sound.h"
#include "platform/runtime/tones.h"

int main(int argc, char** argv) {
  platform::desktop::SoundOutput sound;
  if (const int code = sound.open(); code != 0) {
    std::fputs("tone_probe: no sound device\n", stderr);
    return code;
  }
  platform::ToneQueue tones;
  for (int i = 1; i < argc; ++i) {
    double frequency = 0, ticks = 0;
    if (std::sscanf(argv[i], "%lf:%lf", &frequency, &ticks) != 2) {
      std::fprintf(stderr, "tone_probe: not FREQUENCY:TICKS: %s\n", argv[i]);
      return 2;
    }
    tones.append(platform::synthesise_tone(frequency, ticks));
  }
  // Fed like the housekeeping thread does, every 16 ms.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    sound.feed(tones);
  } while ((tones.queued() > 0 || !sound.idle()) && std::chrono::steady_clock::now() < deadline);
  // Let the output write out what it mixed.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  sound.close();
  return 0;
}
