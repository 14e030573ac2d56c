#!/usr/bin/python3
"""Puts a song into every Marovia instance of an Ardour session file.

The song is part of the instrument's own state (the VST chunk Ardour keeps in
the session, base64): one block of BARS bars in 4/4 with kicks (key 36): bar n
has n hits (counted from 1 to 4 again from bar 5 on: a hit on each of its
first ((n - 1) mod 4) + 1 beats), their velocity falling from 127 by STEP a
bar, so that a render tells by the count of hits in a bar and their level
which bar of the song played. The song follows
the host (SyncToHost 1) and the kit's humanizing is off, so that every hit is
where the song puts it.

With --rock N the song is N blocks of a two-bar rock beat instead (kick on 1
and 3, snare on 2 and 4, closed hi-hat eighths, each hit 0.1 beat long),
named "Rock 1" to "Rock N": a groove to edit in the song views.

usage: marovia_song.py SESSION.ardour [--bars 16] [--step 4] [--rock N]
"""
import argparse
import base64
import re
import sys


def song_text(bars, step):
    events = []
    for bar in range(bars):
        velocity = max(1, 127 - step * bar)
        for beat in range(bar % 4 + 1):
            events.append("%d %d" % (0x90 | (36 << 8) | (velocity << 16), 4 * bar + beat))
    return ("SongTrack {\nClearTrackFirst\nTimeSig 4 4\nMidiLoop 0 {\nStartTime 0\nEndTime %d\n"
            "Offset 0\nClearNotes\nEvents %s\n}\n}\n" % (4 * bars, " ".join(events)))


def rock_text(blocks):
    def hit(note, velocity, at):
        return ["%d %g" % (0x90 | (note << 8) | (velocity << 16), at), "%d %g" % (0x80 | (note << 8), at + 0.1)]

    loops = []
    for block in range(blocks):
        events = []
        for beat in range(8):
            events += hit(42, 80, beat) + hit(42, 64, beat + 0.5)
            events += hit(36, 110, beat) if beat % 2 == 0 else hit(38, 105, beat)
        loops.append("MidiLoop %d {\nName \"Rock %d\"\nRealStartTime 0\nRealEndTime 8\nStartTime 0\nEndTime 8\n"
                     "Offset %d\nResizeEnd 8\nClearNotes\n"
                     "Events %s\n}\n" % (block, block + 1, 8 * block, " ".join(events)))
    return "SongTrack {\nClearTrackFirst\nTimeSig 4 4\n%s}\n" % "".join(loops)


def with_song(state, song):
    at = state.find("Editor { \nSongTrack {\n")
    if at < 0:
        raise ValueError("the state has no song track")
    begin = at + len("Editor { \n")
    # the song track block ends at its own closing brace (its loops nest)
    depth, end = 0, begin
    for line in state[begin:].splitlines(keepends=True):
        depth += line.count("{") - line.count("}")
        end += len(line)
        if depth == 0:
            break
    state = state[:begin] + song + state[end:]
    state = re.sub(r"(?m)^SyncToHost .*$", "SyncToHost 1 120", state)
    state = re.sub(r"(?m)^humanize .*$", "humanize 0", state)
    return state


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("session")
    parser.add_argument("--bars", type=int, default=16)
    parser.add_argument("--step", type=int, default=4)
    parser.add_argument("--rock", type=int, default=0)
    args = parser.parse_args()
    text = open(args.session, encoding="utf-8").read()
    song = rock_text(args.rock) if args.rock > 0 else song_text(args.bars, args.step)
    count = 0

    def replace(match):
        nonlocal count
        raw = base64.b64decode(match.group(2))
        state = raw.rstrip(b"\0").decode("latin-1")
        count += 1
        return match.group(1) + base64.b64encode((with_song(state, song)).encode("latin-1") + b"\0").decode() + match.group(3)

    pattern = re.compile(r'(<Processor [^>]*name="Marovia[^"]*"[^>]*type="lxvst".*?<chunk[^>]*>)([^<]*)(</chunk>)', re.S)
    text = pattern.sub(replace, text)
    if count == 0:
        sys.exit("no Marovia instance in " + args.session)
    open(args.session, "w", encoding="utf-8").write(text)
    what = "%d rock blocks" % args.rock if args.rock > 0 else "%d bars" % args.bars
    print("song of %s put into %d instance(s)" % (what, count))


if __name__ == "__main__":
    main()
