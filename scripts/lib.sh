# Shared helpers for scripts/run and scripts/test. Source it; do not run it.
# shellcheck shell=bash

# The repository root (the folder above scripts/).
root="$(cd "${BASH_SOURCE[0]%/*}/.." && pwd)"

say() { printf '%s\n' "$*"; }
die() { printf '%s: %s\n' "${0##*/}" "$*" >&2; exit 1; }

# The packages that running the program from this tree needs, and what
# testing (and the benchmark) needs in addition.
run_packages="$root/scripts/packages-run.txt"
test_packages="$root/scripts/packages-test.txt"

# The packages named in the list files FILE... (one a line, '#' starts a
# comment) that are not installed yet, one a line. One dpkg-query for all,
# and no other process: scripts/run passes here on every start.
missing_packages() {
    local file line pkg status
    local -a wanted=()
    local -A installed=()
    for file in "$@"; do
        while IFS= read -r line || [ -n "$line" ]; do
            line="${line%%#*}"
            line="${line//[[:space:]]/}"
            [ -n "$line" ] && wanted+=("$line")
        done <"$file"
    done
    [ "${#wanted[@]}" -eq 0 ] && return 0
    # Unknown packages make dpkg-query fail after it printed the known ones.
    while read -r pkg status; do
        [ "$status" = installed ] && installed[$pkg]=1
    done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null || true)
    for pkg in "${wanted[@]}"; do
        [ -n "${installed[$pkg]:-}" ] || printf '%s\n' "$pkg"
    done
}

# Installs what the list files FILE... (default: both lists) name and this
# machine lacks: as root directly, otherwise through sudo without a password
# prompt. When neither is possible it prints the one command needed and fails.
install_packages() {
    local -a lists=("$@") missing
    [ "${#lists[@]}" -gt 0 ] || lists=("$run_packages" "$test_packages")
    mapfile -t missing < <(missing_packages "${lists[@]}")
    [ "${#missing[@]}" -eq 0 ] && return 0

    local -a as_root
    if [ "$(id -u)" -eq 0 ]; then
        as_root=(env DEBIAN_FRONTEND=noninteractive)
    elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        as_root=(sudo -n env DEBIAN_FRONTEND=noninteractive)
    else
        say "These packages are missing and installing them needs root. Run:" >&2
        say "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    say "Installing: ${missing[*]}"
    # Server packages (PostgreSQL, MariaDB, pgbouncer) start a system service
    # when they are installed; the tests start servers of their own and the
    # machine's services stay off. A policy-rc.d that refuses every start
    # holds while apt runs, unless the machine has one of its own.
    local policy=/usr/sbin/policy-rc.d own_policy=
    if [ ! -e "$policy" ]; then
        own_policy=1
        "${as_root[@]}" sh -c 'printf "#!/bin/sh\nexit 101\n" >"$1" && chmod 755 "$1"' sh "$policy"
    fi
    local status=0
    "${as_root[@]}" apt-get update -q </dev/null || status=$?
    [ "$status" -ne 0 ] || "${as_root[@]}" apt-get install -y -q --no-install-recommends \
        -o DPkg::Lock::Timeout=600 \
        -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold \
        "${missing[@]}" </dev/null || status=$?
    [ -z "$own_policy" ] || "${as_root[@]}" rm -f "$policy"
    return "$status"
}

# Configures build/ with Ninja (only when it is not configured yet, or was
# configured with another generator) and builds the targets TARGET... (by
# default everything).
build_project() {
    local build="$root/build" cache="$root/build/CMakeCache.txt"
    if [ ! -f "$build/build.ninja" ] || ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache" 2>/dev/null; then
        local -a fresh=()
        [ -f "$cache" ] && fresh=(--fresh)
        cmake "${fresh[@]}" -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    # The tree is a Ninja one: ninja itself spares the start of cmake on a built tree.
    ninja -C "$build" "$@"
}
