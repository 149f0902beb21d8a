#include "platform/desktop/ending.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace platform::desktop {
namespace {

// How long a thread that asked for the end waits for the housekeeping thread.
constexpr auto kEndWait = std::chrono::seconds(3);

sigset_t termination_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

bool ProcessEnd::request(int code) {
  int none = kNone;
  return code_.compare_exchange_strong(none, code, std::memory_order_acq_rel);
}

void ProcessEnd::request_and_wait(int code) {
  request(code);
  std::this_thread::sleep_for(kEndWait);
  finish(requested());
}

void ProcessEnd::finish(int code) {
  if ((code & kBySignal) != 0) {
    const int signal_number = code & ~kBySignal;
    std::signal(signal_number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal_number);
    code = 128 + signal_number;  // as a shell reports it, should the signal not end the process
  }
  std::_Exit(code);
}

void keep_standard_descriptors_open() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: fd itself, as the lower ones are open.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened > fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

void hold_termination_signals() {
  const sigset_t set = termination_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void watch_termination_signals(ProcessEnd& end) {
  std::thread([&end] {
    pthread_setname_np(pthread_self(), "signals");
    const sigset_t set = termination_signals();
    int signal_number = 0;
    while (sigwait(&set, &signal_number) != 0) {
    }
    end.request_and_wait(ProcessEnd::by_signal(signal_number));
  }).detach();
}

void make_messages_best_effort(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  // A fresh open of the same pipe has a file status of its own: the
  // non-blocking mode does not reach the launcher's end of it.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int fresh = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fresh < 0) return;
  dup2(fresh, fd);
  close(fresh);
}

void say(int fd, std::string_view text) {
  std::string line = "foucault: ";
  line.append(text);
  line.push_back('\n');
  // One write, whatever comes of it: a message is not worth waiting for. A
  // socket (a journal) is told so for this message alone.
  if (send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0 || errno != ENOTSOCK) return;
  [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
}

void say(std::string_view text) { say(STDERR_FILENO, text); }

}  // namespace platform::desktop
