# Python's strict UTF-8 decoder as the reference for byte strings: one request
# per line, "key hexbytes"; answers "key valid offset" (offset of the first
# byte that breaks the form, -1 when valid).
import sys

with open(sys.argv[1]) as requests:
    for line in requests:
        parts = line.split()
        if not parts:
            continue
        key = parts[0]
        data = bytes.fromhex(parts[1] if len(parts) > 1 else "")
        try:
            data.decode("utf-8", errors="strict")
            print(key, 1, -1)
        except UnicodeDecodeError as error:
            print(key, 0, error.start)
