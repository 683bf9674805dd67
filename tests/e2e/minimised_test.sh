#!/usr/bin/env bash
# A minimised window costs next to nothing: the real game, minimised as a window manager
# does it (tests/e2e/window_state.cpp: the window's WM_STATE made iconic, the window
# unmapped), takes next to no processor time (drawing in software takes most of a core), and
# when shown again it draws and plays on, and ends on ESC.
# Needs QUARN_WINDOW_STATE (the window_state program) besides the session's variables.
source "$(dirname "$0")/game_session.sh"

work=$(mktemp -d)
trap 'rm -rf "$work" "$GAME_OUT" "$GAME_ERR"' EXIT

# The processor time the game took over the next <seconds>, in clock ticks.
cpu_ticks_over() {
    local before after
    before=$(awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat")
    sleep "$1"
    after=$(awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat")
    echo $((after - before))
}

start_game
wait_for_picture

ticks=$(getconf CLK_TCK)
"$QUARN_WINDOW_STATE" "$GAME_WID" iconic || fail "could not minimise the window"
# The frame under way ends first (on a busy machine it may take seconds): a second with
# less than a tenth of a core's time, at most twenty seconds on.
for _ in $(seq 1 20); do
    [ "$(cpu_ticks_over 1)" -lt "$((ticks / 10))" ] && break
done
minimised=$(cpu_ticks_over 3)

"$QUARN_WINDOW_STATE" "$GAME_WID" normal || fail "could not show the window again"
xdotool windowfocus --sync "$GAME_WID" || fail "could not focus the window"
wait_for_picture
screenshot "$work/before.png"
hold_key Up 1
screenshot "$work/after.png"
moved=$(pixels_differing "$work/before.png" "$work/after.png")
stop_game

echo "processor time minimised over 3 s: $minimised ticks ($ticks a second)"
# A tenth of a core: drawing takes most of one, a wake-up twice a second next to nothing.
check "$minimised < 0.3 * $ticks" "minimised, the game took $minimised ticks in 3 s: it went on drawing"
check "$moved > 1000" "shown again, the game did not play on (the picture did not change as the hero walked)"
echo "PASS"
