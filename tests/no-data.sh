#!/usr/bin/env bash
# The tools that start the game say so and exit with their failure status when run where
# there is no data, rather than crashing on the way out (SDL's audio thread once outlived
# the failed start). The crash is a race, so each tool is run many times.
# Usage: tests/no-data.sh RUNS [RUNNER...] BUILD-DIR SOURCE-DIR
set -u
runs=$1; shift
src="${@: -1}"; build="${@: -2:1}"
runner=("${@:1:$#-2}")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0
check() {   # expected-status message-start tool args...
    local want=$1 say=$2; shift 2
    for i in $(seq "$runs"); do
        local dir="$work/$(basename "$1")-$i"
        mkdir -p "$dir"
        (cd "$dir" && "${runner[@]}" "$@" >out.txt 2>&1); local got=$?
        if [ $got -ne "$want" ] || ! grep -q "^$say" "$dir/out.txt"; then
            echo "$(basename "$1") run $i: exit $got (expected $want)"; cat "$dir/out.txt"; fail=1; return
        fi
    done
    echo "$(basename "$1"): exit $want with its message, $runs runs"
}
check 255 "brekzapmor-demo: the game could not start" "$build/brekzapmor-demo" time "$src/tests/demos/walk.dem"
check 1 "mkroute: the game could not start" "$build/mkroute" "$src/tests/demos/routes/jump.route" "$work/out.dem"
exit $fail
