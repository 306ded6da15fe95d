#!/usr/bin/python3
"""Asks the window manager to close the real program's window while a long
create command runs.

    close_while_creating.py PROGRAM SOURCE_DIR

Runs inside scripts/desktop-session (with openbox, whose Alt+F4 sends the
window the same request as a click on its close box). The scratch database
holds enough enrolments for the create to take a while. The request must be
carried out once the command has ended: the table is created and announced,
and when the information box is answered the window closes and the program
ends with status 0. Exits 0 when every check holds, 1 with a message
otherwise.
"""

import os
import sqlite3
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop_program import (  # noqa: E402
    ask_window_manager_to_close, click, expect, press, run_checks, text_of, wait_for)

EXTRA_COURSES = 20000  # enrolments per student added to the demo's


def enlarge(db):
    connection = sqlite3.connect(db.path)
    try:
        connection.execute("PRAGMA synchronous = OFF")
        connection.execute(
            'WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) '
            'INSERT INTO "Enrollment" SELECT s.SNo, \'X\' || c.x, 3.0, 70, 80, 90 FROM student s, c',
            (EXTRA_COURSES,))
        connection.commit()
        return connection.execute(
            'SELECT count(*) FROM "Enrollment" E JOIN student S ON E.SNo = S.SNo').fetchone()[0]
    finally:
        connection.close()


def rows_of(db, table):
    connection = sqlite3.connect(f"file:{db.path}?mode=ro", uri=True)
    try:
        return connection.execute(f'SELECT count(*) FROM "{table}"').fetchone()[0]
    finally:
        connection.close()


def close_while_creating(session, program):
    enrolments = enlarge(session.db)
    window = session.start(program)
    click(window.edit1)
    press("ctrl+a", "BackSpace", "b", "i", "g")
    wait_for("the name typed", lambda: text_of(window.edit1) == "big")
    click(window.create)
    # The window manager's close request, while the statement runs.
    ask_window_manager_to_close()
    window.wait_box("big 테이블이 생성되었습니다")
    expect("the window still open while the box shows", session.process.poll(), None)
    expect("rows in the new table", rows_of(session.db, "big"), enrolments)
    press("Return")
    expect("the program's exit status", session.exit_status(), 0)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, source_dir = sys.argv[1:]
    return run_checks("close-request", source_dir, lambda session: close_while_creating(session, program))


if __name__ == "__main__":
    sys.exit(main())
