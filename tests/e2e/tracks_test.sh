#!/usr/bin/env bash
# --track N as a player types it: it picks the level file of that track, stands anywhere
# among the width, height and full-screen arguments, and a track that does not exist (or no
# number) stops at once with one line naming the tracks there are and status 1; with
# --replay it is refused.
source "$(dirname "$0")/game_session.sh"

window_size() {
    xdotool getwindowgeometry "$GAME_WID" | sed -n 's/.*Geometry: //p'
}

TRACKS="1 (Snow Ridge), 2 (Long Traverse), 3 (Switchbacks), 4 (Climb and Drop), 5 (Lake Ledges)"

# Width and height around the option: the window takes them, the start-up lines are the usual
# ones and ESC ends with status 0.
start_game 1024 --track 4 700
wait_for_line "Loading assets from files via assimp and setting up scene..."
[ "$(window_size)" = "1024x700" ] || fail "window is $(window_size), expected 1024x700"
stop_game
grep -qx "You are running" "$GAME_OUT" || fail "no 'You are running' for a width and height"
grep -q "track" "$GAME_OUT" "$GAME_ERR" && fail "the chosen track added a console line"

# The option reads that track's own file: without it, that track cannot start and the line
# names the file, while track 1 still starts in the same folder.
dir=$(mktemp -d)
cp -rs "$QUARN_ASSET_DIR"/. "$dir"/
rm "$dir/Model/SnowTerrain/track4.dae"
status=0
(cd "$dir" && timeout 60 "$QUARN_BIN" --track=4 800 600 </dev/null >"$GAME_OUT" 2>"$GAME_ERR") || status=$?
[ "$status" -eq 1 ] || fail "missing track 4: status $status, expected 1"
grep -qE "^Level file Model/SnowTerrain/track4\.dae could not be imported: .+" "$GAME_ERR" ||
    fail "missing track 4: no line naming its file"
QUARN_ASSET_DIR=$dir start_game --track 1
wait_for_line "Loading assets from files via assimp and setting up scene..."
stop_game
rm -rf "$dir"

# Tracks that do not exist, and the option without a number or twice.
run_game_expecting_error "ERROR: there is no track 6: the tracks are $TRACKS" --track 6
run_game_expecting_error "ERROR: there is no track 0: the tracks are $TRACKS" 800 600 --track 0
run_game_expecting_error "ERROR: --track needs a track number: the tracks are $TRACKS" 800 600 --track
run_game_expecting_error "ERROR: --track needs a track number: the tracks are $TRACKS" --track 2x
run_game_expecting_error "ERROR: --track needs a track number: the tracks are $TRACKS" --track 99999999999999999999
run_game_expecting_error "ERROR: --track is given twice" --track 2 --track 3
[ -s "$GAME_OUT" ] && fail "a wrong track printed start-up lines"

# A replay plays the track it was recorded on: --track in either spelling and on either side
# is refused, as is a second --replay, before any file is read.
WITH_TRACK="Replay: --replay plays the track it was recorded on; it cannot be given --track"
run_game_expecting_error "$WITH_TRACK" --replay won_run --track=2
run_game_expecting_error "$WITH_TRACK" --track=3 --replay won_run
run_game_expecting_error "$WITH_TRACK" --track 3 --replay won_run
run_game_expecting_error "Replay: --replay is given twice" --replay won_run --replay other_run
[ -s "$GAME_OUT" ] && fail "a refused replay printed start-up lines"

echo "PASS"
