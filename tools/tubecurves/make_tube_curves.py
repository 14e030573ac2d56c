#!/usr/bin/python3
"""Generates the transfer curves of the table-driven triode stage.

Writes two files (little-endian) into the folder given on the command line
(default: resources/TubeStage of the source tree):

  tube.bin       the curves: for every entry, n segments of four float32
                 c3 c2 c1 c0; segment i covers grid voltages from
                 -12 + i*width, and within it the plate voltage is
                 ((c3*t + c2)*t + c1)*t + c0 with t the distance from its start.
  tubeindex.bin  1020 entries of 24 bytes: int32 byte offset of the curve in
                 tube.bin, int32 segment count n, int32 width code w (segment
                 width w*0.25 V), float32 stage gain at the operating point,
                 float32 input (Miller) capacitance in farads, float32
                 quiescent plate voltage.

Entry = circuit*60 + voltage step*10 + load step:
  circuits 0-9:   Ra 100k, Rk 820, 1k, 1k5, 2k2, 2k7, 3k3, 4k7, 10k, 22k, 39k
  circuits 10-11: Ra 150k, Rk 1k5, 2k2
  circuits 12-16: Ra 220k, Rk 1k5, 1k8, 2k2, 2k7, 3k3
  voltage step s: supply 240 + 40*s V (s = 0..5)
  load step l:    load (100 + 100*l) kOhm (l = 0..9)

The model: a 12AX7 triode after N. Koren's equations (mu 100, ex 1.4,
kg1 1060, kp 600, kvb 300), plate resistor Ra from the supply, cathode
resistor Rk unbypassed (the stage's cathode network adds the bypass
capacitor's boost in front of the curve), and the plate loaded by Ra in
parallel with the load through the charged coupling capacitor (the load line
through the quiescent point with slope -1/(Ra || Rg)). Grid current limits
the grid-cathode voltage softly: above 0 V it follows 0.6*tanh(v/0.6).

For a grid voltage the plate current is found by bisection (the residual is
monotonic in the current); the curve is sampled at the segment ends with
central-difference slopes and every segment is the cubic Hermite piece
between them. The width is the smallest of 0.25, 0.5 and 1 V that covers
the curve from -12 V to where it has settled (grid current saturates) in at
most 40 segments, else 2 V; one more, flat segment ends the curve, so that
the value above the top (c0 of the last segment) continues it. Gain: the magnitude of
the curve's slope at 0 V. Capacitance: grid-cathode 1.6 pF plus grid-plate
1.7 pF times (1 + gain).

Everything is computed in float64 and stored as float32; the output depends
only on this script.

  make_tube_curves.py [folder]     writes both files
  make_tube_curves.py --entry N    prints entry N as text instead: the width
                                   code, gain, capacitance and quiescent
                                   voltage, then c3 c2 c1 c0 of every segment
"""
import os
import struct
import sys

import numpy as np

MU, EX, KG1, KP, KVB = 100.0, 1.4, 1060.0, 600.0, 300.0
GRID_LIMIT = 0.6          # V: grid-current clamp of the grid-cathode voltage
C_GK, C_GP = 1.6e-12, 1.7e-12
LOW_EDGE = -12.0          # V: where every curve starts
MAX_SEGMENTS = 40
SETTLED = 1e-4            # V: the curve counts as settled when it moves less

CIRCUITS = [(100e3, rk) for rk in (820, 1000, 1500, 2200, 2700, 3300, 4700, 10000, 22000, 39000)]
CIRCUITS += [(150e3, 1500), (150e3, 2200)]
CIRCUITS += [(220e3, rk) for rk in (1500, 1800, 2200, 2700, 3300)]
VOLTAGES = [240.0 + 40.0 * s for s in range(6)]
LOADS = [100e3 * (l + 1) for l in range(10)]


