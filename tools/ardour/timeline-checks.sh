#!/bin/bash
# Marovia in Ardour 7's timeline, measured: a song built into the
# instrument's state plays from any bar, through a tempo change, in a loop;
# host automation of its parameters is rendered and its level measured; ten
# instances are added at once while one plays, and all of them play.
#
# usage: tools/ardour/timeline-checks.sh WORKDIR [SECTIONS]   (SECTIONS: some of 1234, all by default)
# Needs: Marovia installed (marovia-install) into the HOME/XDG folders of the
# shell, a JACK server (JACK_DEFAULT_SERVER) Ardour can join, ardour7-lua,
# jack_rec, and /usr/bin/python3 with numpy and scipy.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=${1:?usage: timeline-checks.sh WORKDIR}
sections=${2:-1234}
mkdir -p "$work"
work=$(cd "$work" && pwd)
py=/usr/bin/python3
lua() { timeout 300 ardour7-lua "$@"; }
export READY="$work/ready"

# Ardour exports 32-bit float WAV with this preset (no dither, so that a
# hit's first samples are what the instrument made).
presets="${XDG_CONFIG_HOME:-$HOME/.config}/ardour7/export"
mkdir -p "$presets"
cp "$here/f32.preset" "$presets/"

session() {  # session NAME: a fresh one-track session with Marovia
  rm -rf "$work/$1"
  SESSION_DIR="$work/$1" TRACKS=1 lua "$here/new_session.lua" | grep TRACK
}
render() {   # render SESSION OUT TEMPO1 TEMPO2 CHANGE_BAR FROM_BAR TO_BAR [AUTOMATE]
  SESSION_DIR="$work/$1" SESSION="$1" OUT_DIR="$work/out" OUT_NAME="$2" TEMPO1="$3" TEMPO2="$4" \
    CHANGE_BAR="$5" FROM_BAR="$6" TO_BAR="$7" AUTOMATE="${8:-}" \
    lua "$here/render.lua" > "$work/$2.log" 2>&1 || { tail "$work/$2.log"; return 1; }
}
live() {     # live LOG WAV SECONDS PORT... : roll a prepared Lua run and record PORTs
  local log=$1 wav=$2 seconds=$3; shift 3
  for _ in $(seq 120); do [ -f "$READY" ] && break; sleep 0.5; done
  [ -f "$READY" ] || { tail "$log"; return 1; }
  jack_rec -f "$wav" -d "$seconds" -b 32 "$@" > /dev/null
}

if [[ $sections == *1* || $sections == *2* ]]; then
echo "== 1. From bar 3 through a tempo change (120 BPM, 90 BPM from bar 5): export of bars 3-11"
session song
$py "$here/marovia_song.py" "$work/song/song.ardour"
render song ref 120 120 5 1 17
render song from3 120 90 5 3 11
echo "-- a render from bar 1 at 120 BPM (the song's own bars):"
$py -W ignore "$here/measure.py" "$work/out/ref.wav" "$work/ref.log" --from-bar 1 --quiet
echo "-- from bar 3, 90 BPM from bar 5:"
$py -W ignore "$here/measure.py" "$work/out/from3.wav" "$work/from3.log" --from-bar 3
echo "-- beside it, Ardour's own notes: a MIDI region with a kick on every beat of bars 3-10, same export:"
session notes
$py "$here/host_notes.py" "$work/notes/notes.ardour" --from-bar 3 --to-bar 11
render notes notes 120 90 5 3 11
$py -W ignore "$here/measure.py" "$work/out/notes.wav" "$work/notes.log" --from-bar 3 --quiet | tail -n 1

fi
if [[ $sections == *2* ]]; then
echo "== 2. Loop bars 5-7 at 90 BPM, live, with Ardour's click"
$py "$here/loop_range.py" "$work/song/song.ardour" 0 96000 48000
rm -f "$READY"
SESSION_DIR="$work/song" TEMPO1=120 TEMPO2=90 CHANGE_BAR=5 LOOP_FROM=5 LOOP_TO=7 LOCATE=5 ROLL=20 \
  lua "$here/loop.lua" > "$work/loop.log" 2>&1 &
live "$work/loop.log" "$work/out/loop.wav" 19 ":Master/audio_out 1" ":Master/audio_out 2" ":Click/audio_out 1"
wait
grep -E "XRUNS" "$work/loop.log" || true
$py -W ignore "$here/loopcheck.py" "$work/out/loop.wav" --beat 32000

fi
if [[ $sections == *3* ]]; then
echo "== 3. Host automation: Ctrl 1 (kick fader) 0.6246 -> 0.1246 at bar 5; Ctrl 10 (master) 0.6667 -> 0.3333 at bar 3, 1.0 at bar 5"
session level
$py "$here/marovia_song.py" "$work/level/level.ardour" --step 0
render level auto1 120 120 5 1 9 "0:1=0.6246,4.98=0.6246,5=0.1246,9=0.1246"
$py -W ignore "$here/barlevels.py" "$work/out/auto1.wav" "$work/auto1.log" --bars 1-8
render level auto10 120 120 5 1 9 "9:1=0.6667,2.98=0.6667,3=0.3333,4.98=0.3333,5=1.0,9=1.0"
$py -W ignore "$here/barlevels.py" "$work/out/auto10.wav" "$work/auto10.log" --bars 1-8

fi
if [[ $sections == *4* ]]; then
echo "== 4. Ten instances added at once while one plays, then all eleven play"
session ten
$py "$here/marovia_song.py" "$work/ten/ten.ardour"
$py "$here/loop_range.py" "$work/ten/ten.ardour" 0 384000 48000
SESSION_DIR="$work/ten" PHASE=add lua "$here/ten.lua" > "$work/ten-add.log" 2>&1 || { tail "$work/ten-add.log"; exit 1; }
grep -E "ROLLING|ADDED|AFTER 10" "$work/ten-add.log"
$py "$here/marovia_song.py" "$work/ten/ten.ardour"
rm -f "$READY"
SESSION_DIR="$work/ten" PHASE=play ROLL=14 lua "$here/ten.lua" > "$work/ten-play.log" 2>&1 &
ports=(":Drums/audio_out 1"); names=(Drums)
for n in $(seq 10); do ports+=(":Ten $n/audio_out 1"); names+=("Ten$n"); done
live "$work/ten-play.log" "$work/out/ten.wav" 12 "${ports[@]}"
wait
grep -E "XRUNS" "$work/ten-play.log" || true
$py -W ignore "$here/tracks.py" "$work/out/ten.wav" "${names[@]}"
fi
