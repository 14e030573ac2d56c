#!/usr/bin/python3
"""The README's main job, checked: every drum that a groove plays sounds.

Runs marovia-play as a new user would (a scratch home, the default groove,
the default kit built on the first run), then checks the render against the
groove's MIDI:

  - the whole render is finite, as long as the groove, and not silent;
  - every drum key of the groove that the default kit maps sounds at its
    notes: the key's notes of the groove are rendered on their own (up to
    kNotesPerKey of them, at their times in the groove) and an onset is found
    at each one, while a key the kit does not map stays silent.

  check_main_job.py MAROVIA_PLAY [--plugin Marovia.so] [--groove MIDI] [--keep DIR]

Exits 1 with one line per drum that does not sound; prints what it did and
how long it took.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
import wave

import mido
import numpy as np

DEFAULT_GROOVE = "/usr/share/mma/lib/pflib/rock1.mid"
DRUM_CHANNEL = 9
NOTES_PER_KEY = 6
LEAD_IN_S = 0.5
# An onset: the transient energy just after a note is well above the energy
# just before it, and above the floor.
ONSET_WINDOW_S = 0.025      # after the note's time
BEFORE_WINDOW_S = 0.025     # before it (ending 2 ms before)
ONSET_RATIO = 2.0
FLOOR_DBFS = -60.0
LATE_TOLERANCE_S = 0.010    # an onset may come this much after its note
SILENT_PEAK = 1e-4          # -80 dBFS: an unmapped key's render


def read_wav(path):
    """A 32-bit float WAV as an array of frames x channels, and its rate."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    pos, rate, channels, bits, fmt, samples = 12, 0, 0, 0, 0, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            fmt = int.from_bytes(body[0:2], "little")
            channels = int.from_bytes(body[2:4], "little")
            rate = int.from_bytes(body[4:8], "little")
            bits = int.from_bytes(body[14:16], "little")
            if fmt == 0xFFFE:
                fmt = int.from_bytes(body[24:26], "little")
        elif chunk == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt != 3 or bits != 32 or samples is None:
        raise ValueError(f"{path}: expected 32-bit float samples (format {fmt}, {bits} bits)")
    frames = np.frombuffer(samples, dtype="<f4")
    return frames.reshape(-1, channels), rate


def drum_notes(path):
    """(seconds, key, velocity) of every drum-channel note of a MIDI file."""
    notes, now = [], 0.0
    for message in mido.MidiFile(path):
        now += message.time
        if message.type == "note_on" and message.velocity > 0 and message.channel == DRUM_CHANNEL:
            notes.append((now, message.note, message.velocity))
    return notes


