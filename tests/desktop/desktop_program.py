"""What the desktop tests share: waiting for a state, real input through
xdotool, the program's window as a screen reader (at-spi) sees it, a scratch
demo database, and the program started on a private desktop.

Used from tests run inside scripts/desktop-session.
"""

import os
import select
import sqlite3
import subprocess
import sys
import tempfile
import time

import pyatspi

TIMEOUT = 30.0  # seconds any awaited state may take on a loaded machine
# Seconds the program may take to end once asked to: a sanitizer build checks
# its whole heap for leaks on the way out.
EXIT_TIMEOUT = 60.0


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


def press_action(accessible, name="Press"):
    """Carries out the control's named action, as a screen reader's user does."""
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if name not in names:
        raise Failure(f"{accessible.name!r} offers no {name!r} action, only {names}")
    action.doAction(names.index(name))


def ask_window_manager_to_close():
    """The window manager's close request to the active window (openbox: Alt+F4
    sends it WM_DELETE_WINDOW, as a click on its close box does)."""
    press("alt+F4")


class Window:
    """The program's window as a screen reader sees it."""

    def __init__(self):
        self.app = wait_for("the program on the accessibility bus", application)
        window = self.frame = wait_for("the main window", lambda: main_window(self.app))
        edits = [a for a in walk(window) if a.getRoleName() == "text"]
        buttons = {a.name: a for a in walk(window) if a.getRoleName() == "push button"}
        if len(edits) != 2 or "생성" not in buttons or "삭제" not in buttons:
            raise Failure(f"unexpected window: edits {len(edits)}, buttons {sorted(buttons)}")
        self.edit1, self.edit2 = sorted(edits, key=lambda a: centre(a)[0])
        self.create = buttons["생성"]
        self.delete = buttons["삭제"]
        self.close = buttons.get("닫기")

    def wait_box(self, containing):
        dialog = wait_for(f"a box saying '{containing}'",
                          lambda: (d := box(self.app)) is not None and containing in box_text(d) and d)
        wait_for("the box to take the focus", lambda: dialog.getState().contains(pyatspi.STATE_ACTIVE))
        return dialog

    def wait_no_box(self):
        wait_for("the box to close", lambda: box(self.app) is None)

    def click_close(self):
        """Ends the program as its user does: a click on 닫기."""
        click(self.close)

    def press_close(self):
        """Ends the program as a screen reader's user does: 닫기's own action."""
        press_action(self.close)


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


class Session:
    """A scratch database and the real program on it, with the accessibility
    bus running, in private folders of this desktop session."""

    def __init__(self, name, source_dir):
        self.folder = tempfile.mkdtemp(prefix=f"{name}-", dir=os.environ.get("DESKTOP_SESSION_DIR"))
        private_folders(self.folder)
        self.db = Database(self.folder, source_dir)
        # The accessibility bus must run before the program asks for it.
        run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
            "org.a11y.Bus.GetAddress")
        self.process = None
        self.logs = []
        self.cleanups = []

    def log_file(self, name):
        path = os.path.join(self.folder, name)
        self.logs.append(path)
        return open(path, "w")

    def start(self, program, **environment):
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", DBENGINE_CONFIG=self.db.config,
                           LANG="C.UTF-8", **environment)
        self.process = subprocess.Popen([program], env=environment, stdout=self.log_file("program.log"),
                                        stderr=subprocess.STDOUT)
        return Window()

    def exit_status(self):
        """The program's exit status, once it has ended; fails when it has not
        ended within EXIT_TIMEOUT."""
        if self.process.returncode is None and not process_ended(self.process, EXIT_TIMEOUT):
            raise Failure(f"the program did not end within {EXIT_TIMEOUT:.0f} s of being closed")
        status = self.process.wait()
        self.print_suppressions()
        return status

    def print_suppressions(self):
        """What LeakSanitizer suppressed at the program's exit, from its log
        into the test's own output, where scripts/test lists it."""
        with open(os.path.join(self.folder, "program.log"), encoding="utf-8", errors="replace") as log:
            listing = False
            for line in log:
                listing = listing or line.startswith("Suppressions used:")
                if listing:
                    print(line, end="")
                    if line.startswith("---"):
                        break

    def ended(self):
        return self.process is None or self.process.returncode is not None

    def print_logs(self, file):
        # A sanitizer's report at exit runs long; its start says what went wrong.
        for path in self.logs:
            with open(path, encoding="utf-8", errors="replace") as log:
                print(f"--- {os.path.basename(path)}\n{log.read()[-30000:]}", file=file)

    def stop(self):
        """Ends what a failed check left running; a check that held has closed
        the program itself."""
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        for cleanup in reversed(self.cleanups):
            cleanup()


def process_ended(process, timeout):
    """Waits for the kernel's word that `process` has ended (its pidfd turns
    readable), at most `timeout` seconds; true when it has."""
    pidfd = os.pidfd_open(process.pid)
    try:
        readable, _, _ = select.select([pidfd], [], [], timeout)
        return bool(readable)
    finally:
        os.close(pidfd)


def run_checks(name, source_dir, checks):
    """Runs `checks(session)` on a new session; the exit status: 0 when every
    check held, 1 (with the logs) when one failed. The checks end the program
    as its user does and check its exit status: one killed at the end would
    never run its own exit, nor a sanitizer's checks there."""
    session = Session(name, source_dir)
    try:
        checks(session)
        if not session.ended():
            raise Failure("the checks left the program running; they must close it and check its exit status")
        print(f"PASS: {name}")
        return 0
    except Failure as failure:
        print(f"FAIL ({name}): {failure}", file=sys.stderr)
        session.print_logs(sys.stderr)
        return 1
    finally:
        session.stop()
