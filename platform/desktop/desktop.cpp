#include "platform/desktop/desktop.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <thread>

#include "platform/desktop/ending.h"
#include "platform/desktop/frames.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/sound.h"
#include "platform/desktop/window.h"

namespace platform::desktop {
namespace {

// The window's side of the runtime: boxes go to the main thread, which
// draws them in the window and hands the answer back.
class DesktopBackend final : public Backend {
 public:
  explicit DesktopBackend(BoxHandOver& boxes) : boxes_(boxes) {}
  void attach(const Runtime& runtime) { runtime_ = &runtime; }

  bool ask_yes_no(std::string_view title, std::string_view text) override {
    return ask({std::string(title), std::string(text), true});
  }
  void tell(std::string_view title, std::string_view text) override {
    ask({std::string(title), std::string(text), false});
  }
  void sleep_ms(int ms) override {
    if (ms <= 0) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }

 private:
  bool ask(const BoxContent& content) {
    return boxes_.ask(
        content, [this] { return runtime_->end_requested(); }, [this](int ms) { sleep_ms(ms); });
  }

  BoxHandOver& boxes_;
  const Runtime* runtime_ = nullptr;
};

// Everything the threads share lives until the process ends, which it does
// through std::_Exit without running destructors under a running thread.
struct Shared {
  explicit Shared(SoundOutput& output) : sound(output) {}
  SoundOutput& sound;
  BoxHandOver boxes;
  DesktopBackend backend{boxes};
  Runtime runtime{backend};
  FrameBuffers frames;
  ProcessEnd end;
};

// The one way out once the threads run (housekeeping thread only): the sound
// device is closed by the thread that feeds it, and no exit handler of the
// libraries runs under the other threads.
[[noreturn]] void end_process(Shared& shared, int code) {
  shared.sound.close();
  std::fflush(stdout);
  ProcessEnd::finish(code);
}

// Every program on this layer starts in its executable's folder, so that a
// file it names without a folder is found beside it, wherever it was started
// from.
void make_executable_folder_current() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) std::filesystem::current_path(exe.parent_path(), error);
}

// Every program on this layer starts on the wall clock's next whole second,
// so that what it counts in the clock's seconds from its start (the layer's
// timer) begins with a whole second. The wait delays the start by less than
// a second.
void wait_for_next_second() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  std::this_thread::sleep_until(ceil<seconds>(now + nanoseconds(1)));
}

void run_program_thread(Shared& shared, const std::function<void(Runtime&)>& program) {
  pthread_setname_np(pthread_self(), "program");
  try {
    shared.runtime.run_program(program);
  } catch (const std::bad_alloc&) {
    shared.backend.tell("Critical Error #7", "Out of memory");
    shared.end.request(kExitOutOfMemory);
  }
}

// Builds frames on every second pass, feeds the sound, and ends the process
// once the program has stopped.
void run_housekeeping_thread(Shared& shared) {
  pthread_setname_np(pthread_self(), "housekeeping");
  Picture& picture = shared.runtime.screen().picture();
  std::uint64_t shown_version = 0;
  for (unsigned pass = 1;; ++pass) {
    // The program's own end comes second to any end already asked for (a
    // lost display must not end as a success).
    if (shared.runtime.parked()) shared.end.request(kExitDone);
    if (const int code = shared.end.requested(); code != ProcessEnd::kNone) end_process(shared, code);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    if (pass % 2 == 0) build_frame(picture, shown_version, shared.frames);
    shared.sound.feed(shared.runtime.tones());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

int run(int argc, char** argv, const std::function<void(Runtime&)>& program) {
  keep_standard_descriptors_open();
  hold_termination_signals();
  make_messages_best_effort(STDERR_FILENO);
  // A connection whose other end went away (the X server ended) must fail
  // its write and so reach the display's error handler, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);

  auto sound = std::make_unique<SoundOutput>();
  switch (const int code = sound->open()) {
    case kExitDone:
      break;
    case kExitNoAudioDevice:
      say("cannot open the default audio output device");
      return code;
    default:
      say("cannot create an audio context on the default output device");
      return code;
  }
  make_executable_folder_current();
  wait_for_next_second();
  auto* shared = new Shared(*sound.release());
  shared->backend.attach(shared->runtime);

  std::thread([shared, program] { run_program_thread(*shared, program); }).detach();
  std::thread([shared] { run_housekeeping_thread(*shared); }).detach();
  watch_termination_signals(shared->end);

  auto* window = new Window(shared->runtime, shared->frames, shared->boxes, shared->end);
  window->create(argc, argv);
  window->load_entry_points();
  window->run();
}

}  // namespace platform::desktop
