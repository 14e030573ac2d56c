#!/usr/bin/python3
"""Fits the response-matching correction tables of the analog filter designs
and writes them as the built-in resource resources/DspTable/ResponseCorrection.

Background. Biquad::designFromAnalog rebuilds a second-order analog prototype
before the bilinear transform: natural frequency w0 -> F*w0, damping z ->
R*z, and a numerator whose s^2 coefficient is the prototype's magnitude M at
the Nyquist frequency (so the digital gain at z = -1 equals the analog one)
and whose s coefficient carries a third factor (Z, or W for the general
kind). This script finds, at every grid point of the seven correction sets,
the factors for which the bilinear transform of the rebuilt prototype best
matches the analog prototype's magnitude response.

The fit. Frequencies are fractions of the sample rate, so one table serves
every rate. At each grid point:
  * the analog prototype is built from the grid coordinates (u: w0 =
    2*pi*rate*1000^(u-1); v: damping 100^v/10; g: zero level in dB; w:
    numerator damping 100^w/10), normalised as the C++ analysis does;
  * the error is the level difference in dB between the digital section
    (evaluated exactly, as the analog rebuilt prototype at the bilinear
    transform's warped frequency 2*rate*tan(pi*f/rate)) and the analog
    prototype at 300 frequencies spaced logarithmically from 0.0005*rate
    (22 Hz at 44.1 kHz) to 0.499*rate; levels below 140 dB under the
    response's peak count as that floor;
  * the factors minimise the sum of squared errors (Levenberg-Marquardt, run
    on many grid points at once, short first steps). F, R and W are fitted as
    logarithms, Z directly (only |Z| matters to the magnitude).
The grid is swept along u. At u = 0 (f0 = rate/1000, where the bilinear
transform is nearly exact) each point starts from the factors that leave the
prototype unchanged, with a firm pull toward them and F, R held within a
factor 1.5; every later u starts from the previous u's factors with a faint
pull toward them, so the factors deform smoothly. Where a zero nearly cancels
a pole, a second-order section can be fitted by far-off factors; a point
whose F or R then stands more than 20 % (in log) from its neighbours' median
is refitted toward that median (kept when its largest error stays within
max(1 dB, the original's + 0.5 dB)), so that interpolating between grid
points never mixes two solutions. Three- and four-axis sets only.

Checks printed per set: the largest level error at the grid points, and for
600 random prototypes between the grid points (f0 up to the Nyquist
frequency) the largest error of the section designed with interpolated
factors against that of the plain bilinear transform (levels down to 60 dB
under the peak).

Run:  /usr/bin/python3 tools/responsematching/fit_correction_tables.py [output [sets]]
(default output: resources/DspTable/ResponseCorrection next to this tool;
sets: a comma-separated choice such as "BandPass,HighPass", for trials). The
general set takes about half an hour; the others a few minutes together.

File layout (little-endian):
  8 bytes  "MRVRCT01"
  uint32   number of sets
  per set: uint32 kind (0 high-pass, 1 low-pass, 2 band-pass, 3 notch,
           6 general, 7 low-pass with zero, 8 high-pass with zero),
           uint32 axis count A, uint32 factor count G,
           A x (uint32 points, float64 first, float64 step),
           G x (product of points) float32 values, row-major, first axis
           slowest; the factors in the order F, Z (or W), R (F, R for the
           high-pass set).
"""
import math
import os
import struct
import sys
import time

import numpy as np

RATE = 1.0
NYQUIST = math.pi * RATE            # rad/s
FIT_LOW = 0.0005                    # lowest fitted frequency, fraction of the rate
FIT_HIGH = 0.499                    # highest
FIT_POINTS = 300
FLOOR_DB = 140.0                    # levels this far below the peak count as the floor
# Weights (per parameter: F, Z or W, R) of the pull toward the previous u,
# and toward the unchanged prototype at u = 0.
PULL = (0.03, 0.01, 0.03)
FIRST_PULL = (1.0, 0.01, 1.0)
# Despiking: a factor more than 20 % (in log) from its neighbours' median
# is refitted toward it, with this pull, in up to this many passes.
DESPIKE_THRESHOLD = 0.2
DESPIKE_PULL = (3.0, 0.03, 3.0)
DESPIKE_PASSES = 6
# At u = 0, F and R stay within a factor of 1.5 of 1.
FIRST_BOUND = math.log(1.5)
# From one u to the next, F and R move by at most this much (in log, about
# 40 %): a fit cannot leave the branch it follows for a far-off one that
# happens to fit a single point better, which would make the interpolation
# between neighbours on different branches useless.
STEP_BOUND = 0.35
MAX_ITERATIONS = 80

