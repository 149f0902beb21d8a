// Run-time errors of the program thread. An operation that fails raises its
// code here and returns its stated result; the error stays pending until the
// next statement check shows the error box. Pure operations (number texts,
// subscripts, drawing) raise through this one entry point, so they need no
// reference to the runtime that owns the error state.
#pragma once

#include <string_view>

namespace platform {

// Codes the layer raises, with the messages the error box shows.
enum ErrorCode : int {
  kOutOfData = 4,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
};

std::string_view error_message(int code);

// Receives the errors raised on one thread.
class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  virtual void raise(int code) = 0;
  virtual bool pending() const = 0;
};

// Raises code on the calling thread's sink; a code of 0 or below counts as 5.
// Without a sink (a bare unit test) the error is recorded in a per-thread
// fallback that tests can read and clear.
void raise_runtime_error(int code);
bool runtime_error_pending();

// The code raised on this thread while no sink was installed, then cleared.
int take_unsinked_error();

// Installs a sink for the calling thread for the lifetime of the object.
class ScopedErrorSink {
 public:
  explicit ScopedErrorSink(ErrorSink& sink);
  ~ScopedErrorSink();
  ScopedErrorSink(const ScopedErrorSink&) = delete;
  ScopedErrorSink& operator=(const ScopedErrorSink&) = delete;

 private:
  ErrorSink* previous_;
};

}  // namespace platform
