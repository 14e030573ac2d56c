#!/usr/bin/env python3
"""Checks that every source file and every header compiles on its own.

A unity batch compiles several files as one, so a file that forgets an include
can build only because an earlier member of its batch included it, and a
header can build only because every file that reads it included something
else first. This check compiles each file alone, syntax only, with the flags
of the target it belongs to (read from a build's compile_commands.json, unity
or not; a header takes the flags of a file that read it in that build):

  - every source file of every target, on its own;
  - every header, as the only line of a file of its own.

The shared precompiled headers (the standard library's, GoogleTest's and
JUCE's most used headers) are left out, so a file that uses std::vector reads
<vector> itself.

Every file costs a whole parse (75 minutes of processor time for the tree),
too much for every CI run on two cores. So by default only the files that
the change since the last full pass can have touched are checked: the
commit of that pass is kept in `baseline` beside this script, and a file is
checked when it, or a project file it includes (directly or through other
headers, read from the include lines with the file's own include folders),
differs from that commit. A change to the project's own CMake set-up, or a
baseline this clone does not hold, checks everything.

  selfcontained.py BUILD_DIR... [--jobs N] [--all] [--record] [--only REGEX]

  --all     check every file, whatever the baseline says
  --record  after a whole pass with no failure on a tree without changes,
            write HEAD into the baseline file (commit it)

Exits 1 and names each file that does not compile alone, with its first
error and the command that shows the whole of it; 0 when all do.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import time

SOURCE_ROOTS = ("Common", "effects", "platform", "resources", "VST", "host",
                "Marovia2Host", "tools", "tests", "bench")
HEADER_SUFFIXES = (".h", ".hpp")
SOURCE_SUFFIXES = (".cpp", ".cc", ".c")
BASELINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "baseline")
# Changes to these touch the flags of every file: everything is checked.
GLOBAL_SETUP = re.compile(r"^(CMakeLists\.txt|cmake/)")

UNITY_INCLUDE = re.compile(r'^#include\s+"([^"]+)"', re.M)
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def git(root, *args):
    return subprocess.run(["git", "-C", root, *args], capture_output=True, text=True)


def source_root(build_dir):
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                return line.split("=", 1)[1].strip()
    raise SystemExit(f"{build_dir}: no CMAKE_HOME_DIRECTORY in CMakeCache.txt")


# --- what to compile, and with which flags ---------------------------------

class Unit:
    """How one file is compiled alone: compiler, flags, working folder."""

    def __init__(self, arguments, directory):
        self.compiler = arguments[0]
        self.flags = alone_flags(arguments)
        self.directory = directory
        self.include_dirs = include_dirs(self.flags, directory)
        self.key = (self.compiler, tuple(self.flags), directory)


def alone_flags(arguments):
    """The compile command's flags for a syntax-only pass of one file:
    without its output, its input, the precompiled header and the options
    that only matter for code generation."""
    flags = []
    skip = False
    for i, arg in enumerate(arguments[1:], start=1):
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg == "-include" and i + 1 < len(arguments) and "cmake_pch" in arguments[i + 1]:
            skip = True
            continue
        if arg.startswith("-fsanitize") or arg in ("-g", "-Winvalid-pch", "-MD", "-MMD") \
                or arg.startswith("-O") or arg == "-fno-omit-frame-pointer":
            continue
        if arg.endswith(SOURCE_SUFFIXES + (".cxx",)) and not arg.startswith("-"):
            continue
        flags.append(arg)
    return flags


def include_dirs(flags, directory):
    """The include folders of a unit's flags, in the compiler's search order."""
    dirs, i = [], 0
    while i < len(flags):
        flag = flags[i]
        if flag in ("-I", "-iquote", "-isystem") and i + 1 < len(flags):
            dirs.append(flags[i + 1])
            i += 2
            continue
        for option in ("-iquote", "-isystem", "-I"):
            if flag.startswith(option) and len(flag) > len(option):
                dirs.append(flag[len(option):])
                break
        i += 1
    return [os.path.normpath(os.path.join(directory, d)) for d in dirs]


def output_of(arguments):
    return arguments[arguments.index("-o") + 1] if "-o" in arguments else ""


def read_units(build_dir):
    """Every source file with the unit of its target, and the same for every
    object file of the build."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    units, by_object = {}, {}
    for entry in entries:
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        path = entry["file"]
        if "cmake_pch" in path:
            continue
        directory = entry["directory"]
        output = output_of(arguments)
        # A target's ThreadSanitizer twin compiles the same files again: one
        # pass per file is enough, with the flags of the target itself.
        twin = "_tsan.dir/" in output
        unit = Unit(arguments, directory)
        by_object[os.path.normpath(os.path.join(directory, output))] = (unit, twin)
        if "/Unity/unity_" in path:
            with open(path, encoding="utf-8") as batch:
                members = UNITY_INCLUDE.findall(batch.read())
        else:
            members = [path]
        for member in members:
            member = os.path.normpath(os.path.join(directory, member))
            if member not in units or (units[member][1] and not twin):
                units[member] = (unit, twin)
    return {path: unit for path, (unit, _) in units.items()}, by_object


