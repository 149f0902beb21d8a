#!/usr/bin/env python3
"""Random mirrors, and a few chosen ones, reduced by the exact-fraction model of
tools/mirror_model.py, written as the reference the reduction's unit test
compares with to the bit.

    tools/pin_mirrors.py [tests/data/pinned_mirrors.txt]

Each mirror in the file: a line "mirror FOCAL_LENGTH B MAGNIFICATION" (as
typed), "radii ..." and "readings ..." (as typed), then the results as the
bits of single-precision numbers in hexadecimal: "zone I" followed by
columns 2 to 7 and 9 to 12 of its row, its cumulative height and its plot
height, then "correction", "edge_height", "error_fraction",
"curvature_radius" and "plot_x_scale".
"""

import random
import struct
import sys
from fractions import Fraction
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import mirror_model as model  # noqa: E402


def bits(x):
    return "%08x" % struct.unpack(">I", struct.pack(">f", float(x)))[0]


def random_mirror(rng):
    """A mirror as a user might type it: radii to 0.1 mm, readings to 0.01 mm
    near those of a conic close to the wanted one."""
    diameter = rng.randint(100, 400)
    focal = round(diameter * rng.uniform(3, 10))
    b = round(rng.uniform(-2, 0.5), 2)
    actual_b = b + rng.uniform(-0.3, 0.3)
    n = rng.randint(2, 10)
    radii, readings = [], []
    previous = first_mean = 0.0
    for i in range(1, n + 1):
        r = diameter / 2 if i == n else diameter / 2 * ((i - 0.5 + rng.uniform(0, 0.5)) / n) ** 0.5
        r = max(round(r, 1), round(previous + 0.1, 1))
        mean = (previous + r) / 2
        if i == 1:
            first_mean = mean
        previous = r
        reading = -actual_b * (mean * mean - first_mean * first_mean) / (4 * focal)
        radii.append("%.1f" % r)
        readings.append("%.2f" % (reading + rng.uniform(-0.02, 0.02)))
    magnification = "%.1f" % (rng.uniform(0.2, 20) * rng.choice([1, 1, 1, -1]))
    return str(focal), "%.2f" % b, radii, readings, magnification


# Mirrors chosen for a rounding that random ones hardly ever meet, as
# (focal length, b, radii, readings, magnification), typed.
CHOSEN_MIRRORS = [
    # The slope factor of zone 1 lies so near the middle between two singles
    # that working hm / R^2 in double rather than extended precision moves it
    # to the other one (0.0357454196 instead of 0.0357454158).
    ("1274.42", "-1", ["83.9", "126.5", "163.8", "200.0"], ["0", "1.80", "3.83", "6.11"], "3.1"),
]


def main(path):
    rng = random.Random(1512)
    lines = []
    for focal, b, radii, readings, magnification in [random_mirror(rng) for _ in range(12)] + CHOSEN_MIRRORS:
        r = model.Reduction(focal, b, radii, readings, magnification)
        lines.append(f"mirror {focal} {b} {magnification}")
        lines.append("radii " + " ".join(radii))
        lines.append("readings " + " ".join(readings))
        for zone in range(1, len(radii) + 1):
            row = [r.columns[c - 1][zone - 1] for c in (2, 3, 4, 5, 6, 7, 9, 10, 11, 12)]
            row += [r.cumulative_height[zone - 1], r.plot_height[zone - 1]]
            lines.append(f"zone {zone} " + " ".join(bits(v) for v in row))
        lines.append("correction " + bits(r.correction))
        lines.append("edge_height " + bits(r.edge_height))
        lines.append("error_fraction " + bits(r.error_fraction))
        lines.append("curvature_radius " + bits(r.curvature_radius))
        lines.append("plot_x_scale " + bits(model.single(256 / model.typed(radii[-1]))))
    Path(path).write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "tests" / "data" /
         "pinned_mirrors.txt")
