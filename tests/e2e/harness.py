"""Runs the real program in a window of its own X server (Xvfb) and reads it
back: the window's title and size, its screen decoded cell by cell with the
VGA glyphs, the keys typed with xdotool, the exit code, and the sound it
wrote through OpenAL Soft's wave-file output. Python standard library only."""

import array
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# How many times slower than the plain build the program under test runs: a
# sanitizer build is given this much longer where a scenario is timed.
SLOWDOWN = float(os.environ.get("FOUCAULT_E2E_SLOWDOWN", "1"))


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def wait_until(predicate, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return value
        time.sleep(step)


# ------------------------------------------------------------------ glyphs

def load_glyphs():
    """The 256 glyphs of 16 rows each, from the table the program is built with."""
    path = os.path.join(SOURCE_DIR, "platform", "screens", "glyphs_8x16.inc")
    glyphs = []
    with open(path) as f:
        for line in f:
            m = re.match(r"\s*\{([^}]*)\}", line)
            if m:
                glyphs.append(tuple(int(v, 16) for v in m.group(1).split(",")))
    if len(glyphs) != 256:
        fail("glyph table has %d glyphs" % len(glyphs))
    return glyphs


_GLYPH_CODES = None


def glyph_codes():
    """Bitmap -> byte; where glyphs look alike, printable ASCII wins, then the lowest code."""
    global _GLYPH_CODES
    if _GLYPH_CODES is None:
        table = {}
        glyphs = load_glyphs()
        order = list(range(32, 127)) + [c for c in range(256) if not 32 <= c < 127]
        for code in order:
            table.setdefault(glyphs[code], code)
        _GLYPH_CODES = table
    return _GLYPH_CODES


# ------------------------------------------------------------------ screenshots

class Shot:
    """An RGB screenshot of the window."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return (self.data[i], self.data[i + 1], self.data[i + 2])

    def cell(self, row, column):
        """(byte, foreground, background) of a text cell counted from 1; byte
        None when the cell shows no glyph. A cell of one colour is a blank."""
        x0, y0 = (column - 1) * 8, (row - 1) * 16
        background = self.pixel(x0, y0)
        foreground = None
        rows = []
        for y in range(16):
            bits = 0
            for x in range(8):
                p = self.pixel(x0 + x, y0 + y)
                if p != background:
                    if foreground is None:
                        foreground = p
                    elif p != foreground:
                        return (None, foreground, background)
                    bits |= 0x80 >> x
            rows.append(bits)
        if foreground is None:
            return (32, None, background)
        return (glyph_codes().get(tuple(rows)), foreground, background)

    def row_text(self, row):
        """The 80 cells of a text row as latin-1 text; '\\x00' marks a cell that is no glyph."""
        out = []
        for column in range(1, 81):
            code = self.cell(row, column)[0]
            out.append("\x00" if code is None else chr(code))
        return "".join(out)


class PictureView(Shot):
    """A screenshot of the picture scaled to another size (full screen), read
    back in the picture's own pixels: each is taken at its centre."""

    def __init__(self, shot, width, height):
        self.shot, self.width, self.height = shot, width, height
        self.sx, self.sy = shot.width / width, shot.height / height

    def pixel(self, x, y):
        return self.shot.pixel(int((x + 0.5) * self.sx), int((y + 0.5) * self.sy))


def parse_ppm(data):
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not m:
        fail("screenshot is no PPM")
    width, height, maxval = int(m.group(1)), int(m.group(2)), int(m.group(3))
    if maxval != 255:
        fail("screenshot is not 8-bit")
    body = data[m.end():m.end() + width * height * 3]
    return Shot(width, height, body)


# ------------------------------------------------------------------ wave files

def read_wave(path):
    """(frames per second, [left samples as floats in -1..1]) of a WAV file."""
    with open(path, "rb") as f:
        b = f.read()
    check(b[:4] == b"RIFF" and b[8:12] == b"WAVE", "not a WAV file: " + path)
    p, fmt, data = 12, None, None
    while p + 8 <= len(b):
        cid = b[p:p + 4]
        size = struct.unpack("<I", b[p + 4:p + 8])[0]
        body = b[p + 8:p + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == 0xFFFE:  # extensible: the real format is in the sub-format GUID
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif cid == b"data":
            data = body
        p += 8 + size + (size & 1)
    check(fmt is not None and data is not None, "WAV file without format or data")
    tag, channels, rate, _, _, bits = fmt
    if tag == 3 and bits == 32:
        samples = array.array("f")
        samples.frombytes(data[:len(data) // 4 * 4])
        values = list(samples)
    elif tag == 1 and bits == 16:
        samples = array.array("h")
        samples.frombytes(data[:len(data) // 2 * 2])
        values = [v / 32768.0 for v in samples]
    else:
        fail("unexpected WAV format %r" % (fmt,))
    return rate, values[0::channels]


def sound_closed(path):
    """Whether the audio library's wave-file output was closed: its header then
    gives the sizes of the file and its data (they stay unset otherwise)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 44 or data[:4] != b"RIFF":
        return False
    return struct.unpack("<I", data[4:8])[0] == len(data) - 8


def tones_in(samples, rate, threshold=0.02, gap=0.01):
    """The runs of sound in a channel: [(start s, length s, frequency Hz, peak)],
    runs split by at least gap seconds of silence."""
    loud = [i for i, v in enumerate(samples) if abs(v) > threshold]
    runs = []
    if not loud:
        return runs
    start = prev = loud[0]
    for i in loud[1:] + [None]:
        if i is None or i - prev > gap * rate:
            seg = samples[start:prev + 1]
            rises = [k for k in range(1, len(seg)) if seg[k - 1] < 0 <= seg[k]]
            freq = 0.0
            if len(rises) >= 2:
                freq = (len(rises) - 1) * rate / (rises[-1] - rises[0])
            runs.append((start / rate, (prev + 1 - start) / rate, freq, max(abs(v) for v in seg)))
            if i is not None:
                start = i
        if i is not None:
            prev = i
    return runs


def tone_sequence(samples, rate, threshold=0.02, gap=0.01, tolerance=0.1):
    """The tones in a channel, also those that follow one another without a
    silence between: [(start s, length s, frequency Hz)]. Within a run of
    sound a tone ends where the span between upward zero crossings departs by
    more than the tolerance from the tone's mean period so far; a run's start
    and end count as crossings (a tone starts rising from 0 and ends on a
    whole period)."""
    tones = []
    for start, length, _, _ in tones_in(samples, rate, threshold, gap):
        first = int(round(start * rate))
        seg = samples[first:first + int(round(length * rate))]
        crossings = [0] + [k for k in range(1, len(seg)) if seg[k - 1] < 0 <= seg[k]] + [len(seg)]
        i = 0
        while i < len(crossings) - 1:
            j = i + 1
            while j < len(crossings) - 1:
                mean = (crossings[j] - crossings[i]) / (j - i)
                if abs(crossings[j + 1] - crossings[j] - mean) > tolerance * mean:
                    break
                j += 1
            span = crossings[j] - crossings[i]
            tones.append(((first + crossings[i]) / rate, span / rate, (j - i) * rate / span))
            i = j
    return tones


# ------------------------------------------------------------------ the session

def full_pipe():
    """(read end, write end) of a pipe filled to the brim; the write end blocks."""
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    try:
        while True:
            os.write(write_end, b"x" * 4096)
    except BlockingIOError:
        pass
    os.set_blocking(write_end, True)
    return read_end, write_end


class Session:
    """One X server and, in it, one run of the program."""

    def __init__(self, program, extra_env=None, start_program=True, xvfb_args=()):
        self.program = program
        self.workdir = tempfile.mkdtemp(prefix="foucault-e2e-")
        self.wave_path = os.path.join(self.workdir, "sound.wav")
        self.conf_path = os.path.join(self.workdir, "alsoft.conf")
        with open(self.conf_path, "w") as f:
            f.write("drivers=wave\nsample-type=int16\nchannels=stereo\nfrequency=44100\n"
                    "[wave]\nfile=%s\n" % self.wave_path)
        self.xvfb = None
        self.proc = None
        self.window = None
        self.stderr_pipe = ()
        self._start_xvfb(list(xvfb_args))
        self.env = dict(os.environ)
        self.env.update({"DISPLAY": self.display, "ALSOFT_CONF": self.conf_path})
        self.env.pop("ALSOFT_DRIVERS", None)
        # For a sanitizer build: a report ends the program with a code of its
        # own, never one the program could end with itself.
        self.env.setdefault("ASAN_OPTIONS", "exitcode=97")
        self.env.setdefault("UBSAN_OPTIONS", "exitcode=98:print_stacktrace=1")
        # For a ThreadSanitizer build: stop at the first report, so the run fails.
        self.env["TSAN_OPTIONS"] = "halt_on_error=1 suppressions=" + os.path.join(
            os.path.dirname(os.path.abspath(__file__)), "tsan.supp")
        if extra_env:
            self.env.update(extra_env)
        if start_program:
            self.start()

    def _start_xvfb(self, extra_args):
        # Xvfb picks a free display number itself and writes it to the pipe. It
        # must not reset when its last client leaves: the program connects only
        # after its start-up, while xdotool comes and goes.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset"] + extra_args,
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.close()
            fail("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def start(self, stderr_full=False, closed=()):
        """Starts the program; its stderr goes to a file, or with stderr_full
        to a pipe that is full already and that nobody reads. The standard
        descriptors in closed are closed in the program, as some launchers
        start programs."""
        self.out_path = os.path.join(self.workdir, "stdout.txt")
        self.err_path = os.path.join(self.workdir, "stderr.txt")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            if stderr_full:
                self.stderr_pipe = full_pipe()
                err = self.stderr_pipe[1]
            self.proc = subprocess.Popen([self.program], env=self.env, stdout=out, stderr=err,
                                         cwd=self.workdir,
                                         preexec_fn=(lambda: [os.close(fd) for fd in closed]) if closed else None)

    def tool(self, *args, check_rc=True):
        r = subprocess.run(list(args), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=30)
        if check_rc and r.returncode != 0:
            fail("%s failed: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
        return r.stdout

    def find_window(self, timeout=20):
        def search():
            if self.proc.poll() is not None:
                fail("program ended early with code %s: %s" % (self.proc.returncode, self.stderr()))
            r = subprocess.run(["xdotool", "search", "--name", "^Untitled$"], env=self.env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
            ids = r.stdout.split()
            return ids[0].decode() if ids else None

        self.window = wait_until(search, timeout, 0.1)
        check(self.window, "no window titled \"Untitled\" appeared")
        # Without a window manager the window opens at (-1, -1): bring it whole on screen,
        # give it the focus and put the pointer in it, so typed keys reach it.
        self.tool("xdotool", "windowmove", self.window, "0", "0")
        self.tool("xdotool", "mousemove", "--window", self.window, "100", "100")
        self.tool("xdotool", "windowfocus", self.window, check_rc=False)
        return self.window

    def geometry(self):
        out = self.tool("xdotool", "getwindowgeometry", self.window).decode()
        m = re.search(r"Geometry:\s*(\d+)x(\d+)", out)
        check(m, "no geometry in: " + out)
        return int(m.group(1)), int(m.group(2))

    def screenshot(self):
        # A grab that meets the window while it changes size fails: take it
        # again, for a while, as a loaded machine may take its time.
        deadline = time.monotonic() + 10
        while True:
            r = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"], env=self.env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
            if r.returncode == 0 and r.stdout.startswith(b"P6"):
                return parse_ppm(r.stdout)
            if time.monotonic() >= deadline:
                break
            time.sleep(0.1)
        fail("no screenshot of the window: " + r.stderr.decode(errors="replace"))

    def wait_for_screen(self, predicate, timeout=20, what="the expected screen"):
        last = [None]

        def probe():
            if self.proc.poll() is not None:
                fail("program ended early with code %s: %s" % (self.proc.returncode, self.stderr()))
            last[0] = self.screenshot()
            return predicate(last[0])

        if not wait_until(probe, timeout, 0.1):
            shot = last[0]
            rows = "\n".join("%2d|%s|" % (r, shot.row_text(r).replace("\x00", "?"))
                             for r in range(1, shot.height // 16 + 1)) if shot else "(none)"
            fail("%s did not appear; the screen shows:\n%s" % (what, rows))
        return last[0]

    def click_cell(self, row, column):
        """A click of the first mouse button on a text cell of the window's
        picture, counted from 1."""
        self.tool("xdotool", "mousemove", "--window", self.window, str((column - 1) * 8 + 8),
                  str((row - 1) * 16 + 8), "click", "1")

    def key(self, *names):
        self.tool("xdotool", "key", "--delay", "30", *names)

    def type(self, text):
        self.tool("xdotool", "type", "--delay", "30", "--", text)

    def wait_exit(self, timeout=20):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            fail("program did not end within %s s" % timeout)

    def stderr(self):
        if self.proc is None:
            return ""
        with open(self.err_path, "rb") as f:
            return f.read().decode(errors="replace")

    def close(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for fd in self.stderr_pipe:
            os.close(fd)
        self.stderr_pipe = ()
        if self.xvfb is not None and self.xvfb.poll() is None:
            self.xvfb.send_signal(signal.SIGTERM)
            try:
                self.xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        shutil.rmtree(self.workdir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


def program_from_args():
    if len(sys.argv) < 2 or not os.access(sys.argv[1], os.X_OK):
        fail("usage: %s PATH-TO-PROGRAM" % sys.argv[0])
    return os.path.abspath(sys.argv[1])
