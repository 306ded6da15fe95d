#!/usr/bin/python3
"""Types Hangul into the real program through a real input method framework.

    hangul_input.py ibus|fcitx PROGRAM SOURCE_DIR

Runs inside scripts/desktop-session (an X server, a private D-Bus session and a
window manager). Starts the input method framework with its Hangul engine,
starts PROGRAM on a scratch copy of the demo database, and drives it with real
X key and mouse events (xdotool): the last syllable typed is still being
composed when a command runs. The edits' texts and the boxes are read through
at-spi, and so is what the program announces as it happens: the syllable the
input method commits must reach the field before the command's box comes up,
and only once. The tables are read through the database file itself. At the
end the program is closed by its close button and must end with status 0.
Exits 0 when every check holds, 1 with a message otherwise.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from announcements import Announcements  # noqa: E402
from desktop_program import (  # noqa: E402
    Failure, application, click, expect, press, run, run_checks, text_of, wait_for)

# The 2-set keys of 성적: the last syllable 적 is still being composed after them.
KEYS_SEONGJEOK = ["t", "j", "d", "w", "j", "r"]
SEONGJEOK = "성적"
# What the input method gives the field when a command takes the syllable being composed.
COMMIT = ("insert", "적")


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


class Commands:
    """The window's commands run with 적 still being composed, each checked
    against what the program announces, in its order."""

    def __init__(self, window, log, db, method):
        self.window, self.log, self.db, self.method = window, log, db, method
        self.edits = {"Edit1": window.edit1, "Edit2": window.edit2}
        self.typed = {"Edit1": 0, "Edit2": 0}
        log.watch(window.edit1, "Edit1")
        log.watch(window.edit2, "Edit2")

    def type_name(self, field):
        type_name(self.edits[field], self.method)
        self.typed[field] += 1

    def run(self, field, command, box_text, what, committing=True):
        """Runs `command` and checks, from the log, that the field was given the
        syllable being composed (when `committing`), and nothing else, before
        the box saying `box_text` came up; and the field's text while it shows."""
        start = self.log.mark()
        command()
        self.window.wait_box(box_text)
        box = self.log.wait_box(start)
        expect(f"{field}'s changes before the {what}", self.log.changes(field, start, box),
               [COMMIT] if committing else [])
        expect(f"{field} while the {what} shows", text_of(self.edits[field]), SEONGJEOK)

    def answer(self, field, key, what, emptied):
        """Answers the box with `key`; the field is then emptied by the program,
        or keeps its text, and nothing else is announced on it."""
        start = self.log.mark()
        press(key)
        if emptied:
            self.log.wait_changes(field, start, 1)
        self.window.wait_no_box()
        expect(f"{field} after the {what}", text_of(self.edits[field]), "" if emptied else SEONGJEOK)
        # The text just read was sent after any change the program made before.
        expect(f"{field}'s changes after the {what}", self.log.changes(field, start, self.log.mark()),
               [("delete", SEONGJEOK)] if emptied else [])

    def create(self, by_enter):
        """Runs the create command, by a click on 생성 or by Enter in the field,
        while 적 is still being composed."""
        way = "Enter" if by_enter else "a click"
        before = self.db.tables()
        self.type_name("Edit1")
        self.run("Edit1", (lambda: press("Return")) if by_enter else (lambda: click(self.window.create)),
                 "테이블이 생성되었습니다", f"information box ({way})")
        expect(f"tables created by {way}", self.db.tables() - before, {SEONGJEOK})
        self.answer("Edit1", "Return", f"information box ({way})", emptied=True)

    def create_after_error(self):
        before = self.db.tables()
        self.type_name("Edit1")
        self.run("Edit1", lambda: click(self.window.create), "already exists", "error box")
        self.answer("Edit1", "Return", "error box", emptied=False)
        self.run("Edit1", lambda: click(self.window.create), "already exists", "second error box",
                 committing=False)
        self.answer("Edit1", "Return", "second error box", emptied=False)
        expect("tables created after the error", self.db.tables() - before, set())

    def ask_to_delete(self, what):
        self.type_name("Edit2")
        self.run("Edit2", lambda: click(self.window.delete), "테이블을 삭제할까", f"confirmation ({what})")

    def answer_with_next_box(self, field, key, box_text, what):
        """Answers the box with `key`; the next box, saying `box_text`, comes up
        with the field's text untouched."""
        start = self.log.mark()
        press(key)
        self.window.wait_box(box_text)
        expect(f"{field}'s changes up to the {what}", self.log.changes(field, start, self.log.mark()), [])
        expect(f"{field} while the {what} shows", text_of(self.edits[field]), SEONGJEOK)

    def delete_cancelled_then_confirmed(self):
        self.ask_to_delete("to be cancelled")
        self.answer_with_next_box("Edit2", "Escape", "테이블 삭제가 취소", "cancellation")
        self.answer("Edit2", "Return", "cancellation", emptied=False)
        expect("table kept", SEONGJEOK in self.db.tables(), True)

        self.ask_to_delete("to be confirmed")
        self.answer_with_next_box("Edit2", "Return", "테이블이 삭제되었다", "announced delete")
        expect("table dropped", SEONGJEOK in self.db.tables(), False)
        self.answer("Edit2", "Return", "announced delete", emptied=True)

    def check_every_commit_counted(self):
        """Once the program has left the accessibility bus, everything it
        announced has been delivered: each name typed was committed once, so
        no syllable came late, after the checks of its command."""
        wait_for("the program to leave the accessibility bus", lambda: application() is None)
        self.log.deliver()
        for field, typed in self.typed.items():
            expect(f"syllables committed into {field} in the whole run",
                   self.log.changes(field, 0).count(COMMIT), typed)


def type_into_the_commands(session, framework, program):
    method = InputMethod(framework, session)
    session.cleanups.append(method.stop)
    log = Announcements()
    window = session.start(program, QT_IM_MODULE=method.module)
    commands = Commands(window, log, session.db, method)
    commands.create(by_enter=False)
    commands.create_after_error()
    commands.delete_cancelled_then_confirmed()
    commands.create(by_enter=True)
    window.click_close()
    expect("the program's exit status", session.exit_status(), 0)
    commands.check_every_commit_counted()


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    framework, program, source_dir = sys.argv[1:]
    return run_checks(f"hangul-{framework}", source_dir,
                      lambda session: type_into_the_commands(session, framework, program))


if __name__ == "__main__":
    sys.exit(main())
