#!/usr/bin/python3
# A plain GTK 3 window of labels and link buttons, as an application beside the widgets: the one
# the keyboard comes from before a widget takes it, and goes back to when it leaves. Prints "ready"
# once shown.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

window = Gtk.Window(title="Notes")
window.set_default_size(300, 160)
window.move(700, 40)
column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
column.add(Gtk.Label(label="Groceries"))
column.add(Gtk.LinkButton.new_with_label("https://example.com/recipes", "Recipes"))
window.add(column)
window.connect("destroy", Gtk.main_quit)


def shown(*_):
    print("ready", flush=True)


window.connect("map-event", shown)
window.show_all()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, Gtk.main_quit)
Gtk.main()
sys.exit(0)
