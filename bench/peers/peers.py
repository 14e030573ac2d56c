#!/usr/bin/python3
"""Marovia beside an open drum sampler (DrumGizmo's command-line renderer).

Builds one kit from hydrogen-data's GMRockKit in both formats (8 microphones,
each recording on every microphone with its own gain and delay), renders
mma's rock1 and 16beat1 and two generated grooves through both (ours through
the test host, offline), each process pinned to one CPU, peers interleaved,
and prints the medians as a table: load CPU (warm: from the sample cache; first:
no cache yet, decoding and writing it), peak memory, real-time factor and
nanoseconds of CPU per voice-sample (one microphone of one hit for one output
frame), with the ratios. Ours alone besides: the stress groove with an empty
effect chain on every microphone, inside Marovia.so; grooves that keep an even
100, 338 and 662 voices sounding on each microphone (both peers); the 662 one
beside a second instance in the same process, silent or playing; the heap
allocations and mutex locks of the renders; then the tap search and the filter
availability at 200,000 grooves (bench_provider, when it is built).

    bench/peers/peers.py --build build/release [--reps 5] [--cpu 3] [--base-plugin old/Marovia.so]

Needs a Release build with -DMAROVIA_BENCH=ON (marovia-peerrender,
marovia-librarytool, marovia-play), sox and mido; installs the Debian package
drumgizmo when it is missing.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import mido

HYDROGEN = "/usr/share/hydrogen/data/drumkits/GMRockKit"
PFLIB = "/usr/share/mma/lib/pflib"
RATE = 48000
# The kit is resampled to the render rate once, when it is built: neither
# engine resamples while it plays, so both do the same work.
KIT_RATE = RATE

# Voices sounding at once on each microphone in the polyphony grooves.
POLY_VOICES = (100, 338, 662)

MICS = ["Kick", "Snare", "HiHat", "Toms", "OHL", "OHR", "RoomL", "RoomR"]

# The close microphone of each of hydrogen's instruments.
CLOSE = {
    "Kick": "Kick", "Stick": "Snare", "Snare": "Snare", "Hand Clap": "Snare", "Snare Rimshot": "Snare",
    "Floor Tom": "Toms", "Tom 2": "Toms", "Tom 1": "Toms", "Hat Closed": "HiHat", "Hat Pedal": "HiHat",
    "Hat Open": "HiHat", "Hat Semi-Open": "HiHat", "Cowbell": "OHL", "Ride": "OHR", "Crash": "OHL",
    "Ride 2": "OHR", "Splash": "OHL", "Bell": "OHR",
}


def mic_gain_delay(close, mic, index):
    """Gain (linear) and delay (seconds) of an instrument on a microphone:
    full and on time on its close microphone, quieter and later elsewhere,
    varied a little per instrument as real bleed is."""
    wobble = 1.0 + 0.07 * ((index * 7 + MICS.index(mic) * 3) % 5 - 2)
    if mic == close:
        return 1.0, 0.0
    if mic in ("OHL", "OHR"):
        return 0.45 * wobble, (0.0029 if mic == "OHL" else 0.0033) * wobble
    if mic in ("RoomL", "RoomR"):
        return 0.25 * wobble, (0.0118 if mic == "RoomL" else 0.0127) * wobble
    return 0.12 * wobble, 0.0016 * wobble


def read_hydrogen_kit():
    """[(name, note, [(file, vmin, vmax)] softest first)] of hydrogen's kit."""
    root = ET.parse(os.path.join(HYDROGEN, "drumkit.xml")).getroot()
    ns = root.tag[: root.tag.index("}") + 1] if "}" in root.tag else ""
    kit = []
    for ins in root.iter(ns + "instrument"):
        name = ins.findtext(ns + "name")
        note = ins.findtext(ns + "midiOutNote")
        if name is None or note is None:
            continue
        layers = [(l.findtext(ns + "filename"), float(l.findtext(ns + "min")), float(l.findtext(ns + "max")))
                  for l in ins.iter(ns + "layer")]
        layers.sort(key=lambda l: l[1])
        kit.append((name, int(note), layers))
    return kit


def ident(name):
    return "".join(c for c in name if c.isalnum())


def wav_frames(path):
    out = subprocess.run(["soxi", "-s", path], capture_output=True, text=True, check=True)
    return int(out.stdout.strip())