def plate_current(vpk, vgk):
    vpk = np.maximum(vpk, 0.0)
    vgk = np.where(vgk > 0.0, GRID_LIMIT * np.tanh(vgk / GRID_LIMIT), vgk)
    z = KP * (1.0 / MU + vgk / np.sqrt(KVB + vpk * vpk))
    e1 = (vpk / KP) * np.logaddexp(0.0, z)
    return np.where(e1 > 0.0, 2.0 * np.power(np.maximum(e1, 0.0), EX) / KG1, 0.0)


def solve(vg, vth, rload, rk):
    """Plate current for grid voltages vg (array) on the load line vth, rload."""
    lo = np.zeros_like(vg)
    hi = np.full_like(vg, vth / (rload + rk))
    for _ in range(80):
        mid = 0.5 * (lo + hi)
        residual = plate_current(vth - mid * (rload + rk), vg - mid * rk) - mid
        lo = np.where(residual > 0.0, mid, lo)
        hi = np.where(residual > 0.0, hi, mid)
    return 0.5 * (lo + hi)


def make_entry(ra, rk, supply, rg):
    iq = solve(np.array([0.0]), supply, ra, rk)[0]
    vq = supply - iq * ra
    rac = ra * rg / (ra + rg)
    vth = vq + iq * rac

    def curve(vg):
        vg = np.asarray(vg, dtype=float)
        return vth - solve(vg, vth, rac, rk) * rac

    h = 1e-4
    gain = abs(curve([h])[0] - curve([-h])[0]) / (2.0 * h)

    # Where grid current has settled the curve: scan up in 0.25 V steps.
    scan = np.arange(LOW_EDGE, 400.0, 0.25)
    values = curve(scan)
    moving = np.nonzero(np.abs(np.diff(values)) > SETTLED)[0]
    settled = scan[moving[-1] + 2] if len(moving) else 0.0

    for code in (1, 2, 4, 8):
        width = 0.25 * code
        nodes = int(np.ceil((settled - LOW_EDGE) / width))
        if nodes <= MAX_SEGMENTS or code == 8:
            break
    x = LOW_EDGE + width * np.arange(nodes + 1)
    y = curve(x)
    d = (curve(x + h) - curve(x - h)) / (2.0 * h)
    segments = []
    for i in range(nodes):
        y0, y1, d0, d1 = y[i], y[i + 1], d[i], d[i + 1]
        delta = (y1 - y0) / width
        c2 = (3.0 * delta - 2.0 * d0 - d1) / width
        c3 = (d0 + d1 - 2.0 * delta) / (width * width)
        segments.append((c3, c2, d0, y0))
    segments.append((0.0, 0.0, 0.0, y[nodes]))  # flat: the value above the top
    capacitance = C_GK + C_GP * (1.0 + gain)
    return code, segments, gain, capacitance, vq


def entry_parameters(entry):
    ra, rk = CIRCUITS[entry // 60]
    return ra, rk, VOLTAGES[(entry % 60) // 10], LOADS[entry % 10]


def print_entry(entry):
    code, segments, gain, capacitance, vq = make_entry(*entry_parameters(entry))
    f32 = lambda v: repr(float(np.float32(v)))
    print(code, f32(gain), f32(capacitance), f32(vq))
    for segment in segments:
        print(" ".join(f32(v) for v in segment))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--entry":
        print_entry(int(sys.argv[2]))
        return
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources",
                                                                "TubeStage")
    os.makedirs(folder, exist_ok=True)
    curves = bytearray()
    index = bytearray()
    for entry in range(len(CIRCUITS) * 60):
        code, segments, gain, capacitance, vq = make_entry(*entry_parameters(entry))
        index += struct.pack("<iiifff", len(curves), len(segments), code, gain, capacitance, vq)
        for segment in segments:
            curves += struct.pack("<ffff", *segment)
    assert len(index) == 1020 * 24
    with open(os.path.join(folder, "tube.bin"), "wb") as f:
        f.write(curves)
    with open(os.path.join(folder, "tubeindex.bin"), "wb") as f:
        f.write(index)


if __name__ == "__main__":
    main()