def kit_keys(pads_path):
    """Every MIDI key that the kit's pad configuration maps to a pad."""
    keys = set()
    with open(pads_path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and words[0] == "key":
                keys.add(int(words[1]))
            elif words and words[0] == "alias":
                keys.update(int(w) for w in re.findall(r"\b\d+\b", line.split('"')[-1]))
    return keys


def write_solo(notes, key, path):
    """A MIDI file with the first notes of one key, spaced as in the groove
    and moved so that the first comes LEAD_IN_S into the file; their times."""
    chosen = [n for n in notes if n[1] == key][:NOTES_PER_KEY]
    shift = chosen[0][0] - LEAD_IN_S
    chosen = [(seconds - shift, note, velocity) for seconds, note, velocity in chosen]
    track = mido.MidiTrack()
    ticks_per_beat, tempo = 960, 500000
    track.append(mido.MetaMessage("set_tempo", tempo=tempo, time=0))
    events = []
    for seconds, note, velocity in chosen:
        tick = round(mido.second2tick(seconds, ticks_per_beat, tempo))
        events += [(tick, "note_on", note, velocity), (tick + ticks_per_beat // 8, "note_off", note, 0)]
    last = 0
    for tick, kind, note, velocity in sorted(events):
        track.append(mido.Message(kind, channel=DRUM_CHANNEL, note=note, velocity=velocity, time=tick - last))
        last = tick
    midi = mido.MidiFile(ticks_per_beat=ticks_per_beat)
    midi.tracks.append(track)
    midi.save(path)
    return [n[0] for n in chosen]


def transient_energy(frames, rate):
    """Short-term energy of the first difference of the mono mix, in 1 ms steps."""
    mono = frames.astype(np.float64).sum(axis=1)
    step = max(1, rate // 1000)
    diff = np.diff(mono, prepend=0.0)
    usable = len(diff) // step * step
    return (diff[:usable] ** 2).reshape(-1, step).sum(axis=1), step


def missing_onsets(frames, rate, times):
    """The note times at which no onset is found."""
    energy, step = transient_energy(frames, rate)
    floor = (10 ** (FLOOR_DBFS / 10)) * step
    ms = rate / step
    missing = []
    for t in times:
        start = int(t * ms)
        after = energy[max(0, start - 1):start + int((ONSET_WINDOW_S + LATE_TOLERANCE_S) * ms)]
        before = energy[max(0, start - 2 - int(BEFORE_WINDOW_S * ms)):max(0, start - 2)]
        peak_after = after.max() if len(after) else 0.0
        peak_before = before.max() if len(before) else 0.0
        if not (peak_after > floor and peak_after > ONSET_RATIO * peak_before):
            missing.append(t)
    return missing


def play(program, plugin, env, groove, out):
    command = [program] + (["--plugin", plugin] if plugin else []) + ([groove, out] if groove else [])
    result = subprocess.run(command, env=env, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}):\n{result.stderr[-2000:]}")
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("marovia_play")
    parser.add_argument("--plugin", help="the Marovia.so to play (marovia-play's own by default)")
    parser.add_argument("--groove", default=DEFAULT_GROOVE, help="the groove marovia-play plays by default")
    parser.add_argument("--keep", help="keep the renders in this folder")
    args = parser.parse_args()
    args.marovia_play = os.path.abspath(args.marovia_play)
    if args.plugin:
        args.plugin = os.path.abspath(args.plugin)

    started = time.monotonic()
    scratch = tempfile.TemporaryDirectory(prefix="marovia-mainjob-")
    work = args.keep or scratch.name
    os.makedirs(work, exist_ok=True)
    home = os.path.join(scratch.name, "home")
    # A home of its own and nothing of the caller's: no XDG folder, no
    # settings folder a development shell moved (MAROVIA_REGISTRY_DIR).
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k != "MAROVIA_REGISTRY_DIR"}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_STATE_HOME=os.path.join(home, ".local/state"))
    os.makedirs(home)

    # The main job exactly as the README gives it: no arguments.
    groove_wav = os.path.join(work, "groove.wav")
    result = subprocess.run([args.marovia_play] + (["--plugin", args.plugin] if args.plugin else []),
                            cwd=work, env=env, capture_output=True, text=True)
    if result.returncode != 0:
        print(f"marovia-play failed ({result.returncode}):\n{result.stderr[-2000:]}", file=sys.stderr)
        return 1
    frames, rate = read_wav(groove_wav)
    notes = drum_notes(args.groove)
    problems = []
    if not np.isfinite(frames).all():
        problems.append("the render holds values that are not finite")
    if len(frames) < notes[-1][0] * rate:
        problems.append(f"the render ({len(frames) / rate:.1f} s) is shorter than the groove ({notes[-1][0]:.1f} s)")
    peak = float(np.abs(frames).max()) if len(frames) else 0.0
    if peak < 0.01:
        problems.append(f"the render is silent (peak {peak:.2g})")
    main_seconds = time.monotonic() - started

    pads = os.path.join(env["XDG_DATA_HOME"], "Brantwick/Marovia/MVX2_GMRockKit/pads")
    mapped = kit_keys(pads)
    keys = sorted({n[1] for n in notes})
    report = []
    for key in keys:
        solo_mid = os.path.join(work, f"key{key}.mid")
        solo_wav = os.path.join(work, f"key{key}.wav")
        times = write_solo(notes, key, solo_mid)
        play(args.marovia_play, args.plugin, env, solo_mid, solo_wav)
        solo, solo_rate = read_wav(solo_wav)
        solo_peak = float(np.abs(solo).max()) if len(solo) else 0.0
        if key in mapped:
            missing = missing_onsets(solo, solo_rate, times)
            loudness = f"peak {20 * np.log10(solo_peak):.1f} dBFS" if solo_peak > 0 else "silent"
            report.append(f"key {key}: {len(times) - len(missing)} of {len(times)} notes sound, {loudness}")
            if missing:
                problems.append(f"key {key} (mapped by the kit) does not sound at "
                                + ", ".join(f"{t:.3f} s" for t in missing))
        else:
            report.append(f"key {key}: not in the kit, peak {solo_peak:.2g}")
            if solo_peak > SILENT_PEAK:
                problems.append(f"key {key} is not in the kit's map but sounds (peak {solo_peak:.2g})")

    print(f"main job: marovia-play rendered {len(frames) / rate:.1f} s of {os.path.basename(args.groove)} "
          f"({len(notes)} drum notes, peak {20 * np.log10(max(peak, 1e-12)):.1f} dBFS) in {main_seconds:.1f} s")
    for line in report:
        print("  " + line)
    print(f"main job check: {len(keys)} drum keys in {time.monotonic() - started:.1f} s")
    for problem in problems:
        print(f"main job check FAILED: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
