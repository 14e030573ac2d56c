"""Independent MIDI file reference for the MIDI tests, built on mido.

  midotool.py write <out.mid> <format> <ticks> <track>...
      Writes a file with mido. Each track is one argument: messages separated
      by ';', each "delta kind args..." with kind one of
        on ch note vel | off ch note vel | cc ch ctl val | pc ch prog |
        cp ch val | pp ch note val | pb ch value | tempo us | meter n d |
        marker text | name text | text text | sysex b1,b2,..
  midotool.py dump <file.mid>
      One line per message as mido reads it: "track tick kind values...";
      channel messages as "status data1 data2" with mido's own status byte.
  midotool.py summary <file.mid>...
      Per file: the tempos in microseconds, the time signatures and the
      number of note-ons with a velocity above 0, in file order.
"""
import sys

import mido


def build_track(text):
    track = mido.MidiTrack()
    for item in filter(None, (part.strip() for part in text.split(';'))):
        fields = item.split(' ', 2)
        delta, kind = int(fields[0]), fields[1]
        rest = fields[2] if len(fields) > 2 else ''
        args = [int(x) for x in rest.split()] if kind not in ('marker', 'name', 'text', 'sysex') else []
        if kind == 'on':
            msg = mido.Message('note_on', channel=args[0], note=args[1], velocity=args[2], time=delta)
        elif kind == 'off':
            msg = mido.Message('note_off', channel=args[0], note=args[1], velocity=args[2], time=delta)
        elif kind == 'cc':
            msg = mido.Message('control_change', channel=args[0], control=args[1], value=args[2], time=delta)
        elif kind == 'pc':
            msg = mido.Message('program_change', channel=args[0], program=args[1], time=delta)
        elif kind == 'cp':
            msg = mido.Message('aftertouch', channel=args[0], value=args[1], time=delta)
        elif kind == 'pp':
            msg = mido.Message('polytouch', channel=args[0], note=args[1], value=args[2], time=delta)
        elif kind == 'pb':
            msg = mido.Message('pitchwheel', channel=args[0], pitch=args[1], time=delta)
        elif kind == 'tempo':
            msg = mido.MetaMessage('set_tempo', tempo=args[0], time=delta)
        elif kind == 'meter':
            msg = mido.MetaMessage('time_signature', numerator=args[0], denominator=args[1], time=delta)
        elif kind == 'marker':
            msg = mido.MetaMessage('marker', text=rest, time=delta)
        elif kind == 'name':
            msg = mido.MetaMessage('track_name', name=rest, time=delta)
        elif kind == 'text':
            msg = mido.MetaMessage('text', text=rest, time=delta)
        elif kind == 'sysex':
            msg = mido.Message('sysex', data=[int(x) for x in rest.split(',')], time=delta)
        else:
            raise ValueError(kind)
        track.append(msg)
    return track


def write(path, file_format, ticks, tracks):
    midi = mido.MidiFile(type=int(file_format), ticks_per_beat=int(ticks))
    for text in tracks:
        midi.tracks.append(build_track(text))
    midi.save(path)


def dump(path):
    midi = mido.MidiFile(path)
    print('file', midi.type, midi.ticks_per_beat, len(midi.tracks))
    for index, track in enumerate(midi.tracks):
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.is_meta:
                if msg.type == 'set_tempo':
                    print(index, tick, 'tempo', msg.tempo)
                elif msg.type == 'time_signature':
                    print(index, tick, 'meter', msg.numerator, msg.denominator,
                          msg.clocks_per_click, msg.notated_32nd_notes_per_beat)
                elif msg.type == 'key_signature':
                    print(index, tick, 'key', msg.key)
                elif msg.type == 'end_of_track':
                    print(index, tick, 'end')
                elif hasattr(msg, 'text'):
                    print(index, tick, msg.type, msg.text)
                elif hasattr(msg, 'name'):
                    print(index, tick, msg.type, msg.name)
                else:
                    print(index, tick, msg.type)
            elif msg.type == 'sysex':
                print(index, tick, 'sysex')
            else:
                data = msg.bytes()
                print(index, tick, 'event', *(data + [0] * (3 - len(data))))


def summary(paths):
    for path in paths:
        midi = mido.MidiFile(path)
        tempos, meters, notes = [], [], 0
        for track in midi.tracks:
            for msg in track:
                if msg.type == 'set_tempo':
                    tempos.append(msg.tempo)
                elif msg.type == 'time_signature':
                    meters.append('%d/%d' % (msg.numerator, msg.denominator))
                elif msg.type == 'note_on' and msg.velocity > 0:
                    notes += 1
        print(path)
        print('tempos', *tempos)
        print('meters', *meters)
        print('notes', notes)


if __name__ == '__main__':
    command = sys.argv[1]
    if command == 'write':
        write(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    elif command == 'dump':
        dump(sys.argv[2])
    elif command == 'summary':
        summary(sys.argv[2:])
    else:
        sys.exit('unknown command ' + command)
