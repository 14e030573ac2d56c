#!/usr/bin/python3
"""Clicks every piece of a kit picture in the instrument's editor and plays
the same articulation from the host at velocity 127, and compares the two.

  click_levels.py KIT WINDOW MIDI_PORT AUDIO_PORT... [--out DIR] [--page-top PX]

(--page-top: where the drums page stands in the window, 25 px for the
default kit.)

KIT is the sound library folder (its GraphicsV2/KitLayout places the pieces,
its "pads" text gives each articulation's key); WINDOW the editor's X window
(the 900 x 660 child of the host's plug-in window, `xwininfo -tree`);
MIDI_PORT the JACK MIDI input of the instrument's track ("ardour:Drums/midi_in
1"); AUDIO_PORT the track's outputs. For each piece the click lands on the
middle of the piece's first articulation region (the point of that region's
picture farthest from its edge and from the piece's properties button), and a screenshot of the window is taken
just after it (DIR/lit-<piece>.png). The peaks of the second after the click
and after the host's note are printed with their difference; the exit status
is 1 when one differs by more than 3 dB. Needs DISPLAY, JACK_DEFAULT_SERVER,
xdotool and ImageMagick's import.
"""
import argparse
import re
import struct
import subprocess
import sys
import threading
import time
import zlib

import jack
import numpy as np
from scipy import ndimage

WINDOW_SECONDS = 1.0     # measured after each hit
GAP_SECONDS = 1.4        # between hits: the last one has rung out
LIMIT_DB = 3.0
BUTTON_SIDE = 16         # px of a piece's properties button ("drum_option.png")
BUTTON_MARGIN = 6        # px kept clear around it


def read_png_alpha(path):
    """The alpha plane of an 8-bit RGBA, non-interlaced PNG."""
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat, width, height = 8, b'', 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour == 6, f'{path}: not 8-bit RGBA'
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows = np.zeros((height, stride), dtype=np.int32)
    previous = np.zeros(stride, dtype=np.int32)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, cur = line[0], np.frombuffer(line[1:], dtype=np.uint8).astype(np.int32)
        out = np.zeros(stride, dtype=np.int32)
        for x in range(stride):
            a = out[x - 4] if x >= 4 else 0
            b = previous[x]
            c = previous[x - 4] if x >= 4 else 0
            if kind == 0:
                p = 0
            elif kind == 1:
                p = a
            elif kind == 2:
                p = b
            elif kind == 3:
                p = (a + b) // 2
            else:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                p = a if pa <= pb and pa <= pc else b if pb <= pc else c
            out[x] = (cur[x] + p) & 0xFF
        rows[y] = out
        previous = out
    return rows.reshape(height, width, 4)[:, :, 3]


def kit_pieces(kit):
    """(piece, x, y, first articulation's pad, key) in the layout's order."""
    pads = {}
    text = open(f'{kit}/pads').read()
    for block in re.findall(r'pad \{(.*?)\n\}', text, re.S):
        name = re.search(r'name "([^"]+)"', block)
        key = re.search(r'\bkey (\d+)', block)
        if name and key:
            pads[name.group(1)] = int(key.group(1))
    setup = open(f'{kit}/uberconfig').read()
    first = {}
    for position, body in re.findall(r'position "([^"]+)" \{(.*?)\n\}', setup, re.S):
        articulation = re.search(r'pad "[^"]+" "([^"]+)"', body)
        if articulation:
            first[position] = articulation.group(1)
    pieces = []
    for line in open(f'{kit}/GraphicsV2/KitLayout'):
        m = re.match(r'"([^"]+)" (-?\d+) (-?\d+) -?\d+ (-?\d+) (-?\d+)', line)
        if m and m.group(1) in first:
            pad = first[m.group(1)]
            x, y, bx, by = (int(m.group(i)) for i in range(2, 6))
            pieces.append((m.group(1), x, y, (bx, by), pad, pads.get(pad, 0)))
    return pieces