FREQS = np.geomspace(FIT_LOW, FIT_HIGH, FIT_POINTS) * RATE
OMEGA = 2.0 * math.pi * FREQS                       # analog frequencies, rad/s
WARPED = 2.0 * RATE * np.tan(math.pi * FREQS / RATE)  # where the digital section reads its prototype

HIGH_PASS, LOW_PASS, BAND_PASS, NOTCH, GENERAL, LOW_PASS_ZERO, HIGH_PASS_ZERO = 0, 1, 2, 3, 6, 7, 8


def axis(first, step, points):
    return (first, step, points)


U26 = axis(0.0, 0.04, 26)
U51 = axis(0.0, 0.02, 51)
G25 = axis(-24.0, 2.0, 25)
V11 = axis(0.0, 0.1, 11)
V13 = axis(0.0, 0.1, 13)
V25 = axis(0.0, 0.05, 25)
V31 = axis(0.0, 0.05, 31)
W13 = axis(0.0, 0.1, 13)

# In the order start-up builds them.
SETS = [
    (BAND_PASS, [U26, V11]),
    (NOTCH, [U26, G25, V11]),
    (HIGH_PASS, [U51, V25]),
    (LOW_PASS, [U51, V31]),
    (LOW_PASS_ZERO, [U26, G25, V11]),
    (HIGH_PASS_ZERO, [U26, G25, V11]),
    (GENERAL, [U26, G25, W13, V13]),
]

NAMES = {HIGH_PASS: "HighPass", LOW_PASS: "LowPass", BAND_PASS: "BandPass", NOTCH: "Notch",
         GENERAL: "General", LOW_PASS_ZERO: "LowPassWithZero", HIGH_PASS_ZERO: "HighPassWithZero"}


def axis_values(a):
    first, step, points = a
    return first + step * np.arange(points)


def level_db(n0, n1, n2, d0, d1, w):
    """dB of (n2 s^2 + n1 s + n0)/(s^2 + d1 s + d0) at s = jw; arrays broadcast
    as (B, 1) against (K,)."""
    w2 = w * w
    num = (n0 - n2 * w2) ** 2 + (n1 * w) ** 2
    den = (d0 - w2) ** 2 + (d1 * w) ** 2
    with np.errstate(divide="ignore", invalid="ignore"):
        return 10.0 * np.log10(num / den)


