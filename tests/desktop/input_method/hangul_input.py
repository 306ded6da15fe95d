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
import sqlite3
import subprocess
import sys
import tempfile
import time

import pyatspi

TIMEOUT = 30.0       # seconds any awaited state may take on a loaded machine
SETTLE = 1.5         # seconds a text must stay unchanged to count as final

# The 2-set keys of 성적: the last syllable 적 is still being composed after them.
KEYS_SEONGJEOK = ["t", "j", "d", "w", "j", "r"]
SEONGJEOK = "성적"


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls `probe` until it returns something true; returns that."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # at-spi objects come and go with the boxes
            last_error = error
        time.sleep(0.05)
    raise Failure(f"timed out waiting for {what}" + (f" ({last_error})" if last_error else ""))


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def xdotool(*args):
    run("xdotool", *args)


def press(*keys):
    xdotool("key", "--delay", "60", *keys)


# ---------------------------------------------------------------- at-spi

def walk(accessible):
    yield accessible
    for child in accessible:
        if child is not None:
            yield from walk(child)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "tblcreate":
            return app
    return None


def main_window(app):
    for child in app:
        if child is not None and child.getRoleName() != "dialog" and child.getRoleName() != "alert" \
                and any(a.getRoleName() == "table" for a in walk(child)):
            return child
    return None


def box(app):
    """The modal box on screen, or None."""
    for child in app:
        if child is not None and child.getRoleName() in ("dialog", "alert") and \
                child.getState().contains(pyatspi.STATE_SHOWING):
            return child
    return None


def box_text(dialog):
    return " | ".join(a.name for a in walk(dialog) if a.getRoleName() == "label" and a.name)


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def centre(accessible):
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def click(accessible):
    x, y = centre(accessible)
    xdotool("mousemove", "--sync", str(x), str(y), "click", "1")


class Window:
    """The program's window as a screen reader sees it."""

    def __init__(self):
        self.app = wait_for("the program on the accessibility bus", application)
        window = wait_for("the main window", lambda: main_window(self.app))
        edits = [a for a in walk(window) if a.getRoleName() == "text"]
        buttons = {a.name: a for a in walk(window) if a.getRoleName() == "push button"}
        if len(edits) != 2 or "생성" not in buttons or "삭제" not in buttons:
            raise Failure(f"unexpected window: edits {len(edits)}, buttons {sorted(buttons)}")
        self.edit1, self.edit2 = sorted(edits, key=lambda a: centre(a)[0])
        self.create = buttons["생성"]
        self.delete = buttons["삭제"]

    def wait_box(self, containing):
        dialog = wait_for(f"a box saying '{containing}'",
                          lambda: (d := box(self.app)) is not None and containing in box_text(d) and d)
        wait_for("the box to take the focus", lambda: dialog.getState().contains(pyatspi.STATE_ACTIVE))
        return dialog

    def wait_no_box(self):
        wait_for("the box to close", lambda: box(self.app) is None)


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


def expect(what, actual, wanted):
    if actual != wanted:
        raise Failure(f"{what}: got {actual!r}, wanted {wanted!r}")
    print(f"ok: {what}: {actual!r}")


# ---------------------------------------------------------------- database

