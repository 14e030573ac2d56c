#!/usr/bin/env python3
"""The largest classes of the product's code, by data members and methods.

    tools/measure/classes.py BUILD_DIR [--jobs N] [--top N] [--over N] [--only NAME...] [--bodies]

Reads the build's compile_commands.json (configure with
CMAKE_EXPORT_COMPILE_COMMANDS, as every configuration of this tree does) and
parses every translation unit of the product and its tools (not tests/ or
bench/) with libclang, function bodies skipped (but with --bodies): a unity build's batches are
parsed as they are compiled, so each header is read a few times, not once per
file. Debian's python3-clang-14 provides the bindings
(`apt-get install python3-clang-14`).

For every class, struct or union defined in this tree (outside tests/ and
bench/) it counts:
  data members  the non-static fields plus the static data members;
  methods       member functions, constructors, destructors, conversion
                operators and member templates declared in the class;
  files         the files other than its definition's own that hold
                definitions of its members (out of line);
  friends       its friend declarations.
It also counts the non-static data members by how their names are spelt
(name, name_, mName, m_name, Name), for the member-naming rule of docs/style.md.
A class's members are data members plus methods. It prints the largest
classes, the number of classes with more than --over members (100), and the
rows of the classes --only names.

With --bodies it counts instead what a class defines: its methods whose body
holds more than one line of code (a one-line forward, in the class or out of
it, does not count; a line of code is one that holds more than braces and
comments), and the files those definitions are in, its own header included.
It prints the classes by that count, most first, and the --only rows.
"""

import argparse
import concurrent.futures
import json
import os
import shlex
import sys

try:
    import clang.cindex as ci
except ImportError:
    sys.exit("needs libclang's Python bindings: apt-get install python3-clang-14")

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEFT_OUT = ("tests/", "bench/", "build/")
LIBCLANG = "/usr/lib/llvm-14/lib/libclang.so.1"

