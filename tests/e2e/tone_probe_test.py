#!/usr/bin/env python3
"""The sound output writes the tones it is given, at their frequencies and
lengths, one after the other: OpenAL Soft's wave-file output listens.

Usage: tone_probe_test.py TONE-PROBE
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check, fail  # noqa: E402


def frames(frequency, ticks):
    """The length of one of the program's tones in frames: whole periods."""
    whole = max(1, int(44100 * ticks / 18.2))
    periods = int(whole * frequency / 44100)
    return whole if periods < 1 else -(-periods * 44100 // frequency)


def main():
    if len(sys.argv) != 2:
        fail("usage: tone_probe_test.py TONE-PROBE")
    probe = os.path.abspath(sys.argv[1])
    # The menu's 500 Hz and the graph's first and last tones, with silences between.
    played = [(500, 4), (0, 2), (1000, 1), (0, 2), (3000, 1)]
    with harness.Session(probe, start_program=False) as session:
        r = subprocess.run([probe] + ["%d:%g" % t for t in played], env=session.env, timeout=60,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(r.returncode == 0, "tone_probe ended with %d: %s" % (r.returncode, r.stderr.decode()))
        rate, left = harness.read_wave(session.wave_path)
    check(rate == 44100, "the output runs at %d Hz" % rate)
    heard = harness.tones_in(left, rate)
    expected = [(f, t) for f, t in played if f != 0]
    check(len(heard) == len(expected), "expected %d tones, heard %r" % (len(expected), heard))
    for (frequency, ticks), (start, length, measured, peak) in zip(expected, heard):
        check(abs(measured - frequency) < frequency * 0.01, "%d Hz tone measured %.1f Hz" % (frequency, measured))
        check(abs(length - frames(frequency, ticks) / 44100) < 0.002,
              "%d Hz tone lasts %.4f s, not %.4f s" % (frequency, length, frames(frequency, ticks) / 44100))
        check(peak > 0.9, "%d Hz tone peaks at %.3f" % (frequency, peak))
    gaps = [heard[i + 1][0] - (heard[i][0] + heard[i][1]) for i in range(len(heard) - 1)]
    for gap in gaps:
        check(abs(gap - 2 / 18.2) < 0.01, "silence between tones is %.4f s" % gap)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
