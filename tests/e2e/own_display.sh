#!/usr/bin/env bash
# Runs one end-to-end test script on an X server of its own, so that end-to-end tests run
# side by side: each game is the only window its test can find, and a key held on one
# server never reaches another test's game. As root it runs in a network namespace of its
# own too (unshare -n), where the game's debug link reaches no viewer but its test's.
#
# own_display.sh <script> [args...]; the screen is 1280 x 1024 at 24 bits, like the suite's.
set -euo pipefail

if [ -z "${QUARN_OWN_NAMESPACE:-}" ] && [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
    QUARN_OWN_NAMESPACE=1 exec unshare -n bash "$0" "$@"
fi

# Xvfb picks a free display itself and writes its number to the descriptor. Servers starting
# at the same moment can still both take the same free number, and the one that loses the
# display's lock file gives up at once: it is started again, a few times, before the test
# fails for want of a display.
display_file=$(mktemp)
xvfb_pid=""
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
for attempt in 1 2 3 4 5; do
    env -u LD_PRELOAD Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 1 300); do
        [ -s "$display_file" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$display_file" ] && break
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    # Apart from the server it raced with, by a random part of a second.
    sleep "0.$((RANDOM % 9 + 1))"
done
[ -s "$display_file" ] || { echo "FAIL: Xvfb gave no display in 5 starts" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"
unset XAUTHORITY
# The game's settings (the quality) from a config folder of the test's own, never the user's.
config_home=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$display_file" "$config_home"' EXIT
export XDG_CONFIG_HOME=$config_home

bash "$@"
