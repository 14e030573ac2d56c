#!/usr/bin/python3
"""Puts a MIDI region of host notes on the "Drums" track of an Ardour 7
session (with Ardour closed): a kick (key 36, velocity 100) on every beat of
bars FROM to TO (4/4), as notes a user draws into the timeline. Ardour plays
them into the instrument itself, ahead of the instrument's reported latency,
so a render of them shows where the host puts a note's sound; the song of
marovia_song.py is measured against the same beats. With --keys the beats
go through those keys in turn (a beat for each drum of a kit).

The MIDI file goes into the session's midifiles folder; the session gets a
MIDI source for it and a whole-file region from bar 1 in the track's playlist.

usage: host_notes.py SESSION.ardour [--from-bar 3] [--to-bar 11] [--keys 36,38,42]
"""
import argparse
import os
import re
import sys

import mido

TICKS = 1920   # Ardour's ticks per beat


def write_midi(path, first_bar, last_bar, keys=(36,)):
    song = mido.MidiFile(ticks_per_beat=TICKS)
    track = mido.MidiTrack()
    song.tracks.append(track)
    now = 0
    for beat in range(4 * (first_bar - 1), 4 * (last_bar - 1)):
        at = beat * TICKS
        key = keys[(beat - 4 * (first_bar - 1)) % len(keys)]
        track.append(mido.Message("note_on", note=key, velocity=100, time=at - now))
        track.append(mido.Message("note_off", note=key, velocity=0, time=TICKS // 4))
        now = at + TICKS // 4
    track.append(mido.MetaMessage("end_of_track", time=0))
    song.save(path)
    return 4 * (last_bar - 1) * TICKS


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("session")
    parser.add_argument("--from-bar", type=int, default=3)
    parser.add_argument("--to-bar", type=int, default=11)
    parser.add_argument("--keys", default="36", help="keys of the beats in turn, comma-separated")
    args = parser.parse_args()
    keys = [int(k) for k in args.keys.split(",")]
    text = open(args.session, encoding="utf-8").read()
    folder = os.path.dirname(os.path.abspath(args.session))
    name = os.path.basename(folder)
    midifiles = os.path.join(folder, "interchange", name, "midifiles")
    os.makedirs(midifiles, exist_ok=True)
    length = write_midi(os.path.join(midifiles, "host-notes.mid"), args.from_bar, args.to_bar, keys)

    source_id, region_id = "990101", "990102"
    source = ('<Source name="host-notes.mid" take-id="" type="midi" flags="" id="%s" natural-position="b0" '
              'origin="interchange/%s/midifiles/host-notes.mid"/>' % (source_id, name))
    if "<Sources/>" in text:
        text = text.replace("<Sources/>", "<Sources>\n    %s\n  </Sources>" % source, 1)
    else:
        text = text.replace("</Sources>", "  %s\n  </Sources>" % source, 1)
    region = ('<Region name="host-notes" muted="0" opaque="1" locked="0" video-locked="0" automatic="0" '
              'whole-file="1" import="0" external="0" sync-marked="0" left-of-split="0" right-of-split="0" '
              'hidden="0" position-locked="0" valid-transients="0" start="b0" length="b%d@b0" '
              'sync-position="b0" ancestral-start="b0" ancestral-length="b0@b0" stretch="1" shift="1" '
              'layering-index="0" tags="" contents="0" rgroup="0" id="%s" type="midi" first-edit="nothing" '
              'source-0="%s" master-source-0="%s" channels="1"/>' % (length, region_id, source_id, source_id))
    playlist = re.search(r'<Playlist [^>]*name="Drums"[^>]*type="midi"[^>]*?/>', text)
    if not playlist:
        sys.exit("no empty MIDI playlist named Drums in " + args.session)
    opened = playlist.group(0)[:-2].rstrip() + ">"
    text = text[:playlist.start()] + opened + "\n      " + region + "\n    </Playlist>" + text[playlist.end():]
    open(args.session, "w", encoding="utf-8").write(text)
    print("host notes (keys %s) on every beat of bars %d to %d" % (args.keys, args.from_bar, args.to_bar - 1))


if __name__ == "__main__":
    main()
