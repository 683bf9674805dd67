#!/usr/bin/env bash
# A minimised window costs next to nothing: the real game, minimised as a window manager
# does it (tests/e2e/window_state.cpp: the window's WM_STATE made iconic, the window
# unmapped), takes a small share of the processor time it takes while shown, and when shown
# again it draws and plays on, and ends on ESC.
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
shown=$(cpu_ticks_over 3)

"$QUARN_WINDOW_STATE" "$GAME_WID" iconic || fail "could not minimise the window"
sleep 1  # the frame under way ends
minimised=$(cpu_ticks_over 3)

"$QUARN_WINDOW_STATE" "$GAME_WID" normal || fail "could not show the window again"
xdotool windowfocus --sync "$GAME_WID" || fail "could not focus the window"
wait_for_picture
screenshot "$work/before.png"
hold_key Up 2
screenshot "$work/after.png"
moved=$(pixels_differing "$work/before.png" "$work/after.png")
stop_game

echo "processor time over 3 s: shown $shown ticks, minimised $minimised ticks ($(getconf CLK_TCK) a second)"
# Drawing in software takes most of a core; minimised, a wake-up twice a second takes none.
check "$minimised * 10 < $shown" "minimised, the game took $minimised ticks, shown $shown: it went on drawing"
check "$moved > 1000" "shown again, the game did not play on (the picture did not change as the hero walked)"
echo "PASS"
