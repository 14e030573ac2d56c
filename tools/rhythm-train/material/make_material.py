#!/usr/bin/python3
"""Renders the training material of the rhythm networks into single-track
drum MIDI files, one folder per weight set (34, 44, 68, 78, Latin).

Sources (see PROVENANCE.md): the styles of Debian's mma standard library,
the patterns of the demo songs of Debian's hydrogen-data, and the 7/8
grooves of grooves78.mma, written in mma's groove language. Needs mma and
mido; reproducible (fixed seeds).

usage: make_material.py OUTPUT_FOLDER
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import mido

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'groovelib'))
from mma_styles import groove_names, style_beats  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MMA_LIB = '/usr/share/mma/lib/stdlib'
HYDROGEN_SONGS = '/usr/share/hydrogen/data/demo_songs'
TICKS = 480           # ticks per quarter note of the written files
BARS_PER_GROOVE = 4   # bars rendered of every groove of a style
DRUM_CHANNEL = 9      # GM percussion, channel 10


def read_table(name):
    """Rows of a whitespace table, comments and blank lines dropped."""
    rows = []
    with open(os.path.join(HERE, name), encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].split()
            if line:
                rows.append(line)
    return rows


def write_drums(path, hits, beats_per_bar_note=None):
    """hits: (time in beats, note, velocity); one note-on/off pair each."""
    events = []
    for t, note, vel in hits:
        start = int(round(t * TICKS))
        events.append((start, 1, mido.Message('note_on', channel=DRUM_CHANNEL, note=note, velocity=vel)))
        events.append((start + TICKS // 8, 0, mido.Message('note_off', channel=DRUM_CHANNEL, note=note, velocity=0)))
    events.sort(key=lambda e: (e[0], e[1], e[2].note))
    track = mido.MidiTrack()
    if beats_per_bar_note:
        num, den = beats_per_bar_note
        track.append(mido.MetaMessage('time_signature', numerator=num, denominator=den, time=0))
    now = 0
    for tick, _, msg in events:
        track.append(msg.copy(time=tick - now))
        now = tick
    track.append(mido.MetaMessage('end_of_track', time=TICKS))
    mid = mido.MidiFile(type=0, ticks_per_beat=TICKS)
    mid.tracks.append(track)
    mid.save(path)


def drum_hits(path):
    """The channel-10 note-ons of a MIDI file as (beats, note, velocity)."""
    mid = mido.MidiFile(path)
    hits = []
    for track in mid.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.type == 'note_on' and msg.channel == DRUM_CHANNEL and msg.velocity > 0:
                hits.append((tick / mid.ticks_per_beat, msg.note, msg.velocity))
    hits.sort()
    return hits


def render_mma(style_file, out_folder, meter, work):
    """Every groove of the style, BARS_PER_GROOVE bars each, drums only, one
    file per groove ("mma-<style>-<groove>.mid"); grooves without drums are
    left out."""
    style = os.path.splitext(os.path.basename(style_file))[0]
    names = groove_names(style_file)
    text = 'RndSeed 77\n'
    if not style_file.startswith(MMA_LIB):
        # a style of ours: its definitions come first in the same file
        with open(style_file, encoding='utf-8') as f:
            text += f.read() + '\n'
    for name in names:
        text += 'Groove %s\n' % name + 'z\n' * BARS_PER_GROOVE
    src = os.path.join(work, style + '.mma')
    mid = os.path.join(work, style + '.mid')
    with open(src, 'w') as f:
        f.write(text)
    subprocess.run(['mma', src, '-f', mid], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    hits = drum_hits(mid)
    beats = style_beats(style_file)
    # one mma bar becomes one bar of the set's meter (6/8: 3 quarter notes,
    # 7/8: 3.5)
    scale = {(6, 8): 3.0, (7, 8): 3.5}.get(meter, beats) / beats
    span = beats * BARS_PER_GROOVE
    written = 0
    for k, name in enumerate(names):
        part = [((t - k * span) * scale, n, v) for t, n, v in hits if k * span <= t < (k + 1) * span]
        if part:
            write_drums(os.path.join(out_folder, 'mma-%s-%s.mid' % (style, name.lower())), part, meter)
            written += 1
    return written, len(hits)


# Hydrogen instrument names to GM percussion notes (first matching word).
H2_NOTES = [('kick', 36), ('stick', 37), ('rim', 37), ('clap', 39), ('snare', 38), ('floor', 41),
            ('pedal', 44), ('semi', 46), ('open', 46), ('hat', 42), ('tom 2', 45), ('tom 1', 48),
            ('tom', 47), ('cowbell', 56), ('ride 2', 59), ('bell', 53), ('ride', 51), ('crash', 49),
            ('splash', 55), ('cymbal', 49), ('clave', 75), ('conga', 63), ('maraca', 70)]


def h2_note(name):
    lower = name.lower()
    for word, note in H2_NOTES:
        if word in lower:
            return note
    return None


def convert_hydrogen(song_path, out_folder):
    """Every 4/4 pattern of the song (48 ticks per quarter) as one file."""
    root = ET.parse(song_path).getroot()
    notes = {}
    for inst in root.iter('instrument'):
        ident, name = inst.findtext('id'), inst.findtext('name')
        if ident is not None and name is not None and ident not in notes:
            notes[ident] = h2_note(name)
    written = 0
    base = os.path.splitext(os.path.basename(song_path))[0]
    for index, pattern in enumerate(root.iter('pattern')):
        size = int(pattern.findtext('size', '0'))
        if size <= 0 or size % 192 != 0:
            continue
        hits = []
        for note in pattern.iter('note'):
            gm = notes.get(note.findtext('instrument'))
            if gm is None:
                continue
            vel = max(1, min(127, int(round(float(note.findtext('velocity', '0.8')) * 127))))
            hits.append((int(note.findtext('position')) / 48.0, gm, vel))
        if hits:
            # Two passes, so windows see the pattern as it loops.
            bars = size / 48.0
            looped = hits + [(t + bars, n, v) for t, n, v in hits]
            write_drums(os.path.join(out_folder, '%s-%02d.mid' % (base, index)), looped, (4, 4))
            written += 1
    return written


def main():
    out = os.path.abspath(sys.argv[1])
    for sub in ('34', '44', '68', '78', 'Latin'):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
    meters = {'34': (3, 4), '44': (4, 4), '68': (6, 8), 'Latin': (4, 4)}
    with tempfile.TemporaryDirectory() as work:
        for sets, style in read_table('styles.txt'):
            for s in sets.split(','):
                grooves, hits = render_mma(os.path.join(MMA_LIB, style + '.mma'), os.path.join(out, s), meters[s], work)
                print('mma %-16s -> %-6s %3d grooves %5d hits' % (style, s, grooves, hits))
        grooves, hits = render_mma(os.path.join(HERE, 'grooves78.mma'), os.path.join(out, '78'), (7, 8), work)
        print('mma %-16s -> %-6s %3d grooves %5d hits' % ('grooves78', '78', grooves, hits))
    for song in sorted(os.listdir(HYDROGEN_SONGS)):
        if song.endswith('.h2song'):
            n = convert_hydrogen(os.path.join(HYDROGEN_SONGS, song), os.path.join(out, '44'))
            print('hydrogen %-28s -> 44 %3d patterns' % (song, n))


if __name__ == '__main__':
    main()