class Prototypes:
    """The analog prototypes of a batch of grid points, normalised the way
    AnalogFilterDesign::analyse normalises them (denominator s^2 + z w0 s +
    w0^2, numerator divided by the kind's gain)."""

    def __init__(self, kind, w0, damping, level_db_=None, zero_damping=None):
        self.kind = kind
        self.w0 = w0
        self.damping = damping
        one = np.ones_like(w0)
        zero = np.zeros_like(w0)
        if kind == HIGH_PASS:
            n = (zero, zero, one)
        elif kind == LOW_PASS:
            n = (w0 * w0, zero, zero)
        elif kind == BAND_PASS:
            n = (zero, w0, zero)
        elif kind == NOTCH:
            n = (w0 * w0, zero, 10.0 ** (level_db_ / 20.0))
        elif kind == LOW_PASS_ZERO:
            n = (w0 * w0, 10.0 ** (level_db_ / 20.0) * w0, zero)
        elif kind == HIGH_PASS_ZERO:
            n = (zero, 10.0 ** (level_db_ / 20.0) * w0, one)
        elif kind == GENERAL:
            zp = 10.0 ** (level_db_ / 40.0)
            n = (w0 * w0, zero_damping * zp * w0, zp * zp)
        self.n0, self.n1, self.n2 = n
        self.d0 = w0 * w0
        self.d1 = damping * w0
        # Magnitude at the Nyquist frequency (the rebuilt s^2 coefficient).
        wn2 = NYQUIST * NYQUIST
        self.nyquist = np.sqrt(((self.n0 - self.n2 * wn2) ** 2 + (self.n1 * NYQUIST) ** 2)
                               / ((self.d0 - wn2) ** 2 + (self.d1 * NYQUIST) ** 2))
        col = lambda a: a[:, None]  # noqa: E731
        ref = level_db(col(self.n0), col(self.n1), col(self.n2), col(self.d0), col(self.d1), OMEGA)
        self.floor = np.max(ref, axis=1, keepdims=True) - FLOOR_DB
        self.reference = np.maximum(ref, self.floor)

    def subset(self, index):
        """The prototypes at `index` of this batch."""
        other = Prototypes.__new__(Prototypes)
        for name, value in vars(self).items():
            setattr(other, name, value[index] if isinstance(value, np.ndarray) else value)
        return other

    def natural_guess(self):
        """Factors that leave the prototype as it is where the bilinear
        transform is exact (f0 far below the rate)."""
        m = np.sqrt(self.nyquist)
        if self.kind == HIGH_PASS:
            return [np.zeros_like(m), np.zeros_like(m)]
        if self.kind == LOW_PASS:
            mid = np.full_like(m, 1.0)
        elif self.kind == BAND_PASS:
            mid = 1.0 / m
        elif self.kind == NOTCH:
            mid = np.full_like(m, 0.05)
        elif self.kind == LOW_PASS_ZERO:
            mid = (self.n1 / self.w0) / m
        elif self.kind == HIGH_PASS_ZERO:
            mid = (self.n1 / self.w0) * m
        else:
            mid = np.ones_like(m)  # W
        return [np.zeros_like(m), mid, np.zeros_like(m)]

    def rebuilt(self, p):
        """(n0, n1, n2, d0, d1) of the rebuilt prototype for parameters p:
        [log F, (Z or W), log R] or [log F, log R]."""
        f = np.exp(p[:, 0])
        r = np.exp(p[:, -1])
        w1 = f * self.w0
        m = self.nyquist
        d0 = w1 * w1
        d1 = r * self.damping * w1
        zero = np.zeros_like(m)
        if self.kind == HIGH_PASS:
            return zero, zero, m, d0, d1
        mid = p[:, 1]
        if self.kind == GENERAL:
            n1 = np.sqrt(m) * w1 * np.exp(mid) * self.n1 / (self.w0 * np.sqrt(self.n2))
            return w1 * w1, n1, m, d0, d1
        n1 = np.sqrt(m) * w1 * mid
        if self.kind in (BAND_PASS, HIGH_PASS_ZERO):
            return zero, n1, m, d0, d1
        return w1 * w1, n1, m, d0, d1

    def residuals(self, p):
        n0, n1, n2, d0, d1 = (a[:, None] for a in self.rebuilt(p))
        digital = np.maximum(level_db(n0, n1, n2, d0, d1, WARPED), self.floor)
        return digital - self.reference


def box(centre, radius):
    """The bounds of log F and log R: within `radius` of the centre's
    (an array of parameters, one row per point)."""
    ends = centre[:, [0, -1]]
    return ends - radius, ends + radius


def fit(protos, starts, anchor, pull, bound=None):
    """Levenberg-Marquardt on every point of the batch at once from each of
    the starts; keeps, per point, the lowest cost. anchor and pull: the
    parameters the pull aims at and its weight per parameter; bound: None
    or the (low, high) limits of log F and log R per point (box())."""
    best_p = None
    best_cost = None
    for p0 in starts:
        p, cost = levenberg_marquardt(protos, p0, anchor, pull, bound)
        if best_p is None:
            best_p, best_cost = p, cost
        else:
            better = cost < best_cost
            best_p[better] = p[better]
            best_cost[better] = cost[better]
    return best_p, best_cost


def full_residuals(protos, p, anchor, pull):
    r = protos.residuals(p)
    # Z is fitted directly: its pull is relative to its size.
    scale = np.ones_like(anchor)
    if p.shape[1] == 3 and protos.kind != GENERAL:
        scale[:, 1] = np.maximum(1.0, np.abs(anchor[:, 1]))
    return np.concatenate([r, pull * (p - anchor) / scale], axis=1)


