# Checks a preset database file against the rules its writer must keep and
# prints "ok", or one line per broken rule.
#   preset_db_check.py FILE SLOTS   (SLOTS: presets per bank, 0 for any number)
import sqlite3
import sys

path, slots = sys.argv[1], int(sys.argv[2])
db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
problems = []

bank_indexes = sorted(r[0] for r in db.execute("SELECT bankindex FROM banks"))
if bank_indexes != list(range(len(bank_indexes))):
    problems.append("bank indexes %s" % bank_indexes)

for bank_id, name in db.execute("SELECT bankid, name FROM banks"):
    indexes = sorted(r[0] for r in db.execute("SELECT presetindex FROM presets WHERE bankid = ?", (bank_id,)))
    if indexes != list(range(len(indexes))):
        problems.append("bank %r preset indexes %s" % (name, indexes))
    if slots and len(indexes) != slots:
        problems.append("bank %r has %d slots" % (name, len(indexes)))

for preset_id, name, flag in db.execute("SELECT presetid, name, flag FROM presets WHERE contentid IS NULL"):
    if name != "" or flag != 0:
        problems.append("empty slot %d has name %r flag %r" % (preset_id, name, flag))

owners = dict(db.execute("SELECT contentid, count(*) FROM presets WHERE contentid IS NOT NULL GROUP BY contentid"))
for (content_id,) in db.execute("SELECT contentid FROM presetcontents"):
    if owners.get(content_id, 0) != 1:
        problems.append("content %d has %d owners" % (content_id, owners.get(content_id, 0)))
for content_id, count in owners.items():
    if count != 1:
        problems.append("content %d is shared by %d presets" % (content_id, count))

integrity = [r[0] for r in db.execute("PRAGMA integrity_check")]
if integrity != ["ok"]:
    problems.append("integrity_check %s" % integrity)
foreign = list(db.execute("PRAGMA foreign_key_check"))
if foreign:
    problems.append("foreign_key_check %s" % foreign)

print("\n".join(problems) if problems else "ok")