def header_readers(build_dir, by_object):
    """For every header that the last build read, the unit of an object that
    read it (ninja's record of each object's included files)."""
    try:
        listing = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"], capture_output=True,
                                 text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    readers, current = {}, None
    for line in listing.splitlines():
        if not line.startswith(" "):
            obj = line.split(":", 1)[0]
            current = by_object.get(os.path.normpath(os.path.join(build_dir, obj)))
            continue
        if current is None:
            continue
        header = os.path.normpath(os.path.join(build_dir, line.strip()))
        unit, twin = current
        if header not in readers or (readers[header][1] and not twin):
            readers[header] = (unit, twin)
    return {header: unit for header, (unit, _) in readers.items()}


def tracked_files(root):
    """The checked-in and new (not ignored) files of the source folders."""
    out = git(root, "ls-files", "--cached", "--others", "--exclude-standard", "--", *SOURCE_ROOTS)
    return sorted({os.path.join(root, p) for p in out.stdout.split()})


def owner_of(header, readers, units_by_folder):
    """The unit to compile a header with: that of a file that reads it, or of
    the nearest target (a source in the header's folder, or in the closest
    folder above it, or below it)."""
    if header in readers:
        return readers[header]
    probe = os.path.dirname(header)
    while probe and probe != "/":
        if probe in units_by_folder:
            return units_by_folder[probe]
        probe = os.path.dirname(probe)
    folder = os.path.dirname(header)
    below = [f for f in units_by_folder if f.startswith(folder + "/")]
    return units_by_folder[min(below, key=len)] if below else None


# --- which files the change since the baseline can have touched ------------

class IncludeGraph:
    """The project files a file reads, from its include lines, resolved as
    the compiler would with the include folders of the unit it is compiled
    in. Conditional includes count too: the graph may name more than the
    compiler reads, never less."""

    def __init__(self, root):
        self.root = root
        self.lines = {}
        self.closures = {}

    def includes(self, path):
        if path not in self.lines:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    self.lines[path] = INCLUDE_LINE.findall(f.read())
            except OSError:
                self.lines[path] = []
        return self.lines[path]

    def resolve(self, includer, quote, name, unit):
        folders = ([os.path.dirname(includer)] if quote == '"' else []) + unit.include_dirs
        for folder in folders:
            candidate = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(candidate):
                return candidate
        return None

    def closure(self, path, unit):
        """Every project file that compiling `path` in `unit` may read."""
        key = (path, unit.key)
        if key in self.closures:
            return self.closures[key]
        self.closures[key] = {path}   # a cycle ends here
        seen = {path}
        for quote, name in self.includes(path):
            found = self.resolve(path, quote, name, unit)
            if found and found.startswith(self.root + "/"):
                seen |= self.closure(found, unit)
        self.closures[key] = seen
        return seen


def changed_since(root, baseline):
    """The files that differ from the baseline commit (committed or not), or
    None when everything is to be checked, with the reason."""
    if not baseline:
        return None, "no baseline is recorded"
    if git(root, "cat-file", "-e", baseline + "^{commit}").returncode != 0:
        return None, f"this clone does not hold the baseline commit {baseline[:12]}"
    diff = git(root, "diff", "--name-only", baseline, "--")
    if diff.returncode != 0:
        return None, "git cannot compare with the baseline"
    new = git(root, "ls-files", "--others", "--exclude-standard")
    names = set(diff.stdout.split()) | set(new.stdout.split())
    setup = sorted(n for n in names if GLOBAL_SETUP.match(n))
    if setup:
        return None, f"the project's CMake set-up changed ({', '.join(setup)})"
    return {os.path.join(root, n) for n in names}, f"changes since {baseline[:12]}"


def read_baseline():
    try:
        with open(BASELINE, encoding="utf-8") as f:
            return f.read().split()[0]
    except (OSError, IndexError):
        return ""


# --- the check itself ------------------------------------------------------

