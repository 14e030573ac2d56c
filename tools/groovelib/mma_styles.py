"""What the build tools read from an mma style file: its grooves' names and
its "Time"."""

import re


def groove_names(style_file):
    """The style's DefGroove names in file order, each once (mma's names are
    case-blind)."""
    names = []
    with open(style_file, encoding='latin-1') as f:
        for line in f:
            m = re.match(r'\s*DefGroove\s+(\S+)', line, re.IGNORECASE)
            if m and m.group(1).lower() not in (n.lower() for n in names):
                names.append(m.group(1))
    return names


def style_beats(style_file):
    """The style's "Time": mma beats a bar, each a quarter note of the file."""
    with open(style_file, encoding='latin-1') as f:
        for line in f:
            m = re.match(r'\s*Time\s+([0-9.]+)', line, re.IGNORECASE)
            if m:
                return float(m.group(1))
    return 4.0
