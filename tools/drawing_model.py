#!/usr/bin/env python3
"""The graphics screen's drawing rules worked out on their own, apart from the
program's code, and the reference pictures the unit tests compare with.

It models the 640 x 480 screen of 4-bit attributes: the coordinate window,
segments with their style and clipping, boxes and filled boxes, command
texts, ellipse arcs, plain and tiled fills, the capture format and printing
on the text grid through the VGA glyph table, and with them the pictures the
program draws: the mirror blank, the Couder mask and the error graph, whose
reduction comes from tools/mirror_model.py. Python standard library only.

    tools/drawing_model.py tests/data      writes the reference files:
      mirror_blank.txt     the mirror blank's attributes
      couder_picture.txt   the 45,756 bytes of the captured Couder picture
      drawing_cases.txt    small drawings and the pixels each one sets
      error_graphs.txt     the error graph of each mirror of GRAPH_MIRRORS

Picture files: a line "picture LEFT TOP WIDTH HEIGHT", then HEIGHT lines of
WIDTH hexadecimal attributes ("=" for a row the same as the one above);
every pixel outside the rectangle is 0.
The capture file: one line per pixel row of the picture (the first line is
the four header bytes), bytes in hexadecimal.
The cases file: "case NAME", operation lines, then "expect none" or a
picture as above, then "end".
The graphs file: "graph NAME", "mirror DIAMETER FOCAL_LENGTH B MAGNIFICATION",
"radii ..." and "readings ..." as typed, the picture as above, then "end".
"""

import math
import re
import struct
import sys
from collections import deque
from fractions import Fraction
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import mirror_model  # noqa: E402

WIDTH, HEIGHT = 640, 480
PI = math.pi
TWO_PI = 2 * math.pi


def f32(x):
    """x rounded to single precision (to nearest, ties to even)."""
    return struct.unpack("f", struct.pack("f", x))[0]


def round_even(x):
    return int(round(x))  # Python rounds a half to the even whole number


def round_away(x):
    return int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)


