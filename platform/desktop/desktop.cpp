#include "platform/desktop/desktop.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <thread>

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
  std::atomic<bool> program_over{false};  // ended outside the runtime (a critical error)
  // A critical error is a failure: the process says so with the error's number.
  static constexpr int kOutOfMemoryExit = 7;
};

[[noreturn]] void end_process(Shared& shared, int code) {
  shared.sound.close();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

void make_executable_folder_current() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) std::filesystem::current_path(exe.parent_path(), error);
}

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
    shared.program_over.store(true, std::memory_order_release);
  }
}

// Builds frames on every second pass, feeds the sound, and ends the process
// once the program has stopped.
void run_housekeeping_thread(Shared& shared) {
  pthread_setname_np(pthread_self(), "housekeeping");
  Picture& picture = shared.runtime.screen().picture();
  std::uint64_t shown_version = 0;
  for (unsigned pass = 1;; ++pass) {
    if (shared.program_over.load(std::memory_order_acquire)) end_process(shared, Shared::kOutOfMemoryExit);
    if (shared.runtime.parked()) end_process(shared, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    if (pass % 2 == 0) build_frame(picture, shown_version, shared.frames);
    shared.sound.feed(shared.runtime.tones());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

int run(int argc, char** argv, const std::function<void(Runtime&)>& program) {
  auto sound = std::make_unique<SoundOutput>();
  switch (sound->open()) {
    case 0:
      break;
    case 111:
      std::fputs("foucault: cannot open the default audio output device\n", stderr);
      return 111;
    default:
      std::fputs("foucault: cannot create an audio context on the default output device\n", stderr);
      return 222;
  }
  make_executable_folder_current();
  wait_for_next_second();
  auto* shared = new Shared(*sound.release());
  shared->backend.attach(shared->runtime);

  std::thread([shared, program] { run_program_thread(*shared, program); }).detach();
  std::thread([shared] { run_housekeeping_thread(*shared); }).detach();

  auto* window = new Window(shared->runtime, shared->frames, shared->boxes);
  window->create(argc, argv);
  window->load_entry_points();
  window->run();
}

}  // namespace platform::desktop
