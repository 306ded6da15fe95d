#!/usr/bin/python3
"""Types Hangul into the real program through a real input method framework.

    hangul_input.py ibus|fcitx PROGRAM SOURCE_DIR

Runs inside scripts/desktop-session (an X server, a private D-Bus session and a
window manager). Starts the input method framework with its Hangul engine,
starts PROGRAM on a scratch copy of the demo database, and drives it with real
X key and mouse events (xdotool): the last syllable typed is still being
composed when a command runs. The edits' texts and the boxes are read through
at-spi; the tables through the database file itself. Exits 0 when every check
holds, 1 with a message otherwise.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop_program import (  # noqa: E402
    TIMEOUT, Failure, click, expect, press, run, run_checks, text_of, wait_for)

SETTLE = 1.5  # seconds a text must stay unchanged to count as final

# The 2-set keys of 성적: the last syllable 적 is still being composed after them.
KEYS_SEONGJEOK = ["t", "j", "d", "w", "j", "r"]
SEONGJEOK = "성적"


def settled_text(edit):
    """The edit's text once it has stayed the same for SETTLE seconds: a
    syllable an input method commits late shows up here."""
    text = text_of(edit)
    stable_since = time.monotonic()
    deadline = stable_since + TIMEOUT
    while time.monotonic() - stable_since < SETTLE:
        if time.monotonic() > deadline:
            raise Failure("the edit's text never settled")
        time.sleep(0.1)
        now = text_of(edit)
        if now != text:
            text, stable_since = now, time.monotonic()
    return text


# ---------------------------------------------------------------- input methods

class InputMethod:
    def __init__(self, framework, session):
        self.framework = framework
        self.log = session.log_file(f"{framework}.log")
        if framework == "ibus":
            self.module = "ibus"
            self.process = subprocess.Popen(["ibus-daemon", "--replace", "--panel=disable", "--xim"],
                                            stdout=self.log, stderr=subprocess.STDOUT)
            wait_for("ibus-daemon", lambda: subprocess.run(["ibus", "address"], capture_output=True,
                                                          text=True).stdout.strip().startswith("unix:"))
            wait_for("the hangul engine", self.select_ibus_engine)
        elif framework == "fcitx":
            self.module = "fcitx"
            config = os.path.join(os.environ["XDG_CONFIG_HOME"], "fcitx5")
            os.makedirs(config)
            with open(os.path.join(config, "profile"), "w", encoding="utf-8") as file:
                file.write("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=hangul\n\n"
                           "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                           "[Groups/0/Items/1]\nName=hangul\nLayout=\n\n"
                           "[GroupOrder]\n0=Default\n")
            self.process = subprocess.Popen(["fcitx5", "--disable=all", "--enable=hangul,dbus,dbusfrontend,xcb,keyboard"],
                                            stdout=self.log, stderr=subprocess.STDOUT)
            # Asked through fcitx5-remote, the bus would start a second fcitx5 of its own.
            wait_for("fcitx5 on the session bus", lambda: "true" in run(
                "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                "org.freedesktop.DBus.NameHasOwner", "string:org.fcitx.Fcitx5"))
        else:
            raise Failure(f"unknown input method framework {framework!r}")

    def select_ibus_engine(self):
        subprocess.run(["ibus", "engine", "hangul"], capture_output=True)
        return subprocess.run(["ibus", "engine"], capture_output=True, text=True).stdout.strip() == "hangul"

    def switch_to_hangul(self):
        press("shift+space" if self.framework == "ibus" else "ctrl+space")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


# ---------------------------------------------------------------- the checks

def type_name(edit, method):
    """Clicks into `edit`, replaces its text by typing 성적 and leaves 적 composing.
    The Hangul mode is switched on when the keys come out as Latin letters
    (the first time, or when the method was not yet listening)."""
    for _ in range(3):
        click(edit)
        press("ctrl+a", "BackSpace")
        wait_for("the edit to be emptied", lambda: text_of(edit) == "")
        press(*KEYS_SEONGJEOK)
        # 성 is committed once ㅈ starts the next syllable; 적 is still being composed.
        typed = wait_for("the keys to arrive", lambda: (t := text_of(edit)) and t)
        if typed == "성":
            return
        if "".join(KEYS_SEONGJEOK).startswith(typed):
            # Latin letters: the Hangul mode is off.
            press("ctrl+a", "BackSpace")
            method.switch_to_hangul()
            continue
        raise Failure(f"typing 성적 left {typed!r} in the edit")
    raise Failure("the input method never switched to Hangul")


def create(window, db, method, by_enter):
    """Runs the create command, by a click on 생성 or by Enter in the field,
    while 적 is still being composed."""
    way = "Enter" if by_enter else "a click"
    before = db.tables()
    type_name(window.edit1, method)
    if by_enter:
        press("Return")
    else:
        click(window.create)
    window.wait_box("테이블이 생성되었습니다")
    expect(f"tables created by {way}", db.tables() - before, {SEONGJEOK})
    expect(f"Edit1 while the information box shows ({way})", settled_text(window.edit1), SEONGJEOK)
    press("Return")
    window.wait_no_box()
    expect(f"Edit1 after the information box ({way})", settled_text(window.edit1), "")


def create_after_error(window, db, method):
    before = db.tables()
    type_name(window.edit1, method)
    click(window.create)
    window.wait_box("already exists")
    expect("Edit1 while the error box shows", settled_text(window.edit1), SEONGJEOK)
    press("Return")
    window.wait_no_box()
    expect("Edit1 after the error box", settled_text(window.edit1), SEONGJEOK)
    click(window.create)
    window.wait_box("already exists")
    press("Return")
    window.wait_no_box()
    expect("tables created after the error", db.tables() - before, set())
    expect("Edit1 after the second error box", settled_text(window.edit1), SEONGJEOK)


def ask_to_delete(window, method, what):
    type_name(window.edit2, method)
    click(window.delete)
    window.wait_box("테이블을 삭제할까")
    expect(f"Edit2 while the confirmation shows ({what})", settled_text(window.edit2), SEONGJEOK)


def delete_cancelled_then_confirmed(window, db, method):
    ask_to_delete(window, method, "to be cancelled")
    press("Escape")
    window.wait_box("테이블 삭제가 취소")
    expect("Edit2 while the cancellation shows", settled_text(window.edit2), SEONGJEOK)
    press("Return")
    window.wait_no_box()
    expect("Edit2 after the cancelled delete", settled_text(window.edit2), SEONGJEOK)
    expect("table kept", SEONGJEOK in db.tables(), True)

    ask_to_delete(window, method, "to be confirmed")
    press("Return")
    window.wait_box("테이블이 삭제되었다")
    expect("table dropped", SEONGJEOK in db.tables(), False)
    press("Return")
    window.wait_no_box()
    expect("Edit2 after the delete", settled_text(window.edit2), "")


def type_into_the_commands(session, framework, program):
    method = InputMethod(framework, session)
    session.cleanups.append(method.stop)
    window = session.start(program, QT_IM_MODULE=method.module)
    create(window, session.db, method, by_enter=False)
    create_after_error(window, session.db, method)
    delete_cancelled_then_confirmed(window, session.db, method)
    create(window, session.db, method, by_enter=True)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    framework, program, source_dir = sys.argv[1:]
    return run_checks(f"hangul-{framework}", source_dir,
                      lambda session: type_into_the_commands(session, framework, program))


if __name__ == "__main__":
    sys.exit(main())
