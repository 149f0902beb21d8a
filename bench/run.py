#!/usr/bin/env python3
"""Benchmark of the real program in a window under Xvfb, beside the floor (a
benchmark, not a test: it reports figures and judges nothing).

Usage: bench/run.py [BUILD-DIR] [--rounds N] [--seconds S] [--keys K] [--program PATH]
       (defaults: build, 5 rounds of 4 s, 24 keys, BUILD-DIR/foucault)

The floor (bench/floor.cpp) is a bare program with what foucault has to have
while it waits: the same window and visual showing one 640 x 480 texture, an
open sound device with one context, a 16 ms timer on the main thread and a
thread that sleeps 15 ms and 1 ms per pass. Both run at once in one X server
(Mesa's llvmpipe; OpenAL Soft's null driver), and foucault is walked through
a whole worked example. At each of its key waits (the title page, an entry,
the main menu, the results table, the graph after its tones, the end
message) the CPU time of both processes is taken over the same windows of a
few seconds, so that the ratio foucault/floor of each window shows the noise.

It also reports the time from a key to the first frame that shows it
(digits and Backspace in an entry, timed by bench/xprobe), the peak resident
memory of both, start-up to the title page on screen, and, without a window,
the wall time of a whole session (bench/session_bench) and of the fills
(bench/graphics_bench, when built).
"""

import argparse
import os
import random
import signal
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402  (Xvfb, screenshots read back as text)

DIAMETER = "      Diametro specchio = mm. ? "
FOCAL_LENGTH = "      Distanza focale = mm. ? "
ZONES = "      Quante zone desidera ? "
COEFFICIENT = "      Coeff. di deformazione (b) ? "
MAGNIFICATION = " Aumento scala Y = "
# The worked example: questions on row 25 and their answers.
WORKED_EXAMPLE = ([(DIAMETER, "200"), (FOCAL_LENGTH, "1200"), (ZONES, "4"), (COEFFICIENT, "-1")]
                  + [("      Raggio ext. zona  %d = mm. ? " % z, r) for z, r in enumerate(["44", "66", "84", "100"], 1)]
                  + [("      DRO1 zona  %d = mm. ? " % z, r) for z, r in enumerate(["0", ".37", ".75", "1.16"], 1)]
                  + [(MAGNIFICATION, "")])
# The cell of the diameter's entry where a typed digit shows.
ENTRY_ROW, ENTRY_COLUMN = 25, len(DIAMETER) + 1


def die(message):
    print("bench: " + message, file=sys.stderr)
    sys.exit(1)


# ------------------------------------------------------------------ processes

def threads(pid):
    """{thread id: (name, nanoseconds on a processor)}: the scheduler's own
    account, exact, where the tick-sampled /proc/PID/stat misses short wake-ups."""
    out = {}
    base = "/proc/%d/task" % pid
    for tid in os.listdir(base):
        try:
            with open("%s/%s/comm" % (base, tid)) as f:
                name = f.read().strip()
            with open("%s/%s/schedstat" % (base, tid)) as f:
                ns = int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            continue
        out[int(tid)] = ("main" if int(tid) == pid else name, ns)
    return out


def peak_resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    die("no VmHWM for process %d" % pid)


class Sample:
    """CPU of foucault and the floor over the same windows of time."""

    def __init__(self, name):
        self.name = name
        self.program_ns = []  # per window
        self.floor_ns = []
        self.seconds = []
        self.program_threads = {}  # name -> ns over all windows
        self.floor_threads = {}

    def ratios(self):
        return [p / f for p, f in zip(self.program_ns, self.floor_ns) if f > 0]


def add_threads(totals, before, after, process_name):
    """Adds each thread's time to its name's; a thread that named itself
    nothing carries the process's name and counts as "unnamed" (in both
    programs that is OpenAL Soft's mixer)."""
    for tid, (name, ns) in after.items():
        if tid in before:
            key = "unnamed" if name == process_name else name
            totals[key] = totals.get(key, 0) + ns - before[tid][1]


def spent(before, after):
    """Nanoseconds that the threads alive at both ends spent between them."""
    return sum(ns - before[tid][1] for tid, (_, ns) in after.items() if tid in before)


