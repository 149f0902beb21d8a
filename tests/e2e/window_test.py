#!/usr/bin/env python3
"""The real program in a real window under Xvfb.

Usage: window_test.py SCENARIO PROGRAM CLOSE-REQUEST-HELPER
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check, fail, sound_closed  # noqa: E402

LIGHT_GREEN, LIGHT_GREY, YELLOW = (0x55, 0xFF, 0x55), (0xAA, 0xAA, 0xAA), (0xFF, 0xFF, 0x55)

# The title page's rows that the window must show, in code page 437.
TITLE_ROWS = {
    3: (LIGHT_GREEN, "     P R O G R A M M A"),
    5: (LIGHT_GREY, "     per il controllo, in fase di \xaefiguring\xaf o a lavoro ultimato,"),
    6: (LIGHT_GREY, "     di specchi concavi obiettivi,"),
    7: (LIGHT_GREY, "     sferici, ellittici, parabolici e iperbolici,"),
    8: (LIGHT_GREY, "     secondo il metodo di Foucault."),
    10: (LIGHT_GREY, "     Questo programma deve essere usato con apparecchi di Foucault"),
    11: (LIGHT_GREY, "     con \xaestella\xaf solidale alla lamina di taglio"),
    12: (LIGHT_GREY, "     e schermi di Couder fino a 10 zone."),
    14: (LIGHT_GREY, "     Esso indica la precisione dello specchio per Lambda=5600 \x8f,"),
    15: (LIGHT_GREY, "     sia sul vetro che sul fronte d'onda."),
    17: (LIGHT_GREY, "     Il valore minimo sul vetro deve essere Lambda/8,"),
    18: (LIGHT_GREY, "     corrispondente a Lambda/4 sul fronte d'onda."),
}

DIAMETER_PROMPT = "      Diametro specchio = mm. ? "


def shows_title_page(shot):
    if (shot.width, shot.height) != (640, 400):
        return False
    return all(shot.row_text(row) == text.ljust(80) for row, (_, text) in TITLE_ROWS.items())


def title_page_up(session):
    session.find_window()
    return session.wait_for_screen(shows_title_page, what="the title page")


def row_starts(row, text):
    return lambda shot: shot.height >= row * 16 and shot.row_text(row).startswith(text)


# ------------------------------------------------------------------ scenarios

def title_page(session, _):
    session.find_window()
    check(session.geometry() == (640, 400), "window is %dx%d on the title page" % session.geometry())
    shot = session.wait_for_screen(shows_title_page, what="the title page")
    for row, (colour, text) in TITLE_ROWS.items():
        for column in range(6, len(text) + 1):
            code, fg, bg = shot.cell(row, column)
            if code != 32:
                check(fg == colour and bg == (0, 0, 0),
                      "row %d column %d is %s on %s" % (row, column, fg, bg))
    for row in (1, 2, 4, 9, 13, 16, 19, 20, 23, 24, 25):
        check(shot.row_text(row) == " " * 80, "row %d is not blank: %r" % (row, shot.row_text(row)))
    # Rows 21 and 22 hold the credits, in yellow from columns 13 and 18.
    for row, column in ((21, 13), (22, 18)):
        text = shot.row_text(row)
        check(text[:column - 1] == " " * (column - 1) and text[column - 1] != " ",
              "row %d does not start in column %d: %r" % (row, column, text))
        check(shot.cell(row, column)[1] == YELLOW, "row %d is not yellow" % row)


def keys_reach_program(session, _):
    title_page_up(session)
    session.key("F1")  # an extended key leaves the title page like any other
    # The mirror blank is drawn on the graphics screen: the window grows to 640 x 480.
    session.wait_for_screen(row_starts(25, DIAMETER_PROMPT), what="the diameter question")
    check(session.geometry() == (640, 480), "window is %dx%d on the graphics screen" % session.geometry())
    session.type("1250")
    session.wait_for_screen(row_starts(25, DIAMETER_PROMPT + "1250 "), what="the typed diameter")
    session.key("BackSpace")
    session.wait_for_screen(row_starts(25, DIAMETER_PROMPT + "125 "), what="the diameter after Backspace")
    session.key("Return")
    session.wait_for_screen(row_starts(25, "      Distanza focale = mm. ? "), what="the focal-length question")


def ends_with_zero(session, how):
    """An end request: exit code 0 through the program's own way out, which
    closes the sound device (an exit of the window library's would not)."""
    title_page_up(session)
    how()
    code = session.wait_exit(10)
    check(code == 0, "exit code %s after the end request; stderr: %s" % (code, session.stderr()))
    check(sound_closed(session.wave_path), "the sound device was not closed after the end request")


def close_window(session, helper):
    ends_with_zero(session, lambda: session.tool(helper, session.window))


def ctrl_break(session, _):
    ends_with_zero(session, lambda: session.key("ctrl+Break"))


def alt_f4(session, _):
    ends_with_zero(session, lambda: session.key("alt+F4"))


def pause(session, _):
    title_page_up(session)
    session.key("Pause")
    time.sleep(0.3)  # Pause comes through an X connection of its own: let it arrive first
    session.key("7")  # ends the pause and goes no further
    session.key("8")  # leaves the title page
    session.wait_for_screen(row_starts(25, DIAMETER_PROMPT), what="the diameter question")
    session.key("5")
    # Had the 7 gone on, it would have left the title page and the 8 would stand first.
    session.wait_for_screen(row_starts(25, DIAMETER_PROMPT + "5"),
                            what="the diameter entry holding the 5 alone: the key that ended the pause was taken")


def scaled_from(small, big):
    """Whether big shows small scaled to its size: the centre of every pixel of
    small, mapped into big, has the same colour."""
    sx, sy = big.width / small.width, big.height / small.height
    return all(big.pixel(int((x + 0.5) * sx), int((y + 0.5) * sy)) == small.pixel(x, y)
               for y in range(0, small.height, 3) for x in range(0, small.width, 2))


def full_screen(session, _):
    window_shot = title_page_up(session)
    session.key("alt+Return")
    check(harness.wait_until(lambda: session.geometry() == (1024, 768), 10),
          "Alt+Enter did not fill the screen: %dx%d" % session.geometry())
    session.wait_for_screen(lambda s: s.width == 1024 and scaled_from(window_shot, s),
                            what="the title page scaled to the full screen")
    session.key("alt+Return")
    check(harness.wait_until(lambda: session.geometry() == (640, 400), 10),
          "a second Alt+Enter did not bring the window back: %dx%d" % session.geometry())
    session.wait_for_screen(shows_title_page, what="the title page in the window again")
    session.key("x")  # Alt+Enter itself never reached the program: a key still leaves the title page
    session.wait_for_screen(row_starts(25, DIAMETER_PROMPT), what="the diameter question")


def no_audio_device(session, _):
    session.env["ALSOFT_DRIVERS"] = "no-such-driver"
    session.start()
    code = session.wait_exit(20)
    err = session.stderr().strip().splitlines()
    check(code == 111, "exit code %s without an audio device" % code)
    check(err and err[-1].strip(), "no line on stderr without an audio device")


def in_picture(height, predicate):
    """The predicate over the picture as the window shows it, also when it is
    scaled to the full screen."""
    return lambda shot: predicate(shot if shot.width == 640 else harness.PictureView(shot, 640, height))


MAGNIFICATION_PROMPT = " Aumento scala Y = "


def answer_measurement(session, coefficient="-1"):
    """From the diameter question, answers every question of a short
    measurement (200 mm, f/6, five zones, the proposed radii) up to the
    magnification question, which it leaves open."""
    for text, next_prompt in (("200", "      Distanza focale = mm. ? "),
                              ("1200", "      Quante zone desidera ? "),
                              ("5", "      Coeff. di deformazione (b) ? "),
                              (coefficient, "      Raggio ext. zona  1 = mm. ? ")):
        session.type(text)
        session.key("Return")
        session.wait_for_screen(in_picture(480, row_starts(25, next_prompt)), what=repr(next_prompt))
    for _zone in range(5):
        session.key("Return")  # the proposed radii
    session.wait_for_screen(in_picture(480, row_starts(25, "      DRO1 zona  1 = mm. ? ")),
                            what="the first reading question")
    for reading in ("0", "0.1", "0.2", "0.3", "0.4"):
        session.type(reading)
        session.key("Return")
    session.wait_for_screen(in_picture(480, row_starts(25, MAGNIFICATION_PROMPT)), what="the magnification question")


def reach_menu(session, coefficient="-1"):
    """Answers every question of a short measurement up to the main menu."""
    title_page_up(session)
    session.key("space")
    session.wait_for_screen(row_starts(25, DIAMETER_PROMPT), what="the diameter question")
    answer_measurement(session, coefficient)
    session.key("Return")


def shows_menu(shot):
    return shot.height == 480 and "Men\x97 Principale" in shot.row_text(3)


def end_at_menu(session):
    session.key("5")
    session.wait_for_screen(row_starts(30, "Press any key to continue"), what="the end message")
    session.key("space")
    code = session.wait_exit(10)
    check(code == 0, "exit code %s at the end; stderr: %s" % (code, session.stderr()))


def menu_tone(session, _):
    """A whole short session: the entries, the menu, a wrong key and its
    500 Hz tone, then the end."""
    reach_menu(session)
    session.wait_for_screen(shows_menu, what="the main menu")
    time.sleep(0.5)
    session.key("9")
    session.wait_for_screen(lambda shot: "(Deve essere un numero compreso fra 1 e 5)" in shot.row_text(17),
                            what="the wrong-key message")
    time.sleep(0.8)  # the tone plays out
    end_at_menu(session)
    rate, left = harness.read_wave(session.wave_path)
    tones = harness.tones_in(left, rate)
    check(len(tones) == 1, "expected one tone, heard %r" % (tones,))
    _, length, frequency, peak = tones[0]
    check(abs(frequency - 500) < 5, "the tone is %.1f Hz" % frequency)
    check(abs(length - 9614 / 44100) < 0.003, "the tone lasts %.4f s" % length)
    check(peak > 0.9, "the tone's peak is %.3f" % peak)


def find_box(shot):
    """The run-time error box as the window shows it: {text: (row, column)}
    of its title, lines and buttons, or None while none shows."""
    wanted = ("Unhandled Error #5", "Illegal function call", "Continue?", "Yes", "No")
    places = {}
    for row in range(1, shot.height // 16 + 1):
        text = shot.row_text(row)
        if "Line: " in text and "(in main module)" in text:
            places["Line"] = (row, text.index("Line: ") + 1)
        for w in wanted:
            at = text.find(" %s " % w) if w in ("Yes", "No") else text.find(w)
            if at >= 0 and w not in places:
                places[w] = (row, at + 1 + (1 if w in ("Yes", "No") else 0))
    if len(places) < len(wanted) + 1:
        return None
    rows = [places[k][0] for k in ("Unhandled Error #5", "Line", "Illegal function call", "Continue?", "Yes")]
    if rows != sorted(rows) or places["Yes"][0] != places["No"][0]:
        return None
    return places


# A coefficient b just beyond the single-precision range is infinite, and the
# menu cannot lay it out: the run-time error kIllegalFunctionCall.
HUGE = "3.4028236E38"


def error_box_no_key(session, _):
    reach_menu(session, HUGE)
    shot = session.wait_for_screen(find_box, what="the run-time error box")
    box = find_box(shot)
    row, column = box["Unhandled Error #5"]
    check(shot.cell(row, column)[1] == (0xFF, 0xFF, 0xFF), "the box's title is not white")
    session.key("n")  # No: the program ends as on an end request
    code = session.wait_exit(10)
    check(code == 0, "exit code %s after No; stderr: %s" % (code, session.stderr()))


def error_box_yes(session, _):
    reach_menu(session, HUGE)
    session.wait_for_screen(find_box, what="the run-time error box")
    session.key("x")  # no answer: the box stays, the key goes nowhere
    time.sleep(0.5)
    check(find_box(session.screenshot()), "the box went away on a key that is no answer")
    session.key("Return")  # Yes, the default
    # The menu is completed: the coefficient's line stays empty, the zone count takes row 25.
    session.wait_for_screen(lambda shot: shows_menu(shot) and not find_box(shot)
                            and shot.row_text(25)[20:].startswith(" Numero di zone"),
                            what="the menu completed after Yes")
    end_at_menu(session)


def error_box_mouse(session, _):
    reach_menu(session, HUGE)
    shot = session.wait_for_screen(find_box, what="the run-time error box")
    session.click_cell(*find_box(shot)["No"])
    code = session.wait_exit(10)
    check(code == 0, "exit code %s after a click on No; stderr: %s" % (code, session.stderr()))


def error_box_close(session, helper):
    reach_menu(session, HUGE)
    session.wait_for_screen(find_box, what="the run-time error box")
    session.tool(helper, session.window)
    code = session.wait_exit(10)
    check(code == 0, "exit code %s after closing the window on the box; stderr: %s" % (code, session.stderr()))
    check(sound_closed(session.wave_path), "the sound device was not closed after closing the window on the box")


# ------------------------------------------------------------------ full screen and changes of screen

def leave_title_page(session):
    session.key("space")
    session.wait_for_screen(in_picture(480, row_starts(25, DIAMETER_PROMPT)), what="the diameter question")


def at_diameter_question(session):
    title_page_up(session)
    leave_title_page(session)


def stay(session):
    session.wait_for_screen(in_picture(400, shows_title_page), what="the title page in full screen")


# The window's size after Alt+Enter, a change of screen in full screen, and
# Alt+Enter again: (before, the change, the picture's height after, a text
# row that must read back whole).
FULL_SCREEN_SIZES = {
    "text_to_graphics": (title_page_up, leave_title_page, 480, 25, DIAMETER_PROMPT),
    # The readings' end passes through the text screen and back.
    "graphics_to_graphics": (at_diameter_question, answer_measurement, 480, 25, MAGNIFICATION_PROMPT),
    "text_to_text": (title_page_up, stay, 400, 3, TITLE_ROWS[3][1]),
}


def full_screen_size(case):
    before, change, height, row, text = FULL_SCREEN_SIZES[case]

    def scenario(session, _):
        before(session)
        session.key("alt+Return")
        check(harness.wait_until(lambda: session.geometry() == (1024, 768), 10),
              "Alt+Enter did not fill the screen: %dx%d" % session.geometry())
        change(session)
        session.key("alt+Return")
        check(harness.wait_until(lambda: session.geometry() == (640, height), 10),
              "%s: the window came back at %dx%d" % ((case,) + session.geometry()))
        time.sleep(0.5)
        check(session.geometry() == (640, height), "%s: the window changed to %dx%d" % ((case,) + session.geometry()))
        session.wait_for_screen(lambda shot: (shot.width, shot.height) == (640, height)
                                and shot.row_text(row).startswith(text),
                                what="row %d reading %r in the window" % (row, text))

    scenario.__name__ = "full_screen_" + case
    return scenario



# ------------------------------------------------------------------ partings from the window system

GRAPH_SUMMARY = "Max. surface error for "


def at_title_page(session):
    title_page_up(session)


def at_entry(session):
    title_page_up(session)
    session.key("space")
    session.wait_for_screen(row_starts(25, DIAMETER_PROMPT), what="the diameter question")
    session.type("12")
    session.wait_for_screen(row_starts(25, DIAMETER_PROMPT + "12 "), what="a diameter being typed")


def at_graph(session):
    """The graph's key wait, with its summary tones sounding."""
    reach_menu(session)
    session.wait_for_screen(shows_menu, what="the main menu")
    session.key("2")
    session.wait_for_screen(row_starts(28, GRAPH_SUMMARY), what="the graph's summary line")


def kill_client(session, _):
    session.tool("xdotool", "windowkill", session.window)


def end_server(session, _):
    session.xvfb.terminate()


def destroy_window(session, _):
    session.tool("xdotool", "windowclose", session.window)


def send_signal(number):
    return lambda session, _: session.proc.send_signal(number)


LOST = "foucault: lost the connection to the display "

# How the program is parted from the window system or ended from outside:
# (what is done, the exit code, or minus the number of the signal that ends
# the process, the line on stderr that says why, or None for none, the
# seconds within which the process is gone).
ENDINGS = {
    "killed": (kill_client, 1, LOST, 5),
    "server_ended": (end_server, 1, LOST, 5),
    "destroyed": (destroy_window, 0, None, 5),
}
# kill, Ctrl+C in the launching terminal, a closed terminal: the program
# closes the sound device and then ends by the signal itself.
SIGNALS = {"sigterm": signal.SIGTERM, "sigint": signal.SIGINT, "sighup": signal.SIGHUP}
ENDINGS.update({name: (send_signal(number), -number, None, 1 * harness.SLOWDOWN) for name, number in SIGNALS.items()})
PLACES = {"title_page": at_title_page, "entry": at_entry, "graph": at_graph}
REPEATS = 5

# Standard descriptors a launcher may leave closed: what a file the program
# or a library opens must not take the place of.
CLOSED_DESCRIPTORS = {"stderr": (2,), "all": (0, 1, 2)}


def parting(ending, place, closed=()):
    how, want_code, want_line, within = ENDINGS[ending]

    def scenario(program, helper):
        # The ending races the program's threads: only repeats show a race lost now and then.
        for attempt in range(1, REPEATS + 1):
            with harness.Session(program, start_program=False) as session:
                session.start(closed=closed)
                PLACES[place](session)
                for fd in closed:
                    target = os.readlink("/proc/%d/fd/%d" % (session.proc.pid, fd))
                    check(target == "/dev/null", "descriptor %d, closed at the start, is %s" % (fd, target))
                how(session, helper)
                started = time.monotonic()
                harness.wait_until(lambda: session.proc.poll() is not None, within, 0.02)
                took = time.monotonic() - started
                code = session.proc.poll()
                where = "%s at the %s, run %d" % (ending, place, attempt)
                check(code is not None, "%s: the program still runs %g s later" % (where, within))
                err = session.stderr()
                check(code == want_code, "%s: exit code %s; stderr: %s" % (where, code, err))
                # Nothing else: no message of the libraries' own exit handlers.
                lines = err.splitlines()
                if want_line is None or 2 in closed:
                    check(not lines, "%s: stderr says %r" % (where, lines))
                else:
                    check(lines == [want_line + session.display],
                          "%s: stderr says %r, not one line %r" % (where, lines, want_line + session.display))
                check(sound_closed(session.wave_path), "%s: the sound device was not closed" % where)
                with open(session.wave_path, "rb") as f:
                    check(b"foucault" not in f.read(), "%s: a message went into the sound file" % where)
                print("%s: exit code %d after %.2f s" % (where, code, took))

    return scenario


SCENARIOS = {f.__name__: f for f in (title_page, keys_reach_program, close_window, ctrl_break, alt_f4, pause,
                                     full_screen, no_audio_device, menu_tone, error_box_no_key, error_box_yes,
                                     error_box_mouse, error_box_close)}
SCENARIOS.update({"full_screen_" + case: full_screen_size(case) for case in FULL_SCREEN_SIZES})

# ------------------------------------------------------------------ start-up failures

# A start-up that cannot have its window: (Xvfb's extra arguments, DISPLAY or
# None for Xvfb's, the start of the line on stderr).
STARTUP_FAILURES = {
    "no_display": ((), "", "foucault: failed to open display"),
    "no_glx": (("-extension", "GLX"), None, "foucault: OpenGL GLX extension not supported by display"),
}


def startup_failure(case, stderr_full):
    xvfb_args, display, want_line = STARTUP_FAILURES[case]

    def scenario(program, _):
        with harness.Session(program, start_program=False, xvfb_args=xvfb_args) as session:
            if display is not None:
                session.env["DISPLAY"] = display
            session.start(stderr_full=stderr_full)
            # Start-up itself waits up to a second for the clock's next whole second.
            harness.wait_until(lambda: session.proc.poll() is not None, 6, 0.02)
            code = session.proc.poll()
            check(code is not None, "%s: the program still runs 6 s after its start" % case)
            err = session.stderr()
            check(code == 1, "%s: exit code %s; stderr: %s" % (case, code, err))
            check(sound_closed(session.wave_path), "%s: the sound device was not closed" % case)
            if not stderr_full:
                lines = err.splitlines()
                check(len(lines) == 1 and lines[0].startswith(want_line),
                      "%s: stderr says %r, not one line %r" % (case, lines, want_line))

    return scenario


# These run sessions of their own: called with the program and the helper.
OWN_SESSIONS = {"parting_%s_at_%s" % (e, p): parting(e, p) for e in ENDINGS for p in PLACES
                if e not in SIGNALS or p != "entry"}
OWN_SESSIONS.update({"parting_server_ended_with_%s_closed" % case: parting("server_ended", "title_page", closed)
                     for case, closed in CLOSED_DESCRIPTORS.items()})
OWN_SESSIONS.update({"startup_%s%s" % (case, "_stderr_full" if full else ""): startup_failure(case, full)
                     for case in STARTUP_FAILURES for full in (False, True)})
SCENARIOS.update(OWN_SESSIONS)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in SCENARIOS:
        fail("usage: window_test.py {%s} PROGRAM CLOSE-REQUEST-HELPER" % ",".join(SCENARIOS))
    scenario = sys.argv[1]
    program, helper = os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    if scenario in OWN_SESSIONS:
        SCENARIOS[scenario](program, helper)
    else:
        with harness.Session(program, start_program=scenario != "no_audio_device") as session:
            SCENARIOS[scenario](session, helper)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
