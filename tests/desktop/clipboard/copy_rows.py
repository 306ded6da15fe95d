#!/usr/bin/python3
"""Copies rows of the real program's grid to the real X clipboard.

    copy_rows.py PROGRAM SOURCE_DIR

Runs inside scripts/desktop-session. Starts PROGRAM on a scratch copy of the
demo database and selects with real X mouse and key events (xdotool): a range
by a click and a Shift+click and by a drag, whole rows on the indicator column, everything
with Ctrl+A. Each selection is copied with Ctrl+C, and everything once more
through the context menu with the titles; both clipboard targets, text/plain
and text/html, are read back with xclip and compared with the table in the
database file. Then the program is closed by its close button and must end
with status 0. Exits 0 when every check holds, 1 with a message otherwise.
"""

import html.parser
import os
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pyatspi  # noqa: E402
from desktop_program import (  # noqa: E402
    expect, press, run_checks, walk, wait_for, xdotool)

MARKER = "clipboard before the copy"
STATEMENT = "select * \nFrom student"  # the statement the program opens at start


def shown(value):
    """A value as the grid shows it."""
    if value is None:
        return ""
    if isinstance(value, float):
        return format(value, ".15g")
    return str(value)


def student_table(db):
    connection = sqlite3.connect(f"file:{db.path}?mode=ro", uri=True)
    try:
        cursor = connection.execute(STATEMENT)
        titles = [column[0] for column in cursor.description]
        return titles, [[shown(value) for value in row] for row in cursor.fetchall()]
    finally:
        connection.close()


# ---------------------------------------------------------------- the clipboard

def clipboard(target):
    result = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", target],
                            capture_output=True, timeout=10)
    return result.stdout.decode("utf-8") if result.returncode == 0 else None


def put_marker():
    """Gives the clipboard to xclip with a marker text, so that a copy shows by replacing it."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=MARKER.encode(),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=10)
    wait_for("the marker on the clipboard", lambda: clipboard("text/plain") == MARKER)


def copied(what):
    """Both forms of what the program put on the clipboard, once it has."""
    def targets():
        listed = clipboard("TARGETS")
        return listed is not None and "text/html" in listed.split() and clipboard("text/plain") != MARKER
    wait_for(f"{what} on the clipboard", targets)
    return clipboard("text/plain"), clipboard("text/html")


class TableReader(html.parser.HTMLParser):
    """The cells of an HTML table, row by row; <br> is a line break."""

    def __init__(self):
        super().__init__()
        self.rows, self.cell, self.tags = [], None, []

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""
        elif tag == "br" and self.cell is not None:
            self.cell += "\n"

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def check_copy(what, rows):
    text, markup = copied(what)
    expect(f"{what} as text/plain", text, "".join("\t".join(cells) + "\n" for cells in rows))
    reader = TableReader()
    reader.feed(markup)
    expect(f"{what} as text/html: a table", "table" in reader.tags and markup.rstrip().endswith("</html>"), True)
    expect(f"{what} as text/html: its cells", reader.rows, rows)


# ---------------------------------------------------------------- the grid

def grid_table(window):
    return next(a for a in walk(window.frame) if a.getRoleName() == "table")


def cell_centre(table, row, column):
    extents = table.queryTable().getAccessibleAt(row, column).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def indicator_centre(table, row):
    extents = table.queryTable().getAccessibleAt(row, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x - 6, extents.y + extents.height // 2  # the indicator column is 12 pixels wide


def mouse(position, button=1, shift=False):
    x, y = position
    if shift:
        xdotool("keydown", "shift", "mousemove", "--sync", str(x), str(y), "click", str(button), "keyup", "shift")
    else:
        xdotool("mousemove", "--sync", str(x), str(y), "click", str(button))


def drag(start, end):
    xdotool("mousemove", "--sync", str(start[0]), str(start[1]), "mousedown", "1",
            "mousemove", "--sync", str(end[0]), str(end[1]), "mouseup", "1")


def copy_rows(session, program):
    titles, rows = student_table(session.db)
    window = session.start(program)
    table = wait_for("the grid's first rows", lambda: (t := grid_table(window)).queryTable().nRows > 3 and t)

    put_marker()
    mouse(cell_centre(table, 0, 0))
    mouse(cell_centre(table, 2, 1), shift=True)
    press("ctrl+c")
    check_copy("rows 1 to 3 of the first two columns", [cells[:2] for cells in rows[:3]])

    put_marker()
    drag(cell_centre(table, 4, 2), cell_centre(table, 6, 3))
    press("ctrl+c")
    check_copy("rows 5 to 7 of the third and fourth columns, dragged over", [cells[2:4] for cells in rows[4:7]])

    put_marker()
    mouse(indicator_centre(table, 1))
    mouse(indicator_centre(table, 3), shift=True)
    press("ctrl+c")
    check_copy("rows 2 to 4 whole", rows[1:4])

    put_marker()
    press("ctrl+a", "ctrl+c")
    check_copy("every row", rows)

    put_marker()
    # Inside the selection: it stays. Screen readers do not list popup menus
    # among the program's windows, so the entry is chosen with the keys; they
    # reach the menu in their order after the click that opens it.
    mouse(cell_centre(table, 1, 1), button=3)
    press("Down", "Down", "Return")  # 복사, 머리글 포함 복사
    check_copy("every row with the titles", [titles] + rows)

    window.click_close()
    expect("the program's exit status", session.exit_status(), 0)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, source_dir = sys.argv[1:]
    return run_checks("clipboard", source_dir, lambda session: copy_rows(session, program))


if __name__ == "__main__":
    sys.exit(main())
