#!/usr/bin/python3
"""A JACK client that plays against the headless standalone host: it records
the host's two audio outputs, waits for the metronome's first-beat click and
then sends one note into the host's MIDI input port at a fixed distance after
each of the following beats. Writes the recording (float32, one channel per
file) and a text of what it did:

    block 256
    rate 48000
    first <JACK frame time of the recording's first frame>
    sent <frame of a note-on in the recording>   (one line per note)

and the JACK frame time of each recorded cycle (int64).
"""
import argparse
import threading

import jack
import numpy as np

parser = argparse.ArgumentParser()
parser.add_argument("--audio-client", required=True)     # the host's audio client ("Marovia")
parser.add_argument("--midi-port", required=True)        # the host's MIDI input port
parser.add_argument("--seconds", type=float, default=5.0)
parser.add_argument("--notes", type=int, default=6)
parser.add_argument("--note", type=int, default=38)
parser.add_argument("--after-beat", type=int, default=6000)   # frames after a beat's click
parser.add_argument("--offset", type=int, default=0)          # frames into the JACK cycle
parser.add_argument("--out", required=True)
args = parser.parse_args()

client = jack.Client("marovia-session", no_start_server=True)
block = client.blocksize
rate = client.samplerate
cycles = int(args.seconds * rate / block)
recorded = np.zeros((2, cycles * block), dtype=np.float32)
frame_times = np.zeros(cycles, dtype=np.int64)   # JACK frame time of each recorded cycle
inputs = [client.inports.register("in_%d" % (i + 1)) for i in range(2)]
midi = client.midi_outports.register("midi_out")
state = {"cycle": 0, "first": None, "click": None, "due": [], "sent": [], "done": threading.Event()}


@client.set_process_callback
def process(frames):
    midi.clear_buffer()
    cycle = state["cycle"]
    if cycle >= cycles:
        state["done"].set()
        return
    if state["first"] is None:
        state["first"] = client.last_frame_time
    frame_times[cycle] = client.last_frame_time
    # Positions count the recorded frames: the host runs one block per cycle,
    # while JACK's frame time may jump over a late cycle.
    now = cycle * block
    left = inputs[0].get_array()
    recorded[0, cycle * block:(cycle + 1) * block] = left
    recorded[1, cycle * block:(cycle + 1) * block] = inputs[1].get_array()
    # A first-beat click starts a cycle at half scale; notes follow the next beats.
    if state["click"] is None and left[0] > 0.45 and cycle > 0:
        state["click"] = now
        beat = rate // 2    # 120 beats per minute
        state["due"] = [now + (k + 1) * beat + args.after_beat for k in range(args.notes)]
    for due in list(state["due"]):
        if now <= due < now + frames:
            at = due - now
            midi.write_midi_event(at, (0x90, args.note, 110))
            midi.write_midi_event(min(at + 40, frames - 1), (0x80, args.note, 0))
            state["sent"].append(due)
            state["due"].remove(due)
    state["cycle"] = cycle + 1


with client:
    inputs[0].connect("%s:out_1" % args.audio_client)
    inputs[1].connect("%s:out_2" % args.audio_client)
    midi.connect(args.midi_port)
    state["done"].wait(args.seconds + 10.0)

recorded[0].tofile(args.out + ".left.f32")
recorded[1].tofile(args.out + ".right.f32")
frame_times.tofile(args.out + ".frames.i64")
with open(args.out + ".txt", "w") as text:
    text.write("block %d\nrate %d\nfirst %d\n" % (block, rate, state["first"]))
    for sent in state["sent"]:
        text.write("sent %d\n" % sent)
