#!/usr/bin/python3
"""Gives an Ardour 7 session a session range 0..SECONDS (an empty session has
none, and export renders the session range). usage: set_range.py FILE.ardour SECONDS"""
import sys, re, time
path, seconds = sys.argv[1], float(sys.argv[2])
text = open(path).read()
rate = int(re.search(r'superclocks-per-second="(\d+)"', text).group(1))
loc = ('<Locations>\n    <Location id="990001" name="session" start="a0" end="a%d" flags="IsSessionRange" '
       'locked="0" timestamp="%d" cue="0"/>\n  </Locations>' % (int(seconds * rate), int(time.time())))
if '<Locations/>' in text:
    text = text.replace('<Locations/>', loc, 1)
else:
    text = re.sub(r'<Location [^>]*IsSessionRange[^>]*/>', loc.split('\n')[1].strip(), text, count=1)
open(path, 'w').write(text)
print("session range 0 ..", seconds, "s")
