#!/usr/bin/python3
"""Single-precision reference of the rhythm network pass.

  network_reference.py W C B GRID

W, C and B are weight items (counts on the first two lines, then one row per
line); GRID holds one line per position of 0/1 cells. Prints the outputs
y = sigma(sigma(x W + B) W^T + C), one per line, every product summed in
float32 in index order and sigma = 1 / (1 + e^-v) in float32.
"""
import sys

import numpy as np

F = np.float32


def read_item(path):
    lines = open(path, newline="").read().replace("\r\n", "\n").split("\n")
    rows, cols = int(lines[0]), int(lines[1])
    m = np.zeros((rows, cols), dtype=F)
    for r in range(rows):
        values = [F(float(t)) for t in lines[2 + r].split()]
        m[r, :len(values)] = values
    return m


def sigma(v):
    return (F(1) / (F(1) + np.exp(-v.astype(F)))).astype(F)


def main():
    w, c, b = (read_item(p) for p in sys.argv[1:4])
    grid = [[F(float(t)) for t in line.split()] for line in open(sys.argv[4]).read().split("\n") if line.strip()]
    x = np.array([v for row in grid for v in row], dtype=F)
    n, hidden = w.shape
    assert x.shape[0] == n, (x.shape, w.shape)
    acc = np.zeros(hidden, dtype=F)
    for i in range(n):   # sum over i in index order, each column in float32
        acc = (acc + (x[i] * w[i]).astype(F)).astype(F)
    h = sigma((acc + b[0]).astype(F))
    out = np.zeros(n, dtype=F)
    for j in range(hidden):
        out = (out + (h[j] * w[:, j]).astype(F)).astype(F)
    y = sigma((out + c[0]).astype(F))
    print("\n".join("%.9g" % v for v in y))


main()