def build_kits(folder, librarytool):
    """Both kits under folder (built once): marovia/MVX2_PeerBench and
    drumgizmo/drumkit.xml. Returns {note: [frames of each layer at the kit
    rate, the longest microphone]} and the layer ranges for counting."""
    kit = read_hydrogen_kit()
    waves = os.path.join(folder, "waves")
    ours = os.path.join(folder, "marovia", "MVX2_PeerBench")
    dg = os.path.join(folder, "drumgizmo")
    done = os.path.join(folder, ".built")
    # A kit built at another rate (or by an older script) is built again.
    if not os.path.exists(done) or open(done).read().strip() != str(KIT_RATE):
        shutil.rmtree(folder, ignore_errors=True)
        for mic in MICS:
            os.makedirs(os.path.join(waves, mic))
            os.makedirs(os.path.join(ours, "Sounds", mic))
        os.makedirs(os.path.join(dg, "instruments"))
        for index, (name, note, layers) in enumerate(kit):
            for li, (file, _, _) in enumerate(layers):
                for mic in MICS:
                    gain, delay = mic_gain_delay(CLOSE[name], mic, index)
                    wav = os.path.join(waves, mic, "%s%c1.wav" % (ident(name), "ABCDEFGH"[li]))
                    subprocess.run(["sox", "-V1", "-D", os.path.join(HYDROGEN, file), "-b", "16", wav, "pad",
                                    "%.6f" % delay, "vol", "%.4f" % gain, "rate", "-v", str(KIT_RATE)],
                                   check=True)
                    subprocess.run([librarytool, "wav2bwpw", wav, os.path.join(ours, "Sounds", mic,
                                    os.path.basename(wav)[:-4] + ".bwpw"), "--packing", "2", "--bits", "0"],
                                   check=True, stdout=subprocess.DEVNULL)
        write_marovia_texts(ours, kit)
        write_drumgizmo_kit(dg, kit)
        with open(done, "w") as f:
            f.write("%d\n" % KIT_RATE)
    lengths = {}
    for name, note, layers in kit:
        lengths[note] = [(vmin, vmax, max(wav_frames(os.path.join(waves, mic, "%s%c1.wav" % (ident(name), "ABCDEFGH"[li])))
                                          for mic in MICS))
                         for li, (_, vmin, vmax) in enumerate(layers)]
    return os.path.join(folder, "marovia"), os.path.join(dg, "drumkit.xml"), os.path.join(dg, "midimap.xml"), lengths


def write_marovia_texts(folder, kit):
    def q(text):
        return '"%s"' % text
    with open(os.path.join(folder, "library.manifest"), "w") as f:
        f.write('id "MVX2_PeerBench"\nname "Peer Bench"\nversion "1.0.0"\n'
                'product "GMRockKit" "Sounds" 1 1 0 0 0 0 0 0\n')
    with open(os.path.join(folder, "uberconfig"), "w") as f:
        f.write('name "Peer Bench"\ndescription "GMRockKit on eight microphones"\npadconfig "pads"\n')
        for name, _, _ in kit:
            f.write("position %s {\n  drum %s {\n    pad \"Hit\" %s\n  }\n}\n" % (q(name), q(name), q(ident(name))))
    with open(os.path.join(folder, "micconf"), "w") as f:
        f.write("samplerate %d\n" % KIT_RATE)
        for i, mic in enumerate(MICS):
            pan = [0.5, 0.5, 0.35, 0.55, 0.0, 1.0, 0.1, 0.9][i]
            f.write("mic {\nname %s\npan %.2f\nvolume 0.5\n}\n" % (q(mic), pan))
    with open(os.path.join(folder, "pads"), "w") as f:
        f.write('padconfversion "1"\nmastervolume 1\n')
        for name, note, _ in kit:
            f.write("pad {\n name %s\n filename %s\n key %d\n usemic ALL\n closemic %s\n}\n"
                    % (q(ident(name)), q(ident(name)), note, q(CLOSE[name])))