def measure(name, program_pid, floor_pid, rounds, seconds):
    sample = Sample(name)
    for _ in range(rounds):
        p0, f0, t0 = threads(program_pid), threads(floor_pid), time.monotonic()
        time.sleep(seconds)
        p1, f1, t1 = threads(program_pid), threads(floor_pid), time.monotonic()
        sample.program_ns.append(spent(p0, p1))
        sample.floor_ns.append(spent(f0, f1))
        sample.seconds.append(t1 - t0)
        add_threads(sample.program_threads, p0, p1, "foucault")
        add_threads(sample.floor_threads, f0, f1, "floor")
    return sample


def percent(ns, seconds):
    return 100.0 * ns / 1e9 / seconds


# ------------------------------------------------------------------ the user

class User:
    def __init__(self, session):
        self.session = session

    def wait(self, predicate, what):
        return self.session.wait_for_screen(predicate, timeout=30, what=what)

    def wait_row(self, row, text, what):
        return self.wait(lambda s: s.height >= row * 16 and s.row_text(row).startswith(text), what)

    def answer(self, row, prompt, value):
        self.wait_row(row, prompt, "the question %r" % prompt)
        if value:
            self.session.type(value)
            self.wait_row(row, prompt + value, "%r typed" % value)
        self.session.key("Return")

    def menu(self):
        self.wait(lambda s: s.height == 480 and "Principale" in s.row_text(3), "the main menu")


