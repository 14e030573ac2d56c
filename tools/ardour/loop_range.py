#!/usr/bin/python3
"""Gives an Ardour 7 session file a loop range (Lua cannot make one).
usage: loop_range.py SESSION.ardour START_SAMPLE END_SAMPLE RATE"""
import re
import sys

path, start, end, rate = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
superclock = 282240000  # Ardour 7's superclock ticks per second
text = open(path, encoding="utf-8").read()
if 'flags="IsAutoLoop' not in text:
    location = ('<Location id="990001" name="Loop" start="a%d" end="a%d" flags="IsAutoLoop,IsHidden" locked="0" timestamp="0" cue="0"/>'
                % (start * superclock // rate, end * superclock // rate))
    text = text.replace("<Locations/>", "<Locations>" + location + "</Locations>", 1)
    open(path, "w", encoding="utf-8").write(text)
print("loop range in", path)