def levenberg_marquardt(protos, p0, anchor, pull, bound=None):
    """bound: None (no limit) or the (low, high) limits of log F and log R
    per point, as box() gives them."""
    p = p0.copy()
    batch, count = p.shape
    # A large starting damping: the first steps are short, so each point
    # settles in the basin it starts in rather than jumping to another one.
    lam = np.full(batch, 10.0)
    r = full_residuals(protos, p, anchor, pull)
    cost = np.sum(r * r, axis=1)
    cost[~np.isfinite(cost)] = np.inf
    done = np.zeros(batch, dtype=bool)
    for _ in range(MAX_ITERATIONS):
        jac = np.empty((batch, r.shape[1], count))
        for j in range(count):
            step = 1e-6 * np.maximum(1.0, np.abs(p[:, j]))
            q = p.copy()
            q[:, j] += step
            jac[:, :, j] = (full_residuals(protos, q, anchor, pull) - r) / step[:, None]
        jac[~np.isfinite(jac)] = 0.0
        a = np.einsum("bki,bkj->bij", jac, jac)
        g = np.einsum("bki,bk->bi", jac, np.nan_to_num(r))
        diag = np.einsum("bii->bi", a)
        damped = a + (lam[:, None] * diag + 1e-12)[:, :, None] * np.eye(count)
        try:
            dp = -np.linalg.solve(damped, g[:, :, None])[:, :, 0]
        except np.linalg.LinAlgError:
            dp = -np.stack([np.linalg.lstsq(damped[i], g[i], rcond=None)[0] for i in range(batch)])
        dp[done] = 0.0
        candidate = p + dp
        if bound is not None:
            low, high = bound
            candidate[:, 0] = np.clip(candidate[:, 0], low[:, 0], high[:, 0])
            candidate[:, -1] = np.clip(candidate[:, -1], low[:, 1], high[:, 1])
        r_new = full_residuals(protos, candidate, anchor, pull)
        cost_new = np.sum(r_new * r_new, axis=1)
        cost_new[~np.isfinite(cost_new)] = np.inf
        better = (cost_new < cost) & ~done
        settled = better & (cost - cost_new <= 1e-12 * (1.0 + cost))
        p[better] = candidate[better]
        r[better] = r_new[better]
        cost[better] = cost_new[better]
        lam[better] = np.maximum(lam[better] / 3.0, 1e-12)
        lam[~better] *= 4.0
        done |= settled | (lam > 1e12)
        if done.all():
            break
    return p, cost


def neighbour_median(values, shape):
    """For each point of a slice (flattened over `shape`), the median of its
    neighbours one step away along each axis."""
    grid = values.reshape(shape)
    stacks = []
    for axis in range(len(shape)):
        for step in (-1, 1):
            shifted = np.full(grid.shape, np.nan)
            source = [slice(None)] * len(shape)
            target = [slice(None)] * len(shape)
            if step < 0:
                source[axis], target[axis] = slice(0, -1), slice(1, None)
            else:
                source[axis], target[axis] = slice(1, None), slice(0, -1)
            shifted[tuple(target)] = grid[tuple(source)]
            stacks.append(shifted)
    return np.nanmedian(np.stack(stacks), axis=0).ravel()


def despike(protos, p, shape, count):
    """Points whose F or R stands apart from their neighbours' (a fit that
    went to another branch, mostly where a zero nearly cancels a pole) are
    refitted from the neighbours' median with a firm pull toward it, F and
    R held within the spike threshold of it. The refit is kept when its
    largest level error stays below max(2 dB, the original's + 1 dB): a
    point a little worse on its neighbours' branch serves the interpolation
    far better than a good one on another."""
    for _ in range(DESPIKE_PASSES):
        medians = np.stack([neighbour_median(p[:, j], shape) for j in range(count)], axis=1)
        spikes = (np.abs(p[:, 0] - medians[:, 0]) > DESPIKE_THRESHOLD) | (
            np.abs(p[:, -1] - medians[:, -1]) > DESPIKE_THRESHOLD)
        if not spikes.any():
            return p
        index = np.nonzero(spikes)[0]
        sub = protos.subset(index)
        before = np.max(np.abs(sub.residuals(p[index])), axis=1)
        refit, _ = fit(sub, [medians[index].copy()], medians[index],
                       pull_weights(DESPIKE_PULL, count),
                       box(medians[index], DESPIKE_THRESHOLD))
        after = np.max(np.abs(sub.residuals(refit)), axis=1)
        keep = after <= np.maximum(2.0, before + 1.0)
        if not keep.any():
            return p
        p[index[keep]] = refit[keep]
    return p


