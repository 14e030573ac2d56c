#!/usr/bin/python3
"""Writes a pack's groove database: a synthetic groove database of one
library (make_groove_db.py beside the database tests) whose LIBRARY row is
named and placed by the pack key.

    make_pack_db.py GENERATOR OUT.db KEY VERSION [GROOVES]
"""

import sqlite3
import subprocess
import sys

generator, out, key, version = sys.argv[1:5]
grooves = sys.argv[5] if len(sys.argv) > 5 else "20"
subprocess.run([sys.executable, generator, out, "--grooves", grooves, "--libraries", "1", "--folders", "2"],
               check=True, stdout=subprocess.DEVNULL)
db = sqlite3.connect(out)
db.execute("UPDATE LIBRARY SET Name = ?, FormattedName = ?, Path = ?, Version = ?", (key, key + " Pack", key, version))
db.commit()
db.close()