def check(job):
    kind, path, unit = job
    language = "c" if path.endswith(".c") else "c++"
    if kind == "header":
        command = [unit.compiler, *unit.flags, "-fsyntax-only", "-x", language, "-"]
        feed = f'#include "{path}"\n'
    else:
        command = [unit.compiler, *unit.flags, "-fsyntax-only", "-x", language, path]
        feed = ""
    process = subprocess.Popen(command, cwd=unit.directory, stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    process.stdin.write(feed)
    process.stdin.close()
    stderr = process.stderr.read()
    # The compiler's own processor time, which other work on the machine does
    # not inflate as it does the wall time.
    _, status, usage = os.wait4(process.pid, 0)
    ok = os.waitstatus_to_exitcode(status) == 0
    first_error = ""
    if not ok:
        first_error = next((line.strip() for line in stderr.splitlines() if "error" in line),
                           stderr.strip()[:300])
    return job, ok, first_error, usage.ru_utime + usage.ru_stime, command


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dirs", nargs="+", metavar="BUILD_DIR",
                        help="builds whose compile commands name the files (the first one's flags win)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--all", action="store_true", help="check every file, whatever the baseline says")
    parser.add_argument("--record", action="store_true",
                        help="after a whole pass with no failure on an unchanged tree, record HEAD as the baseline")
    parser.add_argument("--only", help="check only the files whose path matches this regular expression")
    parser.add_argument("--list", action="store_true", help="print the files that would be checked")
    parser.add_argument("--timings", type=int, default=0, metavar="N",
                        help="print the N files that took the most processor time")
    args = parser.parse_args()

    build_dirs = [os.path.abspath(d) for d in args.build_dirs]
    root = source_root(build_dirs[0])
    units, readers = {}, {}
    for build_dir in build_dirs:
        its_units, by_object = read_units(build_dir)
        for path, unit in its_units.items():
            units.setdefault(path, unit)
        for header, unit in header_readers(build_dir, by_object).items():
            readers.setdefault(header, unit)
    units_by_folder = {}
    for path, unit in sorted(units.items()):
        if path.startswith(root + "/") and not path.endswith(".c"):
            units_by_folder.setdefault(os.path.dirname(path), unit)

    jobs, unowned = [], []
    for path in tracked_files(root):
        if path.endswith(SOURCE_SUFFIXES) and path in units:
            jobs.append(("source", path, units[path]))
        elif path.endswith(HEADER_SUFFIXES) and "/fuzz/corpus/" not in path:
            owner = owner_of(path, readers, units_by_folder)
            if owner is None:
                unowned.append(path)
            else:
                jobs.append(("header", path, owner))
    whole = len(jobs)

    scope = "every file"
    if not args.all and not args.record:
        changed, reason = changed_since(root, read_baseline())
        if changed is None:
            scope = f"every file: {reason}"
        else:
            graph = IncludeGraph(root)
            jobs = [job for job in jobs if graph.closure(job[1], job[2]) & changed]
            scope = f"the {len(jobs)} of {whole} files that the {reason} can touch"
    if args.only:
        pattern = re.compile(args.only)
        jobs = [job for job in jobs if pattern.search(job[1])]
    if args.list:
        for kind, path, _ in jobs:
            print(kind, os.path.relpath(path, root))
        return 0

    print(f"Checking {scope}, on {args.jobs} jobs", flush=True)
    started = time.monotonic()
    failures, timings = [], []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for job, ok, error, seconds, command in pool.map(check, jobs):
            timings.append((seconds, job[1]))
            if not ok:
                failures.append((job, error, command))
    elapsed = time.monotonic() - started

    for (kind, path, _), error, _ in failures:
        print(f"{kind} does not compile on its own: {os.path.relpath(path, root)}\n    {error}")
    if unowned:
        shown = ", ".join(os.path.relpath(h, root) for h in unowned[:4])
        more = f" and {len(unowned) - 4} more" if len(unowned) > 4 else ""
        print(f"not checked, since no target of these builds reads them: {len(unowned)} headers ({shown}{more})")
    if args.timings:
        for seconds, path in sorted(timings, reverse=True)[:args.timings]:
            print(f"{seconds:7.2f} s  {os.path.relpath(path, root)}")
    sources = sum(1 for job in jobs if job[0] == "source")
    processor = sum(seconds for seconds, _ in timings)
    print(f"{len(jobs) - len(failures)} of {len(jobs)} files compile on their own "
          f"({sources} sources, {len(jobs) - sources} headers) in {elapsed:.0f} s, "
          f"{processor / 60:.1f} min of processor time")
    if failures:
        (kind, path, unit), _, command = failures[0]
        feed = f" <<< '#include \"{path}\"'" if kind == "header" else ""
        print(f"To see the whole error of the first one:\n    (cd {shlex.quote(unit.directory)} && "
              f"{shlex.join(command)}{feed})")
        return 1
    if args.record and not args.only:
        if git(root, "status", "--porcelain", "--untracked-files=no").stdout.strip():
            print("not recorded: the tree has changes that are not committed", file=sys.stderr)
            return 1
        head = git(root, "rev-parse", "HEAD").stdout.strip()
        with open(BASELINE, "w", encoding="utf-8") as f:
            f.write(head + "\n")
        print(f"recorded {head[:12]} as the baseline in {os.path.relpath(BASELINE, root)}: commit it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
