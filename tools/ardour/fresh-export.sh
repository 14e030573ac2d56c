#!/bin/bash
# Ardour 7's own export (freewheel) of a session with Marovia right after it
# opens: the kit is still loading while Ardour renders faster than real time.
# A MIDI region plays a different drum on every beat of bars 1 to 8; the
# session is exported at once with the sample cache removed (the kit decodes
# its samples), at once with the cache in place, and after the kit has had
# ten seconds to load (the reference). Every beat of the first two must sound
# as in the reference (beat_hits.py).
#
# usage: tools/ardour/fresh-export.sh WORKDIR
# Needs what timeline-checks.sh needs (Marovia installed into the shell's
# HOME and XDG folders, a JACK server in JACK_DEFAULT_SERVER, ardour7-lua,
# /usr/bin/python3 with numpy, scipy and mido).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=${1:?usage: fresh-export.sh WORKDIR}
mkdir -p "$work/out"
work=$(cd "$work" && pwd)
py=/usr/bin/python3
presets="${XDG_CONFIG_HOME:-$HOME/.config}/ardour7/export"
mkdir -p "$presets"
cp "$here/f32.preset" "$presets/"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/Brantwick/Marovia/Samples"

rm -rf "$work/fresh"
SESSION_DIR="$work/fresh" TRACKS=1 timeout 300 ardour7-lua "$here/new_session.lua" | grep TRACK
$py "$here/host_notes.py" "$work/fresh/fresh.ardour" --from-bar 1 --to-bar 9 --keys 36,38,42,46,48,45,43,49,51,37,39,44
export_now() {  # export_now NAME SETTLE_SECONDS
  SESSION_DIR="$work/fresh" SESSION=fresh OUT_DIR="$work/out" OUT_NAME="$1" TEMPO1=120 TEMPO2=120 CHANGE_BAR=5 \
    FROM_BAR=1 TO_BAR=10 SETTLE="$2" timeout 300 ardour7-lua "$here/render.lua" > "$work/$1.log" 2>&1 \
    || { tail "$work/$1.log"; return 1; }
}
rm -rf "$cache"
export_now cold 0
export_now warm 0
export_now settled 10
status=0
for name in cold warm; do
  $py -W ignore "$here/beat_hits.py" "$work/out/settled.wav" "$work/out/$name.wav" || status=1
done
exit $status
