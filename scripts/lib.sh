# Shared helpers for scripts/run and scripts/test. Source it; do not run it.
# shellcheck shell=bash

# The repository root (the folder above scripts/).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

say() { printf '%s\n' "$*"; }
die() { printf '%s: %s\n' "${0##*/}" "$*" >&2; exit 1; }

# The packages of scripts/packages.txt that are not installed yet, one a line.
missing_packages() {
    local pkg status
    while read -r pkg; do
        status="$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)"
        [ "$status" = installed ] || printf '%s\n' "$pkg"
    done < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$root/scripts/packages.txt")
}

# Installs whatever scripts/packages.txt lists and this machine lacks: as root
# directly, otherwise through sudo without a password prompt. When neither is
# possible it prints the one command needed and fails.
install_packages() {
    local missing
    mapfile -t missing < <(missing_packages)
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
    "${as_root[@]}" apt-get update -q </dev/null
    "${as_root[@]}" apt-get install -y -q --no-install-recommends \
        -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold \
        "${missing[@]}" </dev/null
}

# Configures build/ with Ninja (only when it is not configured yet, or was
# configured with another generator) and builds everything.
build_project() {
    local build="$root/build" cache="$root/build/CMakeCache.txt"
    if [ ! -f "$build/build.ninja" ] || ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache" 2>/dev/null; then
        local -a fresh=()
        [ -f "$cache" ] && fresh=(--fresh)
        cmake "${fresh[@]}" -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$build" -j"$(nproc)"
}

# The engine's configuration file, resolved the way the engine resolves it:
#  1. $DBENGINE_CONFIG when the variable is set (the file need not exist);
#  2. ${XDG_CONFIG_HOME:-~/.config}/dbengine/aliases.ini when it exists;
#  3. /etc/xdg/dbengine/aliases.ini when it exists.
# Prints nothing when none applies (then no alias is defined at all).
engine_config_file() {
    if [ -n "${DBENGINE_CONFIG+set}" ]; then
        printf '%s\n' "$DBENGINE_CONFIG"
    elif [ -e "$(user_config_file)" ]; then
        user_config_file
    elif [ -e /etc/xdg/dbengine/aliases.ini ]; then
        printf '%s\n' /etc/xdg/dbengine/aliases.ini
    fi
}

# The per-user configuration file (it may not exist).
user_config_file() {
    local base="${XDG_CONFIG_HOME:-}"
    case "$base" in /*) ;; *) base="$HOME/.config" ;; esac
    printf '%s\n' "$base/dbengine/aliases.ini"
}

# The folder for the user's data, such as the demo database.
user_data_dir() {
    local base="${XDG_DATA_HOME:-}"
    case "$base" in /*) ;; *) base="$HOME/.local/share" ;; esac
    printf '%s\n' "$base"
}

# True when the INI file FILE has a section [NAME].
has_section() {
    [ -f "$1" ] && grep -qE "^[[:space:]]*\[$2\][[:space:]]*$" "$1"
}
