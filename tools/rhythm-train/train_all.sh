#!/bin/sh
# Renders the training material and trains the five shipped weight sets into
# resources/ConfigFile with the options they were made with. A rerun on the
# same packages writes the same bytes.
#   tools/rhythm-train/train_all.sh TRAINER [MATERIAL_FOLDER]
# TRAINER: the built marovia-rhythm-train (an optimised build trains in
# minutes, a debug build in about an hour).
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
trainer=$1
material=${2:-$(mktemp -d)}
[ -x "$trainer" ] || { echo "usage: $0 TRAINER [MATERIAL_FOLDER]" >&2; exit 2; }
/usr/bin/python3 "$here/material/make_material.py" "$material"
out="$root/resources/ConfigFile"
"$trainer" --set 34 --epochs 150 --seed 77 --out "$out" "$material/34"
"$trainer" --set 44 --epochs 40 --seed 77 --out "$out" "$material/44"
"$trainer" --set 68 --epochs 200 --seed 77 --out "$out" "$material/68"
"$trainer" --set 78 --epochs 300 --seed 77 --out "$out" "$material/78"
"$trainer" --set Latin --layout "$here/material/LatinPercussion_kitpieces" --epochs 100 --seed 77 \
    --out "$out" "$material/Latin"