def write_drumgizmo_kit(folder, kit):
    root = ET.Element("drumkit", version="1.0", name="PeerBench", samplerate=str(KIT_RATE))
    channels = ET.SubElement(root, "channels")
    for mic in MICS:
        ET.SubElement(channels, "channel", name=mic)
    instruments = ET.SubElement(root, "instruments")
    midimap = ET.Element("midimap")
    for name, note, layers in kit:
        ins = ET.SubElement(instruments, "instrument", name=ident(name), file="instruments/%s.xml" % ident(name))
        for mic in MICS:
            ET.SubElement(ins, "channelmap", {"in": mic, "out": mic, "main": "true"})
        ET.SubElement(midimap, "map", note=str(note), instr=ident(name))
        inst = ET.Element("instrument", version="2.0", name=ident(name))
        samples = ET.SubElement(inst, "samples")
        for li, (_, vmin, vmax) in enumerate(layers):
            s = ET.SubElement(samples, "sample", name="%s-%d" % (ident(name), li), power="%.6f" % max(vmax, 1e-3))
            for mic in MICS:
                ET.SubElement(s, "audiofile", channel=mic, filechannel="1",
                              file="../../waves/%s/%s%c1.wav" % (mic, ident(name), "ABCDEFGH"[li]))
        ET.ElementTree(inst).write(os.path.join(folder, "instruments", ident(name) + ".xml"),
                                   encoding="UTF-8", xml_declaration=True)
    ET.ElementTree(root).write(os.path.join(folder, "drumkit.xml"), encoding="UTF-8", xml_declaration=True)
    ET.ElementTree(midimap).write(os.path.join(folder, "midimap.xml"), encoding="UTF-8", xml_declaration=True)


