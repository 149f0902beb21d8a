#include "platform/desktop/ending.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace platform::desktop {
namespace {

// How long a thread that asked for the end waits for the housekeeping thread.
constexpr auto kEndWait = std::chrono::seconds(3);

}  // namespace

bool ProcessEnd::request(int code) {
  int none = kNone;
  return code_.compare_exchange_strong(none, code, std::memory_order_acq_rel);
}

void ProcessEnd::request_and_wait(int code) {
  request(code);
  std::this_thread::sleep_for(kEndWait);
  std::_Exit(requested());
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
