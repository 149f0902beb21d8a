/*
 * Routes each raised error to the calling thread's installed sink, or, with none, to a per-thread
 * slot that keeps only the first code. Sinks nest: each ScopedErrorSink remembers the sink it
 * replaced and puts it back when destroyed, so sinks must end in reverse order of creation.
 */
#include "platform/values/errors.h"

namespace platform {
namespace {

thread_local ErrorSink* current_sink = nullptr;
thread_local int unsinked_error = 0;

}  // namespace

std::string_view error_message(int code) {
  switch (code) {
    case kOutOfData:
      return "Out of DATA";
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kSubscriptOutOfRange:
      return "Subscript out of range";
    // Any other code, including 0 and unknown numbers, gets this message.
    default:
      return "Unprintable error";
  }
}

void raise_runtime_error(int code) {
  if (code <= 0) code = kIllegalFunctionCall;
  if (current_sink != nullptr) {
    current_sink->raise(code);
  } else if (unsinked_error == 0) {
    unsinked_error = code;
  }
}

bool runtime_error_pending() {
  return current_sink != nullptr ? current_sink->pending() : unsinked_error != 0;
}

int take_unsinked_error() {
  const int code = unsinked_error;
  unsinked_error = 0;
  return code;
}

ScopedErrorSink::ScopedErrorSink(ErrorSink& sink) : previous_(current_sink) { current_sink = &sink; }

ScopedErrorSink::~ScopedErrorSink() { current_sink = previous_; }

}  // namespace platform
