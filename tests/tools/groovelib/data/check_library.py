#!/usr/bin/python3
"""Checks a groove library's database against the MIDI files it was made
from, reading the files with mido and the database with the sqlite3 shell:

- every file is one groove, under its folder (the portable "_MRV2MIDI_" path)
  and file name;
- the grooves per genre (the genre folder), per type (the part folder:
  INTRO, VERSE, CHORUS and BRIDGE are beats, an intro also "Intro", FILL
  fills, ENDING endings) and per time signature (the file's own) are the
  files' counts, and each groove's tempo is its file's, rounded;
- the feel and play-style tags follow the files' notes by the rules the
  library states (worked out here again from the notes).

usage: check_library.py LIBRARY_FOLDER DATABASE
Prints the counts; exits 1 with the differences when there are any.
"""
import collections
import math
import os
import subprocess
import sys

import mido

PART_TYPES = {'INTRO': ['Beat', 'Intro'], 'VERSE': ['Beat'], 'CHORUS': ['Beat'], 'BRIDGE': ['Beat'],
              'FILL': ['Fill'], 'ENDING': ['Ending']}
TOLERANCE = 0.03   # quarter notes


def display(name):
    """The product's display form of a folder or file name."""
    shown = name.rsplit('@', 1)[-1]
    shown = shown.replace('##', '\0').replace('#', '/').replace('\0', '#').replace('_', ' ')
    return shown[:-4] if shown.lower().endswith('.mid') else shown


def sqlite(database, sql):
    done = subprocess.run(['sqlite3', '-separator', '|', database, sql], check=True, capture_output=True, text=True)
    return [line.split('|') for line in done.stdout.splitlines() if line]


def notes_of(path):
    """(quarter notes, note, velocity) of the note-ons, the meter, the tempo in
    quarter notes a minute and whether the file asks for the brush set."""
    mid = mido.MidiFile(path)
    hits, meter, tempo, brushes = [], None, 120.0, False
    for track in mid.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.type == 'note_on' and msg.velocity > 0:
                hits.append((tick / mid.ticks_per_beat, msg.note, msg.velocity))
            elif msg.type == 'time_signature' and meter is None:
                meter = (msg.numerator, msg.denominator)
            elif msg.type == 'set_tempo' and tick == 0:
                tempo = 60000000.0 / msg.tempo
            elif msg.type == 'program_change' and msg.program == 40:
                brushes = True
    return hits, meter or (4, 4), tempo, brushes


def feel_of(hits, meter, brushes):
    """The tags the library's rules give these notes."""
    tags = set()
    if sum(1 for _, n, _ in hits if n == 37) >= 2:
        tags.add('Cross Stick')
    snares = [v for _, n, v in hits if n in (38, 40)]
    if snares and max(snares) >= 80 and sum(1 for v in snares if v <= 45) >= 2:
        tags.add('Ghost Notes')
    if brushes:
        tags.add('Brushes')
    swing = False
    if meter[1] == 4:
        beats = collections.defaultdict(set)
        for t, _, _ in hits:
            beat = math.floor(t + TOLERANCE)
            beats[beat].add(t - beat)

        def has(positions, where):
            return any(abs(p - where) <= TOLERANCE for p in positions)

        straight = sum(1 for p in beats.values() if has(p, 0.5) or has(p, 0.25))
        swung = sum(1 for p in beats.values()
                    if not (has(p, 0.5) or has(p, 0.25)) and (has(p, 2.0 / 3.0) or has(p, 0.75)))
        swing = swung >= 2 and swung > straight
        if swing and swung >= 0.75 * len(beats):
            tags.add('Shuffle')
    tags.add('Swing' if swing else 'Straight')
    return tags


