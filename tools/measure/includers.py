#!/usr/bin/env python3
"""Which translation units a change of one header rebuilds.

    tools/measure/includers.py BUILD_DIR HEADER [HEADER...]
    tools/measure/includers.py --over N [TREE]

Reads the build's compile_commands.json, follows the quoted includes of every
source file of this tree (each resolved as the compiler does: the including
file's folder first, then the target's -I folders in order) and prints, for
each header named (a file name such as Zod2Idiz.h, or a path), how many
source files include it directly and how many reach it through other headers,
split into product and test code, and how many of the build's compiled units
(unity batches when the build has them) include it. Headers outside the tree
and angle-bracket includes are not followed: no outside header includes ours.

With --over N it needs no build: it reads every product file (source or
header, not tests/ or bench/) of TREE (this tree by default) and lists each
header that more than N of them include directly, most first, each marked
with the kind of library it belongs to (KINDS below), and a count per kind.
Includes resolve as the build's do: the including file's folder, then
Common/, then the tree's root.
"""
import json
import os
import re
import shlex
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def include_dirs(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    dirs, take = [], False
    for a in args:
        if take:
            dirs.append(os.path.join(entry["directory"], a))
            take = False
        elif a == "-I":
            take = True
        elif a.startswith("-I"):
            dirs.append(os.path.join(entry["directory"], a[2:]))
    return dirs


class Graph:
    def __init__(self):
        self.texts = {}
        self.resolved = {}

    def includes(self, path, dirs):
        if path not in self.texts:
            try:
                with open(path, errors="replace") as f:
                    self.texts[path] = QUOTED.findall(f.read())
            except OSError:
                self.texts[path] = []
        out = []
        for name in self.texts[path]:
            key = (os.path.dirname(path), name, dirs)
            if key not in self.resolved:
                found = None
                for d in (os.path.dirname(path),) + dirs:
                    candidate = os.path.realpath(os.path.join(d, name))
                    if os.path.isfile(candidate):
                        found = candidate
                        break
                self.resolved[key] = found
            if self.resolved[key] and self.resolved[key].startswith(ROOT + os.sep):
                out.append(self.resolved[key])
        return out

    def closure(self, path, dirs):
        seen, todo = set(), [path]
        while todo:
            for h in self.includes(todo.pop(), dirs):
                if h not in seen:
                    seen.add(h)
                    todo.append(h)
        return seen


def matches(path, header):
    return path.endswith(os.sep + header) if not os.path.isabs(header) else path == os.path.realpath(header)


PRODUCT_ROOTS = ("Common", "platform", "effects", "VST", "host", "Marovia2Host", "resources", "tools")

# The libraries everything else is built on. The foundation holds the
# product's own vocabulary; platform/ stands in for the plug-in SDKs and the
# widget kit that the platform lacks, headers a product built on those SDKs
# would not count as its own; effects/dsp holds the signal building blocks
# (filters, blocks, clippers) that each engine takes a few of. A header of any
# other folder is the product's own.
KINDS = (("Common/foundation/", "foundation"), ("platform/", "platform layer"),
         ("effects/dsp/", "DSP building block"))


def kind_of(header):
    return next((kind for folder, kind in KINDS if header.startswith(folder)), "")


def over(limit, tree):
    tree = os.path.realpath(tree)
    graph = Graph()
    dirs = (os.path.join(tree, "Common"), tree)
    direct = {}
    for top in PRODUCT_ROOTS:
        for folder, subdirs, files in os.walk(os.path.join(tree, top)):
            subdirs[:] = [d for d in subdirs if d != "build" and not d.startswith(".")]
            for name in files:
                if not name.endswith((".cpp", ".cc", ".h", ".hpp")):
                    continue
                path = os.path.join(folder, name)
                for header in set(h for h in graph_includes(graph, path, dirs, tree)):
                    direct.setdefault(header, set()).add(path)
    rows = sorted(((len(v), os.path.relpath(h, tree)) for h, v in direct.items() if len(v) > limit),
                  key=lambda r: (-r[0], r[1]))
    print("| header | product files including it | library kind |")
    print("|---|---|---|")
    for count, header in rows:
        print("| %s | %d | %s |" % (header, count, kind_of(header)))
    kinds = [kind_of(header) for _, header in rows]
    print()
    print("%d headers over %d: %s" % (len(rows), limit, ", ".join(
        "%d %s" % (kinds.count(kind), kind or "product") for kind in [k for _, k in KINDS] + [""])))


def graph_includes(graph, path, dirs, tree):
    # Graph.includes keeps headers of this tree; TREE may be another checkout.
    if tree == ROOT:
        return graph.includes(path, dirs)
    with open(path, errors="replace") as f:
        names = QUOTED.findall(f.read())
    out = []
    for name in names:
        for d in (os.path.dirname(path),) + dirs:
            candidate = os.path.realpath(os.path.join(d, name))
            if os.path.isfile(candidate):
                out.append(candidate)
                break
    return [h for h in out if h.startswith(tree + os.sep)]


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--over":
        over(int(sys.argv[2]), sys.argv[3] if len(sys.argv) > 3 else ROOT)
        return
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build, headers = sys.argv[1], sys.argv[2:]
    entries = json.load(open(os.path.join(build, "compile_commands.json")))
    graph = Graph()
    units = {h: 0 for h in headers}
    direct = {h: {"product": set(), "tests": set()} for h in headers}
    reach = {h: {"product": set(), "tests": set()} for h in headers}
    for entry in entries:
        dirs = tuple(include_dirs(entry))
        unit = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        sources = [s for s in graph.includes(unit, dirs) if s.endswith((".cpp", ".cc", ".cxx"))] or [unit]
        hit_unit = {h: False for h in headers}
        for source in sources:
            if not source.startswith(ROOT + os.sep) or "/build/" in source[len(ROOT):]:
                continue
            side = "tests" if os.path.relpath(source, ROOT).startswith(("tests/", "bench/")) else "product"
            first = graph.includes(source, dirs)
            everything = graph.closure(source, dirs)
            for h in headers:
                if any(matches(p, h) for p in first):
                    direct[h][side].add(source)
                if any(matches(p, h) for p in everything):
                    reach[h][side].add(source)
                    hit_unit[h] = True
        for h in headers:
            units[h] += hit_unit[h]
    print("| header | direct (product + tests) | transitive (product + tests) | compiled units |")
    print("|---|---|---|---|")
    for h in headers:
        d, r = direct[h], reach[h]
        print("| %s | %d (%d + %d) | %d (%d + %d) | %d of %d |" % (
            h, len(d["product"]) + len(d["tests"]), len(d["product"]), len(d["tests"]),
            len(r["product"]) + len(r["tests"]), len(r["product"]), len(r["tests"]), units[h], len(entries)))


if __name__ == "__main__":
    main()