def pull_weights(weights, count):
    return np.array(weights if count == 3 else (weights[0], weights[2]))


def grid_points(kind, axes):
    """For every u, the batch of the other coordinates: (w0, damping, level,
    zero damping) arrays."""
    others = [axis_values(a) for a in axes[1:]]
    mesh = np.meshgrid(*others, indexing="ij")
    flat = [m.ravel() for m in mesh]
    v = flat[-1]
    level = flat[0] if len(flat) >= 2 else None
    wvals = flat[1] if len(flat) == 3 else None
    return v, level, wvals


def fit_set(kind, axes):
    us = axis_values(axes[0])
    v, level, wvals = grid_points(kind, axes)
    damping = 100.0 ** v / 10.0
    zero_damping = None if wvals is None else 100.0 ** wvals / 10.0
    count = 2 if kind == HIGH_PASS else 3
    tables = np.empty((len(us), len(v), count))
    worst = np.empty((len(us), len(v)))
    previous = None
    for i, u in enumerate(us):
        w0 = np.full(len(v), 2.0 * math.pi * RATE * 1000.0 ** (u - 1.0))
        protos = Prototypes(kind, w0, damping, level, zero_damping)
        fresh = np.stack(protos.natural_guess(), axis=1)
        if kind == GENERAL:
            fresh[:, 1] = 0.0  # log W
        if previous is None:
            # u = 0: the bilinear transform is nearly exact, and the factors
            # stay near those that leave the prototype as it is. A firm pull
            # and a bound on F and R keep every point on that branch: where
            # poles and zeros nearly cancel, far-off factors can fit a single
            # point better, but neighbours on different branches would make
            # the interpolation between them useless.
            starts = [fresh]
            if kind in (LOW_PASS, NOTCH):
                for z in (0.3, 1.5, 4.0) if kind == LOW_PASS else (0.5, 2.0):
                    alt = fresh.copy()
                    alt[:, 1] = z
                    starts.append(alt)
            p, _ = fit(protos, starts, fresh, pull_weights(FIRST_PULL, count),
                       box(np.zeros_like(fresh), FIRST_BOUND))
        else:
            # Continuation from the previous u only, with a faint pull
            # toward it and a bounded step: the factors deform smoothly
            # along u.
            p, _ = fit(protos, [previous.copy()], previous, pull_weights(PULL, count),
                       box(previous, STEP_BOUND))
        if len(axes) > 2:
            # The two-axis sets vary steeply but smoothly along v near the
            # Nyquist frequency and need no despiking.
            p = despike(protos, p, [a[2] for a in axes[1:]], count)
        previous = p
        worst[i] = np.max(np.abs(protos.residuals(p)), axis=1)
        values = p.copy()
        values[:, 0] = np.exp(p[:, 0])
        values[:, -1] = np.exp(p[:, -1])
        if kind == GENERAL:
            values[:, 1] = np.exp(p[:, 1])
        elif count == 3:
            values[:, 1] = np.abs(p[:, 1])
        tables[i] = values
    shape = [a[2] for a in axes]
    grids = [tables[:, :, j].reshape(shape) for j in range(count)]
    return grids, worst


