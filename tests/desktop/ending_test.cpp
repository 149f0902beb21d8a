#include "platform/desktop/ending.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace platform::desktop {
namespace {

TEST(ProcessEnd, TheFirstRequestWinsEvenAgainstARacingOne) {
  ProcessEnd quiet;
  EXPECT_EQ(quiet.requested(), ProcessEnd::kNone);

  // A lost display (1) and the program's own end (0) asked for at once, many
  // times over: one of them wins, and the code is the winner's.
  for (int round = 0; round < 200; ++round) {
    ProcessEnd end;
    std::atomic<bool> go{false};
    std::atomic<int> winners{0}, winning_code{ProcessEnd::kNone};
    std::vector<std::thread> threads;
    for (const int code : {kExitNoDisplay, kExitDone, kExitOutOfMemory}) {
      threads.emplace_back([&, code] {
        while (!go.load()) std::this_thread::yield();
        if (end.request(code)) {
          winners.fetch_add(1);
          winning_code.store(code);
        }
      });
    }
    go.store(true);
    for (auto& t : threads) t.join();
    ASSERT_EQ(winners.load(), 1);
    ASSERT_EQ(end.requested(), winning_code.load());
    EXPECT_FALSE(end.request(kExitDone));
    EXPECT_EQ(end.requested(), winning_code.load());
  }
}

// A pipe on a spare descriptor, filled until a write would block.
struct FullPipe {
  int read_end = -1, write_end = -1;
  FullPipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read_end = fds[0];
    write_end = fds[1];
    const int flags = fcntl(write_end, F_GETFL);
    fcntl(write_end, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(write_end, block.data(), block.size()) > 0) {
    }
    fcntl(write_end, F_SETFL, flags);
  }
  ~FullPipe() {
    close(read_end);
    close(write_end);
  }
  // Reads everything waiting, so that a writer blocked on the pipe goes on.
  std::string drain() const {
    std::string got;
    const int flags = fcntl(read_end, F_GETFL);
    fcntl(read_end, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(read_end, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    fcntl(read_end, F_SETFL, flags);
    return got;
  }
};

// Says a line on fd from a thread of its own; false when it did not come
// back within a second (it is then let go by draining the pipe).
bool says_in_time(int fd, const FullPipe* unblock) {
  auto done = std::async(std::launch::async, [fd] { say(fd, std::string(100, 'm')); });
  if (done.wait_for(std::chrono::seconds(1)) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) unblock->drain();
  return false;
}

TEST(Messages, AFullPipeNobodyReadsDoesNotHoldTheProcess) {
  FullPipe full;
  const int launcher_end = dup(full.write_end);  // the launcher's own descriptor of the pipe
  make_messages_best_effort(full.write_end);
  EXPECT_TRUE(says_in_time(full.write_end, &full));
  // The pipe still works once read: a message then goes through whole.
  full.drain();
  say(full.write_end, "after");
  EXPECT_EQ(full.drain(), "foucault: after\n");
  // The launcher's end keeps its own mode: it still blocks.
  EXPECT_EQ(fcntl(launcher_end, F_GETFL) & O_NONBLOCK, 0);
  close(launcher_end);
}

TEST(Messages, AFileOnStderrIsAppendedToNotOpenedAnew) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int fd = fileno(file);
  ASSERT_EQ(write(fd, "before\n", 7), 7);
  make_messages_best_effort(fd);
  say(fd, "after");
  std::string got(64, '\0');
  got.resize(pread(fd, got.data(), got.size(), 0));
  EXPECT_EQ(got, "before\nfoucault: after\n");
  std::fclose(file);
}

TEST(Messages, AFullSocketNobodyReadsDoesNotHoldTheProcess) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const int flags = fcntl(fds[1], F_GETFL);
  fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
  const std::string block(4096, 'x');
  while (write(fds[1], block.data(), block.size()) > 0) {
  }
  fcntl(fds[1], F_SETFL, flags);
  make_messages_best_effort(fds[1]);
  auto done = std::async(std::launch::async, [&] { say(fds[1], "lost"); });
  const bool in_time = done.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  if (!in_time) shutdown(fds[0], SHUT_RDWR);  // lets a blocked write fail
  done.wait();
  EXPECT_TRUE(in_time);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace platform::desktop
