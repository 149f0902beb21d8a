"""What the program should show for a mirror, worked out independently of
its code: the Foucault reduction in exact rational arithmetic, every
operation rounded as the program rounds it (single precision, the 64-bit
significand of the powers' statements, double precision for the rounding of
the error fraction), and the number texts of its screens. Python standard
library only."""

import math
from decimal import ROUND_HALF_EVEN, ROUND_HALF_UP, Decimal, localcontext
from fractions import Fraction

HALF = Fraction(1, 2)


def rounded(x, bits):
    """x rounded to a significand of the given bits, to nearest, ties to even
    (no overflow or subnormal: the program's values stay far from both)."""
    x = Fraction(x)
    if x == 0:
        return Fraction(0)
    sign, a = (-1, -x) if x < 0 else (1, x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    scale = Fraction(2) ** (bits - 1 - e)
    m = a * scale
    n = math.floor(m)
    rest = m - n
    if rest > HALF or (rest == HALF and n % 2 == 1):
        n += 1
    return sign * n / scale


def single(x):
    return rounded(x, 24)


def double(x):
    return rounded(x, 53)


def extended(x):
    return rounded(x, 64)


def typed(text):
    """A number as the entry editor stores what was typed: the nearest single."""
    return single(Fraction(text)) if text.strip() else Fraction(0)


# ------------------------------------------------------------------ texts

def number_text(x):
    """A single as a print statement shows it: seven significant digits, a
    leading blank when not negative (without the blank a print item adds)."""
    x = Fraction(x)
    if x == 0:
        return " 0"
    with localcontext() as ctx:
        ctx.prec = 60
        ctx.rounding = ROUND_HALF_EVEN
        exact = Decimal(x.numerator) / Decimal(x.denominator)
        mantissa, exponent = ("%.6e" % abs(exact)).split("e")
    e = int(exponent)
    digits = mantissa.replace(".", "").rstrip("0")
    n = len(digits)
    sign = "-" if x < 0 else " "
    if e <= 6 and e - n >= -8:
        value = Decimal(digits).scaleb(e - n + 1)
        text = format(value, "f")
        if "." in text:
            text = text.rstrip("0").rstrip(".")
        if text.startswith("0."):
            text = text[1:]
        return sign + text
    text = digits[0] + ("." + digits[1:] if n > 1 else "")
    return sign + text + "E" + ("-" if e < 0 else "+") + "%02d" % abs(e)


def masked(x, whole, decimals=0):
    """A single under a mask of whole '#' positions, then '.' and decimals
    more when decimals > 0: halves away from zero, '%' when too wide."""
    x = Fraction(x)
    negative = x < 0
    with localcontext() as ctx:
        ctx.prec = 60
        exact = abs(Decimal(x.numerator) / Decimal(x.denominator))
        step = Decimal(1).scaleb(-decimals)
        magnitude = exact.quantize(step, rounding=ROUND_HALF_UP)
    integer = int(magnitude)
    digits = str(integer) if integer else ""
    places = whole - (1 if negative else 0)
    fraction = ("." + format(magnitude, "f").split(".")[1]) if decimals else ""
    if len(digits) > places:
        return "%" + ("-" if negative else "") + digits + fraction
    blanks = places - len(digits)
    zero = ""
    if not digits and blanks > 0:
        blanks, zero = blanks - 1, "0"
    return " " * blanks + ("-" if negative else "") + zero + digits + fraction


# ------------------------------------------------------------------ the mirror

INVERSE_WAVELENGTH = single(Fraction("1785.714"))


def proposed_radii(diameter, zones):
    """The whole-number radii that an empty entry takes: (D/2)(i/N)^0.6,
    rounded to single, then to a whole number, halves away from zero."""
    out = []
    for i in range(1, zones + 1):
        p = float(single(Fraction(diameter) / 2)) * float(single(Fraction(i, zones))) ** 0.6
        # The power is worked out in double here: its rounding to single must
        # not depend on the last bits.
        p32 = single(Fraction(p))
        if single(Fraction(p) * (1 - Fraction(1, 10**12))) != single(Fraction(p) * (1 + Fraction(1, 10**12))):
            raise ValueError("proposal %d lies too near a rounding boundary of single precision" % i)
        out.append(math.floor(p32 + HALF))
    return out


class Reduction:
    """The reduction of one mirror's data, to the last bit."""

    def __init__(self, focal_length, coefficient, radii, readings, y_scale):
        F, b, S = typed(focal_length), typed(coefficient), typed(y_scale)
        r = [typed(v) for v in radii]
        dro = [typed(v) for v in readings]
        L = INVERSE_WAVELENGTH
        n = len(r)
        R = single(F + F)
        self.curvature_radius = R
        w = [r[0]] + [single(r[i] - r[i - 1]) for i in range(1, n)]
        hm = [single(r[0] / 2)] + [single(single(r[i - 1] + r[i]) / 2) for i in range(1, n)]
        t0, t1, e, kn = [], [], [], []
        sum1 = sum2 = Fraction(0)
        for i in range(n):
            t0.append(single(extended(extended(hm[i] * hm[i] * -b) / single(R + R))))
            t1.append(single(t0[i] - t0[0]))
            e.append(single(t1[i] - dro[i]))
            kn.append(single(extended(extended(extended(hm[i] / (R * R)) * L) * S)))
            sum1 = single(single(single(e[i] * kn[i]) * w[i]) + sum1)
            sum2 = single(single(w[i] * kn[i]) + sum2)
        corr = single(-sum1 / sum2)
        ec, z, dh, c, p = [], [], [], [], []
        h = Fraction(0)
        mx = mn = Fraction(80)
        for i in range(n):
            ec.append(single(corr + e[i]))
            z.append(single(kn[i] * ec[i]))
            dh.append(single(z[i] * w[i]))
            h = single(h + dh[i])
            c.append(h)
            p.append(single(80 + h))
            mx, mn = max(mx, p[i]), min(mn, p[i])
        q = single(mx - mn)
        if q != 0:
            q = single(S / q)
        m = 100 if q < 10 else 10 if q <= 15 else 1
        q = single(double(math.floor(double(m * double(q + double(HALF / m)))) / m))
        self.y_scale = S
        self.cumulative_height = c
        self.plot_height = p
        self.correction = corr
        self.edge_height = h
        self.error_fraction = q
        # The table's twelve columns; the eighth shows the correction.
        self.columns = [r, hm, w, t0, t1, dro, e, [corr] * n, ec, kn, z, dh]

    def cell_text(self, zone, column):
        """A table cell: three decimals, an exact half of the thousandth going up."""
        v = self.columns[column - 1][zone - 1]
        v = single(double(math.floor(double(HALF + single(1000 * v)))) / 1000)
        return masked(v, 3, 3)

    def closes(self):
        """Whether the profile closes at the edge, so the graph states its error."""
        return self.y_scale != 0 and abs(single(self.edge_height / self.y_scale)) < single(Fraction("0.015"))

    def wavefront_fraction(self):
        """The x of the wavefront's lambda/x: half the surface's, cut to two
        decimals before its sign goes."""
        return abs(single(math.floor(single(single(self.error_fraction / 2) * 100)) / 100))

    def summary(self):
        """Row 28 under the graph, or None when the profile does not close;
        the three cells pairs of the lambda glyphs as blanks."""
        if not self.closes():
            return None
        text = "Max. surface error for   = 5600 \x8f:   /" + number_text(abs(self.error_fraction)) + " "
        text = text.ljust(47) + "( wavefront error:   /" + number_text(self.wavefront_fraction()) + " )"
        return text.ljust(80)


def label_columns(radii):
    """The columns where the graph's radius labels start, so that a label's
    last character stands about over its zone's line and the last one ends
    in column 80: the product K*r in single, the rest in double, a tie going
    to the even column."""
    r = [typed(v) for v in radii]
    k = single(256 / r[-1])
    out = []
    for radius in r:
        length = len(number_text(radius))
        out.append(round(double(double(double(single(k * radius) / Fraction(3.2)) - length) + 2)))
    return out


def focal_ratio_text(diameter, focal_length):
    """The main menu's focal ratio: one decimal, halves up, at least 5 wide."""
    ratio = single(single(typed(focal_length) / typed(diameter)) * 10)
    ratio = single(double(math.floor(double(ratio + HALF))) / 10)
    return ("f/" + number_text(ratio).lstrip(" ")).rjust(5)


def general_data(diameter, focal_length, coefficient, zones):
    """The six general-data lines of the main menu, from column 21."""
    d, f, b = typed(diameter), typed(focal_length), typed(coefficient)
    return [
        " Diametro dello specchio .... " + masked(d, 5),
        " Distanza focale ............ " + masked(f, 5),
        " Raggio di curvatura ........ " + masked(single(f + f), 5),
        " Relazione focale ........... " + focal_ratio_text(diameter, focal_length),
        " Coefficiente deformazione ..   " + masked(b, 3),
        " Numero di zone .............    " + masked(Fraction(zones), 2),
    ]