def middle_of(alpha, button):
    """The opaque pixel farthest from the region's edge (x, y), away from
    the piece's properties button (its top-left corner inside the piece)."""
    inside = alpha >= 128
    bx, by = button
    inside[max(0, by - BUTTON_MARGIN):max(0, by + BUTTON_SIDE + BUTTON_MARGIN),
           max(0, bx - BUTTON_MARGIN):max(0, bx + BUTTON_SIDE + BUTTON_MARGIN)] = False
    distance = ndimage.distance_transform_edt(inside)
    y, x = np.unravel_index(np.argmax(distance), distance.shape)
    return int(x), int(y)


class Recorder:
    def __init__(self, midi_port, audio_ports):
        self.client = jack.Client('click-levels')
        self.midi = self.client.midi_outports.register('out')
        self.inputs = [self.client.inports.register(f'in_{i}') for i in range(len(audio_ports))]
        self.blocks, self.pending, self.lock = [], [], threading.Lock()
        self.frames = 0
        self.client.set_process_callback(self.process)
        self.client.activate()
        self.client.connect(self.midi, midi_port)
        for port, source in zip(self.inputs, audio_ports):
            self.client.connect(source, port)

    def process(self, frames):
        self.midi.clear_buffer()
        with self.lock:
            events, self.pending = self.pending, []
        for message in events:
            self.midi.write_midi_event(0, message)
        self.blocks.append(np.array([p.get_array() for p in self.inputs]))
        self.frames += frames

    def send(self, message):
        with self.lock:
            self.pending.append(bytes(message))

    def now(self):
        return self.frames

    def take(self):
        self.client.deactivate()
        return np.concatenate(self.blocks, axis=1), self.client.samplerate


def click(window, x, y):
    subprocess.run(['xdotool', 'mousemove', '--window', window, str(x), str(y), 'click', '1'], check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('kit')
    parser.add_argument('window')
    parser.add_argument('midi_port')
    parser.add_argument('audio_ports', nargs='+')
    parser.add_argument('--out', default='.')
    parser.add_argument('--page-top', type=int, default=25)
    args = parser.parse_args()
    recorder = Recorder(args.midi_port, args.audio_ports)
    time.sleep(0.5)
    marks = []
    for piece, left, top, button, pad, key in kit_pieces(args.kit):
        x, y = middle_of(read_png_alpha(f'{args.kit}/GraphicsV2/{piece}-{pad}.png'), button)
        at = (left + x, top + y + args.page_top)
        start = recorder.now()
        click(args.window, *at)
        time.sleep(0.05)
        subprocess.run(['import', '-window', args.window, f'{args.out}/lit-{piece}.png'], check=True)
        time.sleep(GAP_SECONDS)
        host = recorder.now()
        recorder.send([0x90, key, 127])
        time.sleep(0.1)
        recorder.send([0x80, key, 0])
        time.sleep(GAP_SECONDS)
        marks.append((piece, pad, key, at, start, host))
    audio, rate = recorder.take()
    window = int(WINDOW_SECONDS * rate)
    failed = False
    print(f'{"piece":<10} {"articulation":<12} key  click at    click dBFS  host dBFS  difference')
    for piece, pad, key, at, start, host in marks:
        clicked = np.max(np.abs(audio[:, start:start + window]))
        hosted = np.max(np.abs(audio[:, host:host + window]))
        c_db = 20 * np.log10(max(clicked, 1e-9))
        h_db = 20 * np.log10(max(hosted, 1e-9))
        ok = abs(c_db - h_db) <= LIMIT_DB and hosted > 1e-4
        failed |= not ok
        print(f'{piece:<10} {pad:<12} {key:<4} {str(at):<11} {c_db:9.2f} {h_db:10.2f} {c_db - h_db:+10.2f}'
              f'{"" if ok else "  FAIL"}')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
