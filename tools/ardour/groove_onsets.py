#!/usr/bin/python3
"""Onsets of a rendered drum track against the host's bars.

usage: groove_onsets.py RENDER.wav BPM [beats_per_bar] [groove.mid [start_bar [bars]]]
Prints each onset (s), its bar.beat position at BPM and its distance to the
nearest sixteenth of the host's grid; with a groove file, also the distance of
each of the groove's notes (placed from start_bar, repeated) to the nearest
onset."""
import sys
import numpy as np
from scipy.io import wavfile
from scipy.signal import find_peaks

path, bpm = sys.argv[1], float(sys.argv[2])
per_bar = int(sys.argv[3]) if len(sys.argv) > 3 else 4
groove = sys.argv[4] if len(sys.argv) > 4 else None
start_bar = int(sys.argv[5]) if len(sys.argv) > 5 else 1
song_bars = int(sys.argv[6]) if len(sys.argv) > 6 else 0
min_gap = float(__import__('os').environ.get('MIN_GAP_MS', '100'))

rate, data = wavfile.read(path)
x = data.astype(np.float64)
if x.ndim > 1:
    x = x.mean(axis=1)
x /= max(1e-9, np.abs(x).max())
# Onset strength: rise of the energy in 1 ms hops (5 ms windows).
hop = rate // 1000
win = 5 * hop
energy = np.sqrt(np.convolve(x * x, np.ones(win) / win, mode="same"))[::hop]
rise = np.diff(energy, prepend=energy[0])
rise[rise < 0] = 0
peaks, _ = find_peaks(rise, height=0.02 * rise.max(), distance=int(min_gap))  # onsets at least MIN_GAP_MS apart
# The onset is where the rise begins: walk back to 10 % of the peak's rise.
onsets = []
for p in peaks:
    q = p
    while q > 0 and rise[q - 1] > 0.1 * rise[p]:
        q -= 1
    onsets.append(q / 1000.0)
onsets = np.array(onsets)
beat = 60.0 / bpm
six = beat / 4
print(f"file {path}: {len(x) / rate:.2f} s at {rate} Hz, {len(onsets)} onsets; grid {bpm} BPM, bar {beat * per_bar:.3f} s")
res = []
for t in onsets:
    beats = t / beat
    bar = int(beats // per_bar) + 1
    b = beats - (bar - 1) * per_bar + 1
    d = (t - round(t / six) * six) * 1000
    res.append(d)
    print(f"  {t:8.3f} s  bar {bar:3d} beat {b:5.2f}  off-grid {d:+6.1f} ms")
res = np.array(res)
if len(res):
    print(f"off the sixteenth grid: median {np.median(res):+.1f} ms, mean |d| {np.mean(np.abs(res)):.1f} ms, max |d| {np.max(np.abs(res)):.1f} ms")
    bars = sorted(set(int((t / beat) // per_bar) + 1 for t in onsets))
    print("bars with onsets:", bars)
if groove:
    import mido
    mid = mido.MidiFile(groove)
    tpb = mid.ticks_per_beat
    notes = []
    for tr in mid.tracks:
        t = 0
        for m in tr:
            t += m.time
            if m.type == "note_on" and m.velocity > 0:
                notes.append(t / tpb)
    length = max(per_bar, np.ceil(max(notes) / per_bar) * per_bar) if notes else per_bar
    notes = sorted(set(notes))
    end = len(x) / rate
    if song_bars:
        end = min(end, (start_bar - 1 + song_bars) * per_bar * beat + 0.2)
    exp = []
    k = 0
    while True:
        base = (start_bar - 1) * per_bar * beat + k * length * beat
        if base >= end - 0.2:
            break
        exp += [base + n * beat for n in notes]
        k += 1
    exp = np.array([e for e in exp if e < end - 0.2])
    d = np.array([onsets[np.argmin(np.abs(onsets - e))] - e for e in exp]) * 1000
    print(f"groove notes (distinct times) {len(exp)}: nearest onset median {np.median(d):+.1f} ms, max |d| {np.max(np.abs(d)):.1f} ms, within 10 ms {np.mean(np.abs(d) < 10) * 100:.0f} %")