def main():
    library, database = os.path.abspath(sys.argv[1]), sys.argv[2]
    name = os.path.basename(library)
    expected = {'genre': collections.Counter(), 'type': collections.Counter(), 'sign': collections.Counter()}
    files = {}
    for genre in sorted(os.listdir(library)):
        for style in sorted(os.listdir(os.path.join(library, genre))):
            for part in sorted(os.listdir(os.path.join(library, genre, style))):
                folder = os.path.join(library, genre, style, part)
                for file in sorted(f for f in os.listdir(folder) if f.lower().endswith('.mid')):
                    hits, meter, tempo, brushes = notes_of(os.path.join(folder, file))
                    stored = '_MRV2MIDI_%s/%s/%s/%s/' % (name, genre, style, part)
                    files[(stored, file)] = (int(tempo + 0.5), feel_of(hits, meter, brushes))
                    expected['genre'][display(genre)] += 1
                    for kind in PART_TYPES[display(part)]:
                        expected['type'][kind] += 1
                    expected['sign']['%d/%d' % meter] += 1

    groove = ('from MIDIENTITY join REL_ENT_TAGS on REL_ENT_TAGS.EntID = MIDIENTITY.ID '
              'join TAGS on TAGS.ID = REL_ENT_TAGS.TagID join TAGGROUP on TAGGROUP.ID = TAGS.GroupID ')
    actual = {
        'genre': collections.Counter({g: int(c) for g, c in sqlite(
            database, 'select GENRE.Name, count(*) from MIDIENTITY join GENRE on GENRE.ID = MIDIENTITY.GenreID '
                      'group by GENRE.Name')}),
        'type': collections.Counter({t: int(c) for t, c in sqlite(
            database, 'select TAGS.Name, count(*) ' + groove + "where TAGGROUP.Name = 'Type' and TAGS.Name in "
                      "('Beat', 'Intro', 'Fill', 'Ending') group by TAGS.Name")}),
        'sign': collections.Counter({s: int(c) for s, c in sqlite(
            database, 'select TIMESIGS.Name, count(*) from MIDIENTITY join TIMESIGS on '
                      'TIMESIGS.ID = MIDIENTITY.TimeSigID group by TIMESIGS.Name')}),
    }
    problems = []
    for kind in ('genre', 'type', 'sign'):
        print('%-6s %s' % (kind, dict(sorted(expected[kind].items()))))
        if expected[kind] != actual[kind]:
            problems.append('%s counts: files %s, database %s' % (kind, dict(expected[kind]), dict(actual[kind])))

    stored = {}
    for path, file, tempo in sqlite(database, 'select PATHS.Path, FILENAMES.Name, MIDIENTITY.Tempo from MIDIENTITY '
                                              'join PATHS on PATHS.ID = MIDIENTITY.PathID join FILENAMES on '
                                              'FILENAMES.ID = MIDIENTITY.FilenameID'):
        stored[(path, file)] = [int(tempo), set()]
    for path, file, tag in sqlite(database, 'select PATHS.Path, FILENAMES.Name, TAGS.Name ' + groove +
                                  'join PATHS on PATHS.ID = MIDIENTITY.PathID join FILENAMES on '
                                  "FILENAMES.ID = MIDIENTITY.FilenameID where TAGGROUP.Name = 'Play Style' or "
                                  "TAGS.Name in ('Straight', 'Swing')"):
        stored[(path, file)][1].add(tag)
    if set(stored) != set(files):
        problems.append('grooves without a file: %s; files without a groove: %s'
                        % (sorted(set(stored) - set(files))[:5], sorted(set(files) - set(stored))[:5]))
    styles = collections.Counter()
    for key, (tempo, tags) in files.items():
        styles.update(tags)
        if key in stored and stored[key] != [tempo, tags]:
            problems.append('%s%s: file tempo %d, tags %s; database %s' % (key[0], key[1], tempo, sorted(tags),
                                                                           stored[key]))
    print('grooves %d, feels and play styles %s' % (len(files), dict(sorted(styles.items()))))
    for problem in problems[:20]:
        print('PROBLEM ' + problem)
    sys.exit(1 if problems else 0)


if __name__ == '__main__':
    main()