def write_groove(path, bpm, seconds, dense):
    """A generated groove on the drum channel: 16th hi-hats, kick and snare
    with ghosts, rides, crashes, 32nd tom and cymbal rolls (dense: rolls on
    every cymbal and tom throughout, to keep thousands of voices sounding)."""
    tpb = 480
    events = []   # (tick, note, velocity)
    beats = int(seconds * bpm / 60)
    for beat in range(beats):
        t = beat * tpb
        bar, pos = divmod(beat, 4)
        if dense:
            for k in range(8):
                for note in (49, 57, 55, 51, 52, 41, 43, 45, 47, 48, 50):
                    events.append((t + k * tpb // 8, note, 70 + (k * 13 + note) % 57))
            continue
        for k in range(4):
            events.append((t + k * tpb // 4, 42, 100 if k == 0 else 60 + (k * 17) % 40))
        if pos in (0, 2):
            events.append((t, 36, 115))
        if pos == 2:
            events.append((t + 3 * tpb // 4, 36, 90))
        if pos in (1, 3):
            events.append((t, 38, 118))
        events.append((t + tpb // 4, 38, 28))   # ghost notes
        events.append((t + 3 * tpb // 4, 38, 34))
        events.append((t, 51, 80 + (beat % 3) * 10))
        if pos == 0 and bar % 4 == 0:
            events.append((t, 49, 120))
        if bar % 4 == 3 and pos >= 2:   # a 32nd roll over toms and cymbals
            for k in range(8):
                events.append((t + k * tpb // 8, (48, 45, 43, 41, 49, 55, 57, 51)[k], 70 + 7 * k))
    save_drum_hits(path, events, tpb, bpm, tpb // 16)


def write_poly_groove(path, voices, seconds, lengths):
    """Hits at an even pace, every instrument but the long ride in turn at
    five velocities, so that `voices` of them sound at once on each
    microphone on average over the render (its tail included): the pace is
    set from the hits' lengths (voice_samples) and set again until the
    average is within a percent. Returns that average."""
    tpb, bpm = 4800, 120   # a tick is 1/9600 s
    notes = sorted(n for n in lengths if n != 59)
    velocities = (40, 64, 90, 110, 127)
    tail = 2.0
    rate = voices / 1.2   # hits per second, a first guess
    average = 0.0
    for _ in range(8):
        count = int(seconds * rate)
        events = [(int(k * seconds * 2 * tpb / count), notes[k % len(notes)], velocities[(k // len(notes)) % 5])
                  for k in range(count)]
        hits = [(tick / (2.0 * tpb), note, vel) for tick, note, vel in events]
        frames = int(hits[-1][0] * RATE) + int(tail * RATE)
        average = voice_samples(hits, lengths, frames) / (len(MICS) * frames)
        if abs(average / voices - 1.0) < 0.01:
            break
        rate *= voices / average
    save_drum_hits(path, events, tpb, bpm, tpb // 16)
    return average


def save_drum_hits(path, events, tpb, bpm, length):
    """A one-track MIDI file of (tick, note, velocity) hits on the drum
    channel, each note `length` ticks long."""
    mid = mido.MidiFile(ticks_per_beat=tpb)
    track = mido.MidiTrack()
    mid.tracks.append(track)
    track.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(bpm)))
    messages = []
    for tick, note, vel in events:
        messages.append((tick, 1, mido.Message("note_on", channel=9, note=note, velocity=min(vel, 127))))
        messages.append((tick + length, 0, mido.Message("note_off", channel=9, note=note, velocity=0)))
    messages.sort(key=lambda m: (m[0], m[1]))
    last = 0
    for tick, _, msg in messages:
        track.append(msg.copy(time=tick - last))
        last = tick
    mid.save(path)


def hits_of(path):
    """(second, note, velocity) of every note-on of the drum channel."""
    mid = mido.MidiFile(path)
    hits, now = [], 0.0
    drum = any(m.type == "note_on" and m.channel == 9 for t in mid.tracks for m in t)
    for msg in mid:
        now += msg.time
        if msg.type == "note_on" and msg.velocity > 0 and (not drum or msg.channel == 9):
            hits.append((now, msg.note, msg.velocity))
    return hits


def voice_samples(hits, lengths, total_frames):
    """Microphone voices times output frames the hits ask for: each hit's
    layer (by hydrogen's velocity ranges) played to its end or the render's,
    on every microphone. Repeated notes are not cut short (neither sampler
    was told to), so this is the work both are given."""
    count = 0
    for second, note, velocity in hits:
        layers = lengths.get(note)
        if not layers:
            continue
        v = velocity / 127.0
        frames = layers[-1][2]
        for vmin, vmax, n in layers:
            if vmin <= v <= vmax:
                frames = n
                break
        start = int(second * RATE)
        count += len(MICS) * max(0, min(int(frames * RATE / KIT_RATE), total_frames - start))
    return count


def measured(cmd, cpu, env=None):
    pid = os.fork()
    if pid == 0:
        os.sched_setaffinity(0, {cpu})
        if env is not None:
            os.environ.clear()
            os.environ.update(env)
        log = os.open(os.path.join(tempfile.gettempdir(), "peers-last.log"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
        os.dup2(log, 1)
        os.dup2(log, 2)
        try:
            os.execvp(cmd[0], cmd)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    with open(os.path.join(tempfile.gettempdir(), "peers-last.log"), errors="replace") as f:
        out = f.read()
    if status != 0:
        sys.exit("failed (%d): %s\n%s" % (status, " ".join(cmd), out[-2000:]))
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, out


def parse_keys(text):
    values = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 2:
            try:
                values[parts[0]] = float(parts[1])
            except ValueError:
                pass
    return values


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/release", help="Release build folder with benchmarks")
    ap.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "marovia-peers"), help="scratch folder")
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    ap.add_argument("--seconds", type=float, default=120.0, help="length of the generated grooves")
    ap.add_argument("--poly-seconds", type=float, default=20.0,
                    help="length of the grooves that keep 100, 338 and 662 voices sounding on each microphone")
    ap.add_argument("--base-plugin", help="Marovia.so of an older build, rendered in the same rounds as ours "
                    "(the table then gives both, and the block 64 ÷ 512 ratio of each round)")
    args = ap.parse_args()

    build = os.path.abspath(args.build)
    render = os.path.join(build, "bench", "peers", "marovia-peerrender")
    librarytool = os.path.join(build, "tools", "librarytool", "marovia-librarytool")
    play = os.path.join(build, "tools", "play", "marovia-play")
    for tool in (render, librarytool, play):
        if not os.access(tool, os.X_OK):
            sys.exit("missing %s: build with -DMAROVIA_BENCH=ON" % tool)
    if shutil.which("drumgizmo") is None:
        print("installing drumgizmo ...", file=sys.stderr)
        subprocess.run(["apt-get", "install", "-y", "drumgizmo"], check=True)

    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    library, dgkit, midimap, lengths = build_kits(os.path.join(work, "kit"), librarytool)
    grooves = {"rock1": os.path.join(PFLIB, "rock1.mid"), "16beat1": os.path.join(PFLIB, "16beat1.mid")}
    for name, dense in (("stress", False), ("dense", True)):
        path = os.path.join(work, name + ".mid")
        write_groove(path, 140, args.seconds if not dense else min(args.seconds, 30.0), dense)
        grooves[name] = path
    # Grooves that keep an even number of voices sounding on each microphone.
    poly = {}
    for voices in POLY_VOICES:
        path = os.path.join(work, "poly%d.mid" % voices)
        poly[voices] = write_poly_groove(path, voices, args.poly_seconds, lengths)
        grooves["poly%d" % voices] = path
    empty = os.path.join(work, "empty.mid")
    mido.MidiFile(tracks=[mido.MidiTrack([mido.MetaMessage("end_of_track", time=0)])]).save(empty)

    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"))
    # The older build keeps a sample cache of its own, so that neither build
    # refuses (and rebuilds) the other's cache file.
    base_env = dict(env, XDG_CACHE_HOME=os.path.join(home, "cache-base"))
    out = os.path.join(work, "out")
    os.makedirs(out, exist_ok=True)
    tail = 2.0

    def frames_of(groove):
        hits = hits_of(groove) if groove != empty else []
        return (int(hits[-1][0] * RATE) if hits else 0) + int(tail * RATE)

    # Cases of ours alone, with what their render adds: an empty chain on
    # every microphone; a second instance in the process, playing the stress
    # groove or nothing.
    extra = {"chains": ["--empty-chains"], "beside": ["--beside", grooves["stress"]], "beside none": ["--beside", "none"]}

    def ours(groove, block, plugin=None, label=None):
        cmd = [render, "--library", library, "--rate", str(RATE), "--block", str(block), "--tail", str(tail)]
        if plugin is not None:
            cmd += ["--plugin", plugin]
        cmd += extra.get(label, [])
        return cmd + ([groove] if groove != empty else [])

    def theirs(groove):
        frames = frames_of(groove) if groove != empty else RATE // 4
        return ["drumgizmo", "-i", "midifile", "-I", "file=%s,midimap=%s,speed=2" % (groove, midimap),
                "-o", "wavfile", "-O", "file=%s/dg,srate=%d" % (out, RATE), "-e", str(frames), dgkit]

    # A first load meets no sample cache: each gets an empty cache folder.
    first_cache = os.path.join(home, "cache-first")
    first_env = dict(env, XDG_CACHE_HOME=first_cache)

    def fresh_cache():
        shutil.rmtree(first_cache, ignore_errors=True)
        os.makedirs(first_cache)
        return first_env

    # The warm loads' cache, made before the rounds.
    measured(ours(empty, 256), args.cpu, env)
    # Each case: (label, groove, block); ours runs every case, theirs the
    # block-256 ones. Runs are interleaved round by round.
    cases = [("load", empty, 256), ("first load", empty, 256), ("rock1", grooves["rock1"], 256), ("16beat1", grooves["16beat1"], 256),
             ("stress", grooves["stress"], 256), ("stress", grooves["stress"], 32), ("stress", grooves["stress"], 64),
             ("stress", grooves["stress"], 512), ("stress", grooves["stress"], 4096), ("dense", grooves["dense"], 256),
             ("chains", grooves["stress"], 256)]
    cases += [("poly%d" % v, grooves["poly%d" % v], 256) for v in POLY_VOICES]
    cases += [("beside none", grooves["poly662"], 256), ("beside", grooves["poly662"], 256)]
    results = {}
    for rep in range(args.reps):
        for label, groove, block in cases:
            if label == "first load":
                cpu, mem, text = measured(ours(groove, block, label=label), args.cpu, fresh_cache())
                results.setdefault(("ours", label, block), []).append((cpu, mem, parse_keys(text)))
                continue
            cpu, mem, text = measured(ours(groove, block, label=label), args.cpu, env)
            keys = parse_keys(text)
            results.setdefault(("ours", label, block), []).append((cpu, mem, keys))
            if args.base_plugin:
                cpu, mem, text = measured(ours(groove, block, args.base_plugin, label), args.cpu, base_env)
                results.setdefault(("base", label, block), []).append((cpu, mem, parse_keys(text)))
            if block == 256 and label not in extra:
                cpu, mem, _ = measured(theirs(groove), args.cpu, env)
                results.setdefault(("dg", label, block), []).append((cpu, mem, {}))
        print("round %d of %d done" % (rep + 1, args.reps), file=sys.stderr)
    play_cpu = []
    measured([play, grooves["rock1"], os.path.join(out, "play.wav")], args.cpu, env)   # builds the default kit once
    for rep in range(args.reps):
        cpu, _, _ = measured([play, grooves["rock1"], os.path.join(out, "play.wav")], args.cpu, env)
        play_cpu.append(cpu)

    def med(peer, label, block, pick):
        return statistics.median(pick(r) for r in results[(peer, label, block)])

    print("\nMarovia beside DrumGizmo %s: GMRockKit on %d microphones, %d Hz, CPU %d, medians of %d"
          % (subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "drumgizmo"], capture_output=True,
                            text=True).stdout, len(MICS), RATE, args.cpu, args.reps))
    print("\n| figure | DrumGizmo | Marovia | ratio (peer / ours) |\n|---|---|---|---|")
    dg_load = med("dg", "load", 256, lambda r: r[0])
    our_load = med("ours", "load", 256, lambda r: r[0])
    print("| load of the kit (empty MIDI), whole process CPU s | %.2f | %.2f | %.2f |" % (dg_load, our_load, dg_load / our_load))
    our_first = med("ours", "first load", 256, lambda r: r[0])
    print("| warm load (from the sample cache) ÷ the peer's load, whole process CPU | — | %.2f | |" % (our_load / dg_load))
    print("| first load (no sample cache: decoding, writing the cache), whole process CPU s; ÷ the peer's load "
          "| %.2f | %.2f; %.2f | %.2f |" % (dg_load, our_first, our_first / dg_load, dg_load / our_first))
    our_plug_load = med("ours", "load", 256, lambda r: r[2].get("load_cpu_s", 0.0))
    print("| load inside the plug-in, CPU s | — | %.2f | |" % our_plug_load)
    dg_mem = med("dg", "load", 256, lambda r: r[1])
    our_mem = med("ours", "load", 256, lambda r: r[1])
    print("| peak memory with the kit, MiB | %.0f | %.0f | %.2f |" % (dg_mem, our_mem, dg_mem / our_mem))
    # Samples mapped from the sample cache are file pages the page cache
    # shares between processes; the rest is the process's own.
    our_anon = med("ours", "load", 256, lambda r: r[2].get("loaded_anon_kib", 0.0)) / 1024.0
    our_file = med("ours", "load", 256, lambda r: r[2].get("loaded_file_kib", 0.0)) / 1024.0
    print("| after loading: own (anonymous) memory, MiB; file pages shared through the page cache, MiB | — | %.0f; %.0f | |"
          % (our_anon, our_file))
    for label in ("rock1", "16beat1", "stress", "dense"):
        frames = frames_of(grooves[label])
        vs = voice_samples(hits_of(grooves[label]), lengths, frames)
        dg_cpu = med("dg", label, 256, lambda r: r[0]) - dg_load
        our_cpu = med("ours", label, 256, lambda r: r[0]) - our_load
        our_plug = med("ours", label, 256, lambda r: r[2].get("process_s", 0.0))
        seconds = frames / RATE
        print("| %s (%.0f s, %.1f M voice-samples): real-time factor, whole process | %.0f | %.0f | %.2f |"
              % (label, seconds, vs / 1e6, seconds / (dg_cpu + dg_load), seconds / (our_cpu + our_load),
                 (seconds / (our_cpu + our_load)) / (seconds / (dg_cpu + dg_load))))
        print("| %s: ns CPU per voice-sample net of loading (inside processReplacing for ours) | %.2f | %.2f (%.2f) | %.2f |"
              % (label, 1e9 * dg_cpu / vs, 1e9 * our_cpu / vs, 1e9 * our_plug / vs, dg_cpu / our_plug))
    vs = voice_samples(hits_of(grooves["stress"]), lengths, frames_of(grooves["stress"]))
    for block in (32, 64, 256, 512, 4096):
        our_cpu = med("ours", "stress", block, lambda r: r[0]) - our_load
        our_plug = med("ours", "stress", block, lambda r: r[2].get("process_s", 0.0))
        print("| stress at block %d: ns per voice-sample net of loading (inside processReplacing) | — | %.2f (%.2f) | |"
              % (block, 1e9 * our_cpu / vs, 1e9 * our_plug / vs))
    small = med("ours", "stress", 64, lambda r: r[2].get("process_s", 0.0))
    large = med("ours", "stress", 512, lambda r: r[2].get("process_s", 0.0))
    print("| stress: block 64 ÷ block 512, inside processReplacing | — | %.2f | |" % (small / large))
    chain_ratio_rows(results, med, frames_of(grooves["stress"]))
    poly_rows(med, poly, {v: frames_of(grooves["poly%d" % v]) for v in POLY_VOICES}, dg_load, our_load,
              {v: voice_samples(hits_of(grooves["poly%d" % v]), lengths, frames_of(grooves["poly%d" % v]))
               for v in POLY_VOICES})
    if args.base_plugin:
        base_rows(results, args.base_plugin)
    allocations = max(r[2].get("process_allocations", 0.0) for k, runs in results.items() if k[0] != "dg"
                      for r in runs)
    print("| heap allocations and frees inside processReplacing, most of any render | — | %d | |" % allocations)
    locks = max(r[2].get("process_locks", 0.0) for k, runs in results.items() if k[0] == "ours" for r in runs)
    print("| mutex locks taken while the host renders (processReplacing and the host's own), most of any render "
          "| — | %d | |" % locks)
    rock_seconds = wav_frames(os.path.join(out, "play.wav")) / 44100.0
    p = statistics.median(play_cpu)
    print("| marovia-play rock1 (%.0f s), whole process CPU s (real-time factor) | — | %.2f (%.0f) | |"
          % (rock_seconds, p, rock_seconds / p))
    first = {}
    for rep in range(args.reps):
        for n in (1, 10, "first"):
            command = [render, "--library", library, "--rate", str(RATE), "--first-sound", "1" if n == "first" else str(n)]
            _, mem, text = measured(command, args.cpu, fresh_cache() if n == "first" else env)
            first.setdefault(n, []).append((parse_keys(text), mem))
    print("| 1 instance opened in real time with no sample cache yet (a first load), a kick every block: first "
          "sound, s | — | %.2f | |" % statistics.median(k["first_sound_s"] for k, _ in first["first"]))
    for n in (1, 10):
        print("| %d instance%s opened in real time, a kick every block: first sound, s (the last instance's); "
              "peak memory, MiB; the sample cache's resident pages, MiB | — | %.2f (%.2f); %.0f; %.1f | |"
              % (n, "" if n == 1 else "s", statistics.median(k["first_sound_s"] for k, _ in first[n]),
                 statistics.median(k["all_sound_s"] for k, _ in first[n]), statistics.median(m for _, m in first[n]),
                 statistics.median(k.get("cache_rss_kib", 0.0) for k, _ in first[n]) / 1024.0))
    search_rows(build, args.cpu)
    chain_rows(build, args.cpu, args.reps, {
        label: 1e6 * med("ours", label, 256, lambda r: r[2].get("process_s", 0.0)) / (frames_of(grooves[label]) / 256.0)
        for label in ("rock1", "stress")})


def chain_ratio_rows(results, med, frames):
    """An empty chain on every microphone inside Marovia.so: the stress
    groove at block 256 with a chain without engines in each microphone's
    first slot, beside the same render dry (inside processReplacing)."""
    blocks = frames / 256.0
    dry = 1e6 * med("ours", "stress", 256, lambda r: r[2].get("process_s", 0.0)) / blocks
    chained = 1e6 * med("ours", "chains", 256, lambda r: r[2].get("process_s", 0.0)) / blocks
    chains = min(r[2].get("chains", 0.0) for r in results[("ours", "chains", 256)])
    print("| stress, an empty chain on each of the %d microphones (%d chains in the state), inside Marovia.so: "
          "µs per 256-frame block with the chains; dry; the chains' cost ÷ the dry instrument | — | %.2f; %.2f; %.2f× | |"
          % (len(MICS), chains, chained, dry, (chained - dry) / dry))


def poly_rows(med, poly, frames, dg_load, our_load, samples):
    """ns of CPU per voice-sample at an even 100, 338 and 662 voices per
    microphone (DrumGizmo net of its load; ours inside processReplacing),
    the rise from 100 to 662, and ours at 662 with a second instance in the
    same process playing the stress groove or nothing."""
    ns = {}
    for v in POLY_VOICES:
        dg = 1e9 * (med("dg", "poly%d" % v, 256, lambda r: r[0]) - dg_load) / samples[v]
        mine = 1e9 * med("ours", "poly%d" % v, 256, lambda r: r[2].get("process_s", 0.0)) / samples[v]
        whole = 1e9 * (med("ours", "poly%d" % v, 256, lambda r: r[0]) - our_load) / samples[v]
        ns[v] = (dg, mine)
        print("| %.0f voices per microphone (%.0f s, %.0f M voice-samples): ns CPU per voice-sample, net of loading "
              "(inside processReplacing for ours) | %.2f | %.2f (%.2f) | %.2f |"
              % (poly[v], frames[v] / RATE, samples[v] / 1e6, dg, whole, mine, dg / mine))
    low, high = POLY_VOICES[0], POLY_VOICES[-1]
    print("| ns per voice-sample at %d voices per microphone ÷ at %d | %.2f | %.2f | |"
          % (high, low, ns[high][0] / ns[low][0], ns[high][1] / ns[low][1]))
    alone = 1e9 * med("ours", "beside none", 256, lambda r: r[2].get("process_s", 0.0)) / samples[high]
    beside = 1e9 * med("ours", "beside", 256, lambda r: r[2].get("process_s", 0.0)) / samples[high]
    print("| %d voices per microphone, a second instance in the process: ns per voice-sample inside the first's "
          "processReplacing, the second silent; the second playing the stress groove; ratio | — | %.2f; %.2f; %.2f | |"
          % (high, alone, beside, beside / alone))


def base_rows(results, base_plugin):
    """The older build beside ours from the same rounds: seconds inside
    processReplacing (medians) of every case, and the stress groove's block
    64 ÷ 512 of each round."""
    def process_s(peer, label, block):
        # The empty groove renders one block: its figure is the load's CPU.
        if label == "load":
            return [r[0] for r in results[(peer, label, block)]]
        return [r[2].get("process_s", 0.0) for r in results[(peer, label, block)]]
    print("| older build (%s) beside this one, same rounds: s inside processReplacing (load: whole process CPU), "
          "median (range) | older | this | this ÷ older |" % base_plugin)
    for peer, label, block in sorted(k for k in results if k[0] == "ours"):
        old, new = process_s("base", label, block), process_s("ours", label, block)
        print("| %s, block %d | %.4f (%.4f–%.4f) | %.4f (%.4f–%.4f) | %.2f |"
              % (label, block, statistics.median(old), min(old), max(old), statistics.median(new), min(new),
                 max(new), statistics.median(new) / statistics.median(old)))
    for peer in ("base", "ours"):
        rounds = [a / b for a, b in zip(process_s(peer, "stress", 64), process_s(peer, "stress", 512))]
        print("| stress, block 64 ÷ 512, %s: ratio of medians; each round | %.2f | %s | |"
              % ("older" if peer == "base" else "this", statistics.median(process_s(peer, "stress", 64))
                 / statistics.median(process_s(peer, "stress", 512)), " ".join("%.2f" % r for r in rounds)))


def search_rows(build, cpu):
    """The tap search at 200,000 grooves (bench_provider's BM_TapSearchEngine
    on the large library made from the default library: the whole ranking and
    the first 100 rows, p95 of 50 takes), free to use the machine's cores
    and pinned to the one CPU; and the filter availability after a click with
    a common filter (BM_LargeFilterClick, genre Rock and tag Fill, p95 of 50
    clicks)."""
    bench = os.path.join(build, "bench", "provider", "bench_provider")
    if not os.access(bench, os.X_OK):
        print("| tap search: %s is not built | — | — | |" % bench)
        return

    def run(pattern, pinned):
        command = ([] if not pinned else ["taskset", "-c", str(cpu)]) + [
            bench, "--benchmark_filter=" + pattern, "--benchmark_format=json"]
        done = subprocess.run(command, capture_output=True, text=True, check=True)
        return {b["name"]: b for b in json.loads(done.stdout)["benchmarks"]}

    for pinned in (False, True):
        runs = run("BM_TapSearchEngine/20/", pinned)
        whole = runs["BM_TapSearchEngine/20/-1/iterations:1/real_time"]
        head = runs["BM_TapSearchEngine/20/100/iterations:1/real_time"]
        print("| tap search at 200,000 grooves%s, p95 ms: whole ranking; first 100 rows (CPU ms of the process) "
              "| — | %.1f; %.1f (%.1f; %.1f) | |"
              % (", on CPU %d alone" % cpu if pinned else "", whole["p95_ms"], head["p95_ms"], whole["cpu_p95_ms"],
                 head["cpu_p95_ms"]))
    runs = run("BM_LargeFilterClick/[12]", False)
    for name, b in sorted(runs.items()):
        print("| filter availability after a click at 200,000 grooves, %s: p95 ms (the first page's) | — | %.1f (%.1f) | |"
              % (b.get("label", name), b["availability_p95_ms"], b["page_p95_ms"]))


def chain_rows(build, cpu, reps, dry_us):
    """The cost of a chain on each of the kit's microphones per 256-frame
    block (bench_rack's BM_MicChains: the racks alone, fed noise) beside the
    dry instrument's own cost per block inside processReplacing."""
    bench = os.path.join(build, "bench", "rack", "bench_rack")
    if not os.access(bench, os.X_OK):
        print("| chains: %s is not built | — | — | |" % bench)
        return
    done = subprocess.run(["taskset", "-c", str(cpu), bench, "--benchmark_filter=BM_MicChains",
                           "--benchmark_format=json", "--benchmark_repetitions=%d" % max(reps, 1)],
                          capture_output=True, text=True, check=True)
    runs = {}
    for b in json.loads(done.stdout)["benchmarks"]:
        if b.get("run_type") == "iteration":
            runs.setdefault(b["label"], []).append(b["us_per_block"])
    dry = ", ".join("%.1f µs on %s" % (v, k) for k, v in dry_us.items())
    for label in ("empty", "typical", "heavy"):
        cost = statistics.median(runs[label])
        ratios = ", ".join("%.2f× %s" % (cost / v, k) for k, v in dry_us.items())
        print("| chain on each of the %d microphones, %s: µs per 256-frame block (× the dry instrument's %s) "
              "| — | %.1f (%s) | |" % (len(MICS), label, dry, cost, ratios))


if __name__ == "__main__":
    main()
