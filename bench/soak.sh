#!/usr/bin/env bash
# Soak: the real game for a long session with scripted input (walk, turn, jump, every
# function key now and then, R, new runs, pause, mute), printing its resident memory every
# 30 s and its open file descriptors at the start and the end. Memory should flatten after
# the first minute: a step when a setting is first used (the driver compiles a new shader
# variant) is fine, a steady slope is a leak.
#
#   bench/soak.sh [build dir, default build] [seconds, default 600]
#
# Runs on its own Xvfb server unless DISPLAY is set. The game's physics debug link tries
# loopback port 5425; run it in a network namespace of its own when other games share the
# machine (unshare -n).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
duration=${2:-600}

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$duration"
fi

game_out=$(mktemp)
game_err=$(mktemp)
(cd "$build/assets" && exec "$build/quarn" </dev/null >"$game_out" 2>"$game_err") &
game=$!
trap 'kill "$game" 2>/dev/null || true; rm -f "$game_out" "$game_err"' EXIT

window=""
for _ in $(seq 1 600); do
    window=$(xdotool search --name '^QUARN Project$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    kill -0 "$game" 2>/dev/null || { cat "$game_err" >&2; echo "the game exited at start" >&2; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { echo "no game window" >&2; exit 1; }
# The level is built once the first frame has run; give start-up its time.
for _ in $(seq 1 600); do
    grep -qF "Loading assets from files via assimp" "$game_out" && break
    sleep 0.1
done
sleep 5

resident_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$game/status"; }
open_fds() { ls "/proc/$game/fd" | wc -l; }

hold() {
    xdotool keydown --window "$window" "$1" 2>/dev/null || true
    sleep "$2"
    xdotool keyup "$1" 2>/dev/null || true  # on the server, even if the window has gone
}

echo "open file descriptors at start: $(open_fds)"
printf '%8s %12s\n' "seconds" "VmRSS (KiB)"
start=$(date +%s)
# The sampler keeps its own clock, so a slow input round does not shift the samples.
(
    for ((t = 0; t <= duration; t += 30)); do
        sleep $((start + t - $(date +%s) > 0 ? start + t - $(date +%s) : 0))
        printf '%8d %12d\n' "$t" "$(resident_kib)"
    done
) &
sampler=$!
step=0
fkey=1
while true; do
    elapsed=$(($(date +%s) - start))
    [ "$elapsed" -ge "$duration" ] && break
    kill -0 "$game" 2>/dev/null || { cat "$game_err" >&2; echo "the game died after ${elapsed} s" >&2; exit 1; }

    # One round of about five seconds: walk, turn, jump; every second round one function
    # key in turn (F1 to F11, each pressed twice over a cycle so settings flip back); every
    # sixth round R, which clears a lost or won run; every tenth a new run from the start
    # (ENTER), and every fourteenth a pause of a second (P, twice); M now and then.
    hold Up 1.5
    hold Left 0.4
    hold Up 1.0
    hold space 0.2
    hold Right 0.4
    hold Down 0.8
    if [ $((step % 2)) -eq 0 ]; then
        xdotool key --window "$window" "F$fkey" 2>/dev/null || true
        fkey=$((fkey % 11 + 1))
    fi
    if [ $((step % 6)) -eq 5 ]; then
        xdotool key --window "$window" r 2>/dev/null || true
    fi
    if [ $((step % 10)) -eq 9 ]; then
        xdotool key --window "$window" Return 2>/dev/null || true
    fi
    if [ $((step % 14)) -eq 13 ]; then
        xdotool key --window "$window" p 2>/dev/null || true
        sleep 1
        xdotool key --window "$window" p 2>/dev/null || true
    fi
    if [ $((step % 8)) -eq 7 ]; then
        xdotool key --window "$window" m 2>/dev/null || true
    fi
    step=$((step + 1))
    sleep 0.5
done

wait "$sampler"
echo "open file descriptors at end: $(open_fds)"
xdotool key --window "$window" Escape 2>/dev/null || true
for _ in $(seq 1 60); do
    kill -0 "$game" 2>/dev/null || break
    xdotool key --window "$window" Escape 2>/dev/null || true
    sleep 1
done
status=0
wait "$game" || status=$?
echo "exit status: $status"
[ "$status" -eq 0 ]
