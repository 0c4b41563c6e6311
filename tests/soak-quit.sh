#!/usr/bin/env bash
# A soak is stopped by SIGTERM like the game: within seconds, exit 1 (nothing was proven),
# saying why. Usage: tests/soak-quit.sh [RUNNER...] DEMO-TOOL
set -u
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$@" soak --ticks 100000000 --seed 3 --rss-every 500 >"$out" 2>&1 &
pid=$!
for _ in $(seq 600); do grep -q '^tick 500 ' "$out" && break; sleep 0.05; done
grep -q '^tick 500 ' "$out" || { echo "the soak never got going"; cat "$out"; kill -9 $pid; exit 1; }
kill -TERM $pid
for _ in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then echo "still running 10 s after SIGTERM"; kill -9 $pid; exit 1; fi
wait $pid; status=$?
[ $status -eq 1 ] || { echo "exit status $status, expected 1"; cat "$out"; exit 1; }
grep -q '^stopped by a quit request$' "$out" || { echo "no quit line"; cat "$out"; exit 1; }
echo "stopped by SIGTERM, exit 1"
