#!/usr/bin/env python3
"""Which of our own libraries each deliverable links, read from CMake's graph.

    cmake -S . -B build/ci ... --graphviz=build/graph/marovia.dot
    tools/measure/links.py build/graph/marovia.dot [target ...]

Follows every link edge (public, private and interface) from each target and
prints the targets of this tree it reaches, with the folder each comes from,
then the outside libraries (SQLite, cairo, wxWidgets ...) on one line.
Without targets it prints the deliverables and the tools' programs, and the
libraries of this tree that the plug-in does not link.
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

DELIVERABLES = ["Marovia", "MaroviaAax", "Marovia64"]


def read_graph(path):
    labels, shapes, edges = {}, {}, defaultdict(set)
    node = re.compile(r'^\s*"(node\d+)" \[ label = "([^"]*)", shape = (\w+)')
    edge = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"')
    with open(path) as f:
        for line in f:
            m = node.match(line)
            if m:
                labels[m.group(1)] = m.group(2)
                shapes[m.group(2)] = m.group(3)
                continue
            m = edge.match(line)
            if m:
                edges[m.group(1)].add(m.group(2))
    byname = defaultdict(set)
    for a, bs in edges.items():
        for b in bs:
            byname[labels[a]].add(labels[b])
    return byname, shapes


def own_folders(root):
    """Target name -> source folder, from the CMakeLists of this tree."""
    out = {}
    pat = re.compile(r'(?:marovia_library|marovia_aax_bundle|add_library|add_executable)'
                     r'\(\s*([A-Za-z0-9_-]+)')
    files = subprocess.run(["git", "-C", root, "ls-files", "*CMakeLists.txt"],
                           capture_output=True, text=True, check=True).stdout.split()
    for rel in files:
        with open(os.path.join(root, rel)) as f:
            for m in pat.finditer(f.read()):
                if m.group(1) not in ("${target}",):
                    out.setdefault(m.group(1), os.path.dirname(rel) or ".")
    return out


def external_name(label):
    """A short name for an outside library: juce::juce_core for JUCE's modules,
    libcairo for a library named by its path, the imported target's own name
    otherwise."""
    m = re.search(r"\((juce::\w+)\)", label)
    if m:
        return m.group(1)
    if label.startswith("-l"):
        return "lib" + label[2:]
    if label.startswith("/"):
        return re.sub(r"\.so.*$", "", os.path.basename(label))
    return label


def closure(graph, shapes, start):
    """Every target that start links, directly or through others. An edge to a
    program or a module is a build-order dependency (a generator run at build
    time, a plug-in a tool loads), not a link: it is not followed."""
    seen, todo = set(), [start]
    while todo:
        t = todo.pop()
        for d in graph.get(t, ()):
            if shapes.get(d) in ("egg", "tripleoctagon"):
                continue
            if d not in seen:
                seen.add(d)
                todo.append(d)
    return seen


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    graph, shapes = read_graph(sys.argv[1])
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folders = own_folders(root)
    targets = sys.argv[2:] or DELIVERABLES + sorted(
        t for t, s in shapes.items() if s == "egg" and folders.get(t, "").startswith("tools/"))
    own_libs = sorted(t for t, s in shapes.items()
                      if t in folders and s == "octagon" and not t.endswith("_tsan"))
    linked_anywhere = set()
    for t in targets:
        reach = closure(graph, shapes, t)
        ours = sorted(r for r in reach if r in folders and not r.endswith("_tsan"))
        ext = sorted({external_name(r) for r in reach
                      if r not in folders and "_pch" not in r
                      and (r.startswith("-l") or not r.startswith("-"))})
        linked_anywhere.update(ours)
        print(f"{t} ({folders.get(t, '?')}): {len(ours)} of our libraries")
        print("  " + ", ".join(f"{r} ({folders[r]})" for r in ours))
        print("  external: " + ", ".join(ext))
    if not sys.argv[2:]:
        plugin = closure(graph, shapes, "Marovia")
        print("libraries of this tree that Marovia.so does not link:")
        for lib in own_libs:
            if lib not in plugin:
                users = sorted(t for t in targets if lib in closure(graph, shapes, t))
                print(f"  {lib} ({folders[lib]}): linked by {', '.join(users) or 'tests only'}")


if __name__ == "__main__":
    main()
