"""Checks a rendered velocity sweep against an independent model of the
velocity map. The WAV holds one hit per velocity 1..127, each `spacing`
frames after the last; the test kit gives every (layer, take) its own tone:
220 Hz x 2^(index / 6), index counted over the layers' takes in order.

usage: velocity_sweep.py sweep.wav spacing takes humanize
  takes     takes per layer, softest first, e.g. 3,4,4,2
  humanize  0: rows follow the row table; 1: layers follow the layer
            table and takes cycle without repeating (layers of 3+ takes)
Prints one line per mismatch and "ok" when there is none.
"""
import sys
import numpy as np
from scipy.io import wavfile

path, spacing, takes, humanize = sys.argv[1], int(sys.argv[2]), [int(t) for t in sys.argv[3].split(",")], sys.argv[4] == "1"
rate, data = wavfile.read(path)
signal = data if data.ndim == 1 else data[:, 0]

cells = [(layer, take) for layer, n in enumerate(takes) for take in range(n)]
freqs = np.array([220.0 * 2 ** (i / 6.0) for i in range(len(cells))])

def identify(segment):
    n = 1 << 16
    spectrum = np.abs(np.fft.rfft(segment * np.hanning(len(segment)), n))
    f = np.argmax(spectrum) * rate / n
    i = int(np.argmin(np.abs(np.log(freqs / f))))
    if abs(np.log(freqs[i] / f)) > np.log(2 ** (1 / 24.0)):
        return None
    return cells[i]

# The velocity map: defaults (low knee 20, high knee 127, soft level 1), a
# soft layer (the lowest), middle layers, a hard layer (the highest).
lo, hi = 20, 127
count = len(takes)
soft_layer, hard_layer = 0, count - 1
middles = list(range(1, count - 1))
def parts(start, width, n):
    # part j covers [start + trunc(j width / n), start + trunc((j + 1) width / n))
    return [(start + int(j * width / n), start + int((j + 1) * width / n)) for j in range(n)]
layer_of, row_cell = {}, {}
for j, (a, b) in enumerate(parts(0, lo, takes[soft_layer])):
    for v in range(a, b):
        layer_of[v], row_cell[v] = soft_layer, (soft_layer, j)
step = (hi - lo) / len(middles)
for i, layer in enumerate(middles):
    low, end = lo + int(i * step), lo + int((i + 1) * step)
    for j, (a, b) in enumerate(parts(low, end - low, takes[layer])):
        for v in range(a, b):
            layer_of[v], row_cell[v] = layer, (layer, j)
for j, (a, b) in enumerate(parts(hi, 128 - hi, takes[hard_layer])):
    for v in range(a, b):
        layer_of[v], row_cell[v] = hard_layer, (hard_layer, j)
for v in range(hi, 128):
    layer_of[v] = hard_layer

problems = []
last_take = {}
for v in range(1, 128):
    start = (v - 1) * spacing
    got = identify(signal[start:start + spacing].astype(np.float64))
    if got is None:
        problems.append(f"velocity {v}: no cell tone")
        continue
    if humanize:
        if got[0] != layer_of[v]:
            problems.append(f"velocity {v}: layer {got[0]}, model {layer_of[v]}")
        if takes[got[0]] >= 3 and last_take.get(got[0]) == got[1]:
            problems.append(f"velocity {v}: take {got[1]} of layer {got[0]} twice in a row")
        last_take[got[0]] = got[1]
    elif got != row_cell[v]:
        problems.append(f"velocity {v}: cell {got}, model {row_cell[v]}")
print("\n".join(problems) if problems else "ok")
