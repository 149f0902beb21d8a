// Wall time of a whole scripted session of the program, without a window:
// the worked example typed from the title page to the menu, the results
// table, the graph, the magnification asked again, and the end.
//
// Usage: session_bench [RUNS]   (default 20)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_flow.h"
#include "platform/headless/session.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void give_up(const char* what) {
  std::fprintf(stderr, "session_bench: %s\n", what);
  std::exit(1);
}

void type(platform::HeadlessSession& session, std::string_view keys) {
  session.type(keys);
  if (!session.wait_idle()) give_up("the program did not come back to a key wait");
}

void expect(bool condition, const char* what) {
  if (!condition) give_up(what);
}

// One session; returns its wall time in milliseconds.
double one_session() {
  const auto start = Clock::now();
  platform::HeadlessSession session(app::main_flow);
  if (!session.wait_idle()) give_up("no title page");
  type(session, " ");
  for (const char* answer :
       {"200", "1200", "4", "-1", "44", "66", "84", "100", "0", ".37", ".75", "1.16", ""})
    type(session, std::string(answer) + "\r");
  expect(session.row_text(3).find("Principale") != std::string::npos, "no main menu after the magnification");
  type(session, "1");
  expect(session.row_text(2).find("RAD.EXT.") != std::string::npos, "no results table");
  type(session, " ");
  type(session, "2");
  expect(session.row_text(28).starts_with("Max. surface error"), "no summary line under the graph");
  type(session, " ");
  type(session, "\r");
  type(session, "5");
  expect(session.row_text(30).starts_with("Press any key to continue"), "no end message");
  session.type(" ");
  if (!session.wait_ended()) give_up("the program did not end");
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(one_session());
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (const double t : times) sum += t;
  std::printf(
      "headless whole session (worked example: entries, table, graph, end): median %.1f ms, mean %.1f ms, "
      "min %.1f ms, max %.1f ms (%d runs)\n",
      times[times.size() / 2], sum / runs, times.front(), times.back(), runs);
  return 0;
}
