#!/usr/bin/python3
"""Presses the real program's 닫기 through its at-spi action, as a screen
reader's user does.

    press_close_button.py

Runs inside scripts/desktop-session, where the program was started with its
accessibility bridge on. Exits 0 once the button was pressed, 1 with a message
otherwise; whether the program then ends is for the caller to see.
"""

import sys

from desktop_program import Failure, Window


def main():
    try:
        Window().press_close()
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
