# What the desktop tests written in shell share: the program ended as its user
# ends it, and its exit status once it has. Source it from a test run inside
# scripts/desktop-session; it does not run on its own.
# shellcheck shell=bash

desktop_tests="$(cd "${BASH_SOURCE[0]%/*}" && pwd)"

# Seconds the program may take to end once asked to: a sanitizer build checks
# its whole heap for leaks on the way out.
exit_deadline=60

# Brings up the accessibility bus for a program started after it, with
# runtime, configuration and cache folders of this session's own (the bus
# puts its socket there), so that sessions side by side never share one.
start_accessibility_bus() {
    local variable folder
    for variable in XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME; do
        folder="$DESKTOP_SESSION_DIR/${variable,,}"
        mkdir -m 700 "$folder"
        export "$variable=$folder"
    done
    dbus-update-activation-environment XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
    export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Presses the program's 닫기 through its at-spi action, as a screen reader's
# user does; needs the accessibility bus (start_accessibility_bus).
press_close_button() {
    /usr/bin/python3 "$desktop_tests/press_close_button.py"
}

# Asks the window manager to close WINDOW as a click on its close box does:
# openbox sends it WM_DELETE_WINDOW on Alt+F4.
ask_window_manager_to_close() {
    xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
}

# wait_for_exit PID: waits until the background process PID (a child of this
# shell) ends and sets exit_status to its exit status; fails when it has not
# ended within exit_deadline seconds. What ends first, the process or the
# deadline, is the event itself; nothing is polled.
# shellcheck disable=SC2034  # exit_status is the caller's to read
wait_for_exit() {
    local pid="$1" deadline ended=
    # exec: a shell that forked for the sleep (it does, under an EXIT trap)
    # would leave the sleep behind when killed, holding the test's output open.
    (exec sleep "$exit_deadline") >/dev/null 2>&1 &
    deadline=$!
    exit_status=0
    wait -n -p ended "$pid" "$deadline" || exit_status=$?
    if [ "$ended" != "$pid" ]; then
        return 1
    fi
    kill "$deadline" 2>/dev/null || true
    wait "$deadline" 2>/dev/null || true
}

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds, that is until
# the state it checks holds; fails when it does not within SECONDS.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
