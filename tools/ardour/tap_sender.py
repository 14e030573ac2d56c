#!/usr/bin/python3
"""Taps a groove's kick and snare hits into a JACK MIDI port, as e-drums would.

usage: tap_sender.py GROOVE.mid DEST_PORT [bars] [bpm]
The groove's first bar (kick 35/36 -> 36, snare 38/40 -> 38) is played `bars`
times at `bpm`, starting half a second after the port is connected."""
import sys, time, threading
import jack, mido

path, dest = sys.argv[1], sys.argv[2]
bars = int(sys.argv[3]) if len(sys.argv) > 3 else 4
bpm = float(sys.argv[4]) if len(sys.argv) > 4 else 120.0

mid = mido.MidiFile(path)
tpb = mid.ticks_per_beat
hits = []  # (beat, note)
for track in mid.tracks:
    t = 0
    for msg in track:
        t += msg.time
        if msg.type == 'note_on' and msg.velocity > 0 and t / tpb < 4.0:
            if msg.note in (35, 36):
                hits.append((t / tpb, 36))
            elif msg.note in (38, 40):
                hits.append((t / tpb, 38))
hits.sort()
print("taps per bar:", [(round(b, 3), n) for b, n in hits], flush=True)

client = jack.Client("marovia-taps")
out = client.midi_outports.register("out")
rate = client.samplerate
beat = 60.0 / bpm * rate
events = []  # (frame, bytes)
for bar in range(bars):
    for b, n in hits:
        on = int(round((bar * 4 + b) * beat))
        events.append((on, bytes([0x99, n, 100])))
        events.append((on + int(0.05 * rate), bytes([0x89, n, 0])))
events.sort()
state = {"start": None, "i": 0}
done = threading.Event()

@client.set_process_callback
def process(frames):
    out.clear_buffer()
    if state["start"] is None:
        return
    now = client.last_frame_time - state["start"]
    while state["i"] < len(events) and events[state["i"]][0] < now + frames:
        f, data = events[state["i"]]
        out.write_midi_event(max(0, f - now), data)
        state["i"] += 1
    if state["i"] >= len(events):
        done.set()

with client:
    client.connect(out, dest)
    time.sleep(0.2)
    state["start"] = client.last_frame_time + int(0.5 * rate)
    done.wait(timeout=bars * 4 * 60.0 / bpm + 10)
    time.sleep(0.5)
print("sent", len(events) // 2, "taps", flush=True)
