"""What the program tells a screen reader as it happens: the text that goes
into or out of its fields, and the boxes it puts up, in the order it made
those changes.

One program's at-spi events reach a listener in the order the program sent
them, so the log says what came before what: a syllable an input method
commits only after a box came up shows after the box here, however quickly it
followed. Waiting in this log is waiting for an event, never for a quiet time.
"""

import pyatspi
from gi.repository import GLib

from desktop_program import TIMEOUT, Failure

BOX_ROLES = ("alert", "dialog")


class Announcements:
    """The log of one program's announcements. Make it before the program
    starts: the program sends only the kinds of event a listener had asked for
    when it asked the accessibility registry, and it asks as it starts.

    Entries are (field, "insert" or "delete", text) for the fields watched,
    and ("box",) when a box begins to show."""

    def __init__(self):
        self.entries = []
        self.fields = {}
        self.context = GLib.MainContext.default()
        pyatspi.Registry.registerEventListener(self.text_changed, "object:text-changed")
        pyatspi.Registry.registerEventListener(self.showing, "object:state-changed:showing")

    def watch(self, accessible, name):
        """Logs the text changes of `accessible` under `name`."""
        self.fields[accessible] = name

    # ------------------------------------------------------------ listening

    def text_changed(self, event):
        field = self.fields.get(event.source)
        if field is not None:
            change = "insert" if event.type.endswith(":insert") else "delete"
            self.entries.append((field, change, event.any_data))

    def showing(self, event):
        if event.detail1 != 1:
            return
        try:
            role = event.source.getRoleName()
        except Exception:  # gone again before it was asked
            return
        if role in BOX_ROLES:
            self.entries.append(("box",))

    def deliver(self):
        """Hands every event already received to the log."""
        while self.context.pending():
            self.context.iteration(False)

    # ------------------------------------------------------------ reading

    def mark(self):
        """A place in the log: what is announced after now comes after it."""
        self.deliver()
        return len(self.entries)

    def changes(self, field, start, end=None):
        """The changes of `field` between two places, as (change, text) pairs."""
        return [entry[1:] for entry in self.entries[start:end] if entry[0] == field]

    def first_box(self, start):
        """The place of the first box announced at or after `start`, or None."""
        self.deliver()
        return next((i for i in range(start, len(self.entries)) if self.entries[i] == ("box",)), None)

    def wait(self, what, holds, timeout=TIMEOUT):
        """Waits, event by event, until `holds()` is true; fails after `timeout`."""
        expired = []

        def expire():
            expired.append(True)
            return GLib.SOURCE_REMOVE

        timer = GLib.timeout_add(int(timeout * 1000), expire)
        try:
            self.deliver()
            while not holds():
                if expired:
                    raise Failure(f"timed out waiting for {what}; announced: {self.entries}")
                self.context.iteration(True)
        finally:
            if not expired:
                GLib.source_remove(timer)

    def wait_box(self, start):
        """The place of the first box announced after `start`, once it is."""
        self.wait("a box to be announced", lambda: self.first_box(start) is not None)
        return self.first_box(start)

    def wait_changes(self, field, start, count):
        """Waits until `field` has changed `count` times after `start`."""
        self.wait(f"{count} change(s) of {field}", lambda: len(self.changes(field, start)) >= count)
