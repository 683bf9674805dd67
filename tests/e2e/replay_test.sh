#!/usr/bin/env bash
# The autopilot's won run, written by the replay test, played by the real game in a new
# process with `--replay` to the same finish step; damaged files and --track refused with
# one line and status 1; and the ghost of that run racing ahead of a hero standing at the
# start (with QUARN_DOCS_DIR set, the picture renews docs/ghost.png).
# Needs QUARN_REPLAY_TEST (the replay test program) besides the session's variables.
source "$(dirname "$0")/game_session.sh"

work=$(mktemp -d)
trap 'rm -rf "$work" "$GAME_OUT" "$GAME_ERR"' EXIT
ghost="$work/won_run"

(cd "$QUARN_ASSET_DIR" && QUARN_KEEP_GHOST="$ghost" "$QUARN_REPLAY_TEST" \
    --gtest_filter='ReplayTest.AWonRun*' >"$work/test.out" 2>&1) || { cat "$work/test.out" >&2; fail "the replay test failed"; }
[ -s "$ghost" ] || fail "the replay test left no ghost file"

# The real game replays it, with the chase camera, and says it won in the same step.
status=0
(cd "$QUARN_ASSET_DIR" && timeout 600 "$QUARN_BIN" 640 480 --replay "$ghost" </dev/null >"$GAME_OUT" 2>"$GAME_ERR") || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after the replay"
grep -E "^Replay: $ghost: recorded [0-9]+\.[0-9]{2} s \([0-9]+ steps, game [0-9.]+\); replayed: won in the same step$" \
    "$GAME_OUT" >/dev/null || fail "no line saying the replay won in the same step"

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
head -c 1000 "$ghost" >"$work/cut"
expect_refusal "Replay: $work/cut: truncated: declares $(od -An -tu4 -j40 -N4 "$ghost" | tr -d ' ') steps ($(stat -c %s "$ghost") bytes) but holds 1000 bytes" \
    --replay "$work/cut"
expect_refusal "Replay: --replay plays the track it was recorded on; it cannot be given --track" \
    --replay "$ghost" --track 1

# The ghost races ahead of a hero who stands still at the start.
mkdir -p "$work/data/quarn"
cp "$ghost" "$work/data/quarn/ghost_track1"
XDG_DATA_HOME="$work/data" start_game 1280 720
wait_for_line "Loading assets from files via assimp and setting up scene..."
sleep 3  # about a second and a half of game time on a software rasterizer: the ghost close ahead
screenshot "$work/ghost.png"
stop_game
[ -n "${QUARN_DOCS_DIR:-}" ] && cp "$work/ghost.png" "$QUARN_DOCS_DIR/ghost.png"
echo "replay and ghost: ok"