def validate(kind, axes, grids, samples=600, seed=20):
    """Random prototypes between the grid points (f0 up to the Nyquist
    frequency), designed with interpolated factors: the largest level error
    up to 0.499*rate (levels down to 60 dB under the peak) of the matched
    section against that of the plain bilinear transform."""
    from scipy.interpolate import RegularGridInterpolator
    rng = np.random.default_rng(seed)
    values = [axis_values(a) for a in axes]
    coords = [rng.uniform(v[0], v[-1], samples) for v in values]
    coords[0] = rng.uniform(0.0, 0.9, samples)
    points = np.stack(coords, axis=1)
    factors = [RegularGridInterpolator(values, g, method="linear", bounds_error=False,
                                       fill_value=None)(points) for g in grids]
    u, v = coords[0], coords[-1]
    level = coords[1] if len(coords) >= 3 else None
    zero_damping = 100.0 ** coords[2] / 10.0 if len(coords) == 4 else None
    w0 = 2.0 * math.pi * RATE * 1000.0 ** (u - 1.0)
    protos = Prototypes(kind, w0, 100.0 ** v / 10.0, level, zero_damping)
    p = np.stack([np.log(factors[0])] + ([np.log(factors[1]) if kind == GENERAL else factors[1]]
                                          if len(factors) == 3 else []) + [np.log(factors[-1])], axis=1)
    col = lambda a: a[:, None]  # noqa: E731
    reference = level_db(col(protos.n0), col(protos.n1), col(protos.n2), col(protos.d0),
                         col(protos.d1), OMEGA)
    floor = np.max(reference, axis=1, keepdims=True) - 60.0
    reference = np.maximum(reference, floor)
    n0, n1, n2, d0, d1 = (col(a) for a in protos.rebuilt(p))
    matched = np.max(np.abs(np.maximum(level_db(n0, n1, n2, d0, d1, WARPED), floor) - reference), axis=1)
    plain = np.max(np.abs(np.maximum(level_db(col(protos.n0), col(protos.n1), col(protos.n2),
                                              col(protos.d0), col(protos.d1), WARPED), floor)
                          - reference), axis=1)
    worse = matched > plain + 0.1
    return (np.median(matched), np.median(plain), np.mean(matched < plain), int(np.sum(worse)),
            float(np.max(matched - plain)))


def value_at(grids, axes, coords):
    index = tuple(int(round((c - a[0]) / a[1])) for c, a in zip(coords, axes))
    return [float(g[index]) for g in grids]


def write(path, results):
    with open(path, "wb") as out:
        out.write(b"MRVRCT01")
        out.write(struct.pack("<I", len(results)))
        for kind, axes, grids in results:
            out.write(struct.pack("<III", kind, len(axes), len(grids)))
            for first, step, points in axes:
                out.write(struct.pack("<Idd", points, first, step))
            for g in grids:
                out.write(np.ascontiguousarray(g, dtype="<f4").tobytes())


def main():
    np.seterr(all="ignore")  # rejected trial steps may overflow
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "resources", "DspTable", "ResponseCorrection")
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(default)
    only = set(sys.argv[2].split(",")) if len(sys.argv) > 2 else None
    results = []
    for kind, axes in SETS:
        if only is not None and NAMES[kind] not in only:
            continue
        started = time.time()
        grids, worst = fit_set(kind, axes)
        results.append((kind, axes, grids))
        print("%-17s %s points, %.0f s; largest level error at a grid point: median %.3f dB, "
              "90%% %.3f dB, max %.3f dB" % (NAMES[kind], "x".join(str(a[2]) for a in axes),
                                            time.time() - started, np.median(worst),
                                            np.percentile(worst, 90), np.max(worst)))
        m, pl, better, worse, excess = validate(kind, axes, grids)
        print("  off the grid: median largest error %.3f dB matched, %.3f dB plain; matched better "
              "in %.0f%%, worse by more than 0.1 dB in %d of 600 (at most %.2f dB)"
              % (m, pl, 100.0 * better, worse, excess))
        if kind == BAND_PASS:
            for u, v, ref in ((0, 0, (1.0003, 22.5741, 1.0185)), (0, 0.5, (0.9994, 22.6597, 1.0200)),
                              (0, 1, (0.7827, 29.2267, 1.3106)), (0.8, 0, (1.2846, 1.5860, 1.3703)),
                              (0.8, 1, (0.4990, 1.5866, 0.5154))):
                got = value_at(grids, axes, (u, v))
                print("  band-pass u=%.1f v=%.1f: F %.4f Z %.4f R %.4f (published %s)"
                      % (u, v, got[0], got[1], got[2], " ".join("%.4f" % x for x in ref)))
        if kind == HIGH_PASS:
            f0 = grids[0][0, :19]
            r0 = grids[1][0, :19]
            print("  high-pass u=0, v<=0.9: F %.5f..%.5f R %.5f..%.5f"
                  % (f0.min(), f0.max(), r0.min(), r0.max()))
        sys.stdout.flush()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write(path, results)
    print("wrote", path)


if __name__ == "__main__":
    main()
