#!/usr/bin/python3
# Another program on the clipboard for the X11 tests, written with GTK 3 (an
# independent implementation of the X selection protocol, INCR included):
#   read OUT          writes the clipboard's text to OUT; exit 3 when there is none
#   own IN READY      puts the text of the file IN on the clipboard, creates
#                     READY once it owns it, and serves it until another
#                     program takes the clipboard (or 20 s pass)
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)

if sys.argv[1] == "read":
    text = clipboard.wait_for_text()
    with open(sys.argv[2], "wb") as out:
        if text is not None:
            out.write(text.encode("utf-8"))
    sys.exit(0 if text is not None else 3)

if sys.argv[1] == "own":
    with open(sys.argv[2], encoding="utf-8") as source:
        text = source.read()
    clipboard.set_text(text, -1)

    owner = []

    def still_owner():
        # Another window owns the clipboard now: done. (GDK may know that
        # window, when it asked us for data: compare, do not test for None.)
        if Gdk.selection_owner_get(Gdk.SELECTION_CLIPBOARD) != owner[0]:
            Gtk.main_quit()
            return False
        return True

    def ready():
        owner.append(Gdk.selection_owner_get(Gdk.SELECTION_CLIPBOARD))
        open(sys.argv[3], "w").close()
        GLib.timeout_add(50, still_owner)
        return False

    GLib.idle_add(ready)
    GLib.timeout_add_seconds(20, Gtk.main_quit)
    Gtk.main()
    sys.exit(0)

sys.exit(2)
