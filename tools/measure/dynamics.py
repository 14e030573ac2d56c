#!/usr/bin/python3
"""The default kit's dynamic range beside Hydrogen's playing the same kit.

Plays the kick (36), snare (38) and closed hi-hat (42) at velocities 10, 30,
50, 70, 90, 110 and 127, one hit a second, through Marovia.so in the test host
(the installed default kit of the shell's HOME) and through Hydrogen's h2cli
(its GMRockKit, the recordings the default kit is built from: a song made
from Hydrogen's own GM_kit_demo1 with one bar per hit), and prints each hit's
peak in dBFS and in dB below the hit at 127, side by side.

usage: dynamics.py PLUGIN.so TESTHOST WORKDIR
"""
import copy
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

import numpy as np
from scipy.io import wavfile

VELOCITIES = [10, 30, 50, 70, 90, 110, 127]
PIECES = [("kick", 36, "Kick"), ("snare", 38, "Snare"), ("hi-hat", 42, "Hat Closed")]
DEMO = "/usr/share/hydrogen/data/demo_songs/GM_kit_demo1.h2song"
RATE = 44100
LEAD_SECONDS = 3     # the plug-in's kit loads before the first hit


def peaks(path, count, first, spacing):
    rate, data = wavfile.read(path)
    data = data.astype(np.float64)
    if data.dtype.kind == "i" or np.abs(data).max() > 2.0:
        data /= 32768.0
    if data.ndim > 1:
        data = data[:, :2]
    found = []
    for k in range(count):
        a = int((first + k * spacing) * rate)
        window = data[a:a + int(spacing * rate * 0.9)]
        found.append(20 * np.log10(max(np.abs(window).max(), 1e-9)))
    return found


def marovia(plugin, testhost, work):
    events = []
    n = 0
    for _, key, _ in PIECES:
        for v in VELOCITIES:
            frame = (LEAD_SECONDS + n) * RATE
            events.append("%d:99 %02x %02x" % (frame, key, v))
            events.append("%d:89 %02x 00" % (frame + RATE // 2, key))
            n += 1
    out = os.path.join(work, "marovia.wav")
    subprocess.run([testhost, plugin, "--offline", "--rate", str(RATE), "--seconds", str(LEAD_SECONDS + n + 1),
                    "--midi", "; ".join(events), "--out", out, "--quiet"], check=True)
    return peaks(out, n, LEAD_SECONDS, 1.0)


def hydrogen(work):
    tree = ET.parse(DEMO)
    root = tree.getroot()
    root.find("bpm").text = "120"
    root.find("humanize_time").text = "0"
    root.find("humanize_velocity").text = "0"
    root.find("swing_factor").text = "0"
    root.find("loopEnabled").text = "false"
    ids = {ins.findtext("name"): ins.findtext("id") for ins in root.find("instrumentList")}
    patterns = root.find("patternList")
    template = list(patterns)[0]
    for p in list(patterns):
        patterns.remove(p)
    sequence = root.find("patternSequence")
    for g in list(sequence):
        sequence.remove(g)
    n = 0
    for _, _, name in PIECES:
        for v in VELOCITIES:
            pattern = copy.deepcopy(template)
            pattern.find("name").text = "hit%d" % n
            pattern.find("size").text = "96"     # half a 4/4 bar: one second at 120
            notes = pattern.find("noteList")
            first = copy.deepcopy(notes[0])
            for note in list(notes):
                notes.remove(note)
            first.find("position").text = "0"
            first.find("velocity").text = "%.6f" % (v / 127.0)
            first.find("instrument").text = ids[name]
            notes.append(first)
            patterns.append(pattern)
            group = ET.SubElement(sequence, "group")
            ET.SubElement(group, "patternID").text = "hit%d" % n
            n += 1
    virtual = root.find("virtualPatternList")
    if virtual is not None:
        for v in list(virtual):
            virtual.remove(v)
    song = os.path.join(work, "dynamics.h2song")
    tree.write(song)
    out = os.path.join(work, "hydrogen.wav")
    env = dict(os.environ, HOME=work)
    subprocess.run(["h2cli", "-s", song, "-o", out, "-r", str(RATE), "-b", "16"], check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    return peaks(out, n, 0.0, 1.0)


def main():
    plugin, testhost, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    ours = marovia(plugin, testhost, work)
    theirs = hydrogen(work)
    print("peak dBFS (dB below velocity 127)")
    print("%-7s %-4s %-18s %-18s" % ("piece", "vel", "Marovia", "Hydrogen"))
    for i, (piece, _, _) in enumerate(PIECES):
        row = slice(i * len(VELOCITIES), (i + 1) * len(VELOCITIES))
        a, b = ours[row], theirs[row]
        for k, v in enumerate(VELOCITIES):
            print("%-7s %-4d %7.2f (%6.2f)    %7.2f (%6.2f)" % (piece, v, a[k], a[k] - a[-1], b[k], b[k] - b[-1]))
        print("%-7s range 10..127: Marovia %.1f dB, Hydrogen %.1f dB; Marovia monotonic: %s" % (
            piece, a[-1] - a[0], b[-1] - b[0], all(x < y for x, y in zip(a, a[1:]))))


if __name__ == "__main__":
    main()
