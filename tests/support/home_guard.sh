#!/bin/sh
# The ends of ctest's home guard (cmake/Marovia.cmake, marovia_guard_home):
#   home_guard.sh prepare <root> <list>   an empty home, XDG folders and session
#                                         folder for every test named in <list>
#   home_guard.sh check <root> <list>     fails on anything that appeared there
# Whatever a test leaves in its guard folders would have gone into the home
# of whoever ran it.
set -eu
mode=$1 root=$2 list=$3
# What prepare makes, below <root>/<test>/: nothing else may be there after.
made='home home/.config home/.local home/.local/share home/.local/state home/.cache run'

case $mode in
prepare)
  rm -rf "$root"
  while IFS= read -r test; do
    [ -n "$test" ] || continue
    for folder in $made; do mkdir -p "$root/$test/$folder"; done
    chmod 700 "$root/$test/run"   # a session folder is its owner's alone
  done <"$list"
  ;;
check)
  pattern=$(printf '%s\n' $made | sed 's/\./\\./g' | paste -sd '|')
  found=$(cd "$root" && find . -mindepth 2 | sed 's|^\./||' | grep -Ev "^[^/]+/($pattern)\$" | sort || true)
  if [ -n "$found" ]; then
    echo "These tests wrote into the home, settings or session folders they were given" >&2
    echo "(the user's own, had they run outside ctest's guard), below $root:" >&2
    printf '%s\n' "$found" | sed 's|^|  |' >&2
    exit 1
  fi
  echo "No test wrote into its home, settings or session folders ($(grep -c . "$list") tests guarded)."
  ;;
*)
  echo "usage: home_guard.sh prepare|check <root> <list>" >&2
  exit 2
  ;;
esac