class Database:
    def __init__(self, folder, source_dir):
        self.path = os.path.join(folder, "haksa.db")
        run(os.path.join(source_dir, "scripts", "make-demo-db"), self.path)
        self.config = os.path.join(folder, "aliases.ini")
        with open(self.config, "w", encoding="utf-8") as file:
            file.write(f'[haksa]\ndriver = sqlite\ndatabase = "{self.path}"\n')

    def tables(self):
        connection = sqlite3.connect(f"file:{self.path}?mode=ro", uri=True)
        try:
            return {row[0] for row in connection.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
        finally:
            connection.close()


# ---------------------------------------------------------------- input methods

class InputMethod:
    def __init__(self, framework, folder):
        self.framework = framework
        self.log = open(os.path.join(folder, f"{framework}.log"), "w")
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


def create_by_click(window, db, method):
    before = db.tables()
    type_name(window.edit1, method)
    click(window.create)
    window.wait_box("테이블이 생성되었습니다")
    expect("created tables", db.tables() - before, {SEONGJEOK})
    expect("Edit1 while the information box shows", settled_text(window.edit1), SEONGJEOK)
    press("Return")
    window.wait_no_box()
    expect("Edit1 after the information box", settled_text(window.edit1), "")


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


def delete_cancelled_then_confirmed(window, db, method):
    type_name(window.edit2, method)
    click(window.delete)
    window.wait_box("테이블을 삭제할까")
    expect("Edit2 while the confirmation shows", settled_text(window.edit2), SEONGJEOK)
    press("Escape")
    window.wait_box("테이블 삭제가 취소")
    expect("Edit2 while the cancellation shows", settled_text(window.edit2), SEONGJEOK)
    press("Return")
    window.wait_no_box()
    expect("Edit2 after the cancelled delete", settled_text(window.edit2), SEONGJEOK)
    expect("table kept", SEONGJEOK in db.tables(), True)

    type_name(window.edit2, method)
    click(window.delete)
    window.wait_box("테이블을 삭제할까")
    expect("Edit2 while the confirmation shows again", settled_text(window.edit2), SEONGJEOK)
    press("Return")
    window.wait_box("테이블이 삭제되었다")
    expect("table dropped", SEONGJEOK in db.tables(), False)
    press("Return")
    window.wait_no_box()
    expect("Edit2 after the delete", settled_text(window.edit2), "")


def create_by_enter(window, db, method):
    before = db.tables()
    type_name(window.edit1, method)
    press("Return")
    window.wait_box("테이블이 생성되었습니다")
    expect("tables created by Enter", db.tables() - before, {SEONGJEOK})
    expect("Edit1 while the information box shows (Enter)", settled_text(window.edit1), SEONGJEOK)
    press("Return")
    window.wait_no_box()
    expect("Edit1 after the information box (Enter)", settled_text(window.edit1), "")


def private_folders(folder):
    """Gives this session its own runtime, configuration and cache folders, also
    for the services the bus starts (the accessibility bus puts its socket
    there), so that sessions running side by side never share them."""
    for variable in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
        path = os.path.join(folder, variable.lower())
        os.makedirs(path, mode=0o700)
        os.environ[variable] = path
    run("dbus-update-activation-environment", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
        "XDG_DATA_HOME")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    framework, program, source_dir = sys.argv[1:]
    folder = tempfile.mkdtemp(prefix="hangul-", dir=os.environ.get("DESKTOP_SESSION_DIR"))
    private_folders(folder)
    db = Database(folder, source_dir)
    # The accessibility bus must run before the program asks for it.
    run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
        "org.a11y.Bus.GetAddress")
    method = InputMethod(framework, folder)
    environment = dict(os.environ, QT_IM_MODULE=method.module, QT_QPA_PLATFORM="xcb",
                       QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       DBENGINE_CONFIG=db.config, LANG="C.UTF-8")
    program_log = open(os.path.join(folder, "program.log"), "w")
    process = subprocess.Popen([program], env=environment, stdout=program_log, stderr=subprocess.STDOUT)
    try:
        window = Window()
        create_by_click(window, db, method)
        create_after_error(window, db, method)
        delete_cancelled_then_confirmed(window, db, method)
        create_by_enter(window, db, method)
        print(f"PASS: {framework}")
        return 0
    except Failure as failure:
        print(f"FAIL ({framework}): {failure}", file=sys.stderr)
        for log in ("program.log", f"{framework}.log"):
            with open(os.path.join(folder, log), encoding="utf-8", errors="replace") as file:
                print(f"--- {log}\n{file.read()[-3000:]}", file=sys.stderr)
        return 1
    finally:
        process.terminate()
        process.wait(10)
        method.stop()


if __name__ == "__main__":
    sys.exit(main())
