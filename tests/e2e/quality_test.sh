#!/usr/bin/env bash
# The quality setting as a player meets it: a first start on a software renderer (this
# test's llvmpipe) picks auto and says so on the console and on screen, and writes nothing;
# F12 steps low, medium, high, auto and low again with a line on screen, each step written
# to the settings file; the next start draws at the kept level and says so on the console;
# --quality holds for its run only; a damaged settings file is one line and the first start's
# choice, left alone until F12 writes it anew; a level that does not exist stops the game
# with one line naming the levels.
source "$(dirname "$0")/game_session.sh"

SHOTS=$(mktemp -d)
trap 'status=$?; if [ $status -eq 0 ] && [ -z "${KEEP_SHOTS:-}" ]; then rm -rf "$SHOTS"; else echo "screenshots kept in $SHOTS" >&2; fi' EXIT

# A config folder of this test's own, empty at the start.
export XDG_CONFIG_HOME=$SHOTS/config
SETTINGS=$XDG_CONFIG_HOME/quarn/settings
FRAMES=1.5  # seconds: a few frames of a software rasterizer
# The status line at a tenth of the height from the bottom, left-aligned at a tenth of the width.
STATUS_LINE="400x50+60+505"

# wait_for_setting <line>: the settings file holds exactly that line, within 20 s.
wait_for_setting() {
    for _ in $(seq 1 200); do
        [ "$(cat "$SETTINGS" 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the settings file holds '$(cat "$SETTINGS" 2>/dev/null)', expected '$1'"
}

# 1. A first start on llvmpipe: auto, one line on the console and three seconds on screen,
# and no file until the player presses F12.
AUTO_LINE="Quality: auto (no graphics card found; F12 changes it)"
start_game
wait_for_line "$AUTO_LINE"
[ "$(grep -cF "$AUTO_LINE" "$GAME_OUT")" -eq 1 ] || fail "the first start's line came more than once"
# The status line's purple (0.7, 0.5, 0.8) in its corner during the first frames (three
# seconds of them: the first frames of a loaded machine are slow, so the screen is watched
# from the start), then gone.
purple="r-g>0.12 && b-g>0.2"
with=0
for _ in $(seq 1 200); do
    screenshot "$SHOTS/auto_line.png"
    with=$(pixel_share "$SHOTS/auto_line.png" "$STATUS_LINE" "$purple")
    awk "BEGIN { exit !($with > 0.02) }" && break
    sleep 0.1
done
check "$with > 0.02" "no first-start line on screen (purple $with)"
wait_for_picture
press_key p
sleep 4
screenshot "$SHOTS/auto_no_line.png"
without=$(pixel_share "$SHOTS/auto_no_line.png" "$STATUS_LINE" "$purple")
check "$without < 0.002" "the first start's line stayed on screen (purple $without)"
[ -e "$SETTINGS" ] && fail "the first start's choice was written to the settings file"

# F12 shows its line for three seconds and keeps the level. Paused, only the line changes
# in its corner.
press_key F12
wait_for_setting "quality = low"
sleep "$FRAMES"
screenshot "$SHOTS/low_line.png"
sleep 4
screenshot "$SHOTS/low_no_line.png"
line=$(pixels_differing "$SHOTS/low_line.png" "$SHOTS/low_no_line.png" "$STATUS_LINE")
check "$line > 300" "no status line after F12 ($line pixels)"
for level in medium high auto low; do
    press_key F12
    wait_for_setting "quality = $level"
done
stop_game

# 2. The next start draws at the kept level, says so, and fills the window.
start_game
wait_for_line "Quality: low (kept from the last run; F12 changes it)"
wait_for_picture
sleep 4
screenshot "$SHOTS/low_start.png"
[ "$(identify -format "%wx%h" "$SHOTS/low_start.png")" = 800x600 ] || fail "the window is not 800 x 600"
for strip in "4x600+796+0" "800x4+0+0" "800x4+0+596" "4x600+0+0"; do
    bright=$(region_value "$SHOTS/low_start.png" "$strip" mean)
    check "$bright > 0.15" "the strip $strip of the low picture is dark"
done
stop_game

# 3. The command line wins for its run and leaves the file as it was.
start_game --quality high
wait_for_line "Loading assets from files via assimp and setting up scene..."
stop_game
grep -q "Quality" "$GAME_OUT" && fail "--quality high printed a quality line"
start_game 800 --quality=medium 600
wait_for_line "Quality: medium (from the command line)"
stop_game
[ "$(cat "$SETTINGS")" = "quality = low" ] || fail "--quality changed the settings file"

# 4. A damaged file: one line naming it, the first start's choice, the file left alone; F12
# then writes a good one, keeping no line of the damaged one.
printf 'quality: low\n' >"$SETTINGS"
start_game
wait_for_line "Loading assets from files via assimp and setting up scene..."
wait_for_picture
grep -qxF "Settings: $SETTINGS is damaged (line 1: no '=' in \"quality: low\"); the defaults are used and the file is left as it is" "$GAME_ERR" ||
    fail "no line naming the damaged settings file"
[ "$(grep -c "Settings" "$GAME_ERR")" -eq 1 ] || fail "more than one line about the settings"
grep -qxF "$AUTO_LINE" "$GAME_OUT" || fail "a damaged file did not leave the choice to the renderer"
[ "$(cat "$SETTINGS")" = "quality: low" ] || fail "the damaged file was touched before a change"
press_key F12
wait_for_setting "quality = low"
stop_game

# 5. A level that does not exist, no level, and the option twice.
LEVELS="the levels are auto, low, medium and high"
run_game_expecting_error "ERROR: --quality ultra: $LEVELS" --quality ultra
run_game_expecting_error "ERROR: --quality Low: $LEVELS" 800 600 --quality=Low
run_game_expecting_error "ERROR: --quality: $LEVELS" 800 600 --quality
run_game_expecting_error "ERROR: --quality is given twice" --quality low --quality high
[ -s "$GAME_OUT" ] && fail "a wrong quality printed start-up lines"

echo "PASS"
