#!/usr/bin/python3
"""Generates the base transfer curve of the triode stage (TriodeStage).

The curve is known only at sample points (u = -4 ... 3 in steps of 0.25,
0 below -4 and 1 from 3 on) and by three of its 128 rows (0, 64 and 127).
Each row i covers u from (i - 64)/8.695652 to (i - 63)/8.695652 and holds
(a, b, c, d) of ((a*u + b)*u + c)*u + d, with u itself, not the offset
within the row.

The fit: a shape-preserving (PCHIP) cubic through the sample points gives a
value and a slope at each of the 129 row boundaries; the boundaries of the
three given rows take those rows' own values and slopes instead. Every other
row is the cubic Hermite piece between its two boundaries, rewritten in
absolute u; the three given rows are written exactly as given. Neighbouring
rows therefore share their boundary value up to float32 rounding.

Writes curve.bin (128 rows x 4 little-endian float32, a b c d) into the
folder given on the command line (default: resources/TriodeStage of the
source tree). `--check` prints the fit's figures instead: the largest error
at the sample points and the largest step between neighbouring rows.
Everything is computed in float64; the output depends only on this script.
"""
import os
import struct
import sys

import numpy as np
from scipy.interpolate import PchipInterpolator

ROWS = 128
ROW_SCALE = 8.695652  # rows per unit of u
SAMPLE_U = np.arange(-4.0, 3.0 + 1e-9, 0.25)
SAMPLE_V = np.array([
    -0.0001, -0.0002, -0.0001, 0.0013, 0.0047, 0.0095, 0.0154, 0.0225, 0.0312,
    0.0416, 0.0540, 0.0709, 0.1007, 0.1587, 0.2538, 0.3734, 0.4981, 0.6186,
    0.7316, 0.8330, 0.9134, 0.9616, 0.9794, 0.9916, 0.9982, 1.0004, 1.0004,
    1.0001, 1.0000])
GIVEN = {
    0: (0.0, 5e-9, 3.5e-8, 6.5e-8),
    64: (-0.03150945, -0.03951927, 0.4936247, 0.4981345),
    127: (0.0, -5e-9, 2e-8, 0.99999994),
}


def boundary(k):
    return (k - 64) / ROW_SCALE


def poly_value(row, u):
    a, b, c, d = row
    return ((a * u + b) * u + c) * u + d


def poly_slope(row, u):
    a, b, c, _ = row
    return (3 * a * u + 2 * b) * u + c


def hermite_row(u0, u1, v0, v1, m0, m1):
    """The cubic through (u0, v0, m0) and (u1, v1, m1) as a, b, c, d in u."""
    h = u1 - u0
    # In t = u - u0: v0 + m0 t + c2 t^2 + c3 t^3.
    delta = (v1 - v0) / h
    c2 = (3 * delta - 2 * m0 - m1) / h
    c3 = (m0 + m1 - 2 * delta) / (h * h)
    # Expand around u: t = u - u0.
    a = c3
    b = c2 - 3 * c3 * u0
    c = m0 - 2 * c2 * u0 + 3 * c3 * u0 * u0
    d = v0 - m0 * u0 + c2 * u0 * u0 - c3 * u0 ** 3
    return a, b, c, d


def build_rows():
    # Flat continuations beyond the samples: 0 below -4, 1 from 3 on.
    u = np.concatenate(([boundary(0) - 0.1, -5.0], SAMPLE_U, [4.0, boundary(ROWS) + 0.1]))
    v = np.concatenate(([0.0, 0.0], SAMPLE_V, [1.0, 1.0]))
    curve = PchipInterpolator(u, v)
    slope = curve.derivative()
    values = [float(curve(boundary(k))) for k in range(ROWS + 1)]
    slopes = [float(slope(boundary(k))) for k in range(ROWS + 1)]
    for i, row in GIVEN.items():
        for k in (i, i + 1):
            values[k] = poly_value(row, boundary(k))
            slopes[k] = poly_slope(row, boundary(k))
    rows = []
    for i in range(ROWS):
        if i in GIVEN:
            rows.append(GIVEN[i])
        else:
            rows.append(hermite_row(boundary(i), boundary(i + 1), values[i], values[i + 1],
                                    slopes[i], slopes[i + 1]))
    return [tuple(float(np.float32(x)) for x in row) for row in rows]


def evaluate(rows, u):
    i = int(np.trunc(u * ROW_SCALE + 64))
    if i < 0:
        return 0.0
    if i >= ROWS:
        return 1.0
    return poly_value(rows[i], u)


def figures(rows):
    sample_error = max(abs(evaluate(rows, u) - v) for u, v in zip(SAMPLE_U, SAMPLE_V))
    step = max(abs(poly_value(rows[i], boundary(i + 1)) - poly_value(rows[i + 1], boundary(i + 1)))
               for i in range(ROWS - 1))
    return sample_error, step


def main(argv):
    rows = build_rows()
    if len(argv) > 1 and argv[1] == '--check':
        sample_error, step = figures(rows)
        print(f"{sample_error:.9g} {step:.9g}")
        return 0
    folder = argv[1] if len(argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'TriodeStage')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'curve.bin'), 'wb') as f:
        for row in rows:
            f.write(struct.pack('<4f', *row))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
