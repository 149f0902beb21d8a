#!/usr/bin/env python3
"""Whole measurements typed into the real program in its window under Xvfb,
as a user makes them: the questions answered one after the other, the main
menu, the results table read back cell by cell, the graph's summary line and
its tones in the captured sound, the other menu choices and the end.

Usage: measurement_test.py SCENARIO PROGRAM
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

sys.path.insert(0, os.path.join(harness.SOURCE_DIR, "tools"))  # the reference models
import mirror_model as model  # noqa: E402
import window_test  # noqa: E402
from harness import check, fail  # noqa: E402

LIGHT_GREY, YELLOW, WHITE = (0xAA, 0xAA, 0xAA), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)

DIAMETER = "      Diametro specchio = mm. ? "
FOCAL_LENGTH = "      Distanza focale = mm. ? "
ZONES = "      Quante zone desidera ? "
COEFFICIENT = "      Coeff. di deformazione (b) ? "
MAGNIFICATION = " Aumento scala Y = "


def radius_prompt(zone):
    return "      Raggio ext. zona  %d = mm. ? " % zone


def reading_prompt(zone):
    return "      DRO1 zona  %d = mm. ? " % zone


# The cells of the summary row that the three lambda glyphs fill.
LAMBDA_COLUMNS = (24, 25, 36, 37, 67, 68)

# The results table of the worked example (diameter 200, focal length 1200,
# b = -1, radii 44, 66, 84, 100, readings 0, 0.37, 0.75, 1.16, magnification
# 1), as the headless scenario tests expect it: per zone, columns 1 to 12.
WORKED_EXAMPLE_TABLE = [
    [" 44.000", " 22.000", " 44.000", "  0.101", "  0.000", "  0.000",
     "  0.000", " -0.273", " -0.273", "  0.007", " -0.002", " -0.082"],
    [" 66.000", " 55.000", " 22.000", "  0.630", "  0.529", "  0.370",
     "  0.159", " -0.273", " -0.114", "  0.017", " -0.002", " -0.043"],
    [" 84.000", " 75.000", " 18.000", "  1.172", "  1.071", "  0.750",
     "  0.321", " -0.273", "  0.048", "  0.023", "  0.001", "  0.020"],
    ["100.000", " 92.000", " 16.000", "  1.763", "  1.663", "  1.160",
     "  0.503", " -0.273", "  0.229", "  0.029", "  0.007", "  0.105"],
]
WORKED_EXAMPLE_SUMMARY = "Max. surface error for   = 5600 \x8f:   / 8.02    ( wavefront error:   / 4.01 )"

HEADINGS = ["RAD.EXT.", "RAD.MED.", "LARG.ZONA", "  DRT(0)", " DRT(1)", " DRO(1)",
            " ERR.OSS.", "  CORR.", "ERR.CORR.", "  < KN >", " PEND.ZA", " < DH >"]

# The ten tones after the summary: 1000 to 3000 Hz by 500, twice, one tick each.
SUMMARY_TONES = [1000, 1500, 2000, 2500, 3000] * 2


def tone_frames(frequency, ticks=1):
    """The length of one of the program's tones in frames: whole periods."""
    whole = max(1, int(44100 * ticks / 18.2))
    periods = int(whole * frequency / 44100)
    return whole if periods < 1 else -(-periods * 44100 // frequency)


def model_table(reduction):
    return [[reduction.cell_text(zone, column) for column in range(1, 13)]
            for zone in range(1, len(reduction.columns[0]) + 1)]


def check_model():
    """The independent reduction must give the worked example's known table
    before its figures for other mirrors are believed."""
    r = model.Reduction("1200", "-1", ["44", "66", "84", "100"], ["0", "0.37", "0.75", "1.16"], "1")
    check(model_table(r) == WORKED_EXAMPLE_TABLE, "the test's own reduction misses the worked example")
    check(r.summary().rstrip() == WORKED_EXAMPLE_SUMMARY, "the test's own summary misses the worked example")


# ------------------------------------------------------------------ the user

class User:
    """Types into the program and waits, after every key, until the window
    shows what that key leads to."""

    def __init__(self, session):
        self.session = session
        self.shot = None

    def wait(self, predicate, what, timeout=20):
        self.shot = self.session.wait_for_screen(predicate, timeout=timeout, what=what)
        return self.shot

    def wait_row(self, row, text, what=None):
        """Until columns 1 to 79 of the row read the text (trailing blanks
        aside; the entry's cursor mark reads as a blank)."""
        return self.wait(lambda shot: shot.height >= row * 16 and shot.row_text(row)[:79].rstrip() == text.rstrip(),
                         what or "row %d reading %r" % (row, text))

    def key(self, name):
        self.session.key(name)

    def ask(self, row, prompt, value):
        """Answers one question: waits for it on its row, types the value,
        waits for its echo, and ends the entry with Enter."""
        self.wait_row(row, prompt, "the question %r on row %d" % (prompt, row))
        if value:
            self.session.type(value)
            self.wait_row(row, prompt + value, "%r typed after %r" % (value, prompt))
        self.key("Return")

    def start(self):
        window_test.title_page_up(self.session)
        self.key("space")

    def mirror(self, diameter, focal_length, zones, coefficient, radii, readings, magnification, proposals=None):
        """A whole entry from the diameter question to the main menu; radii
        given as "" take the proposals, which are checked first when given."""
        self.ask(25, DIAMETER, diameter)
        self.ask(25, FOCAL_LENGTH, focal_length)
        self.ask(25, ZONES, zones)
        self.ask(25, COEFFICIENT, coefficient)
        if proposals is not None:
            self.check_proposals(proposals)
        for zone, radius in enumerate(radii, 1):
            self.ask(25, radius_prompt(zone), radius)
        self.readings(25, readings)
        self.ask(25, MAGNIFICATION, magnification)
        self.wait_menu()

    def readings(self, row, readings):
        for zone, reading in enumerate(readings, 1):
            self.ask(row, reading_prompt(zone), reading)

    def check_proposals(self, proposals):
        """The radii screen: a proposal per zone from row 8, column 14, and
        how many Enters take them all on row 20."""
        expected = {7 + zone: (14, " Zona %s:  mm.%s" % (model.masked(zone, 2), model.masked(radius, 3)))
                    for zone, radius in enumerate(proposals, 1)}
        expected[20] = (4, " ( Per introdurre questi valori digitare%s volte ENTER )" % model.number_text(len(proposals)))
        self.wait(lambda shot: all(shot.row_text(row)[column - 1:column - 1 + len(text)] == text
                                   for row, (column, text) in expected.items()),
                  "the proposed radii:\n" + "\n".join(text for _, (_, text) in sorted(expected.items())))

    # -------------------------------------------------------------- the menu

    def wait_menu(self):
        return self.wait(window_test.shows_menu, "the main menu")

    def choose(self, choice):
        self.wait_menu()
        self.key(str(choice))

    def check_general_data(self, lines):
        """Rows 21 to 26 of the menu, columns 21 to 55 and beyond (inside the frame)."""
        shot = self.wait(lambda s: all(s.row_text(row)[20:66] == line.ljust(46) for row, line in enumerate(lines, 21)),
                         "the general data:\n" + "\n".join(lines))
        for row in range(21, 27):
            check(shot.cell(row, 22)[1] == LIGHT_GREY, "menu row %d is not light grey" % row)

    # -------------------------------------------------------------- the table

    def check_table(self, table):
        """Choice 1: every heading and every cell, columns 5 to 74 of rows 2
        to 27 (the frame runs through columns 4 and 75 and row 14), then any
        key back to the menu."""
        expected = {}
        for half in (0, 1):
            head_row = 2 if half == 0 else 16
            rows = [[HEADINGS[6 * half + p] for p in range(6)]]
            rows += [cells[6 * half:6 * half + 6] for cells in table]
            for k, cells in enumerate(rows):
                line = [" "] * 80
                for p, cell in enumerate(cells):
                    line[7 + 11 * p:7 + 11 * p + len(cell)] = cell
                expected[head_row + (k + 1 if k else 0)] = "".join(line[4:74])
        for row in list(range(2, 14)) + list(range(15, 28)):
            expected.setdefault(row, " " * 70)

        def shows_table(shot):
            return all(shot.row_text(row)[4:74] == text for row, text in expected.items())

        self.choose(1)
        shot = self.wait(shows_table, "the results table:\n" + "\n".join(
            "%2d|    %s|" % (row, expected[row]) for row in sorted(expected)))
        for row in (2, 16):
            check(shot.cell(row, 10)[1] == YELLOW, "the headings on row %d are not yellow" % row)
        for row in (4, 18):
            check(shot.cell(row, 13)[1] == LIGHT_GREY, "the values on row %d are not light grey" % row)
        self.key("space")
        self.wait_menu()

    # -------------------------------------------------------------- the graph

    def check_graph(self, summary, header=None, labels=None):
        """Choice 2: the summary line on row 28 (the lambda glyphs' cells
        aside), the header rows from column 5 and the radius labels on row 2
        when given; then a key leads to the magnification question on row 28,
        in yellow."""
        expected = {28: (1, summary.ljust(80))}  # row: (first column, text)
        for row, text in (header or {}).items():
            expected[row] = (5, text)
        if labels:
            line = [" "] * 80
            line[0] = "0"
            for column, text in labels:
                line[column - 1:column - 1 + len(text)] = text
            expected[2] = (1, "".join(line))

        def reads(shot, row, column, text):
            got = list(shot.row_text(row)[column - 1:column - 1 + len(text)])
            if row == 28:
                for c in LAMBDA_COLUMNS:
                    got[c - column] = " "
            return "".join(got) == text

        def shows_graph(shot):
            # A frame may catch the drawing half done: wait for all of it,
            # down to the glyphs, drawn after the summary's text.
            return (all(reads(shot, row, column, text) for row, (column, text) in expected.items())
                    and all(shot.cell(28, c)[0] != 32 for c in LAMBDA_COLUMNS))

        self.choose(2)
        shot = self.wait(shows_graph, "the graph with\n" + "\n".join(
            "row %d from column %d: %r" % (row, column, text) for row, (column, text) in sorted(expected.items())))
        for column in (1, 14, 40, 48, 60, 71):
            check(shot.cell(28, column)[1] == YELLOW, "row 28 column %d is not yellow" % column)
        for column in (6, 12, 50, 58):
            check(shot.cell(28, column)[1] == WHITE, "row 28 column %d is not white" % column)
        # The ten tones play in real time (about 0.55 s) while the graph waits;
        # the end of the program drops what is still queued, so let them sound.
        time.sleep(1.0)
        self.key("space")
        shot = self.wait_row(28, MAGNIFICATION, "the magnification question on row 28 under the graph")
        check(shot.cell(28, 2)[1] == YELLOW, "the magnification question under the graph is not yellow")

    # -------------------------------------------------------------- the end

    def end(self):
        self.choose(5)
        self.wait(lambda shot: shot.row_text(30).startswith("Press any key to continue"), "the end message on row 30")
        self.key("space")
        code = self.session.wait_exit(10)
        check(code == 0, "exit code %s at the end; stderr: %s" % (code, self.session.stderr()))

    def check_summary_tones(self, graphs=1):
        """After the end: the captured sound holds the summary's ten tones per
        graph, in order, each at its frequency and one tick long."""
        rate, left = harness.read_wave(self.session.wave_path)
        check(rate == 44100, "the sound runs at %d Hz" % rate)
        heard = harness.tone_sequence(left, rate)
        expected = SUMMARY_TONES * graphs
        check(len(heard) == len(expected), "expected %d tones, heard %s" % (
            len(expected), ", ".join("%.0f Hz for %.4f s" % (f, n) for _, n, f in heard)))
        for k, (frequency, (_, length, measured)) in enumerate(zip(expected, heard)):
            check(abs(measured - frequency) < frequency * 0.01,
                  "tone %d is %.1f Hz, not %d Hz" % (k + 1, measured, frequency))
            want = tone_frames(frequency) / 44100
            check(abs(length - want) < 0.002, "tone %d (%d Hz) lasts %.4f s, not %.4f s" % (
                k + 1, frequency, length, want))


# ------------------------------------------------------------------ scenarios

def worked_example(user):
    """The worked example from the title page to the end, through every
    choice of the menu."""
    user.start()
    user.mirror("200", "1200", "4", "-1", ["44", "66", "84", "100"], ["0", "0.37", "0.75", "1.16"], "",
                proposals=[44, 66, 84, 100])
    user.check_general_data(model.general_data("200", "1200", "-1", 4))
    user.check_table(WORKED_EXAMPLE_TABLE)
    user.check_graph(WORKED_EXAMPLE_SUMMARY,
                     header={3: "D = mm. 200 ", 4: "F = mm. 1200 ", 5: "(F/6) ", 6: "Y = 1 ", 7: "b = -1 "},
                     labels=[(34, "44"), (52, "66"), (66, "84"), (78, "100")])
    user.key("Return")  # the magnification in use stays 1
    user.wait_menu()

    # Choice 3: new readings of the same mirror, asked on row 28 since the graph.
    new_readings = ["0", "0.40", "0.85", "1.33"]
    user.choose(3)
    user.readings(28, new_readings)
    user.ask(28, MAGNIFICATION, "")
    user.wait_menu()
    check_model()
    again = model.Reduction("1200", "-1", ["44", "66", "84", "100"], new_readings, "1")
    check(again.cell_text(1, 8) == " -0.189", "the model's correction for the new readings")
    user.check_table(model_table(again))

    # Choice 4: a new mirror from the diameter question, back on row 25.
    user.choose(4)
    user.mirror("100", "800", "2", "0", ["", ""], ["", ""], "")
    user.check_general_data(model.general_data("100", "800", "0", 2))

    user.end()
    user.check_summary_tones()


def ten_zones(user):
    """A 300 mm f/5 paraboloid with ten zones at the proposed radii."""
    check_model()
    proposals = model.proposed_radii(300, 10)
    readings = ["0", "0.25", "0.6", "0.95", "1.32", "1.7", "2.1", "2.52", "2.95", "3.4"]
    reduction = model.Reduction("1500", "-1", [str(r) for r in proposals], readings, "1")
    user.start()
    user.mirror("300", "1500", "10", "-1", [""] * 10, readings, "", proposals=proposals)
    user.check_general_data(model.general_data("300", "1500", "-1", 10))
    user.check_table(model_table(reduction))
    labels = [(column, model.number_text(r).strip())
              for column, r in zip(model.label_columns([str(r) for r in proposals]), proposals)]
    user.check_graph(reduction.summary(), header={3: "D = mm. 300 ", 5: "(F/5) ", 7: "b = -1 "}, labels=labels)
    user.key("Return")
    user.end()
    user.check_summary_tones()


def typed_radii(user):
    """A 150 mm f/6.67 hyperboloid with three typed radii, one of them not
    whole, and a magnification of 5, then 2 typed under the graph."""
    check_model()
    radii, readings = ["35.5", "58", "75"], ["0", "0.3", "0.61"]
    user.start()
    user.mirror("150", "1000", "3", "-1.2", radii, readings, "5")
    user.check_general_data(model.general_data("150", "1000", "-1.2", 3))
    five = model.Reduction("1000", "-1.2", radii, readings, "5")
    user.check_table(model_table(five))
    user.check_graph(five.summary(), header={5: "(F/6.66) ", 6: "Y = 5 ", 7: "b = -1.2 "})
    user.session.type("2")
    user.wait_row(28, MAGNIFICATION + "2", "the magnification 2 typed under the graph")
    user.key("Return")
    user.wait_menu()
    two = model.Reduction("1000", "-1.2", radii, readings, "2")
    user.check_table(model_table(two))
    user.end()
    user.check_summary_tones()


SCENARIOS = {f.__name__: f for f in (worked_example, ten_zones, typed_radii)}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in SCENARIOS:
        fail("usage: measurement_test.py {%s} PROGRAM" % ",".join(SCENARIOS))
    program = os.path.abspath(sys.argv[2])
    with harness.Session(program) as session:
        SCENARIOS[sys.argv[1]](User(session))
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