def key_to_frame(xprobe, env, window, keys):
    """Milliseconds from each key to the frame that shows it: a digit and
    Backspace by turns in the empty diameter entry, at irregular gaps so that
    the keys fall at every phase of the frame cadence."""
    times = []
    for i in range(keys):
        key = "1" if i % 2 == 0 else "BackSpace"
        r = subprocess.run([xprobe, "keyecho", window, key, str(ENTRY_ROW), str(ENTRY_COLUMN)], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if r.returncode != 0:
            die("xprobe keyecho failed: " + r.stderr.decode(errors="replace"))
        times.append(float(r.stdout))
        time.sleep(random.uniform(0.2, 0.4))
    return times


def startup(xprobe, env, runs):
    """(ms to the title page on screen, ms past the whole second) per run."""
    figures = []
    for _ in range(runs):
        r = subprocess.run([xprobe, "startup", "3", "6", "--", env["FOUCAULT"]], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        if r.returncode != 0:
            die("xprobe startup failed: " + r.stderr.decode(errors="replace"))
        total_ms, after_second_ms, pid = r.stdout.split()
        os.kill(int(pid), signal.SIGKILL)
        figures.append((float(total_ms), float(after_second_ms)))
        time.sleep(0.5)
    return figures


# ------------------------------------------------------------------ report

def span(values, fmt="%.2f"):
    lo, hi = min(values), max(values)
    return fmt % lo if fmt % lo == fmt % hi else (fmt + "-" + fmt) % (lo, hi)


def print_cpu(samples):
    print("CPU while waiting, in %% of one core, foucault beside the floor (%d windows of %.0f s each):"
          % (len(samples[0].seconds), samples[0].seconds[0]))
    print("  %-22s %9s %9s %8s   %s" % ("wait", "foucault", "floor", "ratio", "ratio per window"))
    for s in samples:
        secs = sum(s.seconds)
        ratio = sum(s.program_ns) / sum(s.floor_ns)
        print("  %-22s %9.2f %9.2f %8.2f   %s" % (
            s.name, percent(sum(s.program_ns), secs), percent(sum(s.floor_ns), secs), ratio,
            " ".join("%.2f" % r for r in s.ratios())))
    print("Per thread (% of one core; foucault | floor):")
    for s in samples:
        secs = sum(s.seconds)

        def listing(totals):
            return ", ".join("%s %.2f" % (k, percent(v, secs))
                             for k, v in sorted(totals.items(), key=lambda kv: -kv[1]) if percent(v, secs) >= 0.01)
        print("  %-22s %s | %s" % (s.name, listing(s.program_threads), listing(s.floor_threads)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rounds", type=int, default=5, help="windows of measurement per wait")
    parser.add_argument("--seconds", type=float, default=4.0, help="length of one window")
    parser.add_argument("--keys", type=int, default=24, help="keys timed from key to frame")
    parser.add_argument("--program", help="the program to measure, e.g. another build's (default: BUILD-DIR's)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.abspath(args.program or os.path.join(build, "foucault"))
    tools = {name: os.path.join(build, "bench", name) for name in ("floor", "xprobe", "session_bench",
                                                                    "graphics_bench")}
    for path in [program] + [tools[n] for n in ("floor", "xprobe", "session_bench")]:
        if not os.access(path, os.X_OK):
            die("no %s: build the program with BUILD_DESKTOP and BUILD_BENCHMARKS first" % path)

    # Without a window first, before an X server and the programs share the machine.
    session_report = subprocess.run([tools["session_bench"], "20"], stdout=subprocess.PIPE, check=True,
                                    timeout=300).stdout.decode().strip()
    fill_report = None
    if os.access(tools["graphics_bench"], os.X_OK):
        r = subprocess.run([tools["graphics_bench"], "--benchmark_format=console"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, check=True, timeout=300)
        fill_report = [line for line in r.stdout.decode().splitlines() if line.startswith("BM_")]

    session = harness.Session(program, start_program=False)
    floor = None
    try:
        conf = os.path.join(session.workdir, "null.conf")
        with open(conf, "w") as f:
            f.write("drivers=null\n")
        session.env["ALSOFT_CONF"] = conf
        session.env["ALSOFT_DRIVERS"] = "null"
        session.env["FOUCAULT"] = program

        starts = startup(tools["xprobe"], session.env, 3)

        floor = subprocess.Popen([tools["floor"]], env=session.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        floor_window = harness.wait_until(lambda: subprocess.run(
            ["xdotool", "search", "--name", "^floor$"], env=session.env, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL).stdout.split(), 20, 0.1)
        if not floor_window:
            die("the floor's window did not appear")
        session.tool("xdotool", "windowmove", floor_window[0].decode(), "641", "0")

        session.start()
        user = User(session)
        session.find_window()
        pid = session.proc.pid
        samples = []

        def at(name, settle=2.0):
            time.sleep(settle)
            samples.append(measure(name, pid, floor.pid, args.rounds, args.seconds))

        user.wait(lambda s: s.height == 400 and "schermi di Couder" in s.row_text(12), "the title page")
        at("title page")
        session.key("space")
        user.wait_row(ENTRY_ROW, DIAMETER, "the diameter question")
        at("entry")
        latencies = key_to_frame(tools["xprobe"], session.env, session.window, args.keys)
        user.wait(lambda s: s.row_text(ENTRY_ROW)[:ENTRY_COLUMN].rstrip() == DIAMETER.rstrip(),
                  "the diameter entry empty again")
        for prompt, value in WORKED_EXAMPLE:
            user.answer(ENTRY_ROW, prompt, value)
        user.menu()
        at("main menu")
        session.key("1")
        user.wait(lambda s: "RAD.EXT." in s.row_text(2), "the results table")
        at("results table")
        session.key("space")
        user.menu()
        session.key("2")
        user.wait_row(28, "Max. surface error", "the graph's summary line")
        at("graph, after its tones", settle=3.0)  # ten tones of one tick: 0.55 s
        session.key("space")
        user.answer(28, MAGNIFICATION, "")
        user.menu()
        session.key("5")
        user.wait_row(30, "Press any key to continue", "the end message")
        at("end message")

        program_kb, floor_kb = peak_resident_kb(pid), peak_resident_kb(floor.pid)
        session.key("space")
        code = session.wait_exit(20)
        if code != 0:
            die("foucault ended with code %d" % code)
    finally:
        if floor is not None and floor.poll() is None:
            floor.kill()
            floor.wait()
        session.close()

    print_cpu(samples)
    lat = sorted(latencies)
    print("key to the first frame showing it: median %.1f ms, worst %.1f ms, best %.1f ms (%d keys)"
          % (statistics.median(lat), lat[-1], lat[0], len(lat)))
    print("peak resident memory (VmHWM): foucault %.1f MB, floor %.1f MB, foucault's own %.1f MB"
          % (program_kb / 1024, floor_kb / 1024, (program_kb - floor_kb) / 1024))
    print("start-up to the title page on screen: %s ms, of which %s ms after the whole second waited for (%d runs)"
          % (span([s[0] for s in starts], "%.0f"), span([s[1] for s in starts], "%.0f"), len(starts)))
    print(session_report)
    for line in fill_report or []:
        print(line)


if __name__ == "__main__":
    main()
