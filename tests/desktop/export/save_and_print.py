#!/usr/bin/python3
"""Saves the real program's grid to files and opens its print preview.

    save_and_print.py PROGRAM SOURCE_DIR

Runs inside scripts/desktop-session. Starts PROGRAM on a scratch copy of the
demo database; with real X key events (xdotool) it saves the whole table with
Ctrl+S as CSV, through the context menu opened by the Menu key as an Excel
file named without an extension (it gets the chosen filter's, .csv), by
Shift+F10 as an Excel workbook and by Ctrl+S again as PDF, typing each name into Qt's file dialog "파일로 저장"; the files are read
back with Python's csv module, openpyxl and pdftotext and compared with the
table in the database file. Ctrl+P opens the preview "인쇄 미리 보기", which
Escape closes. Then the program is closed by its close button and must end
with status 0. With SCREENSHOT set, the screen with the preview on it is
saved there (import -window root).
"""

import csv
import os
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pyatspi  # noqa: E402
from desktop_program import (  # noqa: E402
    Failure, expect, press, run_checks, walk, wait_for, xdotool)

STATEMENT = "select * \nFrom student"  # the statement the program opens at start


def shown(value):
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
        return titles, [list(row) for row in cursor.fetchall()]
    finally:
        connection.close()


def dialog_named(app, title):
    for child in app:
        if child is not None and child.getRoleName() in ("dialog", "frame", "window") and child.name == title \
                and child.getState().contains(pyatspi.STATE_SHOWING):
            return child
    return None


def wait_dialog(window, title):
    dialog = wait_for(f"the dialog '{title}'", lambda: dialog_named(window.app, title))
    wait_for(f"'{title}' to take the focus", lambda: dialog.getState().contains(pyatspi.STATE_ACTIVE))
    return dialog


def wait_dialog_gone(window, title):
    wait_for(f"the dialog '{title}' to close", lambda: dialog_named(window.app, title) is None)


def save_as(window, keys, path):
    """Opens the file dialog with `keys`, types `path` over the proposed name and accepts."""
    press(*keys)
    wait_dialog(window, "파일로 저장")
    press("ctrl+a")
    xdotool("type", "--delay", "20", path)
    press("Return")
    wait_dialog_gone(window, "파일로 저장")


def saved(path):
    return wait_for(f"{path} to be saved", lambda: os.path.exists(path) and path)


def check_csv(path, titles, rows):
    with open(path, "rb") as file:
        data = file.read()
    expect("the CSV file starts with a byte-order mark", data.startswith(b"\xef\xbb\xbf"), True)
    read = list(csv.reader(data.decode("utf-8-sig").splitlines(keepends=True)))
    expect("the CSV file's rows", read, [titles] + [[shown(value) for value in row] for row in rows])


def check_xlsx(path, titles, rows):
    import openpyxl
    sheet = openpyxl.load_workbook(path).worksheets[0]
    read = [[cell.value for cell in row] for row in sheet.iter_rows()]
    wanted = [titles] + [[value if isinstance(value, (int, float)) or value is None else shown(value)
                          for value in row] for row in rows]
    expect("the workbook's rows", read, wanted)
    expect("the workbook's sheet", sheet.title, "select From student")  # "*" may not be in a name
    expect("the workbook's frozen titles", sheet.freeze_panes, "A2")


def check_pdf(path, titles, rows):
    text = subprocess.run(["pdftotext", "-layout", path, "-"], check=True, capture_output=True).stdout.decode()
    for row in rows:
        if shown(row[1]).strip() not in text:
            raise Failure(f"the PDF lacks {row[1]!r}: {text[:2000]}")
    print(f"ok: the PDF shows every student's name ({len(rows)})")


def save_and_print(session, program):
    titles, rows = student_table(session.db)
    window = session.start(program)
    table = wait_for("the grid's first rows",
                     lambda: (t := next(a for a in walk(window.frame) if a.getRoleName() == "table"))
                     .queryTable().nRows > 3 and t)
    extents = table.queryTable().getAccessibleAt(0, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "--sync", str(extents.x + extents.width // 2), str(extents.y + extents.height // 2),
            "click", "1")
    folder = os.path.join(session.folder, "saved")
    os.makedirs(folder)

    csv_path = os.path.join(folder, "students.csv")
    save_as(window, ["ctrl+s"], csv_path)
    check_csv(saved(csv_path), titles, rows)

    # The menu's entries in order: 복사, 머리글 포함 복사, 모두 선택, 파일로 저장…, 인쇄….
    bare_path = os.path.join(folder, "by-menu")
    press("Menu")
    press("Down", "Down", "Down", "Down")
    save_as(window, ["Return"], bare_path)  # typed without an extension: the chosen filter's, CSV
    check_csv(saved(bare_path + ".csv"), titles, rows)

    xlsx_path = os.path.join(folder, "students.xlsx")
    press("shift+F10")
    press("Down", "Down", "Down", "Down")
    save_as(window, ["Return"], xlsx_path)
    check_xlsx(saved(xlsx_path), titles, rows)

    pdf_path = os.path.join(folder, "students.pdf")
    save_as(window, ["ctrl+s"], pdf_path)
    check_pdf(saved(pdf_path), titles, rows)
    expect("the files in the folder", sorted(os.listdir(folder)),
           ["by-menu.csv", "students.csv", "students.pdf", "students.xlsx"])

    press("ctrl+p")
    wait_dialog(window, "인쇄 미리 보기")
    screenshot = os.environ.get("SCREENSHOT")
    if screenshot:
        subprocess.run(["import", "-window", "root", screenshot], check=True, timeout=60)
    press("Escape")
    wait_dialog_gone(window, "인쇄 미리 보기")

    window.click_close()
    expect("the program's exit status", session.exit_status(), 0)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, source_dir = sys.argv[1:]
    return run_checks("export", source_dir, lambda session: save_and_print(session, program))


if __name__ == "__main__":
    sys.exit(main())
