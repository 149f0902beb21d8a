#!/usr/bin/env bash
# Benchmark of the real program in a window under Xvfb (not a test: it only
# reports). Usage: bench/run.sh [BUILD-DIR]   (default: build)
#
# Reports: CPU per second while the program waits at a key poll (title page)
# and in an entry, in all and per thread (the unnamed one besides main and
# OpenAL's, "foucault", is the sound library's mixer); time from a key to the first frame that shows its echo;
# start-up to the title page on screen; peak resident memory (VmHWM); and,
# without a window, the wall time of a whole scripted session through the
# headless runtime (tests/bench/session_bench).
# Targets: waiting <= 1 % of one core; a key shows within 50 ms; memory < 40 MB.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
program="$build/foucault"
[[ -x "$program" ]] || { echo "no program at $program: build it first" >&2; exit 1; }
session_bench="$build/tests/bench/session_bench"
[[ -x "$session_bench" ]] || { echo "no session_bench at $session_bench: build it first" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
  [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Headless first, before an X server and the program share the machine with it.
session_report=$("$session_bench" 20)

cc -O2 -o "$work/xprobe" "$root/bench/xprobe.c" -lX11

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '\n' <"$work/display")"
printf 'drivers=null\n' >"$work/alsoft.conf"
export ALSOFT_CONF="$work/alsoft.conf"
unset ALSOFT_DRIVERS

# CPU time of a process in nanoseconds, all its threads (the scheduler's own
# account, exact, where the tick-sampled /proc/PID/stat misses short wake-ups).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
# Per thread: "id:name ns" lines; the main thread is the one whose id is the process's.
thread_ns() {
  local t name
  for t in /proc/"$1"/task/*; do
    name=$(tr ' ' '_' <"$t/comm")
    [[ "$(basename "$t")" == "$1" ]] && name=main
    printf '%s %s\n' "$(basename "$t"):$name" "$(cut -d' ' -f1 "$t/schedstat" 2>/dev/null || echo 0)"
  done | sort
}
cpu_percent() {  # PID SECONDS: total, then the busiest threads
  local a b
  thread_ns "$1" >"$work/before"
  a=$(cpu_ns "$1")
  sleep "$2"
  b=$(cpu_ns "$1")
  thread_ns "$1" >"$work/after"
  awk -v d=$((b - a)) -v s="$2" 'BEGIN { printf "%.2f %% of one core;", 100 * d / 1e9 / s }'
  join "$work/before" "$work/after" |
    awk -v s="$2" '{ p = 100 * ($3 - $2) / 1e9 / s; if (p >= 0.05) printf " %s %.2f", $1, p }'
}

# Start-up: from the start of the process to row 3 of the title page on screen.
read -r startup_ms after_second_ms program_pid < <("$work/xprobe" startup 3 6 -- "$program")
window=$(xdotool search --name '^Untitled$' | head -1)
xdotool windowmove "$window" 0 0

sleep 2
title_cpu=$(cpu_percent "$program_pid" 10)

# Leave the title page; the diameter question waits on row 25 in the entry editor.
xdotool key --window "$window" space
sleep 2
entry_cpu=$(cpu_percent "$program_pid" 10)

# Key to echo: the entry begins at column 33 of row 25.
latencies=()
for i in 1 2 3 4 5 6 7 8; do
  latencies+=("$("$work/xprobe" keyecho "$window" "$i" 25 $((32 + i)))")
  sleep 0.3
done
latency_report=$(printf '%s\n' "${latencies[@]}" | sort -n |
  awk '{ v[NR] = $1; s += $1 } END { printf "median %.1f ms, mean %.1f ms, max %.1f ms (%d keys)", v[int((NR + 1) / 2)], s / NR, v[NR], NR }')

hwm_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$program_pid/status")

echo "start-up to the title page on screen: ${startup_ms} ms, of which ${after_second_ms} ms after the whole second the program waits for"
echo "CPU while waiting at a key poll (title page): ${title_cpu}"
echo "CPU while waiting in an entry:               ${entry_cpu}"
echo "key to the first frame showing its echo:     ${latency_report}"
echo "peak resident memory (VmHWM):                $((hwm_kb / 1024)) MB (${hwm_kb} kB)"
echo "$session_report"
