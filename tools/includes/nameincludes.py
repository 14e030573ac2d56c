#!/usr/bin/env python3
"""Makes every quoted include of a project file name the library it comes from.

An include line says where its header lives: a header of `Common/<folder>` is
included by its path below `Common/` (`#include "gui/editor/Mrv2MainEditor.h"`,
`#include "foundation/SpscRing.h"`), every other project header by its path
from the top of the tree (`#include "effects/dsp/Biquad.h"`,
`#include "platform/vst2/AEffect.h"`, `#include "tests/support/TestJack.h"`).
The build puts `Common/` and the top of the tree on every target's include
path, and nothing else of ours, so a bare file name no longer finds a header
of another folder.

Each include line is resolved as the compiler resolves it today (the
including file's folder, then the include folders of every target that
compiles it, read from a build's compile_commands.json and followed through
the headers), and rewritten to that file's name. Includes of files outside
the tree (the system's, JUCE's) and of generated headers in a build folder
are left as they are. An include that resolves to different files in
different targets is reported and left alone.

  nameincludes.py BUILD_DIR [--write]

Without --write it only reports the lines that do not name their library,
and exits 1 when there are any: CI runs it that way.
"""

import argparse
import collections
import importlib.util
import json
import os
import re
import shlex
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "selfcontained", os.path.join(HERE, "..", "selfcontained", "selfcontained.py"))
selfcontained = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(selfcontained)

QUOTED_INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(")', re.M)
FILE_SUFFIXES = selfcontained.HEADER_SUFFIXES + selfcontained.SOURCE_SUFFIXES + (".inc", ".ipp")
# Files that are data rather than code, though they end like code.
SKIPPED = re.compile(r"/fuzz/corpus/|/testdata/|/fixtures?/")


def canonical_name(path, root):
    """How an include line names the project file at `path`."""
    relative = os.path.relpath(path, root)
    if relative.startswith("Common/"):
        return relative[len("Common/"):]
    return relative


def read_units(build_dir):
    """Each compiled source with the include folders of every target that
    compiles it (a file may belong to a library and to its twin)."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    units = collections.defaultdict(dict)
    for entry in entries:
        path = entry["file"]
        if "cmake_pch" in path:
            continue
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        unit = selfcontained.Unit(arguments, entry["directory"])
        members = [path]
        if "/Unity/unity_" in path:
            with open(path, encoding="utf-8") as batch:
                members = selfcontained.UNITY_INCLUDE.findall(batch.read())
        for member in members:
            member = os.path.normpath(os.path.join(entry["directory"], member))
            units[member][tuple(unit.include_dirs)] = unit
    return units


def resolve(includer, name, dirs, quoted=True):
    for folder in ((os.path.dirname(includer),) if quoted else ()) + tuple(dirs):
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def contexts_of_files(root, units):
    """For every project file the compiled sources read, the sets of include
    folders it is read with."""
    contexts = collections.defaultdict(set)
    graph = selfcontained.IncludeGraph(root)
    for source, its_units in units.items():
        for dirs in its_units:
            stack = [source]
            while stack:
                path = stack.pop()
                if dirs in contexts[path]:
                    continue
                contexts[path].add(dirs)
                for quote, name in graph.includes(path):
                    found = resolve(path, name, dirs, quote == '"')
                    if found and found.startswith(root + "/") and dirs not in contexts[found]:
                        stack.append(found)
    return contexts


def fallback_contexts(path, contexts, root):
    """Include folders for a file no compiled source reads (a platform's
    file that this build leaves out): those of the files beside it, or of
    the nearest folder above it that has any."""
    folder = os.path.dirname(path)
    while folder.startswith(root):
        beside = set()
        for other, its in contexts.items():
            if os.path.dirname(other) == folder:
                beside |= its
        if beside:
            return beside
        folder = os.path.dirname(folder)
    return set()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", help="a configured build (compile_commands.json)")
    parser.add_argument("--write", action="store_true", help="rewrite the include lines")
    args = parser.parse_args()

    build_dir = os.path.abspath(args.build_dir)
    root = selfcontained.source_root(build_dir)
    units = read_units(build_dir)
    contexts = contexts_of_files(root, units)

    files = [p for p in selfcontained.tracked_files(root)
             if p.endswith(FILE_SUFFIXES) and not SKIPPED.search(p)]
    bare, ambiguous, rewritten_files = [], [], 0
    for path in files:
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read()
        its_contexts = contexts.get(path) or fallback_contexts(path, contexts, root)
        if not its_contexts:
            # Read by no target of this build (a benchmark when the build
            # leaves them out): the include folders every target has.
            its_contexts = {(os.path.join(root, "Common"), root)}

        def rename(match):
            name = match.group(2)
            found = {resolve(path, name, dirs) for dirs in its_contexts}
            found.discard(None)
            ours = {f for f in found if f.startswith(root + "/") and not f.startswith(build_dir + "/")}
            if not ours or len(found) != len(ours):
                return match.group(0)
            if len(ours) > 1:
                ambiguous.append((path, name, sorted(ours)))
                return match.group(0)
            wanted = canonical_name(ours.pop(), root)
            if wanted == name:
                return match.group(0)
            bare.append((path, name, wanted))
            return match.group(1) + wanted + match.group(3)

        new_text = QUOTED_INCLUDE.sub(rename, text)
        if args.write and new_text != text:
            with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(new_text)
            rewritten_files += 1

    for path, name, found in ambiguous:
        print(f"{os.path.relpath(path, root)}: \"{name}\" is a different file in different targets: "
              + ", ".join(os.path.relpath(f, root) for f in found))
    if args.write:
        print(f"{len(bare)} include lines in {rewritten_files} files now name their library")
        return 1 if ambiguous else 0
    for path, name, wanted in bare[:50]:
        print(f"{os.path.relpath(path, root)}: #include \"{name}\" should read #include \"{wanted}\"")
    if len(bare) > 50:
        print(f"... and {len(bare) - 50} more")
    print(f"{len(bare)} include lines of {len(files)} files do not name their library"
          + (" (tools/includes/nameincludes.py BUILD_DIR --write mends them)" if bare else ""))
    return 1 if bare or ambiguous else 0


if __name__ == "__main__":
    sys.exit(main())
