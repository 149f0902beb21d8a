#!/usr/bin/env python3
"""Out of memory on the program thread is fatal: the window shows the box
"Critical Error #7" saying "Out of memory" with the button OK, and OK ends
the process with exit code 7, through the one way out that closes the sound
device, and without a word on stdout or stderr.

Usage: memory_probe_test.py MEMORY-PROBE
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check, sound_closed  # noqa: E402

WHITE, BLACK, GREY, BLUE = (0xFF, 0xFF, 0xFF), (0, 0, 0), (0xAA, 0xAA, 0xAA), (0, 0, 0xAA)

# What the box shows, top to bottom: (text, foreground, background).
BOX = (("Critical Error #7", WHITE, BLUE), ("Out of memory", BLACK, GREY), (" OK ", BLACK, WHITE))


def find_box(shot):
    """{text: (row, column)} of the box's title, line and button, each in its
    colours and in that order from the top, or None while no such box shows."""
    places = {}
    for row in range(1, shot.height // 16 + 1):
        line = shot.row_text(row)
        for text, fg, bg in BOX:
            at = line.find(text)
            if at >= 0 and text not in places:
                column = at + 1 + (1 if text == " OK " else 0)
                _, shown_fg, shown_bg = shot.cell(row, column)
                if (shown_fg, shown_bg) == (fg, bg):
                    places[text] = (row, column)
    if len(places) < len(BOX):
        return None
    rows = [places[text][0] for text, _, _ in BOX]
    return places if rows == sorted(set(rows)) else None


def main():
    probe = harness.program_from_args()
    with harness.Session(probe) as session:
        session.find_window()
        shot = session.wait_for_screen(find_box, what="the box \"Critical Error #7\" saying \"Out of memory\"")
        check(shot.row_text(1).startswith("memory_probe "), "the box is not over the program's screen: row 1 reads %r"
              % shot.row_text(1))
        # The box waits for its answer: the process goes on meanwhile.
        time.sleep(0.5 * harness.SLOWDOWN)
        check(session.proc.poll() is None, "the program ended with %s before OK; stderr: %s"
              % (session.proc.returncode, session.stderr()))
        box = find_box(session.screenshot())
        check(box, "the box went away before OK")
        started = time.monotonic()
        session.click_cell(*box[" OK "])
        within = 2 * harness.SLOWDOWN
        harness.wait_until(lambda: session.proc.poll() is not None, within, 0.02)
        took = time.monotonic() - started
        code = session.proc.poll()
        check(code is not None, "the program still runs %g s after OK" % within)
        err = session.stderr()
        check(code == 7, "exit code %s after OK; stderr: %s" % (code, err))
        check(err == "", "stderr says %r" % err)
        with open(session.out_path, "rb") as f:
            out = f.read()
        check(out == b"", "stdout says %r" % out)
        check(sound_closed(session.wave_path), "the sound device was not closed")
        # Nothing sounds, and nothing else went into the file (a message would read as loud samples).
        rate, left = harness.read_wave(session.wave_path)
        heard = harness.tones_in(left, rate)
        check(not heard, "the sound file holds more than silence: %r" % heard)
        print("exit code %d %.2f s after OK" % (code, took))
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
