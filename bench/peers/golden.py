#!/usr/bin/python3
"""Renders the same grooves through two builds of Marovia.so and compares the
outputs sample by sample: a change meant to make the instrument faster must
leave what it plays as it was.

    bench/peers/golden.py --build build/release --base /path/to/old/Marovia.so [--limit 1e-6]

Kits: the synthetic test kit (marovia-testkit) as WAV and as packed waves
(several pads, layers, takes, four microphones with bleed and delay), and the
peer comparison's GMRockKit on eight microphones when peers.py has built it
(--peers-work, its --work folder); the WAV kit at 24 and at 16 bits (kept as
floats and as integers by the sample cache). Grooves: a generated one that
sweeps every velocity over the test kit's keys, in single hits and flams, and
for the GMRockKit the first 20 s of the peer comparison's stress groove. Each
is rendered at blocks of 64 and 256 frames, offline, at 48 kHz: the first
time from the kit's sample files, then from the sample cache (each build has
a cache folder of its own, so that neither refuses the other's file). Prints
the largest difference of each render and fails when one exceeds the limit.
Needs numpy and mido (/usr/bin/python3).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peers  # noqa: E402  (the groove writer and the kit layout)

RATE = 48000


def sweep_groove(path, keys):
    """Every key at velocities 1..127 in steps of 7, single hits and flams
    (a second hit 15 ms later), eighth notes at 120 BPM."""
    tpb = 480
    events = []
    tick = 0
    for velocity in range(1, 128, 7):
        for key in keys:
            events.append((tick, key, velocity))
            if velocity % 2:
                events.append((tick + 14, key, min(127, velocity + 20)))
            tick += tpb // 2
    peers.save_drum_hits(path, events, tpb, 120, tpb // 8)


def read_wav(path):
    """The float frames of a 32-bit float WAV (channels last)."""
    data = open(path, "rb").read()
    at, channels, frames = 12, 0, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], int.from_bytes(data[at + 4:at + 8], "little")
        if tag == b"fmt ":
            channels = int.from_bytes(data[at + 10:at + 12], "little")
        elif tag == b"data":
            frames = np.frombuffer(data[at + 8:at + 8 + size], dtype="<f4")
        at += 8 + size + (size & 1)
    return frames.reshape(-1, channels)


def render(render_tool, plugin, library, groove, block, out, env):
    cmd = [render_tool, "--plugin", plugin, "--library", library, "--rate", str(RATE), "--block", str(block),
           "--tail", "1", "--out", out, groove]
    done = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), done.stderr[-2000:]))
    return read_wav(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--base", required=True, help="Marovia.so of the build to compare with")
    ap.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "marovia-golden"))
    ap.add_argument("--peers-work", default=os.path.join(tempfile.gettempdir(), "marovia-peers"))
    ap.add_argument("--limit", type=float, default=1e-6)
    args = ap.parse_args()

    build = os.path.abspath(args.build)
    render_tool = os.path.join(build, "bench", "peers", "marovia-peerrender")
    testkit = os.path.join(build, "tools", "testkit", "marovia-testkit")
    plugin = os.path.join(build, "VST", "Marovia.so")
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ, HOME=work, XDG_DATA_HOME=os.path.join(work, "data"),
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    caches = {}
    for side in ("new", "base"):
        caches[side] = os.path.join(work, "cache-" + side)
        shutil.rmtree(caches[side], ignore_errors=True)
    new_env = dict(env, XDG_CACHE_HOME=caches["new"])
    base_env = dict(env, XDG_CACHE_HOME=caches["base"])

    pads = ["Kick", "Snare", "Tom", "Hat"]
    kits = []
    for name, extra in (("wav", []), ("wav 16-bit", ["--bits", "16"]), ("packed", ["--packed"])):
        folder = os.path.join(work, "testkit-" + name.replace(" ", "-"))
        if not os.path.isdir(folder):
            subprocess.run([testkit, folder, "--addon", "MVX2_TestKit", "--pads", ",".join(pads), "--layers", "4",
                            "--takes", "3", "--frames", "30000"] + extra, env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sweep = os.path.join(work, "sweep.mid")
        sweep_groove(sweep, [36 + 2 * i for i in range(len(pads))])
        kits.append(("test kit, " + name, folder, sweep))
    peer_library = os.path.join(args.peers_work, "kit", "marovia")
    if os.path.isdir(peer_library):
        stress = os.path.join(work, "stress20.mid")
        peers.write_groove(stress, 140, 20.0, False)
        kits.append(("GMRockKit, 8 mics", peer_library, stress))

    worst = 0.0
    print("| kit | loaded from | block | frames | largest difference |\n|---|---|---|---|---|")
    for label, library, groove in kits:
        for source, block in (("files", 64), ("cache", 64), ("cache", 256)):
            ours = render(render_tool, plugin, library, groove, block, os.path.join(work, "new.wav"), new_env)
            base = render(render_tool, args.base, library, groove, block, os.path.join(work, "base.wav"), base_env)
            if ours.shape != base.shape:
                sys.exit("%s, block %d: %s frames against %s" % (label, block, ours.shape, base.shape))
            diff = float(np.max(np.abs(ours.astype(np.float64) - base))) if ours.size else 0.0
            if not np.any(base):
                sys.exit("%s, block %d: the render is silent" % (label, block))
            worst = max(worst, diff)
            print("| %s | %s | %d | %d | %.3g |" % (label, source, block, ours.shape[0], diff))
    if worst > args.limit:
        sys.exit("largest difference %.3g exceeds %.3g" % (worst, args.limit))


if __name__ == "__main__":
    main()
