#!/usr/bin/python3
"""A JACK client that plays the standalone program as a keyboard would: it
records the program's two audio outputs, waits for the metronome's
first-beat click and then sends one note into the program's JACK MIDI port
a fixed distance after each of the following beats. Writes the recording
(float32, one file per channel) and a text of what it did:

    block 256
    rate 48000
    sent <frame of a note-on in the recording>   (one line per note)
"""
import argparse
import threading

import jack
import numpy as np

parser = argparse.ArgumentParser()
parser.add_argument("--audio-client", required=True)     # the program's audio client
parser.add_argument("--midi-port", required=True)        # the program's MIDI input port
parser.add_argument("--seconds", type=float, default=6.0)
parser.add_argument("--tempo", type=float, required=True)
parser.add_argument("--first-beat-level", type=float, required=True)   # a first-beat click's first sample
parser.add_argument("--notes", type=int, default=5)
parser.add_argument("--note", type=int, default=36)
parser.add_argument("--after-beat", type=int, default=6000)   # frames after a beat's click
parser.add_argument("--out", required=True)
args = parser.parse_args()

client = jack.Client("marovia-keyboard", no_start_server=True)
block = client.blocksize
rate = client.samplerate
cycles = int(args.seconds * rate / block)
recorded = np.zeros((2, cycles * block), dtype=np.float32)
inputs = [client.inports.register("in_%d" % (i + 1)) for i in range(2)]
midi = client.midi_outports.register("midi_out")
state = {"cycle": 0, "click": None, "due": [], "sent": [], "done": threading.Event()}
beat = int(round(rate * 60.0 / args.tempo))


@client.set_process_callback
def process(frames):
    midi.clear_buffer()
    cycle = state["cycle"]
    if cycle >= cycles:
        state["done"].set()
        return
    # Positions count the recorded frames: the program runs one block per cycle.
    now = cycle * block
    left = inputs[0].get_array()
    recorded[0, now:now + block] = left
    recorded[1, now:now + block] = inputs[1].get_array()
    # A first-beat click starts a cycle at its level; the notes follow the next beats.
    if state["click"] is None and cycle > 0 and abs(left[0] - args.first_beat_level) < 0.02:
        state["click"] = now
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
with open(args.out + ".txt", "w") as text:
    text.write("block %d\nrate %d\n" % (block, rate))
    for sent in state["sent"]:
        text.write("sent %d\n" % sent)