K = ci.CursorKind
CLASS_KINDS = {K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL, K.CLASS_TEMPLATE,
               K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
METHOD_KINDS = {K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION,
                K.FUNCTION_TEMPLATE}
SCOPE_KINDS = {K.NAMESPACE, K.LINKAGE_SPEC, K.UNEXPOSED_DECL} | CLASS_KINDS


def ours(path):
    if not path:
        return None
    path = os.path.realpath(path)
    if not path.startswith(ROOT + os.sep):
        return None
    rel = os.path.relpath(path, ROOT)
    return None if rel.startswith(LEFT_OUT) else rel


def arguments(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out, skip = [], False
    for i, a in enumerate(args[1:], start=1):
        if skip:
            skip = False
            continue
        if a in ("-o", "-c"):
            skip = True
            continue
        # GCC's precompiled headers are no use to libclang, and every file
        # includes what it uses without them.
        if a == "-include" and i + 1 < len(args) and "cmake_pch" in args[i + 1]:
            skip = True
            continue
        if a == entry["file"] or a.startswith(("-Wno-subobject-linkage", "-fsanitize",
                                               "-fno-sanitize", "-Winvalid-pch")):
            continue
        out.append(a)
    return out + ["-w", "-Wno-everything", "-resource-dir", "/usr/lib/llvm-14/lib/clang/14.0.6"]


def name_form(name):
    """How a data member's name is spelt: the forms the naming rule tells apart."""
    if name.startswith("m_"):
        return "m_name"
    if len(name) > 1 and name[0] == "m" and name[1].isupper():
        return "mName"
    if name.endswith("_"):
        return "name_"
    if name[:1].isupper():
        return "Name"
    return "name"


def qualified(c):
    parts = []
    while c is not None and c.kind != K.TRANSLATION_UNIT:
        if c.spelling:
            parts.append(c.spelling)
        elif c.kind == K.NAMESPACE:
            parts.append("(anonymous)")
        c = c.semantic_parent
    return "::".join(reversed(parts))


def parse(entry):
    if not ci.Config.loaded:
        if os.path.exists(LIBCLANG):
            ci.Config.set_library_file(LIBCLANG)
    index = ci.Index.create()
    # Counting bodies needs them parsed: a skipped body leaves a declaration.
    opts = ci.TranslationUnit.PARSE_INCOMPLETE
    if not entry.get("bodies"):
        opts |= ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES
    os.chdir(entry["directory"])
    try:
        tu = index.parse(entry["file"], args=arguments(entry), options=opts)
    except ci.TranslationUnitLoadError as e:
        return entry["file"], {}, {}, {}, [str(e)]
    errors = [str(d) for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error][:3]
    classes, outside, bodies = {}, {}, {}

    def visit(cursor):
        for c in cursor.get_children():
            loc = c.location.file
            rel = ours(loc.name) if loc else None
            if c.kind in SCOPE_KINDS and (rel or c.kind in (K.NAMESPACE, K.LINKAGE_SPEC)):
                if c.kind in CLASS_KINDS and rel and c.is_definition():
                    record(c, rel)
                if c.kind in (K.NAMESPACE, K.LINKAGE_SPEC, K.UNEXPOSED_DECL) or rel:
                    visit(c)
            elif c.kind in METHOD_KINDS and rel:
                parent = c.semantic_parent
                if parent is not None and parent.kind in CLASS_KINDS and c.lexical_parent != parent:
                    outside.setdefault(parent.get_usr(), set()).add(rel)
                if parent is not None and parent.kind in CLASS_KINDS and c.is_definition():
                    lines = body_lines(loc.name, c.extent)
                    key = (rel, c.extent.start.line)
                    bodies.setdefault(parent.get_usr(), {})[key] = lines

    def record(c, rel):
        usr = c.get_usr()
        if not usr or usr in classes:
            return
        row = {"name": qualified(c), "file": rel, "line": c.location.line,
               "fields": 0, "statics": 0, "methods": 0, "friends": 0, "forms": {}}
        for m in c.get_children():
            if m.kind == K.FIELD_DECL:
                row["fields"] += 1
                form = name_form(m.spelling)
                row["forms"][form] = row["forms"].get(form, 0) + 1
            elif m.kind == K.VAR_DECL:
                row["statics"] += 1
            elif m.kind in METHOD_KINDS:
                row["methods"] += 1
            elif m.kind == K.FRIEND_DECL:
                row["friends"] += 1
        classes[usr] = row

    visit(tu.cursor)
    return entry["file"], classes, {k: sorted(v) for k, v in outside.items()}, bodies, errors


SOURCE_LINES = {}


def body_lines(path, extent):
    """The lines of code in a definition's body: the lines after its first
    opening brace up to its last closing one that hold more than braces,
    blanks and comments."""
    if path not in SOURCE_LINES:
        with open(path, errors="replace") as f:
            SOURCE_LINES[path] = f.read().split("\n")
    text = "\n".join(SOURCE_LINES[path][extent.start.line - 1:extent.end.line])
    # the part of the first line before the extent starts is not ours
    text = text[extent.start.column - 1:]
    open_at = text.find("{")
    close_at = text.rfind("}")
    if open_at < 0 or close_at <= open_at:
        return 0
    count = 0
    for line in text[open_at + 1:close_at].split("\n"):
        code = line.split("//")[0].strip().strip("{}").strip()
        if code:
            count += 1
    return count


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("build")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--top", type=int, default=15)
    ap.add_argument("--over", type=int, default=100)
    ap.add_argument("--only", nargs="*", default=["Mrv2MainEditor", "SQLMidiDataProvider", "Zod2Idiz"])
    ap.add_argument("--bodies", action="store_true",
                    help="count the methods with more than a one-line body and the files they are in")
    a = ap.parse_args()
    with open(os.path.join(a.build, "compile_commands.json")) as f:
        entries = json.load(f)
    build = os.path.realpath(a.build)
    todo = []
    for e in entries:
        src = os.path.realpath(os.path.join(e["directory"], e["file"]))
        if src.endswith(".c"):
            continue
        if src.startswith(build + os.sep):
            # A unity batch: its target's folder says whether it is product code.
            if "/Unity/" not in src or not any(ours(line.split('"')[1])
                                               for line in open(src) if line.startswith("#include")):
                continue
        elif not ours(src):
            continue
        todo.append(dict(e, bodies=a.bodies))
    classes, outside, bodies, failed = {}, {}, {}, []
    with concurrent.futures.ProcessPoolExecutor(a.jobs) as pool:
        for path, cls, out, body, errors in pool.map(parse, todo):
            for usr, row in cls.items():
                classes.setdefault(usr, row)
            for usr, files in out.items():
                outside.setdefault(usr, set()).update(files)
            for usr, defs in body.items():
                bodies.setdefault(usr, {}).update(defs)
            if errors:
                failed.append((path, errors))
    if a.bodies:
        show_bodies(classes, bodies, a)
        return
    rows = []
    for usr, r in classes.items():
        r["data"] = r["fields"] + r["statics"]
        r["members"] = r["data"] + r["methods"]
        r["files"] = len(outside.get(usr, set()) - {r["file"]})
        rows.append(r)
    rows.sort(key=lambda r: (-r["members"], r["name"]))

    def show(r):
        print(f"  {r['name']:<46} {r['data']:>5} data ({r['statics']} static) {r['methods']:>5} methods "
              f"{r['files']:>4} other files {r['friends']:>3} friends  {r['file']}:{r['line']}")

    print(f"{len(todo)} translation units, {len(rows)} classes of this tree's product code")
    print(f"largest {a.top} by members (data members + methods):")
    for r in rows[:a.top]:
        show(r)
    over = [r for r in rows if r["members"] > a.over]
    print(f"classes with more than {a.over} members: {len(over)}")
    forms, classes_by_form = {}, {}
    for r in rows:
        for form, n in r["forms"].items():
            forms[form] = forms.get(form, 0) + n
            classes_by_form[form] = classes_by_form.get(form, 0) + 1
    print("non-static data members by spelling: " + ", ".join(
        f"{form} {n} (in {classes_by_form[form]} classes)" for form, n in sorted(forms.items(), key=lambda x: -x[1])))
    most_data = max(rows, key=lambda r: r["data"])
    print(f"most data members: {most_data['name']} ({most_data['data']})")
    for name in a.only:
        for r in rows:
            if r["name"].split("::")[-1] == name:
                print(f"{name}:")
                show(r)
    for path, errors in failed:
        print(f"note: {path} parsed with errors: {errors[0]}", file=sys.stderr)


def show_bodies(classes, bodies, a):
    rows = []
    for usr, r in classes.items():
        defs = bodies.get(usr, {})
        long = {key for key, lines in defs.items() if lines > 1}
        r["long"] = len(long)
        r["long_files"] = len({rel for rel, _ in long})
        r["short"] = len(defs) - len(long)
        rows.append(r)
    rows.sort(key=lambda r: (-r["long"], r["name"]))

    def show(r):
        print(f"  {r['name']:<46} {r['long']:>5} methods with more than a one-line body in {r['long_files']:>3} files"
              f" ({r['short']} of one line or none)  {r['file']}:{r['line']}")

    print(f"{len(rows)} classes of this tree's product code; largest {a.top} by methods with more than a one-line body:")
    for r in rows[:a.top]:
        show(r)
    print(f"classes with more than 80 such methods or in more than 4 files: "
          f"{sum(1 for r in rows if r['long'] > 80 or r['long_files'] > 4)}")
    for name in a.only:
        for r in rows:
            if r["name"].split("::")[-1] == name:
                print(f"{name}:")
                show(r)


if __name__ == "__main__":
    main()
