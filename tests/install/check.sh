#!/usr/bin/env bash
# The installed game, checked from a fresh install into a temporary prefix.
#
#   check.sh tree   BUILD_DIR SOURCE_DIR [RUNNER]   the tree holds what it must, and the
#                                                   desktop files pass their validators
#   check.sh player BUILD_DIR SOURCE_DIR [RUNNER]   with the tree read-only and HOME in a
#                                                   temporary folder, a game played, saved
#                                                   and quit writes only to the player's folder
#
# RUNNER starts the installed programs (the emulator of a cross build).
set -euo pipefail
mode="$1" build="$2" source="$3" runner="${4:-}"

work="$(mktemp -d /tmp/brek-install.XXXXXX)"
prefix="$work/prefix"
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

check_tree() {
    local want got
    want="$(printf '%s\n' \
        bin/brekzapmor bin/brekzapmor-demo \
        share/applications/org.brekzapmor.brekzapmor.desktop \
        share/icons/hicolor/128x128/apps/brekzapmor.png \
        share/icons/hicolor/256x256/apps/brekzapmor.png \
        share/icons/hicolor/32x32/apps/brekzapmor.png \
        share/icons/hicolor/64x64/apps/brekzapmor.png \
        share/man/man6/brekzapmor.6 \
        share/metainfo/org.brekzapmor.brekzapmor.metainfo.xml
        (cd "$source" && find data -type f | sed 's|^|share/brekzapmor/|'))"
    got="$(cd "$prefix" && find . -type f | sed 's|^\./||')"
    diff <(sort <<<"$want") <(sort <<<"$got") || fail "the installed tree differs (< wanted, > installed)"
    diff -r "$source/data" "$prefix/share/brekzapmor/data" || fail "the installed data differs"
    for p in brekzapmor brekzapmor-demo; do
        [ -x "$prefix/bin/$p" ] || fail "bin/$p is not a program"
    done
    # Each icon decodes to the window icon blown up pixel for pixel.
    bmptopnm "$source/data/icon.bmp" >"$work/icon.ppm" 2>/dev/null
    for scale in 1 2 4 8; do
        local size=$((32 * scale))
        pngtopnm "$prefix/share/icons/hicolor/${size}x${size}/apps/brekzapmor.png" 2>/dev/null \
            | cmp -s - <(pnmenlarge $scale "$work/icon.ppm" 2>/dev/null) || fail "the $size px icon"
    done
    desktop-file-validate "$prefix/share/applications/org.brekzapmor.brekzapmor.desktop" \
        || fail "desktop-file-validate"
    appstreamcli validate --no-net "$prefix/share/metainfo/org.brekzapmor.brekzapmor.metainfo.xml" \
        || fail "appstreamcli validate"
    local warnings
    warnings="$(groff -man -Tutf8 -ww -z "$prefix/share/man/man6/brekzapmor.6" 2>&1)"
    [ -z "$warnings" ] || fail "the manual page: $warnings"
}

# Every file with its size and checksum, so a write shows even where permissions do not
# stop it (as root).
snapshot() { (cd "$1" && find . -printf '%p %y %s\n' | sort && find . -type f -exec md5sum {} + | sort); }

check_player() {
    local home="$work/home" cwd="$work/cwd" user="$work/home/.local/share/brekzapmor"
    mkdir -p "$home" "$cwd"
    chmod -R a-w "$prefix"
    local before
    before="$(snapshot "$prefix")"
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    (cd "$cwd" && env -u XDG_DATA_HOME HOME="$home" $runner "$prefix/bin/brekzapmor-demo" time \
        "$source/tests/install/save-and-abort.dem" >"$work/demo.out" 2>&1) \
        || { cat "$work/demo.out"; fail "the demo did not play to its end"; }
    for f in brekzapmor.cfg hiscores.dat savegame.zapmor BrekZapmor.log; do
        [ -s "$user/$f" ] || fail "$f is not in the player's folder"
    done
    grep -q "^mission Brek Zapmor$" "$user/savegame.zapmor" || fail "the saved game names no mission"
    grep -q "Application Kill Complete" "$user/BrekZapmor.log" || fail "the log has no shut-down"

    # The game itself: started from another folder, told to quit, it ends normally and
    # adds to the same files (the log moves to its backup).
    cd "$cwd"
    env -u XDG_DATA_HOME HOME="$home" $runner "$prefix/bin/brekzapmor" >"$work/game.out" 2>&1 &
    local pid=$! n=0 status=0
    cd - >/dev/null
    # The demo's log is moved aside first: only then is the log the game's own.
    until [ -s "$user/BrekZapmor.old0" ] && grep -qs "Application Init Complete" "$user/BrekZapmor.log"; do
        n=$((n + 1)); [ $n -lt 600 ] || { kill $pid; fail "the game did not start"; }
        sleep 0.1
    done
    kill -TERM $pid
    wait $pid || status=$?
    [ $status -eq 0 ] || { cat "$work/game.out"; fail "the game ended with status $status"; }
    grep -q "Application Kill Complete" "$user/BrekZapmor.log" || fail "the game's log has no shut-down"

    [ "$before" = "$(snapshot "$prefix")" ] || fail "the installed tree was written to"
    [ -z "$(ls -A "$cwd")" ] || fail "files in the current directory: $(ls -A "$cwd")"
    local stray
    stray="$(cd "$home" && find . -type f -not -path "./.local/share/brekzapmor/*")"
    [ -z "$stray" ] || fail "files outside the player's folder: $stray"

    # XDG_DATA_HOME, when set, is where the player's folder goes.
    (cd "$cwd" && HOME="$home" XDG_DATA_HOME="$work/xdg" $runner "$prefix/bin/brekzapmor-demo" time \
        "$source/tests/install/save-and-abort.dem" >"$work/demo.out" 2>&1) \
        || { cat "$work/demo.out"; fail "the demo did not play under XDG_DATA_HOME"; }
    [ -s "$work/xdg/brekzapmor/savegame.zapmor" ] || fail "XDG_DATA_HOME was not used"
}

case "$mode" in
    tree) check_tree ;;
    player) check_player ;;
    *) fail "unknown mode $mode" ;;
esac
echo "ok: $mode"
