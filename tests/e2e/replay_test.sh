#!/usr/bin/env bash
# The autopilot's won run, written by the replay test, played by the real game in a new
# process with `--replay` in the viewer (paused, then at 4x) to the same finish step; damaged
# files and --track refused with one line and status 1; the run raced with `--ghost`, proved
# first, and the best five in the track list; and the ghost of that run racing ahead of a
# running hero, found in the picture (with QUARN_DOCS_DIR set, the pictures renew
# docs/ghost.png, docs/replay-viewer-800x600.png and docs/best-five-800x600.png).
# Needs QUARN_REPLAY_TEST (the replay test program) besides the session's variables.
source "$(dirname "$0")/game_session.sh"

work=$(mktemp -d)
trap 'rm -rf "$work" "$GAME_OUT" "$GAME_ERR"' EXIT
ghost="$work/won_run"

(cd "$QUARN_ASSET_DIR" && QUARN_KEEP_GHOST="$ghost" "$QUARN_REPLAY_TEST" \
    --gtest_filter='ReplayTest.AWonRun*' >"$work/test.out" 2>&1) || { cat "$work/test.out" >&2; fail "the replay test failed"; }
[ -s "$ghost" ] || fail "the replay test left no ghost file"

# The real game replays it in the viewer, with the chase camera: paused (P), the picture stands
# still; at 4x (RIGHT twice) it plays on and says it won in the same step. It reads no records
# and writes none: records of another version of the track stay as they are. With
# QUARN_DOCS_DIR set, the paused viewer renews docs/replay-viewer-800x600.png.
mkdir -p "$work/replay_data/quarn"
printf '24.250\ntrack 0123456789abcdef\n' >"$work/replay_data/quarn/best_time"
printf 'segments 0123456789abcdef\n100 200\n' >"$work/replay_data/quarn/best_time.segments"
cp "$ghost" "$work/replay_data/quarn/ghost_track1"
printf '0123456789abcdef' | dd of="$work/replay_data/quarn/ghost_track1" bs=1 seek=28 conv=notrunc status=none
records_before=$(cd "$work/replay_data/quarn" && ls -A | xargs md5sum)
XDG_DATA_HOME="$work/replay_data" start_game 800 600 --replay "$ghost"
wait_for_picture
sleep 2
press_key p
sleep 3  # the frame in which the pause took hold is drawn
screenshot "$work/viewer.png"
sleep 2
screenshot "$work/viewer_later.png"
# Between the frame-rate line at the top and the status line at the bottom (both change).
still=$(pixels_differing "$work/viewer.png" "$work/viewer_later.png" 800x360+0+90)
check "$still < 50" "the paused replay went on: $still pixels changed"
[ -n "${QUARN_DOCS_DIR:-}" ] && cp "$work/viewer.png" "$QUARN_DOCS_DIR/replay-viewer-800x600.png"
press_key Right
press_key Right
press_key p
status=0
for _ in $(seq 1 600); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 1
done
wait "$GAME_PID" || status=$?
GAME_PID=""
[ "$status" -eq 0 ] || fail "exit status $status after the replay"
[ "$(cd "$work/replay_data/quarn" && ls -A | xargs md5sum)" = "$records_before" ] ||
    fail "the replay touched the records: $(ls -A "$work/replay_data/quarn" | tr '\n' ' ')"
# The time it kept is its clock's steps / 60, cut to tenths: as the card showed it.
line=$(grep -E "^Replay: $ghost: recorded [0-9]+\.[0-9] s \([0-9]+ steps on the clock, won at step [0-9]+, game [0-9.]+\); replayed: won in the same step$" \
    "$GAME_OUT") || fail "no line saying the replay won in the same step"
kept=$(echo "$line" | sed -E 's/.*\(([0-9]+) steps on the clock.*/\1/')
shown=$(echo "$line" | sed -E 's/.*recorded ([0-9.]+) s.*/\1/')
[ "$shown" = "$((kept / 60)).$((kept % 60 / 6))" ] || fail "$kept steps shown as $shown s"

# Damaged, or with --track: one line on standard error, status 1, no window.
expect_refusal() {
    local expected=$1
    shift
    status=0
    (cd "$QUARN_ASSET_DIR" && timeout 60 "$QUARN_BIN" "$@" </dev/null >"$GAME_OUT" 2>"$GAME_ERR") || status=$?
    [ "$status" -eq 1 ] || fail "exit status $status for $*"
    [ "$(cat "$GAME_ERR")" = "$expected" ] || fail "stderr for $* is '$(cat "$GAME_ERR")', expected '$expected'"
}
cp "$ghost" "$work/flipped"
printf '\x55' | dd of="$work/flipped" bs=1 seek=300 conv=notrunc status=none
expect_refusal "Replay: $work/flipped: damaged: the checksum does not match" --replay "$work/flipped"
expect_refusal "Replay: $work/flipped: damaged: the checksum does not match" --replay="$work/flipped"
expect_refusal "Replay: --replay needs a file" --replay=
head -c 1000 "$ghost" >"$work/cut"
expect_refusal "Replay: $work/cut: truncated: declares $(od -An -tu4 -j40 -N4 "$ghost" | tr -d ' ') steps ($(stat -c %s "$ghost") bytes) but holds 1000 bytes" \
    --replay "$work/cut"
