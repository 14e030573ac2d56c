"""Timing oracle for the song sequencer, built on mido.

  sequencer_oracle.py <source.mid> <played.mid> <bpm> <rate> <start> <cycle-start> <cycle-end> <frames> <block>

The host plays <source.mid> from quarter note <start> at <bpm> and <rate>
frames per second in blocks of <block> frames, cycling from <cycle-start> back
to <cycle-start> whenever it reaches <cycle-end>, for <frames> frames. Every
note event the source holds is expected at the frame mido's own
tick-to-seconds conversion gives for its unfolded host time (at the exact
tempo, not rounded to whole microseconds). A note-off that rounds to the
first frame of a block, or to the frame where the cycle restarts, belongs to
the part before it and is played on that part's last frame: it is expected
one frame earlier. <played.mid> holds what the sequencer emitted, one tick per
frame. Prints "OK <n>" when every expected event was played within one frame
and nothing else was, else the differences.
"""
import sys

import mido


def note_events(path):
    midi = mido.MidiFile(path)
    events = []
    for track in midi.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.type in ('note_on', 'note_off'):
                off = msg.type == 'note_off' or msg.velocity == 0
                events.append((tick, 'off' if off else 'on', msg.channel, msg.note, 0 if off else msg.velocity))
    return midi.ticks_per_beat, events


def expected_events(path, bpm, rate, start, cycle_start, cycle_end, frames, block):
    tpb, events = note_events(path)
    tempo = 60e6 / bpm   # microseconds per quarter note
    origin = mido.tick2second(start * tpb, tpb, tempo)
    expected = []
    span = cycle_end - cycle_start
    wraps = set()
    passes = 0
    while True:
        first = start if passes == 0 else cycle_start
        shift = passes * span
        if mido.tick2second((first + shift) * tpb, tpb, tempo) - origin >= frames / rate:
            break
        wraps.add(round((mido.tick2second((cycle_end + shift) * tpb, tpb, tempo) - origin) * rate))
        for tick, kind, channel, note, velocity in events:
            beat = tick / tpb
            at_end = beat == cycle_end
            if beat < first or beat > cycle_end or (at_end and kind == 'on'):
                continue
            seconds = mido.tick2second(tick + shift * tpb, tpb, tempo) - origin
            frame = seconds * rate
            if kind == 'off' and (at_end or round(frame) % block == 0 or round(frame) in wraps):
                frame -= 1
            if frame < frames - 1:
                expected.append((frame, kind, channel, note, velocity))
        passes += 1
    return sorted(expected)


def played_events(path, rate):
    played = []
    seconds = 0.0
    for msg in mido.MidiFile(path):
        seconds += msg.time
        if msg.type in ('note_on', 'note_off'):
            off = msg.type == 'note_off' or msg.velocity == 0
            played.append((seconds * rate, 'off' if off else 'on', msg.channel, msg.note, 0 if off else msg.velocity))
    return played


def main():
    source, played_path = sys.argv[1], sys.argv[2]
    bpm, rate, start, cycle_start, cycle_end, frames = map(float, sys.argv[3:9])
    block = int(sys.argv[9])
    expected = expected_events(source, bpm, rate, start, cycle_start, cycle_end, frames, block)
    played = played_events(played_path, rate)
    by_key = {}
    for event in played:
        by_key.setdefault(event[1:], []).append(event[0])
    missing = []
    for event in expected:
        frames_of_key = by_key.get(event[1:], [])
        best = next((i for i, f in enumerate(frames_of_key) if abs(f - event[0]) <= 1.0), None)
        if best is None:
            missing.append(event)
        else:
            frames_of_key.pop(best)
    unmatched = [(f,) + key for key, rest in by_key.items() for f in rest]
    if missing or unmatched:
        for event in missing[:10]:
            print('missing', event)
        for event in unmatched[:10]:
            print('unexpected', event)
        print('FAIL', len(expected), len(played), len(missing), len(unmatched))
        return 1
    print('OK', len(expected))
    return 0


if __name__ == '__main__':
    sys.exit(main())
