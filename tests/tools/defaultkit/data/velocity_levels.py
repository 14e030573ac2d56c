#!/usr/bin/python3
"""The level of every hit of a render beside the level Hydrogen gives it.

usage: velocity_levels.py RENDER.wav HITS.txt DRUMKIT.xml

RENDER.wav is the instrument's stereo output; each line of HITS.txt is
"frame instrument velocity" (instrument: the name of an instrument of
DRUMKIT.xml, Hydrogen's description of the recorded kit, with underscores
for its blanks). For each hit the
script prints "instrument velocity ours hydrogen": both in dB below the same
instrument's hit at velocity 127. Ours is the peak of the output over the
0.4 s after the frame. Hydrogen's is the peak of the recording whose layer
range holds velocity / 127, times velocity / 127 (how Hydrogen plays a
layered instrument), each against the recording it plays at 127.
"""
import math
import sys
import xml.etree.ElementTree as ElementTree

import numpy as np
import scipy.io.wavfile as wavfile


def read(path):
    _, data = wavfile.read(path)
    data = np.asarray(data)
    if data.dtype.kind == "i":
        data = data.astype(np.float64) / float(2 ** (8 * data.dtype.itemsize - 1))
    else:
        data = data.astype(np.float64)
    return data if data.ndim == 2 else data[:, None]


def hydrogen_levels(kit_path):
    folder = kit_path.rsplit("/", 1)[0]
    root = ElementTree.parse(kit_path).getroot()
    ns = {"h": root.tag.split("}")[0].strip("{")} if root.tag.startswith("{") else {}
    q = (lambda tag: "h:" + tag) if ns else (lambda tag: tag)
    levels = {}
    for instrument in root.iter(("{%s}" % ns["h"] if ns else "") + "instrument"):
        name = instrument.find(q("name"), ns).text
        layers = []
        for layer in instrument.iter(("{%s}" % ns["h"] if ns else "") + "layer"):
            low = float(layer.find(q("min"), ns).text)
            high = float(layer.find(q("max"), ns).text)
            peak = float(np.max(np.abs(read(folder + "/" + layer.find(q("filename"), ns).text))))
            layers.append((low, high, peak))
        levels[name] = layers
    return levels


def hydrogen_peak(layers, velocity):
    v = velocity / 127.0
    for low, high, peak in layers:
        if low <= v <= high:
            return v * peak
    return 0.0


def main():
    render = read(sys.argv[1])
    hits = [line.split() for line in open(sys.argv[2]) if line.strip()]
    kit = hydrogen_levels(sys.argv[3])
    ours, theirs = {}, {}
    for frame, name, velocity in hits:
        frame, velocity = int(frame), int(velocity)
        ours[(name, velocity)] = float(np.max(np.abs(render[frame:frame + 17640, :2])))
        theirs[(name, velocity)] = hydrogen_peak(kit[name.replace("_", " ")], velocity)
    for frame, name, velocity in hits:
        velocity = int(velocity)
        db = lambda table: 20.0 * math.log10(table[(name, velocity)] / table[(name, 127)])
        print("%s %d %.2f %.2f" % (name, velocity, db(ours), db(theirs)))


if __name__ == "__main__":
    main()
