#!/usr/bin/env bash
# Marovia in Ardour 7 as a new user meets it: a scratch home (HOME and the
# XDG folders under SCRATCH), marovia-install run into it, a session with a
# MIDI track carrying Marovia, and Ardour's GUI opened on that session.
#
#   tools/ardour/scratch-ardour.sh SCRATCH [BUILD]      BUILD: a Release build folder (build/release)
#
# Needs a JACK server (JACK_DEFAULT_SERVER names it, e.g. `jackd --no-realtime
# -n NAME -d dummy -r 48000 -p 256`) and an X display (DISPLAY, e.g. Xvfb). Ardour's
# first-run wizard and its engine dialog are answered ahead in Ardour's own
# settings (the "been here" marker and the JACK engine with autostart), so the
# GUI opens straight into the session. Source SCRATCH/env.sh to talk to the
# same home afterwards; Ardour's process id is in SCRATCH/ardour.pid.
#
# The other tools here:
#   tap_sender.py GROOVE.mid PORT [bars] [bpm]  taps a groove's kick and snare into a JACK MIDI port
#   click_levels.py KIT WINDOW MIDI_PORT AUDIO_PORT...  clicks every kit piece, compares it with a host note
#   set_range.py SESSION.ardour SECONDS         gives a session (Ardour closed) its session range
#   groove_onsets.py RENDER.wav BPM [beats] [groove.mid [bar [bars]]]  onsets of an export against the bars
set -euo pipefail
scratch=${1:?usage: scratch-ardour.sh SCRATCH [BUILD]}
build=${2:-$(cd "$(dirname "$0")/../.." && pwd)/build/release}
here=$(cd "$(dirname "$0")" && pwd)
: "${JACK_DEFAULT_SERVER:?name the JACK server in JACK_DEFAULT_SERVER}"
: "${DISPLAY:?set DISPLAY (an Xvfb display)}"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
cat > "$scratch/env.sh" <<ENV
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share
export XDG_STATE_HOME=$scratch/home/.local/state XDG_CACHE_HOME=$scratch/home/.cache XDG_RUNTIME_DIR=$scratch/run
export DISPLAY=$DISPLAY JACK_DEFAULT_SERVER=$JACK_DEFAULT_SERVER
unset MAROVIA_REGISTRY_DIR
ENV
# shellcheck disable=SC1091
. "$scratch/env.sh"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

ardour_settings=$XDG_CONFIG_HOME/ardour7
mkdir -p "$ardour_settings"
touch "$ardour_settings/.a7"   # Ardour 7's first-run wizard has been seen
if [ ! -e "$ardour_settings/config" ]; then
  cat > "$ardour_settings/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="" input-device="" output-device="" sample-rate="48000" buffer-size="256" n-periods="2" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML
fi

"$build/tools/install/marovia-install" --plugin "$build/VST/Marovia.so" | tee "$scratch/install.log"

session=$scratch/sessions/Marovia
if [ ! -e "$session/Marovia.ardour" ]; then
  ardour7-lua "$here/gui_session.lua" "$session" Marovia > "$scratch/session.log" 2>&1 \
    || { cat "$scratch/session.log" >&2; exit 1; }
fi
ardour --no-splash "$session/Marovia.ardour" > "$scratch/ardour.log" 2>&1 &
echo $! > "$scratch/ardour.pid"
echo "Ardour ($(cat "$scratch/ardour.pid")) is opening $session/Marovia.ardour; its log: $scratch/ardour.log"
