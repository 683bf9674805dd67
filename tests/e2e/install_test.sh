#!/usr/bin/env bash
# `cmake --install` into a fresh prefix (with a space in its path): the launcher, the
# executable, the data folder (the font an absolute link, the prefix being outside /usr), the
# desktop entry, the icon and the documents; the installed game runs from another folder and
# replays a run named relative to it. Needs: QUARN_BUILD_DIR and QUARN_REPLAY_TEST (the replay
# test program) besides game_session.sh's variables.
source "$(dirname "$0")/game_session.sh"
source "$(dirname "$0")/installed_game.sh"

work=$(mktemp -d)
keep_install_manifest "$work"
prefix="$work/my games"

cmake --install "$QUARN_BUILD_DIR" --prefix "$prefix" >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
check_installed_tree "$prefix" "$FONT_TARGET"
run_installed_game "$prefix"

# The launcher replays a run named relative to the player's folder (it starts the game in its
# data folder): the autopilot's won run, written by the replay test, wins in the same step.
player="$work/player"
mkdir -p "$player"
(cd "$QUARN_ASSET_DIR" && QUARN_KEEP_GHOST="$player/won_run" "$QUARN_REPLAY_TEST" \
    --gtest_filter='ReplayTest.AWonRun*' >"$work/replay_test.out" 2>&1) ||
    { cat "$work/replay_test.out" >&2; fail "the replay test failed"; }
status=0
(cd "$player" && timeout 600 "$prefix/games/quarn" 640 480 --replay won_run </dev/null >"$GAME_OUT" 2>"$GAME_ERR") ||
    status=$?
[ "$status" -eq 0 ] || fail "exit status $status after replaying won_run through the launcher"
grep -qE "^Replay: won_run: .*; replayed: won in the same step$" "$GAME_OUT" ||
    fail "no line saying the replay of won_run won in the same step"

echo "PASS"
