#!/usr/bin/env bash
# Rebuilds the committed seed corpora (tests/fuzz/corpus/<target>/) from real
# files: hydrogen-data's drum samples, mma's MIDI grooves, the default kit
# (made from hydrogen-data), the built-in configuration texts, the states
# and presets the instrument and its effect chains write themselves, small
# library databases (the database tests' generator), the effects framework's
# exchange documents, song texts, projects and kit pictures the program
# makes. The catalogue replies are written by hand and kept. Regression
# inputs that ./dev fuzz added ("regression-*") and the chain presets of the
# older format versions, as earlier builds wrote them ("format-version-*"),
# are kept as they are.
#
#   tests/fuzz/make_corpus.sh [ci build folder, build/ci] [fuzz build folder, build/fuzz]
#
# Needs the Debug build's tools (marovia-defaultkit, marovia-testkit) and the
# fuzz targets (./dev fuzz 0 builds them).
set -euo pipefail
cd "$(dirname "$0")/../.."
ci=${1:-build/ci}
fuzz=${2:-build/fuzz}
corpus=tests/fuzz/corpus
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

made=(configtext midifile sampledata chainpreset statechunk librarydb presetexchange songtext projectfile skinpicture)
for target in "${made[@]}"; do
  mkdir -p "$corpus/fuzz_$target"
  find "$corpus/fuzz_$target" -type f ! -name 'regression-*' ! -name 'format-version-*' -delete
done

# The states, presets, library databases, exchange documents, song texts,
# projects and kit pictures the program writes.
for target in statechunk chainpreset librarydb presetexchange songtext projectfile skinpicture; do
  MAROVIA_SOURCE_DIR="$(pwd)" MAROVIA_FUZZ_SEEDS="$corpus/fuzz_$target" "$fuzz/tests/fuzz/fuzz_$target" >/dev/null 2>&1
done
cp tests/Common/plugin/data/state-v0-in.txt "$corpus/fuzz_statechunk/state-version-0"
cp tests/Common/plugin/data/state-v1.txt "$corpus/fuzz_statechunk/state-version-1"

# Configuration texts: the first byte chooses the reader (0 the syntax with
# chunk blocks, 1 a manifest, 2 setup, microphones and pads split at "%%").
"$ci/tools/defaultkit/marovia-defaultkit" "$scratch/kits" >/dev/null 2>&1
kit=$scratch/kits/MVX2_GMRockKit
seed() { local name=$1 mode=$2; shift 2; { printf '%s' "$mode"; cat "$@"; } >"$corpus/fuzz_configtext/$name"; }
split() { printf '\n%%%%\n'; }
seed syntax-edrum-mappings 0 resources/ConfigFile/EDRUMTRAFOS
seed syntax-kit-pieces 0 resources/ConfigFile/GM-Extended_kitpieces
seed syntax-click 0 resources/ConfigFile/CLICK1
seed syntax-state 0 tests/Common/plugin/data/state-v1.txt
seed syntax-state-with-chunks 0 "$corpus/fuzz_statechunk/changed-state"
seed manifest 1 "$kit/library.manifest"
seed setup-default-kit 2 "$kit/uberconfig" <(split) "$kit/micconf" <(split) "$kit/pads"
seed setup-fixture 2 tests/Common/kit/data/fixture/uberconfig <(split) "$kit/micconf" <(split) \
  tests/Common/kit/data/fixture/pads

# MIDI grooves of mma, and files with lyrics and markers from its examples.
for f in /usr/share/mma/lib/pflib/8beat1.mid /usr/share/mma/lib/pflib/16beat2.mid /usr/share/mma/lib/pflib/metal1.mid \
         /usr/share/mma/lib/pflib/slowrock.mid /usr/share/mma/lib/stdlib/gypsyjazz.mid \
         /usr/share/doc/mma/examples/lyrics/twinkle.mid /usr/share/doc/mma/examples/delay/round.mid; do
  cp "$f" "$corpus/fuzz_midifile/mma-$(basename "$f")"
done

# Samples: hydrogen-data's, cut to a few hundred frames in every encoding the
# readers take; the packed waves, container, archive and statistics file of a
# small test kit.
rock=/usr/share/hydrogen/data/drumkits/GMRockKit
tr808=/usr/share/hydrogen/data/drumkits/TR808EmulationKit
out=$corpus/fuzz_sampledata
sox -D "$rock/Kick-Hard.wav" "$out/kick-16bit-mono.wav" trim 0 300s
sox -D "$rock/Snare-Hard.wav" -b 24 -c 2 "$out/snare-24bit-stereo.wav" trim 0 200s
sox -D "$tr808/808_Clap.flac" -e floating-point -b 32 "$out/clap-float.wav" trim 0 200s
sox -D "$tr808/808_Cowbell.flac" -e unsigned -b 8 -r 22050 "$out/cowbell-8bit.wav" trim 0 300s
"$ci/tools/testkit/marovia-testkit" "$scratch/testkit" --pads Kick,Snare --mics Kick,OH --layers 1 --takes 1 \
  --frames 64 --packed --archive --container >/dev/null 2>&1
cp "$scratch/testkit/Sounds/Kick/KickA1.bwpw" "$out/packed-wave.bwpw"
cp "$scratch/testkit/Sounds/soundstats" "$out/soundstats"
cp "$scratch/testkit/Sounds/kit.bwbw" "$out/archive.bwbw"
cp "$scratch/testkit.bwfs" "$out/container.bwfs"

for target in "${made[@]}" cataloguereply; do
  echo "fuzz_$target: $(ls "$corpus/fuzz_$target" | wc -l) seeds, $(du -sh "$corpus/fuzz_$target" | cut -f1)"
done
