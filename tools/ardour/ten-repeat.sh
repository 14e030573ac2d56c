#!/bin/bash
# Ten instances added at once while one plays, RUNS times over, with
# Marovia or with another instrument Ardour lists (PLUGIN, e.g.
# "ACE Reasonable Synth", an LV2 plug-in that comes with Ardour), so that
# what is ours can be told from what the host and JACK do on a busy machine.
#
# usage: tools/ardour/ten-repeat.sh WORKDIR [RUNS] [PLUGIN]
# Needs what timeline-checks.sh needs. Prints one line per run (Ardour's
# exit, the tracks added, JACK's xruns, whether Ardour rolled on, the
# machine's load) and a summary line "TEN runs N aborted A".
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=${1:?usage: ten-repeat.sh WORKDIR [RUNS] [PLUGIN]}
runs=${2:-20}
plugin=${3:-Marovia}
mkdir -p "$work"
work=$(cd "$work" && pwd)
aborted=0
for run in $(seq "$runs"); do
  dir="$work/ten$run"
  rm -rf "$dir"
  SESSION_DIR="$dir" TRACKS=1 timeout 300 ardour7-lua "$here/new_session.lua" > "$work/ten$run-new.log" 2>&1
  /usr/bin/python3 "$here/marovia_song.py" "$dir/ten$run.ardour" > /dev/null
  /usr/bin/python3 "$here/loop_range.py" "$dir/ten$run.ardour" 0 384000 48000 > /dev/null
  load=$(cut -d' ' -f1 /proc/loadavg)
  SESSION_DIR="$dir" PHASE=add PLUGIN="$plugin" timeout 300 ardour7-lua "$here/ten.lua" > "$work/ten$run.log" 2>&1
  rc=$?
  added=$(grep -o "ADDED [0-9]*" "$work/ten$run.log" | cut -d' ' -f2)
  last=$(grep "AFTER 10 s" "$work/ten$run.log" | grep -o "rolling [a-z]*.*xruns [0-9]*" | tr '\n' ' ')
  if [ "$rc" -ne 0 ] || [ -z "$last" ]; then
    aborted=$((aborted + 1))
    why=$(grep -m1 -E "Failed to register|terminate|what\(\)|was not finished|zombified" "$work/ten$run.log" | cut -c1-100)
    echo "run $run: load $load exit $rc added ${added:-0} ABORTED ${why:-}"
  else
    echo "run $run: load $load exit $rc added $added $last"
  fi
  rm -rf "$dir"
done
echo "TEN runs $runs aborted $aborted plugin $plugin"
