#!/usr/bin/env python3
"""Checks that what the fuzz targets link compiles with clang.

`./dev fuzz` builds the libFuzzer targets with clang, which the test build
(g++) never runs: a construct g++ accepts and clang refuses (a parenthesised
aggregate initialisation, say) would stay unseen until someone fuzzes. This
check takes every compile command a set of targets needs in a g++ build
(`ninja -t commands`, so exactly the translation units they link, unity
batches as the build makes them), turns each into a clang syntax-only run
(the compiler exchanged, the output, dependency and precompiled-header flags
left out) and runs them in parallel.

  clangsyntax.py BUILD_DIR [--jobs N] [--clang CLANG++] [TARGET...]

Without targets it checks the fuzz targets of tests/fuzz. Exits 1 and names
each file clang refuses, with its first errors; 0 when all compile; 2 when
clang is not installed.
"""

import argparse
import concurrent.futures
import os
import shlex
import shutil
import subprocess
import sys
import time

FUZZ_TARGETS = ("fuzz_configtext", "fuzz_midifile", "fuzz_sampledata", "fuzz_chainpreset", "fuzz_statechunk",
                "fuzz_librarydb", "fuzz_presetexchange", "fuzz_songtext", "fuzz_projectfile", "fuzz_skinpicture",
                "fuzz_cataloguereply")
# Flags of g++ alone, or of its outputs, that a clang syntax pass must not see.
DROPPED = ("-Winvalid-pch", "-Wno-subobject-linkage", "-MD", "-c")
DROPPED_WITH_VALUE = ("-o", "-MT", "-MF", "-include")


def compile_commands(build, targets):
    """The build's compile commands for targets, one argument list each."""
    listing = subprocess.run(["ninja", "-C", build, "-t", "commands", *targets], capture_output=True, text=True)
    if listing.returncode != 0:
        sys.exit(listing.stderr.strip() or "ninja -t commands failed")
    commands = []
    for line in listing.stdout.splitlines():
        args = shlex.split(line)
        if args and os.path.basename(args[0]) == "ccache":
            args = args[1:]
        if len(args) < 2 or "-c" not in args or not os.path.basename(args[0]).endswith(("c++", "g++", "gcc", "cc")):
            continue
        source = args[-1]
        if source.endswith(".hxx.cxx") or source.endswith(".hxx.c"):
            continue   # a precompiled header being made
        commands.append(args)
    return commands


def as_clang(args, clang):
    out = [clang if args[0].endswith(("c++", "g++")) else clang.replace("clang++", "clang")]
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in DROPPED_WITH_VALUE:
            skip = True
            continue
        if a in DROPPED or a.startswith("-fsanitize") or a.startswith("-fpch"):
            continue
        out.append(a)
    return out + ["-fsyntax-only", "-Wno-unknown-warning-option"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("targets", nargs="*")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--clang", default="clang++")
    options = parser.parse_intermixed_args()
    if shutil.which(options.clang) is None:
        print(f"{options.clang} is not installed (./dev fuzz installs it)", file=sys.stderr)
        return 2
    targets = options.targets or list(FUZZ_TARGETS)
    build = os.path.abspath(options.build)
    commands = compile_commands(build, targets)
    started = time.monotonic()

    def run(args):
        clang = as_clang(args, options.clang)
        done = subprocess.run(clang, cwd=build, capture_output=True, text=True)
        return args[-1], done.returncode, done.stderr, clang

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        for source, code, errors, clang in pool.map(run, commands):
            if code == 0:
                continue
            failed += 1
            first = [line for line in errors.splitlines() if "error" in line][:5]
            print(f"clang refuses {os.path.relpath(source, build)}:", file=sys.stderr)
            for line in first:
                print(f"    {line}", file=sys.stderr)
            print(f"    to see all of it: cd {shlex.quote(build)} && {shlex.join(clang)}", file=sys.stderr)
    print(f"{len(commands)} translation units of {len(targets)} targets with {options.clang}: "
          f"{failed} refused, {time.monotonic() - started:.0f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