expect_refusal "Replay: --replay plays the track it was recorded on; it cannot be given --track" \
    --replay "$ghost" --track 1
expect_refusal "Ghost: $work/flipped: damaged: the checksum does not match" --ghost "$work/flipped"

# Raced with --ghost: proved before the window shows the run, and said so. The track list on the
# pause card shows the track's best five (with QUARN_DOCS_DIR set: docs/best-five-800x600.png).
mkdir -p "$work/five/quarn"
identity=$(od -An -tx8 -j28 -N8 "$ghost" | tr -d ' ')
printf 'track %s\n1846 2026-12-18 Gold\n1903 2026-12-17 Silver\n1990 2026-12-17 Silver\n2210 2026-12-16 Bronze\n2400 2026-12-15 -\n' \
    "$identity" >"$work/five/quarn/best_five_track1"
cp "$ghost" "$work/five/quarn/ghost_track1"
XDG_DATA_HOME="$work/five" start_game 800 600 --ghost "$ghost"
wait_for_line "Loading assets from files via assimp and setting up scene..."
for _ in $(seq 1 600); do
    grep -qE "^Ghost: [0-9]+\.[0-9] s, verified$" "$GAME_OUT" && break
    sleep 0.1
done
grep -qE "^Ghost: [0-9]+\.[0-9] s, verified$" "$GAME_OUT" || fail "no line saying the ghost was verified"
wait_for_picture
press_key p
sleep 3
screenshot "$work/card.png"
press_key Tab
sleep 3
screenshot "$work/five.png"
press_key Down  # track 2: no wins yet, another table
sleep 3
screenshot "$work/five_track2.png"
# Under the timer's line, above the list's keys: only the table changed.
table=$(pixels_differing "$work/five.png" "$work/five_track2.png" 560x130+120+115)
check "$table > 200" "the chosen track's table is not drawn: $table pixels differ"
# B watches track 1's best run in the viewer; ENTER comes back to the pause card as it stood.
middle=800x360+0+90
left_card() {
    holds "$(pixels_differing "$work/card.png" "$1" "$middle") > 20000"
}
press_key Up
press_key b
# A level of its own is built for the run first.
shot_when "$work/watching.png" "the best run in the viewer after B" left_card
press_key Return
sleep 4
screenshot "$work/back.png"
back=$(pixels_differing "$work/card.png" "$work/back.png" "$middle")
check "$back < 50" "ENTER did not come back to the card as it stood: $back pixels differ"
stop_game
[ -n "${QUARN_DOCS_DIR:-}" ] && cp "$work/five.png" "$QUARN_DOCS_DIR/best-five-800x600.png"

# The ghost races ahead of a running hero: the hero first backs into the wall behind the
# start (the first move starts both clocks), then runs; the ghost, which ran from the first
# step, is ahead. Paused mid-run, the same frame with the ghost and without it (G) differ in
# a hero-sized patch ahead of the hero, and nowhere else.
mkdir -p "$work/data/quarn"
cp "$ghost" "$work/data/quarn/ghost_track1"
XDG_DATA_HOME="$work/data" start_game 1280 720
wait_for_line "Loading assets from files via assimp and setting up scene..."
sleep 3
hold_key Down 0.8
xdotool keydown --window "$GAME_WID" Up
sleep 1.5  # some 15 m along the first straight: the ghost is ahead, near the bend
press_key p
xdotool keyup Up
sleep 3  # the frame in which the pause took hold is drawn
screenshot "$work/paused.png"
press_key g
sleep 3
screenshot "$work/paused_no_ghost.png"
# On again, running: the picture of the ghost racing ahead.
press_key g
press_key p
xdotool keydown --window "$GAME_WID" Up
sleep 1
screenshot "$work/ghost.png"
xdotool keyup Up
stop_game
# Between the frame-rate line at the top and the status line at the bottom (both change):
# only the ghost, a hero-sized patch.
middle=1280x500+0+90
differing=$(pixels_differing "$work/paused.png" "$work/paused_no_ghost.png" "$middle")
check "$differing > 300" "the ghost is not in the picture: $differing pixels differ with G"
check "$differing < 1280 * 500 / 20" "more than the ghost changed with G: $differing pixels"
# Where it stands: the box round every changed pixel, its foot well above the hero's (the
# chase camera keeps the hero in the lower middle of the picture, its feet at 0.8 of the
# height).
box=$(convert "$work/paused.png" "$work/paused_no_ghost.png" -compose difference -composite -crop "$middle" +repage \
    -threshold 10% -format "%@" info:)
foot=$(echo "$box" | awk -F'[x+]' '{ print 90 + $4 + $2 }')
check "$foot < 720 * 0.6" "the ghost is not ahead of the hero: changed box $box"
[ -n "${QUARN_DOCS_DIR:-}" ] && cp "$work/ghost.png" "$QUARN_DOCS_DIR/ghost.png"
echo "replay and ghost: ok"
