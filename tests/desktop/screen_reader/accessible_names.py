#!/usr/bin/python3
"""Reads the real program's window as a screen reader does (at-spi).

    accessible_names.py PROGRAM SOURCE_DIR

Runs inside scripts/desktop-session. Starts PROGRAM on a scratch copy of the
demo database with the accessibility bridge on and checks the role and name
of the window and of every control a user reaches. Then it presses 닫기
through its at-spi action, as a screen reader's user does, and the program
must end with status 0. Exits 0 when every check holds, 1 with a message
otherwise.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop_program import expect, run_checks, walk  # noqa: E402

CONTROL_ROLES = ("text", "push button", "table")


def check(window):
    frame = window.frame
    expect("the window's role", frame.getRoleName(), "frame")
    expect("the window's name", frame.name, "db생성과 삭제예제")
    expect("Edit1's name", window.edit1.name, "테이블명 (테이블 작성)")
    expect("Edit2's name", window.edit2.name, "테이블명 (테이블 삭제)")
    controls = [a for a in walk(frame) if a.getRoleName() in CONTROL_ROLES]
    names = sorted((a.getRoleName(), a.name) for a in controls)
    expect("the controls a user reaches, by role and name", names, sorted([
        ("text", "테이블명 (테이블 작성)"),
        ("text", "테이블명 (테이블 삭제)"),
        ("push button", "생성"),
        ("push button", "삭제"),
        ("push button", "닫기"),
        ("push button", "First record"),
        ("push button", "Prior record"),
        ("push button", "Next record"),
        ("push button", "Last record"),
        ("table", "테이블 내용"),
    ]))


def check_and_close(session, program):
    window = session.start(program)
    check(window)
    window.press_close()
    expect("the program's exit status", session.exit_status(), 0)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, source_dir = sys.argv[1:]
    return run_checks("screen-reader", source_dir, lambda session: check_and_close(session, program))


if __name__ == "__main__":
    sys.exit(main())
