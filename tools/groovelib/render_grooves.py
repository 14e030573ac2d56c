#!/usr/bin/python3
"""Renders the MIDI files of the default groove library into a library folder:

    LIBRARY/<genre>/<style>/<n>@<PART>/<groove>.mid

from the styles of Debian's mma standard library (each groove a style
defines, rendered by mma, its drum track kept) and the patterns of the demo
songs of Debian's hydrogen-data, as styles.txt lists them. Every file is one
drum track on channel 1 (General MIDI drum notes; the groove analysis reads
its grid on channel 1) with the style's time signature and tempo, one
pass of the groove's sequence long (an mma groove of SeqSize 2 gives a
two-bar loop, a Hydrogen pattern one bar); a brushed kit is written as the
channel's program 40 (GM "Brush"). Within a style, a variant whose
drums play the same notes at the same times as one already written (mma's
Sus and Plus variants often change only the other instruments) is left out.

The part folder follows the groove's variant (mma) or the pattern's name
(Hydrogen): intro, ending, fill, chorus (Sus and Plus variants), bridge (a
numbered alternative of the main groove) and verse (the rest); part folders
carry the song-part words the Songwright looks for in folder paths.

Deterministic: mma runs with a fixed random seed before every groove, with
the drum tracks' random timing and skipping off (the loops stay on their
grid; random velocities stay). Needs mma and mido.

usage: render_grooves.py [--verbose] LIBRARY_FOLDER   (--verbose: a line per style)
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import mido

from mma_styles import groove_names, style_beats

HERE = os.path.dirname(os.path.abspath(__file__))
MMA_LIB = '/usr/share/mma/lib/stdlib'
HYDROGEN_SONGS = '/usr/share/hydrogen/data/demo_songs'
TICKS = 480            # ticks per quarter note of the written files
MMA_DRUM_CHANNEL = 9   # mma writes its drums on GM percussion, channel 10
GROOVE_CHANNEL = 0     # the library's grooves play on channel 1, as the instrument's own do
BRUSH_PROGRAM = 40     # GM level 2 "Brush" drum set
SEED = 77

# Part folders in song order; the words are the Songwright's.
PART_FOLDERS = {'INTRO': '1@INTRO', 'VERSE': '2@VERSE', 'CHORUS': '3@CHORUS', 'BRIDGE': '4@BRIDGE',
                'FILL': '5@FILL', 'ENDING': '6@ENDING'}


def read_styles():
    """(source, genre, tempo, (numerator, denominator), name) rows of styles.txt."""
    rows = []
    with open(os.path.join(HERE, 'styles.txt'), encoding='utf-8') as f:
        for line in f:
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            source, genre, tempo, meter, name = line.split(None, 4)
            name = name.strip()
            numerator, denominator = (int(x) for x in meter.split('/'))
            rows.append((source, genre, int(tempo), (numerator, denominator), name))
    return rows


def bar_quarters(meter):
    numerator, denominator = meter
    return numerator * 4.0 / denominator


def file_name(text):
    """A folder or file name for a display name: '/' is written as '#'."""
    return text.replace('/', '#')


def write_groove(path, hits, meter, tempo, bars, brushes, name):
    """hits: (time in quarter notes, note, velocity); the file ends after
    `bars` bars of the meter."""
    track = mido.MidiTrack()
    track.append(mido.MetaMessage('track_name', name=name, time=0))
    track.append(mido.MetaMessage('time_signature', numerator=meter[0], denominator=meter[1], time=0))
    track.append(mido.MetaMessage('set_tempo', tempo=int(round(60000000 / tempo)), time=0))
    if brushes:
        track.append(mido.Message('program_change', channel=GROOVE_CHANNEL, program=BRUSH_PROGRAM, time=0))
    events = []
    for t, note, vel in hits:
        start = int(round(t * TICKS))
        events.append((start, 1, note, mido.Message('note_on', channel=GROOVE_CHANNEL, note=note, velocity=vel)))
        events.append((start + TICKS // 8, 0, note, mido.Message('note_off', channel=GROOVE_CHANNEL, note=note,
                                                                  velocity=0)))
    events.sort(key=lambda e: (e[0], e[1], e[2]))
    end = int(round(bars * bar_quarters(meter) * TICKS))
    now = 0
    for tick, _, _, msg in events:
        tick = min(tick, end)
        track.append(msg.copy(time=tick - now))
        now = tick
    track.append(mido.MetaMessage('end_of_track', time=end - now))
    mid = mido.MidiFile(type=0, ticks_per_beat=TICKS)
    mid.tracks.append(track)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mid.save(path)


class Style:
    """The grooves of one style written so far (for the duplicate test)."""

    def __init__(self, folder):
        self.folder = folder
        self.seen = set()
        self.names = set()
        self.written = 0

    def add(self, part, name, hits, meter, tempo, bars, brushes):
        key = (bars, tuple(sorted((int(round(t * TICKS)), n) for t, n, _ in hits)))
        if not hits or key in self.seen or name in self.names:
            return False
        self.seen.add(key)
        self.names.add(name)
        path = os.path.join(self.folder, PART_FOLDERS[part], file_name(name) + '.mid')
        write_groove(path, hits, meter, tempo, bars, brushes, name)
        self.written += 1
        return True


# --- mma ----------------------------------------------------------------------------------------

def mma_part(variant):
    """The part folder of an mma variant (the groove name after the style's
    main groove): its words decide, in this order."""
    words = variant.lower()
    if 'intro' in words or 'metronome' in words:
        return 'INTRO'
    if 'end' in words:
        return 'ENDING'
    if 'fill' in words:
        return 'FILL'
    if 'sus' in words or 'plus' in words:
        return 'CHORUS'
    if re.fullmatch(r'\d+', variant):
        return 'BRIDGE'
    return 'VERSE'


def split_words(text):
    """CamelCase and digits as words: "1SusPlus" -> "1 Sus Plus"; other
    characters only separate them."""
    return ' '.join(re.findall(r'[0-9]+|[A-Z]+(?![a-z])|[A-Z]?[a-z]+', text))


def mma_variant(main, groove):
    """The groove's name after what it shares with the main groove's name,
    cut back to the start of a word ("FolkyJazzPianoIntro" after
    "FolkyJazzGuitar" is "PianoIntro")."""
    k = 0
    while k < min(len(main), len(groove)) and main[k].lower() == groove[k].lower():
        k += 1
    while 0 < k < len(groove) and not (groove[k].isupper() or groove[k].isdigit() or not groove[k].isalnum()):
        k -= 1
    return groove[k:]


def snap(tick, ticks_per_beat):
    """mma places triplets a tick early (63 of 192 for a third of a beat): a
    hit within two ticks of the 1/24-beat grid goes onto it."""
    step = ticks_per_beat / 24.0
    nearest = round(tick / step) * step
    return nearest if abs(nearest - tick) <= 2 else tick


def run_mma(text, work, name, generate=True):
    src = os.path.join(work, name + '.mma')
    mid = os.path.join(work, name + '.mid')
    with open(src, 'w') as f:
        f.write(text)
    args = ['mma', src, '-f', mid] if generate else ['mma', '-n', src]
    done = subprocess.run(args, check=True, capture_output=True, text=True)
    return mid, done.stdout


def drum_events(path):
    """The channel-10 note-ons (quarter notes, note, velocity) and the times
    of brush-kit program changes of a rendered file (mma sets a track's
    voice once, before its first groove)."""
    mid = mido.MidiFile(path)
    hits, brushes = [], []
    for track in mid.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            if getattr(msg, 'channel', None) != MMA_DRUM_CHANNEL:
                continue
            if msg.type == 'note_on' and msg.velocity > 0:
                hits.append((snap(tick, mid.ticks_per_beat) / mid.ticks_per_beat, msg.note, msg.velocity))
            elif msg.type == 'program_change' and msg.program == BRUSH_PROGRAM:
                brushes.append(tick / mid.ticks_per_beat)
    hits.sort()
    return hits, brushes


def render_mma_style(style, meter, tempo, style_folder, work):
    style_file = os.path.join(MMA_LIB, style + '.mma')
    grooves = groove_names(style_file)
    if not grooves:
        return 0
    # Brushes: the two styles that use the brush kit ask for the Casio WK-3000
    # voice names; with them defined they set the drum channel's program.
    head = 'Set Wk3000\nInclude casio-wk3000\nTempo %d\n' % tempo
    # One pass of each groove's sequence: its SeqSize, read from mma itself.
    probe = head + ''.join('Groove %s\nPrint @@ %s $_SeqSize\n' % (g, g) for g in grooves)
    _, out = run_mma(probe, work, style + '-probe', generate=False)
    bars = {}
    for line in out.splitlines():
        if line.startswith('@@ '):
            _, groove, size = line.split()
            bars[groove] = max(1, int(size))
    text = head
    for g in grooves:
        text += 'RndSeed %d\nGroove %s\nAllTracks Drum RTime 0\nAllTracks Drum RSkip 0\n' % (SEED, g)
        text += 'z\n' * bars[g]
    mid, _ = run_mma(text, work, style)
    hits, brush_times = drum_events(mid)
    brushed = bool(brush_times)
    beats = style_beats(style_file)
    scale = bar_quarters(meter) / beats   # file quarter notes per mma beat
    written = Style(style_folder)
    main = grooves[0]
    start = 0.0
    for g in grooves:
        span = bars[g] * beats
        part = [((t - start) * scale, n, v) for t, n, v in hits if start <= t < start + span]
        variant = mma_variant(main, g)
        name = (STYLE_NAMES[style] + ' ' + split_words(variant)).strip()
        written.add(mma_part(variant), name, part, meter, tempo, bars[g], brushed)
        start += span
    return written.written


# --- Hydrogen ------------------------------------------------------------------------------------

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


def h2_part(pattern):
    words = pattern.lower()
    for word, part in (('intro', 'INTRO'), ('fill', 'FILL'), ('end', 'ENDING'), ('break', 'BRIDGE'),
                       ('bridge', 'BRIDGE'), ('chorus', 'CHORUS'), ('verse', 'VERSE')):
        if word in words:
            return part
    # The song's "C" sections (C3, C3a) are its choruses.
    if re.match(r'c\d', words):
        return 'CHORUS'
    return 'VERSE'


def render_hydrogen_song(song, meter, tempo, style_folder):
    """Every pattern of the song whose length is whole 4/4 bars (48 ticks a
    quarter note), one bar a pass."""
    root = ET.parse(os.path.join(HYDROGEN_SONGS, song)).getroot()
    notes = {}
    for inst in root.iter('instrument'):
        ident, name = inst.findtext('id'), inst.findtext('name')
        if ident is not None and name is not None and ident not in notes:
            notes[ident] = h2_note(name)
    written = Style(style_folder)
    style_name = STYLE_NAMES['h2:' + song]
    for pattern in root.iter('pattern'):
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
        hits.sort()
        label = pattern.findtext('name', '').strip()
        words = ' '.join(w[:1].upper() + w[1:] for w in label.replace('_', ' ').split())
        name = '%s %s' % (style_name, words)
        written.add(h2_part(label), name, hits, meter, tempo, size // 192, False)
    return written.written


STYLE_NAMES = {}


def main():
    args = sys.argv[1:]
    verbose = '--verbose' in args
    args = [a for a in args if a != '--verbose']
    if len(args) != 1:
        sys.exit(__doc__.strip().splitlines()[-1])
    library = os.path.abspath(args[0])
    os.makedirs(library, exist_ok=True)
    rows = read_styles()
    for source, _, _, _, name in rows:
        STYLE_NAMES[source.split(':', 1)[1] if source.startswith('mma:') else source] = name
    total = 0
    with tempfile.TemporaryDirectory() as work:
        def render(row):
            source, genre, tempo, meter, name = row
            folder = os.path.join(library, file_name(genre), file_name(name))
            kind, what = source.split(':', 1)
            if kind == 'mma':
                return render_mma_style(what, meter, tempo, folder, work)
            return render_hydrogen_song(what, meter, tempo, folder)
        # Each style renders into a folder of its own: in parallel, printed in
        # table order.
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
            for row, n in zip(rows, pool.map(render, rows)):
                total += n
                if verbose:
                    print('%-34s %-10s %3d grooves' % (row[0], row[1], n))
    print('Rendered %d grooves from %d styles into %s' % (total, len(rows), library))


if __name__ == '__main__':
    main()