class Screen:
    def __init__(self):
        self.select_graphics()

    # ------------------------------------------------------------ state
    def select_graphics(self):
        self.pixels = bytearray(WIDTH * HEIGHT)
        self.foreground = 15
        self.drawing_colour = 15
        self.cursor = (320.0, 240.0)
        self.window = None  # (scale_x, scale_y, offset_x, offset_y)

    def clear(self):
        self.pixels = bytearray(WIDTH * HEIGHT)

    def get(self, x, y):
        return self.pixels[y * WIDTH + x]

    def set(self, x, y, colour):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.pixels[y * WIDTH + x] = colour & 15

    # ------------------------------------------------------------ mapping
    def set_window(self, x1, y1, x2, y2, y_down):
        px, py = self.unrounded(self.cursor)
        x1, y1, x2, y2 = f32(x1), f32(y1), f32(x2), f32(y2)
        xmin, xmax = min(x1, x2), max(x1, x2)
        ymin, ymax = min(y1, y2), max(y1, y2)
        sx = f32(639 / f32(xmax - xmin))
        ox = f32(-f32(sx * xmin))
        if y_down:
            sy = f32(479 / f32(ymax - ymin))
            oy = f32(-f32(sy * ymin))
        else:
            sy = f32(479 / f32(ymin - ymax))
            oy = f32(479 - f32(sy * ymin))
        self.window = (sx, sy, ox, oy)
        self.cursor = (f32(f32(px - ox) / sx), f32(f32(py - oy) / sy))

    def unrounded(self, p):
        x, y = f32(p[0]), f32(p[1])
        if self.window is None:
            return x, y
        sx, sy, ox, oy = self.window
        return f32(f32(sx * x) + ox), f32(f32(sy * y) + oy)

    def pixel(self, p):
        x, y = self.unrounded(p)
        return round_even(x), round_even(y)

    # ------------------------------------------------------------ segments
    def segment(self, x0, y0, x1, y1, colour, style=0xFFFF):
        """A segment between two pixels, clipped to the screen."""
        dx, dy = x1 - x0, y1 - y0
        enter, leave = Fraction(0), Fraction(1)
        for p, q in ((-dx, x0), (dx, WIDTH - 1 - x0), (-dy, y0), (dy, HEIGHT - 1 - y0)):
            # the points p0 + t (p1 - p0) with p t <= q lie on the screen's side
            if p == 0:
                if q < 0:
                    return
            elif p < 0:
                enter = max(enter, Fraction(q, p))
            else:
                leave = min(leave, Fraction(q, p))
        if leave < enter:
            return

        def at(t):
            return round_even(x0 + t * dx), round_even(y0 + t * dy)

        sx, sy = at(enter) if enter > 0 else (x0, y0)
        ex, ey = at(leave) if leave < 1 else (x1, y1)
        phase = max(abs(sx - x0), abs(sy - y0))
        self.step(sx, sy, ex, ey, colour, style, phase)

    def step(self, x0, y0, x1, y1, colour, style, phase):
        dx, dy = abs(x1 - x0), abs(y1 - y0)
        points = []
        if dx > dy:
            slope = f32(f32(y1 - y0) / dx)
            row = f32(y0)
            direction = 1 if x1 > x0 else -1
            for i in range(dx + 1):
                points.append((x0 + i * direction, round_away(row)))
                row = f32(row + slope)
        else:
            slope = f32(f32(x1 - x0) / dy) if dy else 0.0
            column = f32(x0)
            direction = 1 if y1 > y0 else -1
            for i in range(dy + 1):
                points.append((round_away(column), y0 + i * direction))
                column = f32(column + slope)
        for i, (x, y) in enumerate(points):
            if (style >> (15 - (phase + i) % 16)) & 1:
                self.set(x, y, colour)

    def line(self, a, b, colour=None, style=0xFFFF, shape="segment"):
        colour = self.foreground if colour is None else colour
        self.cursor = (f32(b[0]), f32(b[1]))
        self.drawing_colour = colour & 15
        (x1, y1), (x2, y2) = self.pixel(a), self.pixel(b)
        if shape == "segment":
            self.segment(x1, y1, x2, y2, colour, style)
        elif shape == "box":
            for s in ((x1, y1, x2, y1), (x2, y1, x2, y2), (x2, y2, x1, y2), (x1, y2, x1, y1)):
                self.segment(*s, colour)
        else:
            for y in range(max(min(y1, y2), 0), min(max(y1, y2), HEIGHT - 1) + 1):
                for x in range(max(min(x1, x2), 0), min(max(x1, x2), WIDTH - 1) + 1):
                    self.set(x, y, colour)

    def point(self, p, colour=None):
        colour = self.foreground if colour is None else colour
        self.cursor = (f32(p[0]), f32(p[1]))
        self.drawing_colour = colour & 15
        self.set(*self.pixel(p), colour)

    # ------------------------------------------------------------ command texts
    def commands(self, text):
        """The command texts of the program's kind: letters and plain numbers,
        no malformed ones."""
        pen = self.unrounded(self.cursor)
        colour = self.drawing_colour
        no_draw = come_back = False
        i = 0

        def number():
            nonlocal i
            while i < len(text) and text[i] in " \t":
                i += 1
            start = i
            while i < len(text) and (text[i] in "0123456789.+- \t"):
                if text[i] in "+-" and i > start:
                    break
                i += 1
            chars = text[start:i].replace(" ", "").replace("\t", "")
            return chars

        def move(x, y):
            nonlocal pen, no_draw, come_back
            if not no_draw:
                self.segment(round_even(pen[0]), round_even(pen[1]), round_even(x), round_even(y), colour)
            if not come_back:
                pen = (x, y)
            no_draw = come_back = False

        steps = {"U": (0, -1), "D": (0, 1), "L": (-1, 0), "R": (1, 0),
                 "E": (1, -1), "F": (1, 1), "G": (-1, 1), "H": (-1, -1)}
        while i < len(text):
            letter = text[i].upper()
            i += 1
            if letter in " \t;":
                continue
            if letter == "B":
                no_draw = True
            elif letter == "N":
                come_back = True
            elif letter == "C":
                colour = int(number()) & 15
                self.drawing_colour = colour
            elif letter == "M":
                x = number()
                assert text[i] == ","
                i += 1
                y = number()
                if x[0] in "+-":
                    move(pen[0] + float(x), pen[1] + float(y))
                else:
                    move(float(x), float(y))
            else:
                n = number()
                units = float(n) if n else 1.0
                sx, sy = steps[letter]
                move(pen[0] + sx * units, pen[1] + sy * units)
        if self.window is None:
            self.cursor = (f32(pen[0]), f32(pen[1]))
        else:
            sx, sy, ox, oy = self.window
            self.cursor = (f32(f32(f32(pen[0]) - ox) / sx), f32(f32(f32(pen[1]) - oy) / sy))

    # ------------------------------------------------------------ arcs
    def arc(self, centre, r, colour=None, start=None, end=None, aspect=None):
        colour = self.foreground if colour is None else colour
        x, y, r = f32(centre[0]), f32(centre[1]), f32(r)
        self.cursor = (x, y)
        self.drawing_colour = colour & 15
        if self.window is None:
            ax, ay, bx = x, y, x + r
        else:
            sx, sy, ox, oy = self.window
            ax, ay, bx = sx * x + ox, sy * y + oy, sx * (x + r) + ox
        cx, cy = round_away(ax), round_away(ay)
        u = abs(bx - ax)
        rx = ry = u
        if aspect is not None:
            aspect = f32(aspect)
            if aspect < 1:
                ry = u * aspect
            elif aspect > 1:
                rx = u / aspect
        low = abs(f32(start)) if start is not None else 0.0
        high = abs(f32(end)) if end is not None else TWO_PI
        whole = start is None and end is None

        def on_arc(angle):
            if whole:
                return True
            if low <= high:
                return low <= angle <= high
            return angle >= low or angle <= high

        def put(sample):
            f, g, t = sample
            for px, py, angle in ((cx + f, cy - g, t), (cx - f, cy - g, PI - t),
                                  (cx - f, cy + g, PI + t), (cx + f, cy + g, TWO_PI - t)):
                if on_arc(angle):
                    self.set(px, py, colour)

        n = math.floor(0.5 + TWO_PI * u / 4)
        last = held = (math.floor(0.5 + rx), 0, 0.0)
        put(last)
        if n > 0:
            s = (PI / 2) / n
            cos_s, sin_s = math.cos(s), math.sin(s)
            vx, vy = 1.0, 0.0  # (cos t, -sin t)
            for k in range(1, n + 1):
                vx, vy = vx * cos_s + vy * sin_s, vy * cos_s - vx * sin_s
                sample = (math.floor(0.5 + rx * vx), math.floor(0.5 + ry * -vy), k * s)
                if abs(sample[0] - last[0]) <= 1 and abs(sample[1] - last[1]) <= 1:
                    held = sample
                else:
                    put(held)
                    last = held
                    held = sample
        put(held)
        # A negative angle adds a line from the centre to that end of the arc.
        for angle, given in ((low, start), (high, end)):
            if given is not None and f32(given) < 0:
                ex = cx + math.floor(0.5 + rx * math.cos(angle))
                ey = cy - math.floor(0.5 + ry * math.sin(angle))
                self.segment(cx, cy, ex, ey, colour)

    # ------------------------------------------------------------ fills
    def fill(self, start, fill, border):
        self.cursor = (f32(start[0]), f32(start[1]))
        self.drawing_colour = fill & 15
        self._spread(start, border & 15, lambda x, y: fill & 15, tiled=False)

    def tiled_fill(self, start, tile, border):
        self.cursor = (f32(start[0]), f32(start[1]))
        rows = (len(tile) + 3) // 4
        padded = bytes(tile) + bytes(4 * rows - len(tile))

        def colour(x, y):
            row = y % rows
            bit = 7 - x % 8
            return sum(((padded[4 * row + plane] >> bit) & 1) << plane for plane in range(4))

        self._spread(start, border & 15, colour, tiled=True)

    def _spread(self, start, border, colour, tiled):
        x, y = self.pixel(start)
        if not (0 <= x < WIDTH and 0 <= y < HEIGHT):
            return
        here = self.get(x, y)
        if here == border:
            return
        if tiled and here == colour(x, y) and here != 0:
            return
        visited = {(x, y)}
        self.set(x, y, colour(x, y))
        queue = deque([(x, y)])
        while queue:
            x, y = queue.popleft()
            for nx, ny, vertical in ((x - 1, y, False), (x + 1, y, False), (x, y - 1, True), (x, y + 1, True)):
                if not (0 <= nx < WIDTH and 0 <= ny < HEIGHT) or (nx, ny) in visited:
                    continue
                now = self.get(nx, ny)
                if now == border:
                    continue
                visited.add((nx, ny))
                own = colour(nx, ny)
                if tiled and vertical and now == own and own != 0:
                    continue
                self.set(nx, ny, own)
                queue.append((nx, ny))

    # ------------------------------------------------------------ pictures
    def capture(self, a, b):
        (x1, y1), (x2, y2) = self.pixel(a), self.pixel(b)
        left, top = min(x1, x2), min(y1, y2)
        w, h = abs(x1 - x2) + 1, abs(y1 - y2) + 1
        per_row = (w + 7) // 8
        rows = [bytes([w & 255, w >> 8, h & 255, h >> 8])]
        for j in range(h):
            planes = [bytearray(per_row) for _ in range(4)]
            for i in range(w):
                value = self.get(left + i, top + j)
                for plane in range(4):
                    if (value >> plane) & 1:
                        planes[plane][i // 8] |= 0x80 >> (i % 8)
            rows.append(b"".join(bytes(p) for p in planes))
        self.cursor = (f32(b[0]), f32(b[1]))
        return rows


# ---------------------------------------------------------------- the program's pictures

SIDE_TILE = bytes([85, 85, 85, 0, 170, 170, 170, 0])
FACE_TILE = bytes([0, 0, 0, 170, 0, 0, 0, 85])


def couder_capture():
    """The Couder mask, drawn as the program draws it at start, and captured."""
    s = Screen()
    for k in range(1, 13):
        s.line((267 + 4 * k, 150), (271 + 4 * k, 250), colour=k, shape="filled")
    s.arc((320, 200), 150, colour=8, start=0, end=0.34)
    s.arc((320, 200), 150, start=0.34, end=0)
    for r, a, b in ((130, 2.75, 3.53), (130, 5.89, 0.39), (100, 2.62, 3.66), (100, 5.76, 0.52),
                    (60, 2.17, 4.1), (60, 5.29, 0.94)):
        s.arc((320, 200), r, start=a, end=b)
    for a, b in (((180, 250), (200, 250)), ((460, 150), (440, 150)), ((200, 150), (233, 150)),
                 ((440, 250), (407, 250)), ((233, 250), (287, 250)), ((407, 150), (353, 150)),
                 ((170, 200), (260, 200)), ((470, 200), (380, 200)), ((260, 200), (353, 250)),
                 ((287, 150), (380, 200))):
        s.line(a, b)
    for start, colour in (((320, 100), 13), ((320, 300), 13), ((180, 210), 12), ((210, 190), 6),
                          ((400, 190), 12), ((420, 210), 6)):
        s.fill(start, colour, 15)
    s.line((320, 233), (320, 168))
    s.fill((370, 210), 12, 15)
    s.line((320, 233), (320, 168), colour=12)
    return s.capture((170, 50), (470, 350))


def mirror_blank(s):
    """The mirror blank drawn on a graphics screen."""
    s.clear()
    s.foreground = 15
    s.set_window(0, 430, 640, -50, True)
    s.arc((320, 200), 150, aspect=0.5)
    s.arc((320, 230), 150, start=3.141, end=TWO_PI, aspect=0.5)
    s.line((169, 200), (169, 230))
    s.line((470, 200), (470, 230))
    s.tiled_fill((320, 280), SIDE_TILE, 15)
    s.tiled_fill((320, 200), FACE_TILE, 15)
    s.line((170, 200), (469, 200), colour=14)
    s.foreground = 7
    return s


# ---------------------------------------------------------------- the error graph

GLYPH_TABLE = Path(__file__).resolve().parent.parent / "platform" / "screens" / "glyphs_8x16.inc"
_GLYPHS = []


def glyph(code):
    """The 16 rows of a character's VGA glyph, the leftmost pixel the high bit."""
    if not _GLYPHS:
        for line in GLYPH_TABLE.read_text().splitlines():
            m = re.match(r"\s*\{([^}]*)\}", line)
            if m:
                _GLYPHS.append([int(v, 16) for v in m.group(1).split(",")])
        assert len(_GLYPHS) == 256
    return _GLYPHS[code]


class TextGrid:
    """Printing on the graphics screen's 80 x 30 grid of 8 x 16 cells: the
    cursor, the pending line end, the fit check of print items, tabs, and the
    scrolling of rows 1 to 29."""

    def __init__(self, screen):
        self.screen = screen
        self.row, self.column, self.pending = 1, 1, False
        self.colour = 15

    def locate(self, row, column):
        assert 1 <= row <= 30 and 1 <= column <= 80, (row, column)
        self.row, self.column, self.pending = row, column, False

    def paint(self, code):
        bits = glyph(code)
        left, top = 8 * (self.column - 1), 16 * (self.row - 1)
        for y in range(16):
            for x in range(8):
                self.screen.set(left + x, top + y, self.colour if (bits[y] << x) & 0x80 else 0)

    def line_end(self):
        self.column, self.pending = 1, False
        if self.row < 29:
            self.row += 1
            return
        # The view (rows 1 to 29) scrolls by one band of 16 pixels.
        p = self.screen.pixels
        p[0:28 * 16 * WIDTH] = p[16 * WIDTH:29 * 16 * WIDTH]
        p[28 * 16 * WIDTH:29 * 16 * WIDTH] = bytes(16 * WIDTH)
        self.row = 29

    def print_text(self, text, end=False):
        if self.pending:
            if text or end:
                self.line_end()
            if not text:
                return
        just_ended = False
        for i, ch in enumerate(text):
            just_ended = False
            code = ord(ch)
            if code in (10, 13):
                self.line_end()
                continue
            self.paint(code)
            if self.column < 80:
                self.column += 1
            elif i + 1 < len(text) or end:
                self.line_end()
                just_ended = True
            else:
                self.pending = True
        if end and not just_ended:
            self.line_end()

    def item(self, text):
        """One item of a print statement: the fit check, then the text."""
        if not self.pending and self.column != 1 and self.column - 1 + len(text) > 80:
            self.line_end()
        self.print_text(text)

    def statement(self, items, end=True):
        for text in items:
            self.item(text)
        if end:
            self.print_text("", True)

    def tab(self, n):
        n = n % 80 if n > 80 else max(n, 1)
        return " " * (n - self.column) if self.column <= n else "\r" + " " * (n - 1)


LAMBDA = "c14 r1 d1 l2 bd1 br2 r1 d3 l1 g3 d1 br6 r1 u1 l1 u2 g1 u3 h2 d1"


def number_item(x):
    """A number printed as an item: its text and one blank."""
    return mirror_model.number_text(x) + " "


def floor_single(x):
    return float(math.floor(x)) if math.isfinite(x) else x


def quotient(a, b):
    """a / b in double precision, with what division by zero gives."""
    if b != 0:
        return a / b
    return math.nan if a == 0 or math.isnan(a) else math.copysign(math.inf, a) * math.copysign(1, b)


def error_graph(diameter, focal_length, coefficient, radii, readings, magnification):
    """The screen the error graph leaves while it waits for its key, for a
    mirror typed as the texts given, on the results' coordinate window."""
    red = mirror_model.Reduction(focal_length, coefficient, radii, readings, magnification)
    D, F, b = (float(mirror_model.typed(v)) for v in (diameter, focal_length, coefficient))
    S = float(red.y_scale)
    r = [float(v) for v in red.columns[0]]
    w = [float(v) for v in red.columns[2]]
    step = [float(v) for v in red.columns[11]]
    cumulative = [float(v) for v in red.cumulative_height]
    plot = [float(v) for v in red.plot_height]
    n = len(r)
    K = f32(256 / r[-1])

    s = Screen()
    s.set_window(0, -24, 255, 175, False)
    t = TextGrid(s)
    s.clear()

    # Header in yellow; the focal ratio cut to two decimals.
    t.colour = s.foreground = 14
    t.locate(3, 5)
    t.statement(["D = mm.", number_item(D)])
    t.locate(4, 5)
    t.statement(["F = mm.", number_item(F)])
    ratio = f32(floor_single(f32(f32(F / D) * 100)) / 100)
    t.locate(5, 5)
    t.statement(["(F/", mirror_model.number_text(ratio).strip(" "), ")"])
    t.locate(6, 5)
    t.statement(["Y =", number_item(S)])
    t.locate(7, 5)
    t.statement(["b = ", number_item(b)])
    t.statement([" " * 6, "= 5600 \x8f"])

    # Legend: lambda, the double arrow, lambda / (S/10).
    s.commands("BM 35,114" + LAMBDA)
    s.commands("c14 BM 35,178  E2 L4 F2 U18 G2 R4 H1")
    s.commands("BM 50,162" + LAMBDA)
    t.locate(11, 9)
    t.statement(["/", number_item(f32(S / 10))])
    t.colour = s.foreground = 7

    # Grid, reference line, axis and zone lines.
    for k in range(13):
        y = f32(120 - 10 * k)
        s.line((0, y), (256, y))
    s.line((0, 80), (255, 80), colour=14)
    s.line((0, 0), (0, 160))
    for i in range(n):
        x = f32(f32(K * r[i]) - 1)
        s.line((x, 0), (x, 160))

    # Radius labels on row 2, each ending about over its zone line.
    t.colour = s.foreground = 14
    t.locate(2, 1)
    t.statement(["0"])
    for radius, column in zip(r, mirror_model.label_columns(radii)):
        t.locate(2, column)
        t.print_text(mirror_model.number_text(radius).lstrip(" "), True)

    # Profile from (0, 80) through each zone's height, 0.3 left of its edge.
    s.point((0, 80))
    t.colour = s.foreground = 10
    for i in range(n):
        s.line(s.cursor, (f32(f32(K * r[i]) - 0.3), plot[i]))

    # Hatching: bars 1.998 apart under the line between each zone's edges.
    t.colour = s.foreground = 9
    done = False
    for i in range(n):
        height = 80.0 if i == 0 else f32(80 + cumulative[i - 1])
        width = f32(K * w[i])
        x = f32(f32(K * r[i]) - width)
        while True:
            s.line((x, 0), (x, floor_single(height)))
            x = f32(x + 1.998)
            height = f32(height + quotient(step[i] * 1.998, width))
            if x >= f32(K * r[i]):
                break
            if x >= 255:
                done = True
                break
        if done:
            break

    # Row 28 blanked in columns 1 to 79, then the summary when the profile closes.
    t.locate(28, 1)
    t.statement([" " * 79])
    t.locate(28, 1)
    t.colour = s.foreground = 14
    if red.closes():
        q = red.error_fraction

        def coloured(colour, *items):
            t.colour = colour
            for text in items:
                t.item(text() if callable(text) else text)

        coloured(14, "Max.")
        coloured(15, " surface")
        coloured(14, " error for   = 5600 \x8f:   /", number_item(abs(q)), lambda: t.tab(48), "(")
        coloured(15, " wavefront")
        coloured(14, " error:   /", number_item(red.wavefront_fraction()), ")")
        t.print_text("", True)
        for move in ("BM 190,434", "BM 285,434", "BM 533,434"):
            s.commands(move + LAMBDA)
    return s


# Mirrors whose graphs are kept as references, as typed: name, diameter,
# focal length, b, radii, readings, magnification.
GRAPH_MIRRORS = [
    # The worked example: a 200 mm f/6 paraboloid through four zones.
    ("worked example", "200", "1200", "-1", ["44", "66", "84", "100"], ["0", ".37", ".75", "1.16"], "1"),
    # Ten zones, two of them with the same outer radius (one bar for the zone
    # of width 0, its line and label drawn over those of the zone before), and
    # a fractional magnification: an undercorrected paraboloid.
    ("ten zones two of them equal", "250", "1250", "-1",
     ["40", "56", "68", "79", "79", "96", "103", "110", "118", "125"],
     ["0", "0.31", "0.56", "0.81", "0.95", "1.17", "1.54", "1.73", "2.01", "2.32"], "62.5"),
    # A radius typed smaller than the one before it (a zone of negative width,
    # one bar) and a negative magnification, which mirrors the profile about
    # the reference line; the negative error fraction's half is cut before
    # its sign goes (.59, not .58).
    ("a radius out of order and a negative magnification", "150", "900", "-1.2",
     ["30", "50", "45", "62", "75"], ["0", "1.53", "2.27", "2.91", "4.96"], "-62.5"),
    # Readings typed in micrometres on an f/1 mirror: the sums stay finite,
    # but their rounding leaves the profile 0.0176 off at the edge, so it
    # does not close and no summary is printed; the bars run far below 0
    # through row 28, which the prompt row's blanking clears but in column 80.
    ("readings in micrometres do not close", "150", "150", "-1", ["24", "37", "75"], ["0", "-1000", "-2000"], "1"),
]


# ---------------------------------------------------------------- small cases
#
# Each case: a name and its operations, each (operation, arguments...) as the
# cases file writes them and the unit test reads them:
#   window X1 Y1 X2 Y2 DOWN        point X Y COLOUR         cursor X Y
#   line X1 Y1 X2 Y2 COLOUR STYLE  box X1 Y1 X2 Y2 COLOUR   fbox X1 Y1 X2 Y2 COLOUR
#   arc X Y R COLOUR START END ASPECT   ("-" for an omitted argument)
#   fill X Y COLOUR BORDER         tile X Y BORDER BYTES... commands TEXT

CASES = [
    ("circle of radius 5", [("arc", 100, 100, 5, 15, "-", "-", "-")]),
    ("aspect 0.5 shortens the vertical radius", [("arc", 100, 100, 10, 15, "-", "-", 0.5)]),
    ("aspect 2 shortens the horizontal radius", [("arc", 100, 100, 10, 15, "-", "-", 2)]),
    ("aspect 3 through a window", [("window", 0, 0, 319.5, 239.5, 1), ("arc", 50, 50, 6, 9, "-", "-", 3)]),
    ("centre at plus a half rounds away from zero", [("arc", 100.5, 50.5, 4, 15, "-", "-", "-")]),
    ("centre at minus a half rounds away from zero", [("arc", -0.5, -0.5, 6, 15, "-", "-", "-")]),
    ("centre at plus a half window pixel",
     [("window", 0, 0, 1278, 958, 1), ("arc", 201, 101, 8, 15, "-", "-", "-")]),
    ("centre at minus a half window pixel",
     [("window", -2, -2, 1276, 956, 1), ("arc", -3, -3, 8, 15, "-", "-", "-")]),
    ("negative start angle adds a radius line", [("arc", 60, 60, 12, 15, -1.5707964, 3.1415927, "-")]),
    ("negative end angle adds a radius line", [("arc", 60, 60, 12, 15, 0.5, -4.712389, "-")]),
    ("both angles negative", [("arc", 60, 60, 9, 15, -3.1415927, -1.5707964, 0.5)]),
    ("arc through angle 0", [("arc", 60, 60, 9, 15, 5.5, 0.8, "-")]),
    ("arc off the screen's edges", [("arc", 3, 470, 12, 15, "-", "-", "-")]),
    # Radii above 2^24 pixels: the screen met early in the walk, and at its end.
    ("radius above 2^24 meeting the screen at angle 0", [("arc", 320 - 16777300, 240, 16777300, 15, "-", "-", "-")]),
    ("radius above 2^24 meeting the screen at a right angle",
     [("arc", 320, 240 + 16777300, 16777300, 15, 0.5, 2.5, "-")]),
    ("filled box off the left and top edges", [("fbox", -5, -7, 3, 2, 6)]),
    ("filled box off the right and bottom edges", [("fbox", 636, 476, 700, 600, 6)]),
    ("filled box off all four edges", [("fbox", -10, -10, 700, 500, 5)]),
    ("filled box on row 0 and column 0", [("fbox", 0, 0, 2, 0, 3), ("fbox", 0, 3, 0, 5, 4)]),
    ("box with its sides off the screen", [("box", -1, 2, 640, 477, 2)]),
    ("command text from a fractional cursor", [("point", 10.5, 20.5, 0), ("commands", "C7 R1 D1")]),
    ("command text from a fractional window cursor",
     [("window", 0, 0, 319.5, 239.5, 1), ("point", 5.25, 7.25, 0), ("commands", "c3 R1 E1")]),
    ("command text relative moves of fractions", [("commands", "BM10,10 C2 M+1.5,+0.5 R.5 D1.5")]),
    ("steep segment through row ties", [("line", 10, 10, 13, 16, 15, 0xFFFF)]),
    ("steep segment drawn upward", [("line", 13, 16, 10, 10, 15, 0xFFFF)]),
    ("steep segment with negative slope", [("line", 20, 10, 17, 16, 15, 0xFFFF)]),
    ("shallow segment through column ties", [("line", 10, 10, 16, 13, 15, 0xFFFF)]),
    ("shallow segment drawn leftward", [("line", 16, 13, 10, 10, 15, 0xFFFF)]),
    ("shallow segment with negative slope", [("line", 10, 20, 16, 17, 15, 0xFFFF)]),
    ("steep segment clipped at the top", [("line", 5, -3, 8, 7, 15, 0xFFFF)]),
    ("shallow segment clipped at the left with its style", [("line", -7, 30, 20, 40, 15, 0xF0F0)]),
    ("steep segment clipped at the bottom", [("line", 600, 470, 603, 485, 15, 0xFFFF)]),
    ("tiled fill from an odd row and column with a three-row tile",
     [("box", 20, 21, 36, 33, 15), ("tile", 27, 25, 15, 0x81, 0x42, 0, 0, 0x3C, 0, 0x3C, 0, 0x18, 0x18, 0x18)]),
    ("tiled fill of the mirror's side tile", [("box", 3, 5, 12, 10, 15), ("tile", 7, 7, 15, 85, 85, 85, 0, 170, 170, 170, 0)]),
    ("tiled fill stops at its own colour above", [
        ("fbox", 30, 31, 37, 31, 7), ("box", 29, 29, 38, 34, 15),
        ("tile", 33, 32, 15, 255, 0, 0, 0, 255, 255, 255, 0)]),
    ("plain fill through earlier colours", [("box", 50, 50, 60, 58, 15), ("fbox", 52, 52, 55, 55, 4),
                                           ("fill", 58, 56, 9, 15)]),
]


def run_case(ops):
    s = Screen()
    for op, *a in ops:
        opt = [None if v == "-" else v for v in a]
        if op == "window":
            s.set_window(a[0], a[1], a[2], a[3], bool(a[4]))
        elif op == "point":
            s.point((a[0], a[1]), a[2])
        elif op == "line":
            s.line((a[0], a[1]), (a[2], a[3]), colour=a[4], style=a[5])
        elif op == "box":
            s.line((a[0], a[1]), (a[2], a[3]), colour=a[4], shape="box")
        elif op == "fbox":
            s.line((a[0], a[1]), (a[2], a[3]), colour=a[4], shape="filled")
        elif op == "arc":
            s.arc((a[0], a[1]), a[2], colour=a[3], start=opt[4], end=opt[5], aspect=opt[6])
        elif op == "fill":
            s.fill((a[0], a[1]), a[2], a[3])
        elif op == "tile":
            s.tiled_fill((a[0], a[1]), bytes(a[3:]), a[2])
        elif op == "commands":
            s.commands(a[0])
        else:
            raise ValueError(op)
    return s


def picture_lines(s):
    """The rectangle around every pixel that is not 0, as hexadecimal rows."""
    lit = [i for i, v in enumerate(s.pixels) if v]
    if not lit:
        return ["expect none"]
    xs = [i % WIDTH for i in lit]
    ys = [i // WIDTH for i in lit]
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    lines = [f"picture {left} {top} {right - left + 1} {bottom - top + 1}"]
    for y in range(top, bottom + 1):
        row = "".join("%x" % s.get(x, y) for x in range(left, right + 1))
        lines.append("=" if y > top and row == previous else row)
        previous = row
    return lines


def main(folder):
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    (out / "mirror_blank.txt").write_text("\n".join(picture_lines(mirror_blank(Screen()))) + "\n")
    rows = couder_capture()
    assert sum(len(r) for r in rows) == 45756
    (out / "couder_picture.txt").write_text("".join(r.hex() + "\n" for r in rows))
    lines = []
    for name, ops in CASES:
        lines.append("case " + name)
        for op, *a in ops:
            lines.append(" ".join([op] + [str(v) if not isinstance(v, str) or op != "commands" else v
                                          for v in a]))
        lines += picture_lines(run_case(ops))
        lines.append("end")
    (out / "drawing_cases.txt").write_text("\n".join(lines) + "\n")
    lines = []
    for name, diameter, focal, b, radii, readings, magnification in GRAPH_MIRRORS:
        screen = error_graph(diameter, focal, b, radii, readings, magnification)
        lines += ["graph " + name, f"mirror {diameter} {focal} {b} {magnification}",
                  "radii " + " ".join(radii), "readings " + " ".join(readings)]
        lines += picture_lines(screen)
        lines.append("end")
    (out / "error_graphs.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "tests" / "data")
