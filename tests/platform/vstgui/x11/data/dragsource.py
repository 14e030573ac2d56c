#!/usr/bin/python3
# A GTK 3 drag source for the X11 tests, as a file manager offers a file:
#   dragsource.py X Y PATH STATUS
# shows a 120 x 80 window at X, Y whose whole area drags PATH (text/uri-list
# and text/plain), creates STATUS + ".ready" once it is shown, and writes
# "dropped" or "failed" to STATUS when a drag ends; it quits then, or after 20 s.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

x, y, path, status = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]

window = Gtk.Window(title="drag source")
window.set_default_size(120, 80)
window.move(x, y)
box = Gtk.EventBox()
box.add(Gtk.Label(label="drag me"))
window.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
box.drag_source_add_uri_targets()
box.drag_source_add_text_targets()


def data_get(_widget, _context, data, _info, _time):
    if data.get_target().name() == "text/uri-list":
        data.set_uris([GLib.filename_to_uri(path, None)])
    else:
        data.set_text(path, -1)


def finished(outcome):
    with open(status, "w") as out:
        out.write(outcome)
    GLib.timeout_add(100, Gtk.main_quit)


box.connect("drag-data-get", data_get)
box.connect("drag-end", lambda *_: finished("dropped") if not failed else None)
failed = False


def drag_failed(*_):
    global failed
    failed = True
    finished("failed")
    return False


box.connect("drag-failed", drag_failed)


def shown(*_):
    open(status + ".ready", "w").close()
    return False


window.connect("map-event", shown)
window.connect("destroy", Gtk.main_quit)
GLib.timeout_add_seconds(20, Gtk.main_quit)
window.show_all()
Gtk.main()
