#!/usr/bin/env bash
# Shared set-up of ./play and ./run-tests: install what the build needs (only what is
# missing), then configure and build into the given folder.
set -euo pipefail

brek_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

brek_have_pkg() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

brek_install_deps() {
    local want=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev libsdl-mixer1.2-dev)
    local missing=()
    for p in "${want[@]}"; do
        brek_have_pkg "$p" || missing+=("$p")
    done
    # Either SDL 1.2 package will do; prefer the maintained one over SDL2.
    if ! brek_have_pkg libsdl1.2-compat-dev && ! brek_have_pkg libsdl1.2-dev; then
        missing+=(libsdl1.2-compat-dev)
    fi
    # The install test validates the desktop files and decodes the icons.
    for p in desktop-file-utils appstream groff-base netpbm; do
        brek_have_pkg "$p" || missing+=("$p")
    done
    brek_apt_install "build dependencies" "${missing[@]}"
}

# brek_apt_install <what they are> [packages...]: nothing to do without packages.
brek_apt_install() {
    local what="$1"; shift
    [ $# -eq 0 ] && return 0
    echo "Installing $what: $*"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "$@"
}

# The fuzzers' compiler and its libFuzzer; only tests/fuzz/run needs them.
brek_install_fuzz_deps() {
    local missing=()
    for p in clang libclang-rt-14-dev; do
        brek_have_pkg "$p" || missing+=("$p")
    done
    brek_apt_install "fuzzing dependencies" "${missing[@]}"
}

# The static checker that ./run-tests and CI run over src/.
brek_install_check_deps() {
    brek_have_pkg cppcheck || brek_apt_install "checking tools" cppcheck
}

# The browser build's compiler; scripts/build-web needs it.
brek_install_web_deps() {
    brek_have_pkg emscripten || brek_apt_install "the browser build's compiler" emscripten
}

# What the browser build's test needs besides: the browser and Python's WebSocket client
# to drive it (cmake/webtest.cmake adds the test when they are there).
brek_install_web_test_deps() {
    local missing=()
    for p in emscripten chromium python3-websocket; do
        brek_have_pkg "$p" || missing+=("$p")
    done
    brek_apt_install "the browser build and its test" "${missing[@]}"
}

# brek_build <build dir> [extra cmake args...]; BREK_TARGET limits the build to one target.
# Other arguments than last time configure the folder afresh, so none of the old ones
# linger; none at all (./play) keep whatever the folder was configured with.
brek_build() {
    local dir="$1"; shift
    local stamp="$dir/.brek-cmake-args" want
    want="$(printf '%s\n' "${CXX:-}" "$@")"
    if [ ! -f "$dir/CMakeCache.txt" ] ||
        { [ $# -gt 0 ] && { [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; }; }; then
        rm -f "$dir/CMakeCache.txt" "$stamp"
        cmake -S "$brek_root" -B "$dir" "$@"
        printf '%s\n' "$want" > "$stamp"
    fi
    cmake --build "$dir" -j "$(nproc)" ${BREK_TARGET:+--target "$BREK_TARGET"}
}
