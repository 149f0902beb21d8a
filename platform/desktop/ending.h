// How the process ends, and its messages on the way out.
//
// Exactly one thread ends the process: the housekeeping thread, which also
// feeds the sound device and so is the one that may close it. Every other
// thread that must end the process (the window's thread when the display goes
// away or the window cannot be made, the program thread after a critical
// error) asks for an end with an exit code and waits. The first request
// wins, so a failure can never be reported as success by a later request.
#pragma once

#include <atomic>
#include <string_view>

namespace platform::desktop {

// The process's exit codes.
inline constexpr int kExitDone = 0;
// The window system cannot give the window its display mode, or the
// connection to the display is lost.
inline constexpr int kExitNoDisplay = 1;
// A critical error (out of memory) ends the process with the error's number.
inline constexpr int kExitOutOfMemory = 7;
inline constexpr int kExitNoAudioDevice = 111;
inline constexpr int kExitNoAudioContext = 222;

class ProcessEnd {
 public:
  static constexpr int kNone = -1;
  // An end asked for by a signal from outside is the signal's number above
  // every exit code: the process then ends by that signal.
  static constexpr int kBySignal = 0x100;
  static constexpr int by_signal(int signal_number) { return kBySignal | signal_number; }

  ProcessEnd() = default;
  ProcessEnd(const ProcessEnd&) = delete;
  ProcessEnd& operator=(const ProcessEnd&) = delete;

  // Any thread: asks for the process to end with this exit code. True when
  // this request is the first; later ones change nothing.
  bool request(int code);
  // The exit code asked for first, or kNone.
  int requested() const { return code_.load(std::memory_order_acquire); }

  // Any thread but the one that ends the process: asks for the end and waits
  // for it. Should that thread not act within a few seconds, the process ends
  // here, without closing the sound device: a hung process is worse.
  [[noreturn]] void request_and_wait(int code);

  // The last step of every end, once the sound device is closed: exits with
  // the code asked for, or, for an end asked for by a signal, restores the
  // signal's default action and raises it again, so that whoever started
  // the program sees that the signal ended it.
  [[noreturn]] static void finish(int code);

 private:
  std::atomic<int> code_{kNone};
};

// A launcher may start the program with any of stdin, stdout and stderr
// closed. The next file opened would take the free number, and a message
// meant for stderr would go into it (the sound file, the connection to the
// display). Each of the three that is closed is opened on /dev/null; called
// first thing, before anything is opened.
void keep_standard_descriptors_open();

// The signals that end a session from outside: kill (SIGTERM), Ctrl+C in the
// launching terminal (SIGINT), a closed terminal or a logout (SIGHUP). They
// end the program as a close request does, through the one way out, so the
// sound device is closed. hold_termination_signals blocks them in the
// calling thread and so in every thread started after it: call it before
// any thread exists. watch_termination_signals starts the thread that waits
// for them and asks `end` for the end by the first that comes.
void hold_termination_signals();
void watch_termination_signals(ProcessEnd& end);

// A pipe on stderr that nobody reads must not stop the process: when stderr
// is a pipe, it is opened anew, non-blocking, so that every message of the
// program and of its libraries is dropped rather than waited on when the
// pipe is full. Other kinds of stderr (a terminal, a file) stay as they are.
void make_messages_best_effort(int fd);

// Writes one line ("foucault: " and the text, then a line end) to stderr in a
// single write, giving up when it cannot be written at once.
void say(std::string_view text);
void say(int fd, std::string_view text);

}  // namespace platform::desktop
