#!/usr/bin/python3
"""Cuts the drum parts of MIDI songs into two-bar grooves, the form a groove
library holds them in: one format-0 file per pair of bars with drum notes,
in the song's first meter, ending exactly after its two bars.

  cut_grooves.py OUT_DIR MAX_PER_SONG SONG.mid...

Prints the written files, one per line.
"""
import os
import sys

import mido


def drum_notes(song):
    """(tick, type, note, velocity) of channel 10, the meter and the division."""
    meter = None
    notes = []
    for track in song.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.type == "time_signature" and meter is None:
                meter = (msg.numerator, msg.denominator)
            if msg.type in ("note_on", "note_off") and msg.channel == 9:
                on = msg.type == "note_on" and msg.velocity > 0
                notes.append((tick, "note_on" if on else "note_off", msg.note, msg.velocity if on else 0))
    notes.sort(key=lambda n: (n[0], n[1] == "note_on"))
    return notes, meter or (4, 4), song.ticks_per_beat


def main():
    out_dir, per_song = sys.argv[1], int(sys.argv[2])
    for path in sys.argv[3:]:
        try:
            song = mido.MidiFile(path)
        except (OSError, ValueError, EOFError):
            continue
        notes, (num, den), ppq = drum_notes(song)
        bar = num * 4 * ppq // den
        if bar <= 0 or not notes:
            continue
        # Songs of the same name sit in different folders.
        stem = os.path.basename(os.path.dirname(path)) + "_" + os.path.splitext(os.path.basename(path))[0]
        written = 0
        start = 0
        last = notes[-1][0]
        while start <= last and written < per_song:
            end = start + 2 * bar
            ons = [n for n in notes if start <= n[0] < end and n[1] == "note_on"]
            if ons:
                track = mido.MidiTrack()
                track.append(mido.MetaMessage("time_signature", numerator=num, denominator=den, time=0))
                events = []
                for tick, _, note, velocity in ons:
                    events.append((tick - start, 1, mido.Message("note_on", channel=9, note=note, velocity=velocity)))
                    off = min(tick - start + ppq // 8, 2 * bar - 1)
                    events.append((off, 0, mido.Message("note_off", channel=9, note=note, velocity=0)))
                events.sort(key=lambda e: (e[0], e[1]))
                now = 0
                for tick, _, msg in events:
                    track.append(msg.copy(time=tick - now))
                    now = tick
                track.append(mido.MetaMessage("end_of_track", time=2 * bar - now))
                out = mido.MidiFile(type=0, ticks_per_beat=ppq)
                out.tracks.append(track)
                name = os.path.join(out_dir, "%s_%02d.mid" % (stem, written))
                out.save(name)
                print(name)
                written += 1
            start = end


main()
